/*
 * Checks that a tray of three slots can be stored as one JSON text and rebuilt from it, and that
 * damaged texts still give a playable tray. Most tests put a text into the prefs, let the spawner
 * load it, look at the slots, the deal count and the captured log, and often save again to compare
 * the two texts. They share a small world whose store outlives a reset of the spawner, so a reset
 * between save and load leaves the stored text as the sole source. The last tests run the whole
 * game by script instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "blocks/TrayWorld.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "foundation/Consts.h"
#include "support/GameFixture.h"

namespace {

using A = BlockAngle;
using Json = nlohmann::ordered_json;

// A slot without a piece is stored as this exact text. Its member order matters, since some tests
// compare whole strings.
const std::string kEmptyRecord = R"({"id":"","type":-1,"blockAngle":0})";

// The store is declared before the world because the world keeps a reference to it and detaches it
// from PrefsUtils on destruction. Members are destroyed in reverse order, so the store is still
// alive then.
struct TraySaveTest : ::testing::Test {
    CountingStore store;
    TrayWorld w{store};

    // Loads over whatever the slots already hold, because the spawner is not reset first.
    void LoadText(const std::string& text) {
        PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, text);
        w.spawner->LoadSavedBlocks();
    }
};

TEST_F(TraySaveTest, AGapInTheMiddleSavesTheEmptyRecordAndLoadsBackEmpty) {
    w.spawner->LoadSavedBlocks();  // nothing stored: three fresh deals
    ASSERT_EQ(w.spawner->spawnedCount(), 3);
    // Known pieces replace the random deals so the saved text can be compared in full. Neither
    // ChangeBlock nor Take alters the deal count, which is why 3 is still expected in the text.
    w.spawner->ChangeBlock(0, "Line2", A::ANGLE_90, GridElementType::Wood);
    w.Take(1);
    w.spawner->ChangeBlock(2, "One", A::ANGLE_0, GridElementType::Wood);
    w.spawner->SaveBlocks();
    // The text is matched character by character: Wood is stored as 1, the turn as its degrees,
    // and a piece without stars has no "starCoords" member.
    const std::string text = R"({"blocks":[{"id":"Line2","type":1,"blockAngle":90},)" +
                             kEmptyRecord + R"(,{"id":"One","type":1,"blockAngle":0}],)" +
                             R"("spawnedCount":3})";
    EXPECT_EQ(w.Saved(), text);
    EXPECT_EQ(store.flushes, 1);

    // Clears the slots and the count but keeps the store, so the checks below can be met from the
    // stored text alone.
    w.Reconfigure();
    w.spawner->LoadSavedBlocks();
    ASSERT_NE(w.At(0), nullptr);
    EXPECT_EQ(w.At(1), nullptr) << "an empty record is not dealt into";
    ASSERT_NE(w.At(2), nullptr);
    EXPECT_EQ(w.At(0)->Id(), "Line2");
    EXPECT_EQ(w.At(0)->blockAngle(), A::ANGLE_90);
    // Line2 is (0, 0), (1, 0) unturned. A turn of 90 takes (x, y) to (y, -x), so (1, 0) becomes
    // (0, -1).
    EXPECT_EQ(w.At(0)->relativeGridCoordinates(), (Cells{{0, 0}, {0, -1}}));
    EXPECT_EQ(w.At(2)->Id(), "One");
    EXPECT_EQ(w.spawner->spawnedCount(), 3) << "restoring is not dealing";
    for (int slot : {0, 2}) {
        const Block& b = *w.At(slot);
        EXPECT_EQ(b.GetNode().localScale, engine::Vec3(0, 0, 0)) << "left for ShowBlocks";
        EXPECT_EQ(b.GetNode().Parent(), w.container);
        EXPECT_EQ(b.originalPosition(), w.spawner->spawningPositions()[slot]->Position());
    }
    // Saving the restored tray must give the same text again, so repeated starts do not make it
    // drift.
    w.spawner->SaveBlocks();
    EXPECT_EQ(w.Saved(), text);
    EXPECT_FALSE(w.Logged());
}

TEST_F(TraySaveTest, AnEmptyTrayStoresTheEmptyStringAndTheNextLoadDealsThree) {
    // An earlier text is put in place so the test shows that saving an empty tray replaces it. If
    // it stayed, the next load would read a stale tray.
    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, "old");
    w.spawner->SaveBlocks();
    EXPECT_TRUE(PrefsUtils::HasKey(Consts::PREFS_BLOCK_SAVED_DATA));
    EXPECT_EQ(w.Saved(), "");
    EXPECT_EQ(store.flushes, 1);

    w.spawner->LoadSavedBlocks();
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(w.At(slot), nullptr);
        EXPECT_TRUE(w.At(slot)->starCoordinates().empty());
    }
    EXPECT_EQ(w.spawner->spawnedCount(), 3);
}

TEST_F(TraySaveTest, APieceAt270WithStarsComesBackTurnedWithTheSameStarCells) {
    // Corner3 at 270: (0, 0), (-1, 0), (0, 1); stars on the two outer cells.
    const std::string record =
        R"({"id":"Corner3","type":1,"blockAngle":270,"starCoords":[{"x":0,"y":1},{"x":-1,"y":0}]})";
    // A count of 12 could not come from dealing three pieces, so finding it later shows that it
    // was read from the text.
    LoadText(R"({"blocks":[)" + record + "," + kEmptyRecord + "," + kEmptyRecord +
             R"(],"spawnedCount":12})");
    const Block& b = *w.At(0);
    EXPECT_EQ(b.blockAngle(), A::ANGLE_270);
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {-1, 0}, {0, 1}}));
    // Stars keep the order of the record, here (0, 1) before (-1, 0), although the piece lists
    // those cells the other way round.
    EXPECT_EQ(b.starCoordinates(), (Cells{{0, 1}, {-1, 0}}));
    // Renderers follow the order of the cells: index 0 is the bare (0, 0), while 1 and 2 are the
    // cells with stars.
    EXPECT_EQ(b.elementRenderers()[0]->sprite, &w.looks.icon);
    EXPECT_EQ(b.elementRenderers()[1]->sprite, &w.looks.iconStar);
    EXPECT_EQ(b.elementRenderers()[2]->sprite, &w.looks.iconStar);
    EXPECT_EQ(w.spawner->spawnedCount(), 12);

    w.spawner->SaveBlocks();
    // The ordered JSON type keeps members as they were written, so comparing the dump also checks
    // their order.
    EXPECT_EQ(Json::parse(w.Saved())["blocks"][0].dump(), record);
}

TEST_F(TraySaveTest, ADealtPieceWithStarsRoundTrips) {
    // A fixed seed repeats the same deals on each run, so a failure can be reproduced.
    engine::Random::Seed(5);
    for (int deal = 0; deal < 40; ++deal) {
        w.Reconfigure();
        w.spawner->SpawnAndShowBlocks();  // the refill: stars by the budget
        w.world.Frame();
        // The pieces are kept as JSON values because the reset below takes them out of the slots
        // before the comparison.
        std::vector<Json> dealt;
        for (int slot = 0; slot < 3; ++slot)
            dealt.push_back(w.At(slot)->ToJSON());
        w.spawner->SaveBlocks();
        w.Reconfigure();
        w.spawner->LoadSavedBlocks();
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(w.At(slot)->ToJSON(), dealt[static_cast<size_t>(slot)]);
            for (const GridCoordinate& s : w.At(slot)->starCoordinates()) {
                const auto& cells = w.At(slot)->relativeGridCoordinates();
                // Star cells are stored as turned, so each must match a cell of the turned piece
                // and not of the unturned shape.
                EXPECT_NE(std::find(cells.begin(), cells.end(), s), cells.end());
            }
        }
    }
}

TEST_F(TraySaveTest, MissingMembersReadAsTheirDefaults) {
    LoadText(R"({"blocks":[{"id":"Corner3"},{"id":"Gone","type":1,"blockAngle":90},)"
             R"({"id":"Line2","type":7},{"id":"One"}]})");
    // No "blockAngle": at 0. No "type": Gray.
    EXPECT_EQ(w.At(0)->blockAngle(), A::ANGLE_0);
    EXPECT_EQ(w.At(0)->typeData().type, GridElementType::Gray);
    EXPECT_EQ(w.At(0)->elementRenderers()[0]->sprite, &w.grayIcon);
    // A shape the catalogue no longer has comes back as the first shape under its own id.
    EXPECT_EQ(w.At(1)->Id(), "Gone");
    // The first shape of the catalogue is One, with the single cell (0, 0).
    EXPECT_EQ(w.At(1)->relativeGridCoordinates(), (Cells{{0, 0}}));
    EXPECT_EQ(w.At(1)->blockAngle(), A::ANGLE_90);
    // A type the table lacks takes its second entry; a fourth record is ignored.
    EXPECT_EQ(w.At(2)->typeData().type, GridElementType::Wood);
    EXPECT_EQ(w.At(2)->Id(), "Line2");
    EXPECT_EQ(w.spawner->spawnedCount(), 0) << "no \"spawnedCount\": 0, and nothing dealt";
    const auto lines = Logger::TakeCapturedLines();
    // Default members and the unknown type 7 are accepted silently.
    ASSERT_EQ(lines.size(), 1u) << "only the shape that is gone is told";
    EXPECT_NE(lines[0].find("\"Gone\""), std::string::npos) << lines[0];

    w.spawner->SaveBlocks();
    // The unknown id is written back as it was read, not replaced by the id of the shape that
    // stands in for it.
    EXPECT_EQ(Json::parse(w.Saved())["blocks"][1]["id"], "Gone");
}

// However long, an id that no shape has restores as the first shape under its own id, neither
// dealing nor counting a deal, and what is saved from it loads back the same pieces, even when
// the ids as read would make the saved text longer than a tray is read.
TEST_F(TraySaveTest, AnIdNoShapeHasRestoresAsTheFirstShapeWhateverItsLength) {
    // The longest text a load accepts, in characters. The same limit applies to what a save may
    // write.
    const size_t kCap = 64 * 1024;
    // The first record leaves out its turn on purpose: a save writes it, which makes the saved
    // text longer than the one read.
    auto tray = [](const std::string& id) {
        const std::string record = R"({"id":")" + id + R"(","type":1,"blockAngle":90})";
        return R"({"blocks":[{"id":"One","type":1},)" + record + "," + record +
               R"(],"spawnedCount":7})";
    };
    const struct {
        const char* name;
        std::string id;
        // False where writing the ids back would pass the cap. The pieces are then saved under the
        // id of the first shape, One.
        bool keptOnSave;
    } cases[] = {
        {"short", "Gone", true},
        {"longer than any shape's", std::string(5000, 'L'), true},
        // The text fills the cap; the first piece saved whole, with its turn, would pass it.
        {"filling the cap", std::string((kCap - tray("").size()) / 2, 'L'), false},
    };
    for (const auto& c : cases) {
        const std::string text = tray(c.id);
        // With an empty id the text has 121 characters, so the longest id has (65536 - 121) / 2 =
        // 32707 letters and the text 65535, just within the cap. Saving the first piece with its
        // turn adds 15 characters, giving 65550, which is over it.
        ASSERT_LE(text.size(), kCap) << c.name;
        LoadText(text);
        for (int slot : {1, 2}) {
            ASSERT_NE(w.At(slot), nullptr) << c.name;
            EXPECT_EQ(w.At(slot)->Id(), c.id) << c.name;
            EXPECT_EQ(w.At(slot)->relativeGridCoordinates(), (Cells{{0, 0}})) << c.name;
            EXPECT_EQ(w.At(slot)->blockAngle(), A::ANGLE_90) << c.name;
        }
        EXPECT_EQ(w.spawner->spawnedCount(), 7) << c.name << ": nothing dealt";
        EXPECT_EQ(Logger::TakeCapturedLines().size(), 2u) << c.name << ": one line a slot";

        w.spawner->SaveBlocks();
        const std::string saved = w.Saved();
        EXPECT_LE(saved.size(), kCap) << c.name;
        const Json blocks = Json::parse(saved)["blocks"];
        EXPECT_EQ(blocks[1]["id"], c.keptOnSave ? c.id : "One") << c.name;
        w.Reconfigure();
        w.spawner->LoadSavedBlocks();
        w.spawner->SaveBlocks();
        // One save settles the records: loading and saving once more must leave them unchanged.
        EXPECT_EQ(Json::parse(w.Saved())["blocks"], blocks) << c.name;
        // The second load may log the unknown ids again. Those lines are dropped so that the next
        // case counts its two from an empty log.
        Logger::TakeCapturedLines();
    }
}

TEST_F(TraySaveTest, MissingRecordsAreDealtFreshAndCounted) {
    LoadText(R"({"blocks":[{"id":"Corner3","type":1,"blockAngle":0}],"spawnedCount":4})");
    EXPECT_EQ(w.At(0)->Id(), "Corner3");
    for (int slot : {1, 2}) {
        ASSERT_NE(w.At(slot), nullptr);
        EXPECT_TRUE(w.At(slot)->starCoordinates().empty());
    }
    // The two slots without a record are dealt and counted: 4 + 2 = 6. An empty record, by
    // contrast, keeps its slot empty.
    EXPECT_EQ(w.spawner->spawnedCount(), 6);
}

TEST_F(TraySaveTest, LoadingGivesBackWhatTheSlotsHeld) {
    // Each round loads twice over full slots without a reset. If the old pieces were not given
    // back, 3 rounds of 2 loads with 3 pieces would leave 18 out.
    for (int round = 0; round < 3; ++round) {
        w.spawner->LoadSavedBlocks();
        w.spawner->LoadBlocksByJsonNode(Json::parse(R"({"blocks":[{"id":"One","type":1}]})"));
    }
    int active = 0;
    // The container also holds the slot anchors, which have no Block, and may hold returned pieces
    // that are switched off. Neither must be counted.
    for (const auto& child : w.container->Children())
        if (child->GetComponent<Block>() && child->ActiveSelf()) ++active;
    EXPECT_EQ(active, 3) << "only the three pieces of the tray are out";
    EXPECT_EQ(w.At(0)->Id(), "One");
}

TEST_F(TraySaveTest, TheTurnOutsideTheFourAndStarsOffThePieceAreNotRestored) {
    LoadText(R"({"blocks":[{"id":"Line2","type":1,"blockAngle":90,"starCoords":)"
             R"([{"x":0,"y":-1},{"x":0,"y":-1},{"x":5,"y":5},{"x":"a"},7]},)"
             R"({"id":"Corner3","type":1,"blockAngle":45}],"spawnedCount":1})");
    // Line2 at 90 covers (0, 0) and (0, -1). The repeated star counts once, (5, 5) lies off the
    // piece, and the last two entries are not coordinates.
    EXPECT_EQ(w.At(0)->starCoordinates(), (Cells{{0, -1}}));
    // 45 is not one of the four turns, so the piece comes back unturned.
    EXPECT_EQ(w.At(1)->blockAngle(), A::ANGLE_0);
    EXPECT_EQ(w.At(1)->relativeGridCoordinates(), (Cells{{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_TRUE(w.Logged());
}

// Stored texts that the game never writes, each loading without harm. Per slot: the id
// restored, "" for an empty slot, "*" for a fresh deal.
struct BadTray {
    const char* name;
    std::string text;
    std::vector<std::string> slots;
    // The expected count after the load: the stored count, if it was accepted, plus one for each
    // fresh deal.
    int spawnedCount;
    bool logged;
    Cells stars0 = {};  // the stars of slot 0, when it holds a restored piece
};
// GoogleTest finds this by argument type and uses it to print the parameter. The text is cut
// because some run to tens of thousands of characters.
void PrintTo(const BadTray& t, std::ostream* os) {
    *os << t.name << ": " << t.text.substr(0, 60);
}

const std::string kOne = R"({"id":"One","type":1,"blockAngle":0})";

// `count` stars, all on the first cell.
std::string ManyStars(int count) {
    // The first star is written before the loop, without a comma, so a count below 1 still gives
    // one star. With 3000 of them, the valid star at (1, 0) that follows in TooManyStars comes too
    // late to be read.
    std::string stars = R"({"x":0,"y":0})";
    for (int i = 1; i < count; ++i)
        stars += R"(,{"x":0,"y":0})";
    return stars;
}
const std::vector<std::string> kFresh{"*", "*", "*"};

// A text refused as a whole loses its good records and its count too, so CountAsText ends at 3. A
// single bad record costs just its own slot, which is dealt afresh. A null list counts as missing
// records, so BlocksNull ends at 2 + 3 = 5. Numbers are cut to whole ones, 90.5 to 90, and the
// count is held between 0 and 1'000'000'000.
std::vector<BadTray> BadTrays() {
    return {
        {"NotJson", "{{", kFresh, 3, true},
        {"CutShort", R"({"blocks":[{"id":"On)", kFresh, 3, true},
        {"RootIsAList", "[" + kOne + "]", kFresh, 3, true},
        {"BlocksIsAnObject", R"({"blocks":)" + kOne + "}", kFresh, 3, true},
        {"CountAsText", R"({"blocks":[)" + kOne + R"(],"spawnedCount":"9"})", kFresh, 3, true},
        {"EmptyObject", "{}", kFresh, 3, false},
        {"BlocksNull", R"({"blocks":null,"spawnedCount":2})", kFresh, 5, false},
        {"RecordsOfTheWrongShape",
         R"({"blocks":[5,{"id":7},{"id":"One","starCoords":{"x":0,"y":0}}],"spawnedCount":1})",
         kFresh, 4, true},
        {"TypeAsText",
         R"({"blocks":[{"id":"One","type":"1"},)" + kEmptyRecord + "," + kEmptyRecord + "]}",
         {"*", "", ""},
         1,
         true},
        {"AngleAsBoolean",
         R"({"blocks":[)" + kEmptyRecord + R"(,{"id":"One","blockAngle":true},)" + kEmptyRecord +
             "]}",
         {"", "*", ""},
         1,
         true},
        {"NegativeCount",
         R"({"blocks":[)" + kOne + "," + kEmptyRecord + "," + kEmptyRecord +
             R"(],"spawnedCount":-5})",
         {"One", "", ""},
         0,
         true},
        {"HugeCount",
         R"({"blocks":[)" + kOne + "," + kEmptyRecord + "," + kEmptyRecord +
             R"(],"spawnedCount":1e12})",
         {"One", "", ""},
         1'000'000'000,
         true},
        {"RealsTruncate",
         R"({"blocks":[{"id":"Line2","type":1.9,"blockAngle":90.5},)" + kEmptyRecord + "," +
             kEmptyRecord + R"(],"spawnedCount":2.7})",
         {"Line2", "", ""},
         2,
         false},
        {"DeeplyNested", std::string(20000, '[') + std::string(20000, ']'), kFresh, 3, true},
        // Good records, padded past any real tray: refused unread.
        {"TooLong",
         R"({"blocks":[)" + kOne + "," + kOne + "," + kOne + R"(],"pad":")" +
             std::string(64 * 1024, ' ') + R"("})",
         kFresh, 3, true},
        {"IdLongerThanAnyShapes",
         R"({"blocks":[{"id":")" + std::string(5000, 'L') + R"(","type":1},)" + kOne + "," +
             kEmptyRecord + "]}",
         {std::string(5000, 'L'), "One", ""},
         0,
         true},
        // No shape has more than three cells: a star after the third is not read.
        {"TooManyStars",
         R"({"blocks":[{"id":"Corner3","type":1,"starCoords":[)" + ManyStars(3000) +
             R"(,{"x":1,"y":0}]},)" + kEmptyRecord + "," + kEmptyRecord + "]}",
         {"Corner3", "", ""},
         0,
         true,
         {{0, 0}}},
    };
}

// Adds a parameter to the fixture above, so each text gets its own store and world.
struct BadTrayText : TraySaveTest, ::testing::WithParamInterface<BadTray> {};

TEST_P(BadTrayText, LoadsSafely) {
    LoadText(GetParam().text);
    for (int slot = 0; slot < 3; ++slot) {
        const std::string& want = GetParam().slots[static_cast<size_t>(slot)];
        const Block* b = w.At(slot);
        if (want.empty()) {
            EXPECT_EQ(b, nullptr) << "slot " << slot;
            continue;
        }
        ASSERT_NE(b, nullptr) << "slot " << slot;
        if (want == "*") {
            EXPECT_TRUE(b->starCoordinates().empty()) << "slot " << slot;
            // A fresh deal is random, so the test can ask just that its id belongs to the
            // catalogue. This also catches a rejected id left on the piece.
            const auto& shapes = w.catalogue.blocks;
            EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(),
                                    [b](const BlockData& d) { return d.id == b->Id(); }))
                << "slot " << slot << " holds \"" << b->Id().substr(0, 20) << "\"";
        } else {
            EXPECT_EQ(b->Id(), want) << "slot " << slot;
            if (slot == 0) {
                EXPECT_EQ(b->starCoordinates(), GetParam().stars0);
            }
        }
        EXPECT_LE(b->starCoordinates().size(), b->relativeGridCoordinates().size());
    }
    EXPECT_EQ(w.spawner->spawnedCount(), GetParam().spawnedCount);
    // Asking empties the captured log, so this can be checked once per load.
    EXPECT_EQ(w.Logged(), GetParam().logged);
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, BadTrayText, ::testing::ValuesIn(BadTrays()),
                         [](const auto& info) { return std::string(info.param.name); });

// A store whose read of the saved tray fails the way a huge value does.
struct ThrowingStore : CountingStore {
    // Reads of other keys still go to the normal store, so the failure is confined to the tray
    // text.
    std::optional<std::string> GetString(std::string_view key) const override {
        if (key == Consts::PREFS_BLOCK_SAVED_DATA) throw std::bad_alloc();
        return CountingStore::GetString(key);
    }
};

// The exception must not leave LoadSavedBlocks. It is handled like unreadable text: three deals
// and a single log line.
TEST(TraySaveThrow, AReadThatThrowsIsABadTextAndDealsAFreshTray) {
    ThrowingStore store;
    TrayWorld w{store};
    w.spawner->LoadSavedBlocks();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(w.At(slot), nullptr) << "slot " << slot;
    EXPECT_EQ(w.spawner->spawnedCount(), 3);
    const auto lines = Logger::TakeCapturedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fresh tray"), std::string::npos) << lines[0];
}

// The real game: the tray written at focus loss is the tray of the next start.
TEST(TraySaveInGame, TheTrayOfTheLastFocusLossIsTheTrayOfTheNextStart) {
    GameFixture g;
    ASSERT_EQ(g.Script("until-state Playing\nfocus lost\nstate\n"), 0) << g.err.str();
    const nlohmann::json before = g.LastState();
    // Makes sure a tray was really written at focus loss. Without it, the comparison after the
    // restart would not show what was restored.
    ASSERT_FALSE(before["prefs"][Consts::PREFS_BLOCK_SAVED_DATA].get<std::string>().empty());
    ASSERT_EQ(g.Script("restart\nuntil-state Playing\nstate\n"), 0) << g.err.str();
    const nlohmann::json after = g.LastState();
    EXPECT_EQ(after["tray"], before["tray"]);
    // The count is restored with the pieces. Dealing on top of them would raise it above 3.
    EXPECT_EQ(g.game().spawner().spawnedCount(), 3);
}

TEST(TraySaveInGame, AStoredTrayIsDealtAtStart) {
    GameFixture g;
    // The text is stored before the game reaches play, so the start itself has to pick it up. It
    // must stay on one line, since each script command ends at a line break.
    ASSERT_EQ(g.Script("prefs-set prefs_block_saved_data string "
                       R"({"blocks":[{"id":"Line5","type":1,"blockAngle":90},)"
                       R"({"id":"","type":-1,"blockAngle":0},)"
                       R"({"id":"Single","type":1,"blockAngle":0,"starCoords":[{"x":0,"y":0}]}],)"
                       R"("spawnedCount":8})"
                       "\nuntil-state Playing\nstate\n"),
              0)
        << g.err.str();
    const nlohmann::json tray = g.LastState()["tray"];
    EXPECT_EQ(tray[0]["id"], "Line5");
    EXPECT_EQ(tray[0]["angle"], 90);
    // The gap survives the start: an empty slot is reported as null and not filled.
    EXPECT_TRUE(tray[1].is_null());
    EXPECT_EQ(tray[2]["stars"], nlohmann::json::parse("[[0,0]]"));
    // The stored 8 stands. Three deals at the start would have made it 11.
    EXPECT_EQ(g.game().spawner().spawnedCount(), 8);
}

}  // namespace
