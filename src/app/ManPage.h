#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/ScriptRunner.h"

// The manual page, tenfold(6), made from the text that --help prints and from the script
// commands' own table, so that neither can say what the program does not.

// The --help text read back: its usage line, then each option with its description (the
// description's lines joined with single spaces).
struct UsageHelp {
    struct Option {
        std::string flags;
        std::string description;
    };
    std::string usage;
    std::vector<Option> options;
};

// False with the line that is not of the form "  --flag ARG   description", or an indented
// continuation of the description before it.
bool ParseUsage(std::string_view text, UsageHelp& help, std::string& error);

// The page in roff (man macros), for the given version.
std::string ManPage(const UsageHelp& help, const std::vector<ScriptRunner::CommandHelp>& commands,
                    std::string_view version);

// Text made safe to stand in a roff line: backslashes and hyphens escaped, a leading dot or quote
// kept from being read as a request.
std::string RoffText(std::string_view text);
