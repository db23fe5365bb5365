#!/usr/bin/python3
"""Runs the web tests against a site folder.

    tests/web/run.py SITE_DIR [-k PATTERN]...

TENFOLD_BINARY (default build/tenfold) is the native program whose scenario snapshots the page's
must match; TENFOLD_WEB_ARTEFACTS (default build-web/artefacts) receives the screenshots.
"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def main(argv):
    args = argv[1:]
    if not args or not os.path.isfile(os.path.join(args[0], "index.html")):
        print("usage: run.py SITE_DIR [-k PATTERN]... (SITE_DIR holds the built index.html)",
              file=sys.stderr)
        return 2
    os.environ["TENFOLD_SITE"] = os.path.abspath(args[0])
    patterns = [f"*{p}*" for flag, p in zip(args[1::2], args[2::2]) if flag == "-k"]
    sys.path.insert(0, HERE)
    loader = unittest.TestLoader()
    loader.testNamePatterns = patterns or None
    suite = loader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    # A test with failing sub-cases counts once.
    failed = {getattr(t, "test_case", t).id()
              for t, _ in result.failures + result.errors + [(t, "") for t in
                                                              result.unexpectedSuccesses]}
    skipped = len(result.skipped)
    print(f"web: {result.testsRun - len(failed) - skipped} passed, {len(failed)} failed,"
          f" {skipped} skipped")
    return 0 if result.wasSuccessful() and result.testsRun > skipped else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
