/*
 * Reads the command line into an Options and holds the help text that describes it. ParseOptions
 * goes through the arguments from left to right and stops at the first one it cannot use, with a
 * message for the user. Rules between options are checked after the last argument, so their order
 * on the line does not matter. ChooseSeed belongs after it, since it fills in a seed only where
 * the parsed options leave one open.
 */
#include "app/Options.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <exception>
#include <random>

namespace {

bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const char* b = text.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    // Each number must use up its whole part, so "450x800x2" fails: the second number stops at the
    // second x. On false, w and h may already have been overwritten.
    return r1.ec == std::errc{} && r1.ptr == b + x && r2.ec == std::errc{} &&
           r2.ptr == b + text.size() && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

const char* UsageText() {
    // The manual page is built from text of this form, so ParseUsage must be able to read it: two
    // spaces before an option, at least two between its flags and its description, and three or
    // more before a continued line.
    return "Usage: tenfold [options]\n"
           "\n"
           "  --headless           run without a window (with --script)\n"
           "  --script FILE        run the commands of a script file (headless, or in the\n"
           "                       window in real time)\n"
           "  --autoplay N         play N whole games by touch and print one JSON line each\n"
           "                       and a summary (headless)\n"
           "  --policy P           how the autoplay chooses its drops: greedy (default) or\n"
           "                       random\n"
           "  --seed N             seed the shared random source; without it a game deals\n"
           "                       differently at every start (a script and the autoplay\n"
           "                       start from 1)\n"
           "  --size WxH           window size, or the virtual screen when headless\n"
           "                       (default 450x800)\n"
           "  --data DIR           keep the stored settings in DIR (default: the user's data\n"
           "                       folder; headless runs keep them in memory)\n"
           "  --fullscreen         use the whole screen\n"
           "  --assets DIR         read the game's assets from DIR\n"
           "  --help               print this help\n"
           "  --version            print the version\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps `i` on, so the loop does not read the value as an option. The next argument is
        // taken whatever it looks like: after --script, "--headless" would be a file name.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            uint64_t seed = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
            // Both tests are needed. The error code catches text that is no number, a minus sign,
            // and a number beyond 64 bits; the end pointer catches a tail, as in "12x".
            if (r.ec != std::errc{} || r.ptr != v.data() + v.size()) {
                error = "--seed takes a whole number, not \"" + v + "\"";
                return false;
            }
            o.seed = seed;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!ParseSize(v, o.width, o.height)) {
                error = "--size takes WIDTHxHEIGHT (64 to 8192 pixels each), not \"" + v + "\"";
                return false;
            }
            // Set apart from the width and height because a size equal to the default could not be
            // told from none given.
            o.sizeGiven = true;
        } else if (a == "--data") {
            if (!value(v)) return false;
            // The system would take an empty name for the current folder.
            if (v.empty()) {
                error = "--data takes a folder, not an empty name";
                return false;
            }
            o.dataDir = v;
        } else if (a == "--script") {
            if (!value(v)) return false;
            o.script = v;
        } else if (a == "--autoplay") {
            if (!value(v)) return false;
            int games = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), games);
            // Zero is refused here, so the checks after the loop can take a set `autoplay` to mean
            // at least one game.
            if (r.ec != std::errc{} || r.ptr != v.data() + v.size() || games < 1) {
                error = "--autoplay takes a number of games (1 or more), not \"" + v + "\"";
                return false;
            }
            o.autoplay = games;
        } else if (a == "--policy") {
            if (!value(v)) return false;
            // These names are also the ones that ParseAutoplayPolicy knows; a new policy has to be
            // added in both places and in the help text.
            if (v != "greedy" && v != "random") {
                error = "--policy takes greedy or random, not \"" + v + "\"";
                return false;
            }
            o.policy = v;
        } else if (a == "--assets") {
            if (!value(v)) return false;
            o.assetDir = v;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if (o.autoplay && !o.headless) {
        error = "--autoplay runs headless: add --headless";
        return false;
    }
    if (o.autoplay && o.script) {
        error = "--autoplay and --script do not go together";
        return false;
    }
    return true;
}

void ChooseSeed(Options& options) {
    // A seed the user gave is kept. Scripts and the autoplay are left without one here, so that
    // their runs do not come to differ from start to start.
    if (options.seed || options.script || options.autoplay) return;
    uint64_t seed;
    // Both making the device and drawing from it can throw, so both are inside the try.
    try {
        std::random_device entropy;
        // Two draws fill the 64 bits, the first in the upper half. It is widened before the shift,
        // as moving a 32-bit value by 32 is undefined.
        seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
    } catch (const std::exception&) {
        // No entropy to be had: the clock still tells one start from the next.
        seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
    options.seed = seed;
}
