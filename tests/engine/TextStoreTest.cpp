/*
 * Checks the store that keeps its entries as one JSON text, against a fake medium whose state the
 * tests can change between calls. The store reads and writes through ShelfMedium into a Shelf that
 * outlives it, so opening a second store on the same Shelf stands for a new start. Saved parses
 * the shelf's text directly, which shows what was handed over as opposed to what the live store
 * answers. Clearing available or setting refuse brings on missing storage or a failed write.
 */
#include "engine/TextStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::MemoryStore;
using engine::StoreOptions;
using engine::StoreRepair;
using engine::StoreTransaction;
using engine::TextMedium;
using engine::TextStore;

namespace {

// A medium as a browser's storage behaves: one text, replaced whole or refused whole.
struct Shelf {
    bool available = true;
    // Kept apart from text, so a shelf never written to answers Empty while one holding an empty
    // text still answers Read.
    bool has = false;
    std::string text;
    bool refuse = false;
    std::vector<std::string> aside;
    std::vector<std::string> log;
};

// Holds a reference only, so the Shelf has to outlive the store that owns this medium.
class ShelfMedium : public TextMedium {
public:
    explicit ShelfMedium(Shelf& shelf) : m_shelf(shelf) {}
    ReadResult Read(std::string& text) override {
        if (!m_shelf.available) return ReadResult::Unavailable;
        if (!m_shelf.has) return ReadResult::Empty;
        text = m_shelf.text;
        return ReadResult::Read;
    }
    bool Write(const std::string& text, std::string& error) override {
        // The comma sets the error first and then returns false. The old text stays in place, as a
        // refused write must change nothing.
        if (m_shelf.refuse) return error = "quota exceeded", false;
        m_shelf.text = text;
        m_shelf.has = true;
        return true;
    }
    std::string KeepAside(const std::string& text) override {
        m_shelf.aside.push_back(text);
        return "tenfold.store.aside";
    }
    std::string Name() const override { return "the shelf"; }

private:
    Shelf& m_shelf;
};

// Both the medium and the log callback refer to shelf, so it must be declared before the returned
// store.
std::unique_ptr<engine::Store> Open(Shelf& shelf, StoreOptions options = {}) {
    return TextStore::Open(
        std::make_unique<ShelfMedium>(shelf),
        [&shelf](const std::string& line) { shelf.log.push_back(line); }, std::move(options));
}

// Fails the calling test if the text cannot be read or an entry had to be ignored, so a caller
// need not check for damage.
MemoryStore Saved(const Shelf& shelf) {
    MemoryStore entries;
    int ignored = 0;
    EXPECT_TRUE(TextStore::Read(shelf.text, entries, ignored));
    EXPECT_EQ(ignored, 0);
    return entries;
}

}  // namespace

TEST(TextStore, EveryKindComesBackExactlyAfterANewStart) {
    Shelf shelf;
    {
        auto store = Open(shelf);
        // The smallest int is written as a subtraction because 2147483648 does not fit an int
        // before the minus is applied.
        store->SetInt("score", -2147483647 - 1);
        // 0.1f has no exact binary or short decimal form, so the exact comparison below shows that
        // the text keeps enough digits.
        store->SetFloat("volume", 0.1f);
        // Quotes, braces, a line break and a letter outside ASCII would break the surrounding text
        // or come back altered if not encoded properly.
        store->SetString("board", "{\"cells\":\"W..\"}\n\"quoted\" é");
        store->SetString("empty", "");
    }
    auto store = Open(shelf);
    EXPECT_EQ(store->GetInt("score"), -2147483647 - 1);
    EXPECT_EQ(store->GetFloat("volume"), 0.1f);
    EXPECT_EQ(store->GetString("board"), "{\"cells\":\"W..\"}\n\"quoted\" é");
    EXPECT_EQ(store->GetString("empty"), "");
    EXPECT_FALSE(store->GetInt("board"));  // a read of the wrong kind answers empty
}

TEST(TextStore, ATransactionReachesTheMediumWholeAtItsCommitAndARefusedOneWaitsWhole) {
    Shelf shelf;
    auto store = Open(shelf);
    store->SetInt("score", 1);
    store->SetInt("best", 1);
    {
        StoreTransaction save(*store);
        store->SetInt("score", 2);
        EXPECT_EQ(Saved(shelf).GetInt("score"), 1);  // nothing of it before the commit
        store->SetInt("best", 2);
        EXPECT_TRUE(save.Commit());
    }
    EXPECT_EQ(Saved(shelf).GetInt("score"), 2);
    EXPECT_EQ(Saved(shelf).GetInt("best"), 2);

    shelf.refuse = true;
    {
        StoreTransaction save(*store);
        store->SetInt("score", 3);
        store->SetInt("best", 3);
        EXPECT_FALSE(save.Commit());
    }
    EXPECT_TRUE(store->WritesFailing());
    EXPECT_EQ(store->GetInt("score"), 3);  // the game plays on with what it has
    EXPECT_EQ(Saved(shelf).GetInt("best"), 2);

    shelf.refuse = false;
    store->SetInt("tutorial", 1);  // the next write carries what waited
    EXPECT_FALSE(store->WritesFailing());
    EXPECT_EQ(Saved(shelf).GetInt("score"), 3);
    EXPECT_EQ(Saved(shelf).GetInt("best"), 3);
}

TEST(TextStore, ASaveLeftWithoutCommitNeverReachesTheMedium) {
    Shelf shelf;
    auto store = Open(shelf);
    store->SetInt("score", 1);
    {
        StoreTransaction save(*store);
        store->SetInt("score", 5);
    }
    // This write does reach the medium, and would carry score 5 along if an abandoned transaction
    // waited the way a refused one does.
    store->SetInt("other", 1);
    EXPECT_EQ(Saved(shelf).GetInt("score"), 1);
}

TEST(TextStore, DeleteAllEmptiesTheTextAndKeysTheGameDoesNotReadSurviveOtherSaves) {
    Shelf shelf;
    {
        auto store = Open(shelf);
        store->SetInt("old_key", 7);
        store->SetInt("score", 1);
    }
    StoreOptions wanted;
    // Limits what the store shows, not what it keeps: old_key is hidden from reads, yet must be in
    // the text after the next save. DeleteAll later removes it as well.
    wanted.keys = {"score"};
    auto store = Open(shelf, wanted);
    EXPECT_FALSE(store->HasKey("old_key"));
    store->SetInt("score", 2);
    EXPECT_EQ(Saved(shelf).GetInt("old_key"), 7);
    store->DeleteAll();
    EXPECT_EQ(Saved(shelf).Size(), 0u);
}

TEST(TextStore, ADamagedTextIsSetAsideAndWhatCanBeReadIsKept) {
    struct Case {
        const char* text;
        StoreRepair repair;
        bool scoreKept;
    };
    // The first three fail as a whole: no JSON, an array where an object belongs, and a version of
    // 99. In the last, "x" is no number and 1e12 exceeds an int, so those two entries go and score
    // stays.
    const Case cases[] = {
        {"not json at all", StoreRepair::NothingKept, false},
        {"{\"version\":1,\"entries\":[]}", StoreRepair::NothingKept, false},
        {"{\"version\":99,\"entries\":{}}", StoreRepair::NothingKept, false},
        {"{\"version\":1,\"entries\":{\"score\":{\"kind\":\"int\",\"value\":4},"
         "\"bad\":{\"kind\":\"int\",\"value\":\"x\"},\"huge\":{\"kind\":\"int\",\"value\":1e12}}}",
         StoreRepair::SomeRowsKept, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shelf shelf;
        shelf.has = true;
        shelf.text = c.text;
        auto store = Open(shelf);
        EXPECT_EQ(store->TakeRepair(), c.repair);
        ASSERT_EQ(shelf.aside.size(), 1u);
        EXPECT_EQ(shelf.aside[0], c.text);
        EXPECT_EQ(store->GetInt("score").has_value(), c.scoreKept);
        EXPECT_FALSE(shelf.log.empty());
        // The next start reads a sound text.
        Shelf again = shelf;
        // The copy carries the first start's set-aside text along. Clearing it means anything
        // found there afterwards came from the second start.
        again.aside.clear();
        auto reopened = Open(again);
        EXPECT_EQ(reopened->TakeRepair(), StoreRepair::None);
        EXPECT_TRUE(again.aside.empty());
    }
}

TEST(TextStore, NoStorageAtAllPlaysOnWithSavingOff) {
    Shelf shelf;
    shelf.available = false;
    auto store = Open(shelf);
    // An unavailable medium yields a store that still answers its own writes from memory, so
    // callers need no special path.
    ASSERT_NE(dynamic_cast<engine::ReadOnlyStore*>(store.get()), nullptr);
    store->SetInt("score", 3);
    EXPECT_EQ(store->GetInt("score"), 3);
}
