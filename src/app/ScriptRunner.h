#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class Runtime;

// Splits a script line into words: spaces separate, double quotes keep spaces, '#' starts a
// comment outside quotes. False when a quote is left open.
bool SplitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error);

// Runs a headless script against the real game. Returns the exit status: 0, or 2 with a message
// naming the script line when a command cannot be done.
class ScriptRunner {
public:
    ScriptRunner(Runtime& runtime, std::ostream& out, std::ostream& err)
        : m_Runtime(runtime), m_Out(out), m_Err(err) {}
    int RunFile(const std::string& path);
    int RunText(const std::string& text, const std::string& name);

private:
    bool Execute(const std::string& line, std::string& error);
    void Frames(int count);
    bool Tap(const std::string& name, std::string& error);
    bool Drag(int slot, int x, int y, std::string& error);
    bool PressTag(const std::string& tag, bool release, std::string& error);

    Runtime& m_Runtime;
    std::ostream& m_Out;
    std::ostream& m_Err;
};
