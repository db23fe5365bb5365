/*
 * Turns the program's --help text and the table of script commands into a manual page in roff.
 * ParseUsage comes first: it splits the help text into a usage line and a list of options, and
 * stops at the first line it cannot place. ManPage then sets that result and the commands between
 * sections of fixed text. Text handed in by the caller goes through RoffText on its way to the
 * page, while the fixed text already carries its roff escapes. No state outlives a call; the
 * UsageHelp is the one link between the two steps.
 */
#include "app/ManPage.h"

#include <sstream>

namespace {

// The result is a view into the caller's text, so it lives no longer than that text. A carriage
// return is dropped at the back only, which lets lines ending in "\r\n" parse like the others;
// tabs stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "--size WxH": the flag bold, its argument in italics.
std::string RoffFlags(std::string_view flags) {
    std::string out;
    size_t i = 0;
    while (i < flags.size()) {
        const size_t end = std::min(flags.find(' ', i), flags.size());
        // A word must not be empty, since its first character picks the font. ParseUsage keeps to
        // this: it cuts the flags at the first double space and trims them, so single spaces are
        // all that is left inside. "--size WxH" becomes "\fB\-\-size\fR \fIWxH\fR".
        const std::string_view word = flags.substr(i, end - i);
        if (!out.empty()) out += ' ';
        out += (word.front() == '-' ? "\\fB" : "\\fI") + RoffText(word) + "\\fR";
        i = end + 1;
    }
    return out;
}

// "tenfold [options]": the program's name bold, what follows it in italics.
std::string RoffSynopsis(std::string_view usage) {
    // With no space in the usage line the whole of it is the name, and no empty italic part is
    // written.
    const size_t space = std::min(usage.find(' '), usage.size());
    std::string out = "\\fB" + RoffText(usage.substr(0, space)) + "\\fR";
    if (space < usage.size()) out += " \\fI" + RoffText(usage.substr(space + 1)) + "\\fR";
    return out;
}

}  // namespace

bool ParseUsage(std::string_view text, UsageHelp& help, std::string& error) {
    // Starting from an empty result matters below: an empty usage means that the "Usage: " line is
    // still to come. After a failure, help holds what was read up to the bad line.
    help = {};
    int number = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // The last line may have no newline; without the inner min the view would be moved one
        // past its end.
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        const std::string where = "help line " + std::to_string(number) + ": ";
        // Blank lines are skipped but counted, so the number in a message is the true line of the
        // help text.
        if (Trim(line).empty()) continue;
        if (help.usage.empty()) {
            constexpr std::string_view kUsage = "Usage: ";
            if (line.substr(0, kUsage.size()) != kUsage)
                return error = where + "the first line is not \"Usage: ...\"", false;
            help.usage = Trim(line.substr(kUsage.size()));
            continue;
        }
        if (line.substr(0, 3) == "  -") {
            // The first double space ends the flags, so flags may hold single spaces only. In "
            // --seed N     seed the source" the gap is at 10, and the eight characters from 2 on
            // give "--seed N".
            const size_t gap = line.find("  ", 2);
            const std::string_view rest =
                gap == std::string_view::npos ? "" : Trim(line.substr(gap));
            // This also catches a line with no gap at all, so the substr below never works with
            // npos. The comma sets the error first and then returns false.
            if (rest.empty()) return error = where + "an option with no description", false;
            help.options.push_back({std::string(Trim(line.substr(2, gap - 2))), std::string(rest)});
        } else if (line.substr(0, 3) == "   " && !help.options.empty()) {
            help.options.back().description += ' ';
            help.options.back().description += Trim(line);
        } else {
            return error = where + "neither an option nor a continuation: \"" + std::string(line) +
                           "\"",
                   false;
        }
    }
    if (help.usage.empty()) return error = "the help text is empty", false;
    if (help.options.empty()) return error = "the help text names no option", false;
    return true;
}

// An escaped hyphen prints as a plain minus, which can be copied into a shell.
std::string RoffText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // "\&" prints nothing, but it moves the dot or quote off the start of the line, where roff
    // would take it for a request.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

std::string ManPage(const UsageHelp& help, const std::vector<ScriptRunner::CommandHelp>& commands,
                    std::string_view version) {
    std::ostringstream m;
    // Hyphenation is turned off and lines are set flush left, so that long option names are not
    // broken and words are not spread apart.
    m << ".TH TENFOLD 6 \"\" \"tenfold " << RoffText(version) << "\" \"Games\"\n"
      << ".\\\" Made by the build from the program's --help text; edit that, not this.\n"
      << ".nh\n.ad l\n"
      << ".SH NAME\ntenfold \\- a block\\-placing puzzle on a wooden board\n"
      << ".SH SYNOPSIS\n"
      << RoffSynopsis(help.usage) << "\n"
      << ".SH DESCRIPTION\n"
      << "Tenfold is a puzzle for one player on a 10 \\(mu 10 board. Three pieces wait in the "
         "tray under the board; drag one onto empty cells, and every row and column it completes "
         "is cleared. When no piece in the tray fits anywhere, the game is over.\n"
      << ".PP\n"
      << "With no options the game opens its window; the mouse's left button is the finger. "
         "The game saves itself whenever it loses focus, and the next start resumes it.\n"
      << ".PP\n"
      << "With \\fB\\-\\-headless\\fR the game runs with no window and no sound, at fixed "
         "frames of 1/60 s, and either plays a script (\\fB\\-\\-script\\fR) or plays whole "
         "games by itself (\\fB\\-\\-autoplay\\fR). Without it, a script plays in the window "
         "in real time.\n"
      << ".SH OPTIONS\n";
    // ".TP" takes the next line as the tag and what follows as its indented text, so the flags and
    // the description must each begin a new line.
    for (const UsageHelp::Option& option : help.options)
        m << ".TP\n" << RoffFlags(option.flags) << "\n" << RoffText(option.description) << "\n";
    m << ".SH KEYS\n"
      << ".TP\n\\fBEscape\\fR\nclose an open popup; otherwise open the quit panel, under which the "
         "game stands still, or close it again\n"
      << ".TP\n\\fBF11\\fR\nthe window to the whole screen and back\n";
    m << ".SH SCRIPT MODE\n"
      << "A script has one command a line. Words are split at spaces, double quotes keep "
         "spaces in a word, and \\fB#\\fR starts a comment. Positions are world points, one "
         "unit a board cell. A command that cannot be done stops the run with exit status 2 "
         "and a message naming the script line. The commands:\n";
    for (const ScriptRunner::CommandHelp& command : commands) {
        m << ".TP\n\\fB" << RoffText(command.name) << "\\fR";
        if (!command.args.empty()) m << " \\fI" << RoffText(command.args) << "\\fR";
        m << "\n" << RoffText(command.effect) << "\n";
    }
    m << ".SH EXIT STATUS\n"
      << ".TP\n0\nthe game or the run ended normally, or a signal ended it (SIGTERM, SIGINT, "
         "SIGHUP, SIGQUIT, SIGPIPE) once it had saved, as at a quit\n"
      << ".TP\n1\nthe game could not start (its assets are missing, another game uses its "
         "data folder, or the folder's lock file is a symbolic link), or the autoplay met a "
         "fault\n"
      << ".TP\n2\na wrong command line, or a script command that could not be done\n"
      << ".SH FILES\n"
      << ".TP\n\\fI~/.local/share/tenfold/tenfold/settings.db\\fR\n"
         "the settings and the saved game (under \\fI$XDG_DATA_HOME\\fR when it is an "
         "absolute path; another folder with \\fB\\-\\-data\\fR)\n"
      << ".TP\n\\fI../share/tenfold/\\fR\n"
         "the game's assets, looked for beside the program first\n";
    return m.str();
}
