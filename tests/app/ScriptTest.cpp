/*
 * Runs small scripts against a headless game and checks the exit status, the error text and the
 * state they leave. Most tests pass script text to the fixture's Script call, then read the
 * printed snapshot through LastState or look straight into the runtime's store. The runtime
 * outlives each Script call, so a later script in the same test goes on from where the earlier one
 * stopped, even if that one failed. Status 0 means that the whole script ran, and 2 that a command
 * or the script file was refused.
 */
#include "app/ScriptRunner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Input.h"
#include "engine/Store.h"
#include "support/GameFixture.h"

namespace {

TEST(ScriptWords, SpacesQuotesAndComments) {
    std::vector<std::string> w;
    std::string error;
    // The same vector serves every call: the second check finds only the second line's words, so
    // the splitter must replace the old content and not append to it.
    ASSERT_TRUE(SplitScriptLine(R"(click "Use Rotate"  now # a comment)", w, error));
    EXPECT_EQ(w, (std::vector<std::string>{"click", "Use Rotate", "now"}));
    // Inside quotes a # is plain text, and an empty pair of quotes still counts as a word.
    ASSERT_TRUE(SplitScriptLine(R"(say "a # inside" "")", w, error));
    EXPECT_EQ(w, (std::vector<std::string>{"say", "a # inside", ""}));
    EXPECT_FALSE(SplitScriptLine(R"(click "open)", w, error));
}

// The runtime, the two output streams and the script helpers come from GameFixture. A new object
// is built for each test, so game state carries over between scripts but not between tests.
struct ScriptTest : ::testing::Test, GameFixture {};

TEST_F(ScriptTest, ErrorsStopWithStatusTwoAndNameTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Lines count from 1 and blank ones are included, hence test.tfs:3 after two empty lines. A
    // message that ends in a newline also pins where the text stops: "takes 1 argument" followed
    // by a newline would not match a plural. 4294967296 is 2 to the 32nd, which would become a
    // harmless 0 if cut to 32 bits, and 1e39 lies beyond the largest float, about 3.4e38.
    for (Case c : {Case{"frames 1\nfly away\n", "test.tfs:2: unknown command"},
                   Case{"frames x\n", "test.tfs:1: frames takes"},
                   Case{"\n\nuntil-state Lose 0.5\n", "test.tfs:3: state Lose not reached"},
                   Case{"until-state Lose 0.5\n", "state Lose not reached in 0.5 s\n"},
                   Case{"until-state Lose\n", "state Lose not reached in 30 s\n"},
                   Case{"click NoSuchButton\n", "test.tfs:1: no button"},
                   Case{"until-state Sleeping\n", "test.tfs:1: unknown state"},
                   Case{"prefs-set k int 99999999999\n", "test.tfs:1: not a 32-bit integer"},
                   Case{"touch-up now\n", "test.tfs:1: touch-up takes 0 arguments"},
                   Case{"drag 0 1\n", "test.tfs:1: drag takes 3 arguments"},
                   Case{"click\n", "test.tfs:1: click takes 1 argument\n"},
                   Case{"until-state Playing 1 2\n", "test.tfs:1: until-state takes STATE [MAX"},
                   Case{"prefs-set k\n", "test.tfs:1: prefs-set takes KEY int|float|string"},
                   Case{"prefs-set k int\n", "test.tfs:1: prefs-set takes 3 arguments"},
                   Case{"touch-move 1 y\n", "test.tfs:1: touch-move takes X Y"},
                   // Numbers past what the command can hold are refused, not cut down.
                   Case{"frames 4294967296\n", "test.tfs:1: frames takes a whole number"},
                   Case{"frames -1\n", "test.tfs:1: frames takes a whole number"},
                   Case{"seconds 1e300\n", "test.tfs:1: seconds takes a number"},
                   Case{"until-state Lose 1e12\n", "test.tfs:1: until-state takes a number"},
                   Case{"drag 0 4294967296 0\n", "test.tfs:1: drag takes SLOT"},
                   Case{"drag 0 0 -4294967296\n", "test.tfs:1: drag takes SLOT"},
                   Case{"drag 3 0 0\n", "test.tfs:1: drag takes SLOT"},
                   Case{"drag-hold 3 0 0\n", "test.tfs:1: drag-hold takes SLOT"},
                   Case{"until-rest 1 2\n", "test.tfs:1: until-rest takes [MAXSECONDS]"},
                   Case{"until-rest -1\n", "test.tfs:1: until-rest takes a number of seconds"},
                   // A finger held down keeps the game busy.
                   Case{"touch-down 0 0\nuntil-rest 0.5\n",
                        "test.tfs:2: the game did not come to rest in 0.5 s\n"},
                   Case{"mark\n", "test.tfs:1: mark takes 1 argument"},
                   Case{"touch-down 1e39 0\n", "test.tfs:1: touch-down takes X Y"},
                   Case{"prefs-set k float 1e39\n", "test.tfs:1: not a 32-bit float"}}) {
        EXPECT_EQ(Script(c.script), 2) << c.script;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(ScriptTest, AScriptFileMustBeAReadableRegularFileOfAtMostOneMegabyte) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tenfold_script_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string big = (dir / "big.tfs").string();
    // One byte over the cap of 1,048,576. The content is a single long comment, so its length is
    // the only ground for refusing it.
    std::ofstream(big, std::ios::binary) << std::string(1024 * 1024 + 1, '#');
    // Exactly at the cap, ending in a command without a newline.
    const std::string justRight = (dir / "ok.tfs").string();
    // The ending, a newline and "frames 1", is 9 characters, which brings the file to exactly
    // 1,048,576 bytes. The cap itself is therefore still allowed.
    std::ofstream(justRight, std::ios::binary) << std::string(1024 * 1024 - 9, '#') << "\nframes 1";
    struct Case {
        std::string path;
        int status;
        const char* message;
    };
    // /dev/zero never ends, so it has to be turned down for its file type and not by reading it up
    // to the cap.
    for (const Case& c :
         {Case{dir.string(), 2, "not a regular file but a directory"},
          Case{"/dev/zero", 2, "not a regular file"}, Case{big, 2, "longer than 1024 KB"},
          Case{(dir / "none.tfs").string(), 2, "cannot read the script"}, Case{justRight, 0, ""}}) {
        // Without this, a message from an earlier case could satisfy the search below, and the
        // last case would not find the stream empty.
        err.str("");
        ScriptRunner runner(*runtime, out, err);
        EXPECT_EQ(runner.RunFile(c.path), c.status) << c.path;
        if (c.status == 0) {
            EXPECT_EQ(err.str(), "");
            continue;
        }
        // Errors about the file as a whole start with its path and carry no line number.
        EXPECT_NE(err.str().find(c.path + ": "), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ScriptTest, PrefsSetStringKeepsTheRestOfTheLineVerbatim) {
    // Exactly one space after the word "string" is a separator and the rest is the value, so two
    // spaces leave " two spaces" and nothing at all leaves an empty string. The key "set" also
    // occurs inside the command word, so looking for the key's text in the line would find the
    // wrong place.
    ASSERT_EQ(Script("prefs-set a string \"quoted\" # not a comment\n"
                     "prefs-set b string\n"
                     "prefs-set c string  two spaces\n"
                     "prefs-set d float 0.25\n"
                     "prefs-set e int -7\n"
                     "prefs-set set string s\n"),
              0)
        << err.str();
    engine::Store& s = runtime->Store();
    EXPECT_EQ(s.GetString("a"), "\"quoted\" # not a comment");
    EXPECT_EQ(s.GetString("b"), "");
    EXPECT_EQ(s.GetString("c"), " two spaces");
    // 0.25 has an exact binary form, so plain equality holds.
    EXPECT_EQ(s.GetFloat("d"), 0.25f);
    EXPECT_EQ(s.GetInt("e"), -7);
    EXPECT_EQ(s.GetString("set"), "s");
    ASSERT_EQ(Script("prefs-delete a\nprefs-clear\n"), 0);
    EXPECT_TRUE(s.Entries().empty());
}

TEST_F(ScriptTest, SecondsAdvanceWholeFrames) {
    ASSERT_EQ(Script("seconds 0.5\nstate\nframes 3\nstate\n"), 0) << err.str();
    // Half a second is 30 frames at 60 a second, and the 3 that follow make 33. LastState reads
    // the second of the two snapshots.
    EXPECT_EQ(LastState()["frame"], 33);
}

TEST_F(ScriptTest, RestartKeepsTheStoreAndShowsTheStoredScores) {
    // The scores are stored before play begins, and the restart must pick them up again from the
    // same store. Play also has to be reached after the restart although the focus was lost before
    // it.
    ASSERT_EQ(Script("prefs-set prefs_high_score int 1200\n"
                     "prefs-set prefs_last_score int 300\n"
                     "until-state Playing\nfocus lost\nrestart\nuntil-state Playing\nstate\n"),
              0)
        << err.str();
    auto s = LastState();
    EXPECT_EQ(s["score"], 300);
    EXPECT_EQ(s["highScore"], 1200);
    EXPECT_EQ(s["screens"]["header"]["scoreText"], "300");
    EXPECT_EQ(s["screens"]["header"]["highscoreText"], "1200");
    EXPECT_EQ(s["prefs"]["prefs_high_score"], 1200);
}

TEST_F(ScriptTest, ClickNeedsAButtonOnScreen) {
    // The pause button sits in the header, which shows only once play begins.
    EXPECT_EQ(Script("click PauseButton\n"), 2);
    EXPECT_NE(err.str().find("not on screen"), std::string::npos) << err.str();
    // The 20 frames let the transition's shadow finish fading, since it would otherwise take the
    // tap.
    ASSERT_EQ(Script("until-state Playing\nframes 20\nclick PauseButton\nstate\n"), 0) << err.str();
}

TEST_F(ScriptTest, AClickRefusedBecauseSomethingCoversTheButtonNamesIt) {
    // As play begins, the transition's shadow still fades out over the header and takes touches.
    EXPECT_EQ(Script("until-state Playing\nclick PauseButton\n"), 2);
    EXPECT_NE(err.str().find("test.tfs:2: the tap on \"PauseButton\" did not press it "
                             "(\"TransitionCanvas/Shadow\" covers it)"),
              std::string::npos)
        << err.str();
    // Once the fade has ended the same tap lands.
    EXPECT_EQ(Script("frames 12\nclick PauseButton\n"), 0) << err.str();
}

// Rows 0 to 3 full but for column 0, and a tray of upright four-cell lines: one drop in column 0
// clears four rows.
std::string FourLineClearSetUp() {
    // Builds 36 cells, nine in each of four rows. The comma goes in front of every cell but the
    // first, which keeps the list valid JSON.
    std::string grid;
    for (int y = 0; y < 4; ++y)
        for (int x = 1; x < 10; ++x)
            grid += std::string(grid.empty() ? "" : ",") + "{\"coordX\":" + std::to_string(x) +
                    ",\"coordY\":" + std::to_string(y) + ",\"type\":1,\"containStar\":false}";
    const std::string line = R"({"id":"Line4","type":1,"blockAngle":90})";
    // prefs-set takes the rest of its line as it stands, so the JSON needs no escaping but must
    // not contain a line break. Both saves come before until-state, so that play starts from them,
    // and until-rest lets the opening animations end before a test touches the tray.
    return "prefs-set prefs_board_saved_data string {\"grid\":[" + grid + "]}\n" +
           "prefs-set prefs_block_saved_data string {\"blocks\":[" + line + "," + line + "," +
           line + "],\"spawnedCount\":3}\nuntil-state Playing\nuntil-rest 10\n";
}

TEST_F(ScriptTest, DragHoldKeepsThePieceOverTheCellAndUntilRestWaitsOutTheWholeClear) {
    // The arguments are tray slot 0, then column 0 and row 3.
    ASSERT_EQ(Script(FourLineClearSetUp() + "drag-hold 0 0 3\nstate\n"), 0) << err.str();
    auto held = LastState();
    EXPECT_EQ(held["score"], 0);
    // The board is listed from the top down: with ten rows, index 6 is row 3, the highest of the
    // filled ones.
    EXPECT_EQ(held["board"][6], ".WWWWWWWWW") << "nothing lands while the finger is down";
    // The JSON value has to be turned into a string first, because the library does not index into
    // a string value by position.
    EXPECT_EQ(held["cellStates"][6].get<std::string>()[0], 'e') << "the drop is previewed";
    // The finger stays down after the script has ended. Only the touch-up in the next script drops
    // the piece, and until-rest could not succeed before it.
    EXPECT_TRUE(runtime->Input().AnyFingerDown());

    ASSERT_EQ(Script("touch-up\nuntil-rest 10\nstate\n"), 0) << err.str();
    auto after = LastState();
    EXPECT_EQ(after["score"], 1004);
    // The board held nothing but the four rows and the dropped line, so clearing them leaves every
    // row empty.
    for (const auto& row : after["board"])
        EXPECT_EQ(row, "..........");
    EXPECT_TRUE(after["screens"]["praise"].empty()) << "the praise has had its time";
    EXPECT_TRUE(runtime->AtRest());
    EXPECT_FALSE(runtime->NeedsFrames());
}

TEST_F(ScriptTest, MarkPrintsFramesProcessTimeAndClock) {
    // The quotes make "after two" one argument, and the output prints the name without them.
    ASSERT_EQ(Script("mark start\nframes 2\nmark \"after two\"\n"), 0) << err.str();
    std::istringstream lines(out.str());
    for (const char* name : {"start", "after two"}) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        // Both marks expect a count of 0 although two frames ran between them, so frames advanced
        // by a script do not raise this number.
        const std::string head = std::string("mark ") + name + " frames 0 cpu-ms ";
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for the prefix.
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        std::istringstream rest(line.substr(head.size()));
        double cpu = -1, clock = -1;
        std::string ms;
        rest >> cpu >> ms >> clock;
        // Reaching the end without a failure means that all three fields were read and nothing
        // follows the clock.
        EXPECT_TRUE(rest.eof() && !rest.fail()) << line;
        EXPECT_GT(cpu, 0) << line;
        EXPECT_EQ(ms, "ms") << line;
        EXPECT_GT(clock, 0) << line;
    }
}

TEST_F(ScriptTest, TheSnapshotHoldsEveryStoredKeyInTheStoresOrderWithItsValue) {
    engine::Store& store = runtime->Store();
    // Written in no order, of every kind.
    for (int i = 2999; i >= 0; --i) {
        // 7919 shares no factor with 3000, so the products modulo 3000 hit each number from 0 to
        // 2999 once: 0 gives key 0, 1 gives 1919, 2 gives 838. No key is overwritten, and the
        // order of writing is well scrambled.
        const std::string key = "key " + std::to_string(i * 7919 % 3000);
        if (i % 3 == 0) store.SetInt(key, i);
        // The quarter is exact in a float at this size, so the value can be compared for equality
        // after its trip through text.
        if (i % 3 == 1) store.SetFloat(key, static_cast<float>(i) + 0.25f);
        if (i % 3 == 2) store.SetString(key, "value " + std::to_string(i));
    }
    ASSERT_EQ(Script("state\n"), 0) << err.str();
    std::string line;
    std::getline(std::istringstream(out.str()) >> std::ws, line);
    // The ordered variant keeps the keys as they were printed. The library's default type sorts
    // them, which would hide a wrong order. The result is a copy, so it outlives the parsed
    // document.
    const auto prefs = nlohmann::ordered_json::parse(line)["prefs"];
    const std::vector<engine::StoreEntry> entries = store.Entries();
    // This must stop the test on a mismatch, because the loop below moves one iterator along with
    // the entries and would run past the end if the snapshot were shorter.
    ASSERT_EQ(prefs.size(), entries.size());
    auto it = prefs.items().begin();
    for (const engine::StoreEntry& entry : entries) {
        // A key out of place also ends the test, as every later pair would be compared out of
        // step.
        ASSERT_EQ(it.key(), entry.key);
        switch (entry.kind) {
            case engine::StoreKind::Int:
                EXPECT_EQ(it.value(), entry.intValue) << entry.key;
                break;
            case engine::StoreKind::Float:
                EXPECT_EQ(it.value(), entry.floatValue) << entry.key;
                break;
            case engine::StoreKind::String:
                EXPECT_EQ(it.value(), entry.stringValue) << entry.key;
                break;
        }
        ++it;
    }
}

}  // namespace
