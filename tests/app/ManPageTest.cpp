// The manual page is made from the --help text and the script commands' table: the help text
// reads back whole, every option it names is one the program takes, and the page the build wrote
// is the one those make now.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ManPage.h"
#include "app/Options.h"
#include "app/ScriptRunner.h"

namespace {

// A parse error fails the calling test, but the help is still returned, perhaps incomplete,
// because ASSERT_TRUE can't be used in a function that returns a value. Callers that loop over its
// options should check first that there are some.
UsageHelp HelpText() {
    UsageHelp help;
    std::string error;
    EXPECT_TRUE(ParseUsage(UsageText(), help, error)) << error;
    return help;
}

TEST(ManPageTest, EveryOptionOfTheHelpIsOneTheProgramTakes) {
    const UsageHelp help = HelpText();
    ASSERT_FALSE(help.options.empty());
    for (const UsageHelp::Option& option : help.options) {
        SCOPED_TRACE(option.flags);
        EXPECT_FALSE(option.description.empty());
        // "--size WxH" gives "--size". For a flag without a value find() returns npos, and
        // substr() then keeps the whole text.
        std::string flag = option.flags.substr(0, option.flags.find(' '));
        std::string value = "1";
        std::vector<char*> argv = {const_cast<char*>("tenfold"), flag.data()};
        // The flag differs from the full text only when a value name follows it, so only such
        // options are given the extra argument "1".
        if (flag != option.flags) argv.push_back(value.data());
        Options options;
        std::string error;
        // The result is ignored on purpose: "1" may be a bad value for some option, and only an
        // "unknown option" message would show that the help names a flag the parser lacks.
        ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << error;
    }
}

TEST(ManPageTest, TheHelpTextReadsBackOrTheLineIsNamed) {
    UsageHelp help;
    std::string error;
    ASSERT_TRUE(
        ParseUsage("Usage: tenfold [options]\n\n"
                   "  --size WxH     the size\n"
                   "                 (default 450x800)\n"
                   "  --help         print this\n",
                   help, error))
        << error;
    EXPECT_EQ(help.usage, "tenfold [options]");
    ASSERT_EQ(help.options.size(), 2u);
    EXPECT_EQ(help.options[0].flags, "--size WxH");
    // The continuation line is joined to the first with a single space, and its indentation is
    // dropped.
    EXPECT_EQ(help.options[0].description, "the size (default 450x800)");
    EXPECT_EQ(help.options[1].flags, "--help");

    struct Case {
        const char* text;
        const char* says;
    };
    const Case bad[] = {
        {"tenfold [options]\n  --help  print\n", "line 1"},
        {"Usage: tenfold\n  --help\n", "line 2: an option with no description"},
        {"Usage: tenfold\n  --help  print\nSee also the README\n", "line 3: neither"},
        {"Usage: tenfold\n", "names no option"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so a message left by the case before can't satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(ParseUsage(c.text, help, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ManPageTest, TextIsEscapedForRoff) {
    // In roff a dot or a quote that opens a line marks a request, so those two get the zero-width
    // \& in front, while the dot inside "a.b" stays as it is. A backslash becomes \e, which prints
    // one.
    const std::pair<const char*, const char*> cases[] = {
        {"--size", "\\-\\-size"},
        {"C:\\games", "C:\\egames"},
        {".hidden", "\\&.hidden"},
        {"'quoted'", "\\&'quoted'"},
        {"a.b", "a.b"},
    };
    for (const auto& [text, roff] : cases)
        EXPECT_EQ(RoffText(text), roff) << text;
}

TEST(ManPageTest, ThePageHasEveryOptionAndEveryScriptCommand) {
    const UsageHelp help = HelpText();
    const std::vector<ScriptRunner::CommandHelp> commands = ScriptRunner::Help();
    // A made-up version shows that the title line takes it from the argument and not from the
    // build.
    const std::string page = ManPage(help, commands, "9.9.9");
    EXPECT_NE(page.find(".TH TENFOLD 6 \"\" \"tenfold 9.9.9\""), std::string::npos);
    for (const UsageHelp::Option& option : help.options) {
        const std::string flag = option.flags.substr(0, option.flags.find(' '));
        // The \fR straight after the flag closes the match, so a longer flag that starts with the
        // same letters can't stand in for this one.
        EXPECT_NE(page.find(".TP\n\\fB" + RoffText(flag) + "\\fR"), std::string::npos) << flag;
        EXPECT_NE(page.find("\n" + RoffText(option.description) + "\n"), std::string::npos)
            << option.description;
    }
    ASSERT_FALSE(commands.empty());
    for (const ScriptRunner::CommandHelp& command : commands) {
        SCOPED_TRACE(std::string(command.name));
        EXPECT_FALSE(command.effect.empty());
        EXPECT_NE(page.find(".TP\n\\fB" + RoffText(command.name) + "\\fR"), std::string::npos);
    }
}

TEST(ManPageTest, TheBuiltPageIsTheOneTheHelpMakes) {
    // Binary mode keeps the line ends as they are on disk, since the comparison is byte for byte.
    std::ifstream in(TENFOLD_MAN_PAGE, std::ios::binary);
    ASSERT_TRUE(in) << TENFOLD_MAN_PAGE;
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::string built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(built, ManPage(HelpText(), ScriptRunner::Help(), TENFOLD_VERSION));
}

}  // namespace
