/*
 * Runs a text script against the game held by Runtime. Each line is split into words, matched to a
 * row of the command table and carried out by a coroutine that suspends whenever it needs a frame
 * or a stretch of real time. Drive resumes the script, supplies what it asked for and resumes it
 * again until it is done. A handler fails by filling the error and returning false, and RunLines
 * then prints the script's name and line number, sets status 2 and stops. A quit, a signal or a
 * closed output ends the run without counting as a failure.
 */
#include "app/ScriptRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <span>
#include <sstream>

#include "ads/LocalAdNetwork.h"
#include "app/FingerDriver.h"
#include "app/Runtime.h"
#include "app/Snapshot.h"
#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/QuitSignals.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "screens/GUIContinue.h"

namespace {

// The one finger id used by taps, drags and touch commands, so a touch left down by one line is
// the same touch that a later touch-move, touch-up or touch-cancel acts on.
constexpr int64_t kScriptFinger = 7;
// A drag moves the finger at most this far a frame.
constexpr float kDragStep = 0.5f;

// A script is typed by hand; anything longer is not one (and /dev/zero would never end).
constexpr std::uintmax_t kMaxScriptSize = 1024 * 1024;
// The most frames one command may ask for, so that the count fits the frame loop's int.
constexpr double kMaxFrames = INT32_MAX;

// The whole string must be the number: "12x" parses as 12 but stops at the x, so the end check
// refuses it. An empty string, a leading space, a leading plus and a value too big for long long
// are refused as well.
bool ParseInt(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// A whole number in lo..hi; one past the range is as wrong as one that is not a number, since
// casting it down would quietly turn it into another.
bool ParseIntIn(const std::string& s, long long lo, long long hi, long long& out) {
    // The parse comes first, so the bounds are compared only with a value that was really read.
    return ParseInt(s, out) && out >= lo && out <= hi;
}

// Exponents such as 1e3 are taken. The finite check is needed because from_chars also reads "inf"
// and "nan" as valid numbers.
bool ParseFloat(const std::string& s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// A number that a float holds, since points and stored floats are kept as floats.
bool ParseFloat32(const std::string& s, double& out) {
    // 1e39 is a fine double but lies past the largest float, about 3.4e38, so it is refused here
    // before a caller casts it.
    return ParseFloat(s, out) && std::fabs(out) <= std::numeric_limits<float>::max();
}

// Seconds as whole frames, false when they are more than a command may run.
bool SecondsToFrames(double seconds, int& frames) {
    // A part of a frame counts as a whole one: 0.51 s is 30.6 frames and becomes 31. The small
    // amount taken off keeps a rounding error just above a whole number from adding a frame; 0.5 s
    // stays at 30.
    const double count = std::ceil(seconds * 60 - 1e-6);
    // Tested before the cast, since casting a double that int cannot hold is undefined. The
    // negated form refuses NaN too, and a refusal leaves frames as it was.
    if (!(count <= kMaxFrames)) return false;
    frames = static_cast<int>(count);
    return true;
}

// Looked up afresh at each call, because a restart or a scene load can replace the scene. Null
// when no scene is active or it holds no GameManager.
GameManager* Game() {
    engine::Scene* s = engine::SceneManager::Active();
    return s ? s->FindComponent<GameManager>() : nullptr;
}

// Compares with ToString's own spelling, so upper and lower case matter. When nothing matches, out
// is left unset and the caller must not read it.
bool ParseState(const std::string& s, GameState& out) {
    for (GameState st :
         {GameState::StartUp, GameState::Playing, GameState::Replaying, GameState::Lose})
        if (s == ToString(st)) {
            out = st;
            return true;
        }
    return false;
}

// Takes the point on the z = 0 plane, through the camera of the scene active at this moment. With
// no main camera the result is a default Vec2.
engine::Vec2 WorldToScreen(double x, double y) {
    const engine::Camera* cam = engine::Camera::MainOf(engine::SceneManager::Active());
    return cam ? cam->WorldToScreenPoint({static_cast<float>(x), static_cast<float>(y), 0})
               : engine::Vec2{};
}

// A touch command's world point X Y, through the camera to screen pixels.
bool ParsePoint(const std::vector<std::string>& words, engine::Vec2& at, std::string& error) {
    double x, y;
    // The comma expression fills the error and then yields false; failures are returned in this
    // form throughout. Reading words 1 and 2 relies on the command's row having demanded exactly
    // two arguments.
    if (!ParseFloat32(words[1], x) || !ParseFloat32(words[2], y))
        return error = words[0] + " takes X Y", false;
    at = WorldToScreen(x, y);
    return true;
}

// The path from the scene's root of what takes a touch at this point in place of the button
// ("TransitionCanvas/Shadow"), or empty.
std::string CoverName(const engine::Button& button, engine::Vec2 screen) {
    const engine::Node* cover = engine::EventSystem::CoverAt(button, screen);
    std::string path;
    // Climbs from the cover towards the root, putting each parent's name in front. The root has no
    // parent, so its name is left out, and with no cover the path stays empty.
    for (const engine::Node* n = cover; n && n->Parent(); n = n->Parent())
        path = n->Name() + (path.empty() ? "" : "/") + path;
    return path;
}

// The text after the first `count` words and one space, verbatim (quotes and '#' included).
std::string RestAfterWords(const std::string& line, int count) {
    size_t i = 0;
    for (int w = 0; w < count; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // Quotes are followed as in SplitScriptLine, so a key written "my key" is skipped as one
        // word and not two.
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') quoted = !quoted;
            ++i;
        }
    }
    // i stands on the separator after the last skipped word, and just that one character is
    // dropped: two spaces before the value leave one at its start. A line that ends there gives an
    // empty string.
    std::string rest = i + 1 < line.size() ? line.substr(i + 1) : "";
    // getline takes off the newline only, so a line with Windows endings still carries its
    // carriage return.
    if (!rest.empty() && rest.back() == '\r') rest.pop_back();
    return rest;
}

}  // namespace

// Quotes may open in the middle of a word: a"b c"d gives the single word ab cd. Outside quotes a #
// ends the line even inside a word, so a#b gives a. On failure, words may already hold those
// completed before the open quote.
bool SplitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            // The word counts as begun at the quote itself, so "" yields an empty word where
            // testing for an empty string would lose it.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(std::move(word));
            // The string may just have been moved from, which leaves its content unspecified;
            // clearing makes it surely empty for the next word.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "a double quote is not closed";
        return false;
    }
    if (inWord) words.push_back(std::move(word));
    return true;
}

int ScriptRunner::RunFile(const std::string& path) {
    int status = 0;
    // False means there is nothing to drive: status is then 2 for a script that could not be
    // taken, or 0 when a quit came while waiting for it.
    if (!BeginFile(path, status)) return status;
    return Drive();
}

// Looks at what the path names before opening it, then reads the whole script into memory before
// any line runs. exitStatus is written only when the result is false.
bool ScriptRunner::BeginFile(const std::string& path, int& exitStatus) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        m_Err << path << ": cannot read the script (" << (ec ? ec.message() : "no such file")
              << ")\n";
        return exitStatus = 2, false;
    }
    // A named pipe is read like a file, up to the same cap; a device or a folder is refused.
    if (!fs::is_regular_file(status) && !fs::is_fifo(status)) {
        m_Err << path << ": the script is not a regular file"
              << (fs::is_directory(status) ? " but a directory" : "") << "\n";
        return exitStatus = 2, false;
    }
    std::string text;
    switch (ReadScript(path, text)) {
        case ReadResult::Read:
            break;
        case ReadResult::Failed:
            m_Err << path << ": cannot read the script\n";
            return exitStatus = 2, false;
        case ReadResult::TooLong:
            m_Err << path << ": the script is longer than " << kMaxScriptSize / 1024
                  << " KB; no script is that long\n";
            return exitStatus = 2, false;
        case ReadResult::Ended:
            // No line has run yet, so 0 is passed and the message leaves the line number out. The
            // game still gets its focus loss, as at any other quit.
            EndAsAQuit(path, 0);
            return exitStatus = 0, false;
    }
    BeginText(std::move(text), path);
    return true;
}

ScriptRunner::ReadResult ScriptRunner::ReadScript(const std::string& path, std::string& text) {
    // Not blocking, so that a named pipe with no writer yet opens at once: the wait for its
    // script is then one that a quit signal ends.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ReadResult::Failed;
    struct stat st {};
    // The name may have been given to something else since it was looked at.
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
        // This early return must close the descriptor itself; once the loop below is entered, each
        // way out passes the close at the end.
        close(fd);
        return ReadResult::Failed;
    }
    ReadResult result = ReadResult::Read;
    char buffer[64 * 1024];
    for (bool first = true;; first = false) {
        // A pipe reads as ended until its writer comes: wait for one first. A file is always
        // ready.
        pollfd fds[2] = {{fd, POLLIN, 0}, {engine::QuitSignals::WakeFd(), POLLIN, 0}};
        // A negative wake descriptor means there is none to watch, so only the script is waited
        // for. Otherwise a quit signal can end a wait that has no time limit.
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        // A poll with no timeout, on the first pass alone, tells whether the script is already
        // there, so the notice is printed only when there is something to wait for.
        if (first && poll(fds, 1, 0) == 0) {
            m_Err << path << ": waiting for the script to be written to this named pipe\n";
            m_Err.flush();
        }
        // A wait interrupted by a signal is no failure: it goes on to the quit check, which
        // decides whether that signal ends the run.
        if (poll(fds, count, -1) < 0 && errno != EINTR) {
            result = ReadResult::Failed;
            break;
        }
        // Asked before reading, so a quit wins even when script text is ready, and text read so
        // far is not run.
        if (m_Runtime.QuitRequested()) {
            result = ReadResult::Ended;
            break;
        }
        // The wait ended without anything for the script's descriptor, so go back and wait again.
        if (fds[0].revents == 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero bytes is the end of the file, or of a pipe whose writers have all closed it. The
        // script is then complete, even if it is empty.
        if (n == 0) break;
        if (n < 0) {
            // The descriptor does not block, so a pipe may have nothing to give at this moment;
            // the next pass waits in poll instead of failing.
            if (errno == EINTR || errno == EAGAIN) continue;
            result = ReadResult::Failed;
            break;
        }
        // One byte past the cap is enough to tell: the size seen above may have changed.
        text.append(buffer, static_cast<size_t>(n));
        // Checked after each read, so a script that never ends holds at most the cap plus one 64
        // KB buffer in memory.
        if (text.size() > kMaxScriptSize) {
            result = ReadResult::TooLong;
            break;
        }
    }
    close(fd);
    return result;
}

int ScriptRunner::RunText(const std::string& text, const std::string& name) {
    BeginText(text, name);
    return Drive();
}

// Each wait is honoured before the script is resumed, so the commands after it see a game that has
// really moved on. Frame waits go to ScriptFrame, the others to RunFor.
int ScriptRunner::Drive() {
    for (ScriptWait wait = Resume(); wait.kind != ScriptWait::Kind::Done; wait = Resume()) {
        if (wait.kind == ScriptWait::Kind::Frame)
            m_Runtime.ScriptFrame();
        else
            m_Runtime.RunFor(wait.seconds);
    }
    return m_Status;
}

void ScriptRunner::BeginText(std::string text, std::string name) {
    // The members are set before RunLines is started, since its body reads them. Resetting the
    // status keeps an earlier script's failure out of this run.
    m_Text = std::move(text);
    m_Name = std::move(name);
    m_Status = 0;
    m_Driver.Start(RunLines());
}

ScriptWait ScriptRunner::Resume() {
    return m_Driver.Resume();
}

// One coroutine runs the whole script, line after line, and stops at the first line that fails.
// Handlers awaited from here suspend it with them, so no line starts before the one above it has
// finished.
ScriptTask ScriptRunner::RunLines() {
    std::istringstream lines(m_Text);
    std::string line;
    int number = 0;
    // The quit check comes before getline, so it also runs once after the last line, and a quit
    // caused by the final command still gets its focus loss.
    while (!EndAsAQuit(m_Name, number) && std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in an error is the one an editor
        // shows.
        ++number;
        std::string error;
        if (!co_await Execute(line, error)) {
            // A command that a quit cut short has not failed: the run ends as the quit says.
            if (EndAsAQuit(m_Name, number)) break;
            m_Err << m_Name << ":" << number << ": " << error << "\n";
            // Brings out what earlier commands printed before the run stops at the failure.
            m_Out.flush();
            m_Status = 2;
            co_return false;
        }
    }
    m_Out.flush();
    co_return true;
}

bool ScriptRunner::EndAsAQuit(const std::string& name, int number) {
    // The game has ended itself (its quit button), as the program does: nothing more runs.
    const int signal = engine::QuitSignals::Received();
    // The stream stays in its failed state after a write that did not get through, so a reader
    // that has gone away is noticed at the next check.
    const bool outGone = !m_Out;
    if (!m_Runtime.QuitRequested() && !outGone) return false;
    // A signal, or output nobody reads any more, end the run as the quit button does.
    if (signal != 0 || outGone) {
        m_Err << name << (number > 0 ? ":" + std::to_string(number) : std::string()) << ": "
              << (signal != 0 ? std::string("SIG") + engine::QuitSignals::Name(signal)
                              : std::string("standard output is closed"))
              << ": the run ends here, as at a quit\n";
    }
    m_Runtime.SetFocus(false);
    return true;
}

// A quit ends the wait early and still counts as success; RunLines finds the quit before it reads
// another line. A count of 0 runs no frame.
ScriptTask ScriptRunner::Frames(int count) {
    for (int i = 0; i < count && !m_Runtime.QuitRequested(); ++i)
        co_await NextScriptFrame{};
    co_return true;
}

// Returns false only when the time ran out. The limit is real time in a window and frames in a
// headless run: 2 s allows 120 frames. The condition is held by reference across suspensions, so
// it must live until this task ends, as a lambda written inside the co_await expression does.
ScriptTask ScriptRunner::AdvanceUntil(double seconds, const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int maxFrames = 0;
    // The result can be ignored because ParseLimit has already refused a limit too long to
    // convert.
    SecondsToFrames(seconds, maxFrames);
    for (int i = 0;; ++i) {
        // Asked before the first frame, so a condition that already holds costs none, and before
        // the time limit, so one met by the very last frame still counts. A quit returns true to
        // keep the caller from reporting a timeout.
        if (done() || m_Runtime.QuitRequested()) co_return true;
        const bool over =
            m_Runtime.Windowed()
                ? std::chrono::duration<double>(Clock::now() - start).count() >= seconds
                : i >= maxFrames;
        if (over) co_return false;
        co_await Frames(1);
    }
}

bool ScriptRunner::ParseLimit(const Call& call, size_t index, double& seconds, std::string& error) {
    // The default stands when the optional word is absent. index is where that word would be: 2
    // for until-state, after the state, and 1 for until-rest.
    seconds = 30;
    int frames = 0;
    // The frame count is not kept; converting only proves that the limit is in range, up to
    // 35791394 whole seconds.
    if (call.words.size() > index && (!ParseFloat(call.words[index], seconds) || seconds < 0 ||
                                      !SecondsToFrames(seconds, frames)))
        return error = call.words[0] + " takes a number of seconds from 0 to " +
                       std::to_string(INT32_MAX / 60),
               false;
    return true;
}

// Presses and lifts the finger as a player would, with a frame after each, and judges by the
// scene's click count whether a button took it. It does not call the button directly, so anything
// lying over it gets the touch first.
ScriptTask ScriptRunner::Tap(const std::string& name, std::string& error) {
    engine::Scene* scene = engine::SceneManager::Active();
    engine::Node* node = scene ? scene->Root().FindDeep(name) : nullptr;
    engine::Button* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        error = "no button named \"" + name + "\"";
        co_return false;
    }
    if (!engine::EventSystem::IsClickable(*button)) {
        error = "button \"" + name + "\" is not on screen or takes no touches";
        co_return false;
    }
    const auto* rect = node->GetComponent<engine::RectTransform>();
    // Taken once: finger down and finger up use the same point, even if the button moves in the
    // frame between.
    const engine::Vec2 at = rect ? rect->ScreenCenter() : engine::Vec2{};
    const uint64_t before = engine::Button::ClickCount(engine::SceneManager::Active());
    // What stands over the button as the finger goes down, or else as it lifts, to be named
    // when the tap is lost. Named at once: the frame may take the node away.
    const engine::Life buttonLife = button->GetLife();
    std::string cover = CoverName(*button, at);
    m_Runtime.Input().FingerDown(kScriptFinger, at);
    co_await Frames(1);
    // The frame may have destroyed the button, so its life is asked before the pointer is used
    // again. A cover found as the finger went down is kept.
    if (cover.empty() && !buttonLife.expired()) cover = CoverName(*button, at);
    m_Runtime.Input().FingerUp(kScriptFinger, at);
    co_await Frames(1);
    // The same count as before means that neither the press nor the lift led to a click.
    if (engine::Button::ClickCount(engine::SceneManager::Active()) == before) {
        error = "the tap on \"" + name + "\" did not press it " +
                (cover.empty() ? "(something covers it)" : "(\"" + cover + "\" covers it)");
        co_return false;
    }
    co_return true;
}

// Moves the finger frame by frame until the piece lies over the cell, then lets go and waits for
// the outcome. slot must be 0 to 2, which DragCommand checks, since it indexes the tag list.
// Whether the game accepted the piece is not reported: a piece that flew back is a success too.
ScriptTask ScriptRunner::Drag(int slot, int x, int y, bool hold, std::string& error) {
    GameManager* gm = Game();
    if (!gm) co_return error = "no game is running", false;
    const std::string_view tag = Tags::SELECTION_AREAS[slot];
    const engine::BoxCollider2D* area =
        engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), tag);
    if (!area) co_return error = "\"" + std::string(tag) + "\" is not on screen", false;
    // In bomb mode the middle slot drives the bomb, and the other two take no drag.
    const BlockBomb* bomb = slot == 1 ? gm->spawner().GetBlockBomb() : nullptr;
    Block* block = bomb ? nullptr : gm->spawner().GetBlock(slot);
    if (!bomb && !block) co_return error = "tray slot " + std::to_string(slot) + " is empty", false;
    const GridElement* cell = gm->board().GetElement(x, y);
    if (!cell)
        co_return error = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is off the board",
                  false;
    // Copied before any frame runs, so the cell itself is not needed again during the drag.
    const engine::Vec3 goal = cell->WorldPosition();

    FingerDriver finger(kScriptFinger, gm->spawner(), slot, goal, kDragStep);
    finger.Press(area->WorldCenter());
    co_await Frames(1);
    for (int i = 0;; ++i) {
        // A bound against a piece that never gets there: 600 frames are 10 s at the headless rate,
        // and at 0.5 a frame allow 300 units of travel.
        if (i > 600) co_return error = "the piece did not reach the cell", false;
        const FingerDriver::Progress progress = finger.Next();
        if (progress == FingerDriver::Progress::Lost)
            co_return error = "the piece left its slot while dragged", false;
        // The frame runs before an arrival is acted on, so the game has seen the last move by the
        // time the finger lifts.
        co_await Frames(1);
        if (progress == FingerDriver::Progress::Arrived) break;
    }
    // The finger stays down after the command, for a later touch-move, touch-up or touch-cancel.
    if (hold) co_return true;
    finger.Release();
    co_await Frames(1);
    // Reaching 600 frames here is no error; the script simply goes on.
    for (int i = 0; i < 600; ++i) {
        if (gm->state() != GameState::Playing) break;
        // The bomb has gone off, or has flown back.
        if (bomb && (gm->spawner().GetBlockBomb() != bomb || !bomb->shouldMove())) break;
        if (bomb) {
            co_await Frames(1);
            continue;
        }
        // The slot is compared first: if it now holds something else, or nothing, the old block
        // may be gone and its pointer is not followed. The same block that no longer has to move
        // has flown back to its place.
        const bool backHome = gm->spawner().GetBlock(slot) != block || !block->shouldMove();
        // Both are needed: a slot that has let go of its block does not settle the matter while
        // the game is still placing it.
        if (!gm->placingBlock() && backHome) break;
        // The continue offer waits for an answer: that is the script's next line.
        if (gm->m_Continue && gm->m_Continue->IsVisible()) break;
        co_await Frames(1);
    }
    co_return true;
}

ScriptTask ScriptRunner::PressTag(const std::string& tag, bool release, std::string& error) {
    const engine::BoxCollider2D* c =
        engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), tag);
    if (!c) co_return error = "no collider tagged \"" + tag + "\" is on screen", false;
    // The point is copied before the frame, so the lift does not depend on the collider still
    // being there.
    const engine::Vec2 at = c->WorldCenter();
    m_Runtime.Input().FingerDown(kScriptFinger, WorldToScreen(at.x, at.y));
    co_await Frames(1);
    if (!release) co_return true;
    m_Runtime.Input().FingerUp(kScriptFinger, WorldToScreen(at.x, at.y));
    co_await Frames(1);
    co_return true;
}

// Each command is one row: its name, how many words may follow it, what a wrong count is told
// (empty for "takes N arguments"), its handler, and its help (the words it takes, what it does),
// from which the manual's list of commands is made. A count outside the row's bounds is refused
// before the handler runs.
std::span<const ScriptRunner::Command> ScriptRunner::Commands() {
    using S = ScriptRunner;
    // Static storage keeps the returned span valid after the call. prefs-set has no upper count
    // because a string value may hold any number of words; its handler counts the words for the
    // other kinds. Rows keep this order in the help.
    static constexpr Command kCommands[] = {
        {"seed", 1, 1, {}, &S::RunSeed, "N", "seed the shared random source"},
        {"prefs-set", 2, ANY_COUNT, "KEY int|float|string VALUE", &S::RunPrefsSet,
         "KEY int|float|string VALUE",
         "write the store directly; a string is the rest of the line after one space"},
        {"prefs-delete", 1, 1, {}, &S::RunPrefsDelete, "KEY", "delete a key from the store"},
        {"prefs-clear", 0, 0, {}, &S::RunPrefsClear, {}, "empty the store"},
        {"frames", 1, 1, {}, &S::RunFrames, "N", "advance N frames"},
        {"seconds",
         1,
         1,
         {},
         &S::RunSeconds,
         "S",
         "advance whole frames until S seconds of game time have passed"},
        {"until-state", 1, 2, "STATE [MAXSECONDS]", &S::RunUntilState, "STATE [MAXSECONDS]",
         "advance until the game state is StartUp, Playing, Replaying or Lose (at most 30 s "
         "unless MAXSECONDS is given)"},
        {"until-rest", 0, 1, "[MAXSECONDS]", &S::RunUntilRest, "[MAXSECONDS]",
         "advance until nothing moves, no frame is asked for and no timed wait is pending (at "
         "most 30 s unless MAXSECONDS is given)"},
        {"focus", 1, 1, {}, &S::RunFocus, "lost|gained", "the application loses or gains focus"},
        {"restart",
         0,
         0,
         {},
         &S::RunRestart,
         {},
         "quit as a player would and start again, keeping the store"},
        {"click",
         1,
         1,
         {},
         &S::RunClick,
         "NAME",
         "tap the UI button of that name; it must be on screen and take touches"},
        {"touch-down",
         2,
         2,
         {},
         &S::RunTouchDown,
         "X Y",
         "put the finger down at world point (X, Y), one frame"},
        {"touch-move",
         2,
         2,
         {},
         &S::RunTouchMove,
         "X Y",
         "move the finger to world point (X, Y), one frame"},
        {"touch-up", 0, 0, {}, &S::RunTouchUp, {}, "lift the finger, one frame"},
        {"touch-cancel", 0, 0, {}, &S::RunTouchCancel, {}, "cancel the touch, one frame"},
        {"drag",
         3,
         3,
         {},
         &S::RunDrag,
         "SLOT X Y",
         "drag the piece of tray slot SLOT (the bomb, from slot 1, while it is out) until it lies "
         "over board cell (X, Y), let go, and wait until it has landed or gone back"},
        {"drag-hold",
         3,
         3,
         {},
         &S::RunDragHold,
         "SLOT X Y",
         "as drag, but keep the finger down once the piece lies over board cell (X, Y)"},
        {"press-tag",
         1,
         1,
         {},
         &S::RunPressTag,
         "TAG",
         "touch down and up at the centre of the collider with that tag"},
        {"touch-down-tag",
         1,
         1,
         {},
         &S::RunTouchDownTag,
         "TAG",
         "touch down at the centre of the collider with that tag, and hold"},
        {"ads", 1, 2, "interstitial|rewarded|banner ready|empty|fail, or watch, or close",
         &S::RunAds, "interstitial|rewarded|banner ready|empty|fail, or watch|close",
         "what the house ad network does with the next loads of that kind; or watch the ad on "
         "screen to its end, or close it early"},
        {"key", 1, 1, {}, &S::RunKey, "Escape|F11", "press and let go of a key, one frame"},
        {"state", 0, 0, {}, &S::RunState, {}, "print one JSON snapshot line of the game"},
        {"shot", 1, 1, {}, &S::RunShot, "FILE", "render the current frame to a PNG file"},
        {"mark",
         1,
         1,
         {},
         &S::RunMark,
         "NAME",
         "print \"mark NAME frames F cpu-ms C ms T\": frames presented, CPU time and a clock"},
    };
    return kCommands;
}

std::vector<ScriptRunner::CommandHelp> ScriptRunner::Help() {
    std::vector<CommandHelp> help;
    for (const Command& command : Commands())
        help.push_back({command.name, command.args, command.effect});
    return help;
}

ScriptTask ScriptRunner::RunSeed(const Call& c, std::string& error) {
    long long n = 0;
    // Negative numbers are refused because the cast to an unsigned seed would turn -1 into the
    // largest 64-bit value.
    if (!ParseInt(c.words[1], n) || n < 0) co_return error = "seed takes a whole number", false;
    engine::Random::Seed(static_cast<uint64_t>(n));
    co_return true;
}

ScriptTask ScriptRunner::RunPrefsDelete(const Call& c, std::string&) {
    m_Runtime.Store().DeleteKey(c.words[1]);
    co_return true;
}

ScriptTask ScriptRunner::RunPrefsClear(const Call&, std::string&) {
    m_Runtime.Store().DeleteAll();
    co_return true;
}

ScriptTask ScriptRunner::RunFrames(const Call& c, std::string& error) {
    long long n = 0;
    // The upper bound is what makes the cast to int below keep the value.
    if (!ParseIntIn(c.words[1], 0, INT32_MAX, n))
        co_return error = "frames takes a whole number from 0 to " + std::to_string(INT32_MAX),
                  false;
    co_await Frames(static_cast<int>(n));
    co_return true;
}

ScriptTask ScriptRunner::RunSeconds(const Call& c, std::string& error) {
    double f = 0;
    int frames = 0;
    if (!ParseFloat(c.words[1], f) || f < 0 || !SecondsToFrames(f, frames))
        co_return error = "seconds takes a number from 0 to " + std::to_string(INT32_MAX / 60),
                  false;
    // In a window the time passes for real, in as many frames as the loop draws. A headless run
    // has no such clock and takes the frame count, so 1.01 s is 61 frames.
    if (m_Runtime.Windowed())
        co_await RealSeconds{f};
    else
        co_await Frames(frames);
    co_return true;
}

ScriptTask ScriptRunner::RunFocus(const Call& c, std::string& error) {
    const std::string& to = c.words[1];
    if (to != "lost" && to != "gained") co_return error = "focus takes lost or gained", false;
    // Runs no frame of its own; a script that wants to see the game carry on afterwards asks for
    // frames on its next line.
    m_Runtime.SetFocus(to == "gained");
    co_return true;
}

ScriptTask ScriptRunner::RunRestart(const Call&, std::string& error) {
    co_return m_Runtime.Restart(error);
}

ScriptTask ScriptRunner::RunClick(const Call& c, std::string& error) {
    co_return co_await Tap(c.words[1], error);
}

ScriptTask ScriptRunner::RunTouchDown(const Call& c, std::string& error) {
    engine::Vec2 at;
    if (!ParsePoint(c.words, at, error)) co_return false;
    // The touch is entered before the frame, because a frame begins by taking its snapshot of the
    // touches.
    m_Runtime.Input().FingerDown(kScriptFinger, at);
    co_await Frames(1);
    co_return true;
}

ScriptTask ScriptRunner::RunTouchMove(const Call& c, std::string& error) {
    engine::Vec2 at;
    if (!ParsePoint(c.words, at, error)) co_return false;
    m_Runtime.Input().FingerMove(kScriptFinger, at);
    co_await Frames(1);
    co_return true;
}

ScriptTask ScriptRunner::RunTouchUp(const Call&, std::string&) {
    // The finger lifts where the touch last was, so the lift adds no movement. The count is asked
    // first because there is no touch 0 to read when nothing is held.
    const bool held = m_Runtime.Input().TouchCount() > 0;
    m_Runtime.Input().FingerUp(kScriptFinger,
                               held ? m_Runtime.Input().GetTouch(0).position : engine::Vec2{});
    co_await Frames(1);
    co_return true;
}

ScriptTask ScriptRunner::RunTouchCancel(const Call&, std::string&) {
    m_Runtime.Input().FingerCancel(kScriptFinger);
    co_await Frames(1);
    co_return true;
}

ScriptTask ScriptRunner::RunDrag(const Call& c, std::string& error) {
    co_return co_await DragCommand(c, false, error);
}

ScriptTask ScriptRunner::RunDragHold(const Call& c, std::string& error) {
    co_return co_await DragCommand(c, true, error);
}

// Shared by drag and drag-hold, whose own name goes into the message. The ranges only make the
// casts to int keep their values; whether the cell is on the board is for Drag to judge.
ScriptTask ScriptRunner::DragCommand(const Call& c, bool hold, std::string& error) {
    long long slot, x, y;
    if (!ParseIntIn(c.words[1], 0, 2, slot) || !ParseIntIn(c.words[2], INT32_MIN, INT32_MAX, x) ||
        !ParseIntIn(c.words[3], INT32_MIN, INT32_MAX, y))
        co_return error =
            c.words[0] + " takes SLOT (0 to 2) X Y, each a whole number that fits 32 bits",
                  false;
    co_return co_await Drag(static_cast<int>(slot), static_cast<int>(x), static_cast<int>(y), hold,
                            error);
}

ScriptTask ScriptRunner::RunPressTag(const Call& c, std::string& error) {
    co_return co_await PressTag(c.words[1], true, error);
}

ScriptTask ScriptRunner::RunTouchDownTag(const Call& c, std::string& error) {
    co_return co_await PressTag(c.words[1], false, error);
}

ScriptTask ScriptRunner::RunAds(const Call& c, std::string& error) {
    LocalAdNetwork& ads = m_Runtime.Ads();
    const std::string& what = c.words[1];
    // One argument can only be watch or close. A kind without its fill, such as "ads banner", also
    // comes here and is told the accepted forms.
    if (c.words.size() == 2) {
        if (what != "watch" && what != "close")
            co_return error = "ads takes watch, close, or a kind and ready|empty|fail", false;
        const bool done = what == "watch" ? ads.WatchToEnd() : ads.CloseOnScreen();
        if (!done) co_return error = "no ad is on screen to " + what, false;
        co_await Frames(1);  // the ad's events, and the game's focus back
        co_return true;
    }
    static constexpr std::pair<std::string_view, AdKind> kKinds[] = {
        {"banner", AdKind::Banner},
        {"interstitial", AdKind::Interstitial},
        {"rewarded", AdKind::Rewarded}};
    static constexpr std::pair<std::string_view, AdFill> kFills[] = {
        {"ready", AdFill::Ready}, {"empty", AdFill::Empty}, {"fail", AdFill::Fail}};
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const auto& k) { return k.first == what; });
    const auto fill = std::find_if(std::begin(kFills), std::end(kFills),
                                   [&](const auto& f) { return f.first == c.words[2]; });
    // Both words are checked before anything is set, so a bad second word leaves the network's
    // setting for that kind as it was.
    if (kind == std::end(kKinds) || fill == std::end(kFills))
        co_return error = "ads takes interstitial, rewarded or banner, then ready, empty or fail",
                  false;
    ads.SetFill(kind->second, fill->second);
    co_return true;
}

ScriptTask ScriptRunner::RunKey(const Call& c, std::string& error) {
    static constexpr std::pair<std::string_view, engine::Key> kKeys[] = {
        {"Escape", engine::Key::Escape}, {"F11", engine::Key::F11}};
    const auto key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                  [&](const auto& k) { return k.first == c.words[1]; });
    // Only keys in the table can be pressed, spelled exactly as there; the check must come before
    // key is dereferenced.
    if (key == std::end(kKeys)) co_return error = "key takes Escape or F11", false;
    m_Runtime.PressKey(key->second);
    co_await Frames(1);
    co_return true;
}

ScriptTask ScriptRunner::RunState(const Call&, std::string&) {
    // The sound record goes along with the clock, so each state line reports the sounds played
    // since the one before it.
    m_Out << MakeSnapshot(m_Runtime.Clock(), &m_Runtime.PlayedSounds()) << "\n";
    co_return true;
}

ScriptTask ScriptRunner::RunShot(const Call& c, std::string& error) {
    co_return m_Runtime.Shot(c.words[1], error);
}

// For the window benchmark: what the process has spent since the last mark is the difference.
ScriptTask ScriptRunner::RunMark(const Call& c, std::string&) {
    timespec cpu{}, wall{};
    // CPU time is summed over all the process's threads. The monotonic clock's zero has no
    // meaning, so a single ms value says nothing until another mark is subtracted from it.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    clock_gettime(CLOCK_MONOTONIC, &wall);
    auto ms = [](const timespec& t) {
        // Seconds and nanoseconds both become milliseconds: 2 s and 500000000 ns give 2500.
        return static_cast<double>(t.tv_sec) * 1e3 + t.tv_nsec / 1e6;
    };
    char line[128];
    std::snprintf(line, sizeof line, " frames %llu cpu-ms %.3f ms %.3f",
                  static_cast<unsigned long long>(m_Runtime.FramesPresented()), ms(cpu), ms(wall));
    // The name goes straight to the stream, so its length cannot overrun the buffer, which holds
    // only the numbers. endl flushes, so whoever reads the output sees the mark at once.
    m_Out << "mark " << c.words[1] << line << std::endl;
    co_return true;
}

bool ScriptRunner::ArgumentCount(const Call& call, size_t count, std::string& error) {
    // The words include the command's name, so three arguments are four words.
    if (call.words.size() == count + 1) return true;
    error =
        call.words[0] + " takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s");
    return false;
}

ScriptTask ScriptRunner::RunPrefsSet(const Call& call, std::string& error) {
    engine::Store& store = m_Runtime.Store();
    const auto& w = call.words;
    const std::string& key = w[1];
    const std::string& kind = w[2];
    // The value comes from the raw line, so its spaces, quotes and # survive: after one space, a
    // "b" is stored just so. The line was still split first, and a quote left open there fails it
    // before this handler runs.
    if (kind == "string") {
        store.SetString(key, RestAfterWords(call.line, 3));
        co_return true;
    }
    // The row allows two arguments or more, for strings; int and float need exactly three, and
    // w[3] is read only after this.
    if (!ArgumentCount(call, 3, error)) co_return false;
    long long n = 0;
    double f = 0;
    if (kind == "int") {
        if (!ParseIntIn(w[3], INT32_MIN, INT32_MAX, n))
            co_return error = "not a 32-bit integer: " + w[3], false;
        store.SetInt(key, static_cast<int32_t>(n));
    } else if (kind == "float") {
        if (!ParseFloat32(w[3], f)) co_return error = "not a 32-bit float: " + w[3], false;
        store.SetFloat(key, static_cast<float>(f));
    } else {
        co_return error = "prefs-set kind must be int, float or string", false;
    }
    co_return true;
}

ScriptTask ScriptRunner::RunUntilState(const Call& call, std::string& error) {
    const auto& w = call.words;
    GameState want;
    if (!ParseState(w[1], want)) co_return error = "unknown state \"" + w[1] + "\"", false;
    double limit = 0;
    if (!ParseLimit(call, 2, limit, error)) co_return false;
    // The game is looked up at each test rather than held, so a scene replaced during the wait
    // leaves no stale pointer here. While there is no game, the state counts as not reached.
    const bool reached = co_await AdvanceUntil(limit, [&] {
        GameManager* gm = Game();
        return gm && gm->state() == want;
    });
    if (!reached)
        co_return error =
            "state " + w[1] + " not reached in " + (w.size() == 3 ? w[2] : "30") + " s",
                  false;
    co_return true;
}

ScriptTask ScriptRunner::RunUntilRest(const Call& call, std::string& error) {
    double limit = 0;
    if (!ParseLimit(call, 1, limit, error)) co_return false;
    // AtRest leaves the scene's frame request in place, so asking after each frame does not take
    // from the window's loop a frame it still has to draw.
    if (!co_await AdvanceUntil(limit, [&] { return m_Runtime.AtRest(); }))
        co_return error = "the game did not come to rest in " +
                          (call.words.size() == 2 ? call.words[1] : std::string("30")) + " s",
                  false;
    co_return true;
}

ScriptTask ScriptRunner::Execute(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    if (!SplitScriptLine(line, words, error)) co_return false;
    // A blank line or one with only a comment is a success that takes no frame.
    if (words.empty()) co_return true;
    // words and call live in this coroutine's frame, which lasts until the awaited handler ends,
    // so the references that handlers hold across their waits stay valid.
    const Call call{line, words};
    for (const Command& command : Commands()) {
        if (command.name != words[0]) continue;
        const int count = static_cast<int>(words.size()) - 1;
        if (count < command.minArgs || (command.maxArgs != ANY_COUNT && count > command.maxArgs)) {
            if (!command.usage.empty())
                co_return error = words[0] + " takes " + std::string(command.usage), false;
            // Rows without a usage text have equal bounds, so the count given is surely not this
            // one and the call returns false with its message. A row that allows a range needs a
            // usage text, since this message can name just one number.
            co_return ArgumentCount(call, static_cast<size_t>(command.minArgs), error);
        }
        co_return co_await (this->*command.run)(call, error);
    }
    error = "unknown command \"" + words[0] + "\"";
    co_return false;
}
