/*
 * Runs scripts against a whole Runtime that has a window, and checks when frames are drawn and how
 * window events act on a script. SetUp boots the game, Script runs text on it and collects the
 * output, and Marks turns that output into frame counts to compare. The game lives on between
 * Script calls in one test, so a later script picks up where the earlier one stopped, while the
 * output starts anew.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/Runtime.h"
#include "app/ScriptRunner.h"
#include "engine/Store.h"

namespace {

// The real game in a window of SDL's dummy video driver, drawn by its software renderer, with a
// script playing it in real time.
struct WindowScript : ::testing::Test {
    void SetUp() override {
        // Both variables have to be set before Init, because SDL picks its drivers from the
        // environment when the video system and the renderer are created.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        Options o;
        o.script = "window.tfs";
        runtime = std::make_unique<Runtime>(o);
        std::string error;
        ASSERT_TRUE(runtime->Init(error)) << error;
        ASSERT_TRUE(runtime->Windowed());
        ASSERT_TRUE(runtime->Boot(error)) << error;
    }
    // Later tests in the same process would otherwise inherit the software renderer.
    void TearDown() override { unsetenv("SDL_RENDER_DRIVER"); }

    int Script(const std::string& text) {
        out.str("");
        err.str("");
        return ScriptRunner(*runtime, out, err).RunText(text, "window.tfs");
    }
    // The frames presented at each mark of the last script, by name.
    std::map<std::string, long> Marks() {
        std::map<std::string, long> frames;
        std::istringstream lines(out.str());
        std::string mark, name, word;
        long count = 0;
        // A line is read as a word, the name, another word and the count, and its rest is dropped.
        // Reading stops at the first line that does not fit, and a name used twice keeps its last
        // count.
        while (lines >> mark >> name >> word >> count) {
            frames[name] = count;
            std::getline(lines, word);
        }
        return frames;
    }

    std::unique_ptr<Runtime> runtime;
    std::ostringstream out, err;
};

TEST_F(WindowScript, DrawsOneFrameAScriptFrameWhileAFingerIsDownAndNoneAtRest) {
    ASSERT_EQ(Script("prefs-set prefs_shown_tutorial int 1\nuntil-state Playing\nuntil-rest 10\n"
                     "mark rest\nframes 20\nseconds 0.2\nmark down\n"
                     "touch-down-tag \"Selection Area 3\"\nframes 4\nmark moving\n"
                     "touch-move 0 0\ntouch-move 1 0\ntouch-move 2 0\nmark moved\n"
                     "touch-cancel\nuntil-rest 10\nmark home\nframes 10\nmark after\n"),
              0)
        << err.str();
    auto marks = Marks();
    EXPECT_GT(marks["rest"], 0) << "the start-up was drawn";
    EXPECT_EQ(marks["down"], marks["rest"]) << "nothing moves, nothing is drawn";
    // The touch-down takes one frame and "frames 4" takes four, which makes five; the three
    // touch-moves after it take one each.
    EXPECT_EQ(marks["moving"] - marks["down"], 5);
    EXPECT_EQ(marks["moved"] - marks["moving"], 3);
    EXPECT_GT(marks["home"], marks["moved"]) << "the piece's flight home was drawn";
    EXPECT_EQ(marks["after"], marks["home"]);
}

TEST_F(WindowScript, AHoveringMouseDrawsNothing) {
    ASSERT_EQ(Script("prefs-set prefs_shown_tutorial int 1\nuntil-state Playing\nuntil-rest 10\n"
                     "mark before\n"),
              0)
        << err.str();
    // Read now, because the next Script call clears the output.
    const long before = Marks()["before"];
    for (int i = 0; i < 20; ++i) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;  // no button held
        e.motion.x = 100 + i;
        e.motion.y = 300;
        SDL_PushEvent(&e);
    }
    ASSERT_EQ(Script("frames 10\nmark after\n"), 0) << err.str();
    // With no buffer given, SDL_PeepEvents only counts the queued motions. Zero shows they were
    // consumed, so the equal frame counts below do not merely mean that the loop never saw them.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION), 0)
        << "the loop took the motions";
    EXPECT_EQ(Marks()["after"], before);
}

TEST_F(WindowScript, ClosingTheWindowEndsTheScriptAsTheProgramEnds) {
    ASSERT_EQ(Script("until-state Playing\n"), 0) << err.str();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The close is already queued when this script starts, and it counts as a normal end: the
    // result is 0, not an error.
    EXPECT_EQ(Script("frames 2\nstate\n"), 0) << err.str();
    EXPECT_TRUE(runtime->QuitRequested());
    EXPECT_EQ(out.str(), "") << "no line after the close runs";
}

TEST_F(WindowScript, ARestartedGameDrawsItsNewSceneAndPlaysOn) {
    EXPECT_EQ(Script("until-state Playing 10\nrestart\nuntil-state Playing 10\n"), 0) << err.str();
}

TEST_F(WindowScript, KeepsItsStoreInMemory) {
    EXPECT_NE(dynamic_cast<engine::MemoryStore*>(&runtime->Store()), nullptr)
        << "a script never writes the player's own save";
}

}  // namespace
