/*
 * Runs short command lines through ParseOptions and checks which are accepted and what they set. A
 * refused line must also leave an error message.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool Parse(std::vector<const char*> args, Options& o, std::string& error) {
    // The parser gets its arguments as main() does, with the program's name first, so the cases
    // list only what follows it.
    args.insert(args.begin(), "tenfold");
    return ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), o, error);
}

TEST(Options, AScriptRunsHeadlessOrInTheWindowAndTheAutoplayOnlyHeadless) {
    struct Case {
        std::vector<const char*> args;
        bool accepted;
        bool headless;
    };
    for (const Case& c : {Case{{"--script", "a.tfs"}, true, false},
                          Case{{"--script", "a.tfs", "--size", "1080x1920"}, true, false},
                          Case{{"--headless", "--script", "a.tfs"}, true, true},
                          Case{{"--autoplay", "2"}, false, false},
                          Case{{"--script", "a.tfs", "--autoplay", "2"}, false, false},
                          Case{{"--script"}, false, false}}) {
        Options o;
        std::string error;
        const std::string line = c.args.empty() ? "" : c.args.front() + std::string("...");
        ASSERT_EQ(Parse(c.args, o, error), c.accepted) << line << ": " << error;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty()) << line;
            // The options of a refused line are not looked at, so the headless value in those
            // cases has no effect.
            continue;
        }
        EXPECT_EQ(o.script, "a.tfs");
        EXPECT_EQ(o.headless, c.headless);
    }
}

}  // namespace
