#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScriptTask.h"

class Runtime;

// Splits a script line into words: spaces separate, double quotes keep spaces, '#' starts a
// comment outside quotes. False when a quote is left open.
bool SplitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error);

// Runs a script against the real game, headless or in its window. Returns the exit status: 0, or
// 2 with a message naming the script line when a command cannot be done. Headless, a frame is a
// fixed 1/60 s; in a window it is a pass of the window's loop in real time (Runtime::ScriptFrame),
// and seconds and time limits are real seconds.
class ScriptRunner {
public:
    ScriptRunner(Runtime& runtime, std::ostream& out, std::ostream& err)
        : m_Runtime(runtime), m_Out(out), m_Err(err) {}
    int RunFile(const std::string& path);
    int RunText(const std::string& text, const std::string& name);
    // The same run, stepped by its caller: Begin, then Resume after each wait it answers (a
    // frame passed, or that much real time) until it answers Done; then the exit status.
    bool BeginFile(const std::string& path, int& exitStatus);
    void BeginText(std::string text, std::string name);
    ScriptWait Resume();
    int Status() const { return m_Status; }

    // What each command takes and does, in the order of the table, for the manual.
    struct CommandHelp {
        std::string_view name;
        std::string_view args;
        std::string_view effect;
    };
    static std::vector<CommandHelp> Help();

private:
    // One script line, split into words; words[0] names the command.
    struct Call {
        const std::string& line;
        const std::vector<std::string>& words;
    };
    static constexpr int ANY_COUNT = -1;
    struct Command {
        std::string_view name;
        // How many words may follow the name; maxArgs may be ANY_COUNT.
        int minArgs;
        int maxArgs;
        // What a wrong count is told; empty for "takes N arguments".
        std::string_view usage;
        ScriptTask (ScriptRunner::*run)(const Call& call, std::string& error);
        std::string_view args;
        std::string_view effect;
    };
    static std::span<const Command> Commands();
    static bool ArgumentCount(const Call& call, size_t count, std::string& error);

    enum class ReadResult { Read, Failed, TooLong, Ended };
    // The whole script; a named pipe is waited on until its writer is done, or a quit comes.
    ReadResult ReadScript(const std::string& path, std::string& text);
    // True once the run is to end as at a quit: the game's own quit, a quit signal, or standard
    // output gone. Saves as a focus loss does, and says why unless the game asked for it.
    bool EndAsAQuit(const std::string& name, int number);

    // The frames a run waits for, through the runtime, until it ends; its exit status.
    int Drive();
    ScriptTask RunLines();
    ScriptTask Execute(const std::string& line, std::string& error);
    // The commands' handlers, one a row of the table.
    ScriptTask RunSeed(const Call& call, std::string& error);
    ScriptTask RunPrefsSet(const Call& call, std::string& error);
    ScriptTask RunPrefsDelete(const Call& call, std::string& error);
    ScriptTask RunPrefsClear(const Call& call, std::string& error);
    ScriptTask RunFrames(const Call& call, std::string& error);
    ScriptTask RunSeconds(const Call& call, std::string& error);
    ScriptTask RunUntilState(const Call& call, std::string& error);
    ScriptTask RunUntilRest(const Call& call, std::string& error);
    ScriptTask RunFocus(const Call& call, std::string& error);
    ScriptTask RunRestart(const Call& call, std::string& error);
    ScriptTask RunClick(const Call& call, std::string& error);
    ScriptTask RunTouchDown(const Call& call, std::string& error);
    ScriptTask RunTouchMove(const Call& call, std::string& error);
    ScriptTask RunTouchUp(const Call& call, std::string& error);
    ScriptTask RunTouchCancel(const Call& call, std::string& error);
    ScriptTask RunDrag(const Call& call, std::string& error);
    ScriptTask RunDragHold(const Call& call, std::string& error);
    ScriptTask RunPressTag(const Call& call, std::string& error);
    ScriptTask RunTouchDownTag(const Call& call, std::string& error);
    ScriptTask RunAds(const Call& call, std::string& error);
    ScriptTask RunKey(const Call& call, std::string& error);
    ScriptTask RunState(const Call& call, std::string& error);
    ScriptTask RunShot(const Call& call, std::string& error);
    ScriptTask RunMark(const Call& call, std::string& error);
    ScriptTask Frames(int count);
    // Advances a frame at a time until `done`, for at most `seconds` of the script's time.
    // False when the time ran out first; true also when the game has ended meanwhile.
    ScriptTask AdvanceUntil(double seconds, const std::function<bool()>& done);
    // The time limit argument of an until- command, at `index`; 30 s when there is none.
    static bool ParseLimit(const Call& call, size_t index, double& seconds, std::string& error);
    ScriptTask Tap(const std::string& name, std::string& error);
    ScriptTask DragCommand(const Call& call, bool hold, std::string& error);
    // Lets go at the end unless `hold`: then the finger stays down over the cell.
    ScriptTask Drag(int slot, int x, int y, bool hold, std::string& error);
    ScriptTask PressTag(const std::string& tag, bool release, std::string& error);

    Runtime& m_Runtime;
    std::ostream& m_Out;
    std::ostream& m_Err;
    ScriptDriver m_Driver;
    std::string m_Text;
    std::string m_Name;
    int m_Status = 0;
};
