/*
 * Checks the settings store against real files: what survives closing, killing, damage, deletion,
 * planted links, read-only folders and a full disk. Most tests write through one store, close it
 * by ending a block, do something to the file, then open it again and look at three things: which
 * class OpenStore answered with, which values it reads, and what it logged. The class tells
 * whether writes reach the disk, since the fallbacks keep them in memory. Conditions that hold for
 * a whole process are set up in forked children, which report back by text or exit code.
 */
#include "engine/Store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/DamagedPage.h"
#include "support/FullDisk.h"
#include "support/HeldChild.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::MemoryStore;
using engine::OpenStore;
using engine::ReadOnlyStore;
using engine::SqliteStore;
using engine::Store;
using engine::StoreKind;

namespace {

// Replaces what the file held. The stream is a temporary, so it is flushed and closed before the
// function returns and the bytes can be read at once.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as empty text, so comparing with expected bytes also covers a
// file that is not there.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `body` in a child, for what is process-wide (a file size limit, the user), and answers
// what the body answered: empty when all went well, else what went wrong.
std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(fds[0]);
        std::string result = body();
        // _exit leaves without running destructors or exit handlers, so the child does not tear
        // down its copy of the fixture and the test framework, which belong to the parent.
        if (!result.empty() && write(fds[1], result.data(), result.size()) < 0) _exit(2);
        _exit(0);
    }
    // The parent has to drop its own writing end, or read would wait for ever: the end of the pipe
    // is reported once no process holds it open for writing.
    close(fds[1]);
    std::string result;
    char buffer[256];
    // Read to the end before waiting for the child. The other way round, a result larger than the
    // pipe holds would block the child in write and the parent in waitpid.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed may have written nothing, which would look like success; its status
    // turns that into a failure text.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (the child died)";
    return result;
}

// File names mapped to contents, so comparing two of these finds a changed byte as well as a file
// that came or went.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::directory_iterator(folder)) {
        files[item.path().filename().string()] = ReadFile(item.path().string());
    }
    return files;
}

// Gives each test its own folder and collects the log lines of stores opened with Open. The log
// callback holds this fixture, so such a store must not outlive it. Many tests count the lines,
// since one cause should be told once.
class StoreFileTest : public ::testing::Test {
protected:
    std::unique_ptr<Store> Open() {
        return OpenStore(m_folder.Path(), [this](const std::string& m) { m_errors.push_back(m); });
    }
    std::string DbPath() const { return m_folder.File("settings.db"); }

    TempFolder m_folder;
    std::vector<std::string> m_errors;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Behaviour shared by both stores.

struct StoreFactory {
    // Names a kind of store and makes one for a folder; the memory store ignores the folder.
    const char* name;
    std::function<std::unique_ptr<Store>(const std::string& folder)> make;
};
void PrintTo(const StoreFactory& f, std::ostream* os) {
    *os << f.name;
}

class StoreContractTest : public ::testing::TestWithParam<StoreFactory> {
protected:
    void SetUp() override {
        m_store = GetParam().make(m_folder.Path());
        ASSERT_TRUE(m_store);
    }
    // Declared before the store, so it is destroyed after it: the store closes its file while the
    // folder is still there.
    TempFolder m_folder;
    std::unique_ptr<Store> m_store;
};

TEST_P(StoreContractTest, WrongKindReadsAsAbsent) {
    Store& s = *m_store;
    s.SetInt("i", 7);
    s.SetFloat("f", 2.5f);
    // Text that looks like a number is still text: GetInt on it has to answer nothing rather than
    // 12.
    s.SetString("s", "12");
    EXPECT_EQ(s.GetInt("i"), 7);
    EXPECT_FALSE(s.GetFloat("i"));
    EXPECT_FALSE(s.GetString("i"));
    EXPECT_EQ(s.GetFloat("f"), 2.5f);
    EXPECT_FALSE(s.GetInt("f"));
    EXPECT_EQ(s.GetString("s"), "12");
    EXPECT_FALSE(s.GetInt("s"));
    EXPECT_FALSE(s.GetInt("missing"));
    EXPECT_TRUE(s.HasKey("s"));
    EXPECT_FALSE(s.HasKey("missing"));
}

TEST_P(StoreContractTest, SetReplacesValueAndKind) {
    Store& s = *m_store;
    s.SetString("k", "text");
    s.SetInt("k", 3);
    EXPECT_EQ(s.GetInt("k"), 3);
    EXPECT_FALSE(s.GetString("k"));
    s.SetFloat("k", -1.25f);
    EXPECT_EQ(s.GetFloat("k"), -1.25f);
    EXPECT_FALSE(s.GetInt("k"));
    // A key holds one value of one kind. Setting it with another kind replaces the entry, so after
    // three sets there is a single one, of the last kind.
    ASSERT_EQ(s.Entries().size(), 1u);
    EXPECT_EQ(s.Entries()[0].kind, StoreKind::Float);
}

TEST_P(StoreContractTest, DeleteAndEntries) {
    Store& s = *m_store;
    // Set in the order b, c, a and expected back as a, b, c: Entries answers in key order.
    s.SetInt("b", 2);
    s.SetString("c", "three");
    s.SetFloat("a", 1.0f);
    auto entries = s.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(entries[0].floatValue, 1.0f);
    EXPECT_EQ(entries[1].key, "b");
    EXPECT_EQ(entries[1].intValue, 2);
    EXPECT_EQ(entries[2].key, "c");
    EXPECT_EQ(entries[2].stringValue, "three");

    s.DeleteKey("b");
    s.DeleteKey("never-there");
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_EQ(s.Entries().size(), 2u);
    // Emptying is not closing: the store must still take a flush and a new value under a key it
    // held before.
    s.DeleteAll();
    EXPECT_TRUE(s.Entries().empty());
    s.Flush();
    s.SetInt("b", 9);
    EXPECT_EQ(s.GetInt("b"), 9);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContractTest,
                         ::testing::Values(StoreFactory{"Memory",
                                                        [](const std::string&) {
                                                            return std::make_unique<MemoryStore>();
                                                        }},
                                           StoreFactory{"Sqlite",
                                                        [](const std::string& folder) {
                                                            return OpenStore(folder, nullptr);
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The file.

TEST_F(StoreFileTest, CreatesMissingFoldersAndPersists) {
    // Neither a nor b exists below this folder, so OpenStore has to make both levels.
    TempFolder root;
    std::string nested = root.Path() + "/a/b";
    {
        auto store = OpenStore(nested, [this](const std::string& m) { m_errors.push_back(m); });
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        // The smallest int32, written as a difference because 2147483648 does not fit an int and
        // so cannot simply be negated as one.
        store->SetInt("int", -2147483647 - 1);
        store->SetFloat("float", 0.1f);
        // A float without a fraction must come back as a float; read as an integer it would count
        // as the wrong kind and so as absent.
        store->SetFloat("whole", 3.0f);
        store->SetFloat("max", FLT_MAX);
        store->SetString("gone", "x");
        // An empty text is a value, unlike the deleted key above it: it must read back as "", not
        // as nothing.
        store->SetString("empty", "");
        store->DeleteKey("gone");
    }
    auto store = OpenStore(nested, [this](const std::string& m) { m_errors.push_back(m); });
    EXPECT_EQ(store->GetInt("int"), INT32_MIN);
    EXPECT_EQ(store->GetFloat("float"), 0.1f);
    EXPECT_EQ(store->GetFloat("whole"), 3.0f);
    EXPECT_EQ(store->GetFloat("max"), FLT_MAX);
    EXPECT_EQ(store->GetString("empty"), "");
    EXPECT_FALSE(store->HasKey("gone"));
    store->DeleteAll();
    // Closes the store, so the next line sees what DeleteAll left in the file rather than in
    // memory.
    store.reset();
    EXPECT_TRUE(OpenStore(nested, nullptr)->Entries().empty());
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
}

TEST_F(StoreFileTest, AwkwardKeysAndValuesRoundTrip) {
    const std::vector<std::string> texts = {
        "it's",
        "say \"hi\"",
        "'); DROP TABLE settings; --",
        "a;b;c",
        "h\xC3\xA9llo \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
        "?1 :name @x $y",
        "",
        std::string(100000, 'z'),
    };
    {
        auto store = Open();
        for (size_t i = 0; i < texts.size(); ++i) {
            // Each text serves as a key and as the value of the key before it. With eight texts,
            // key 7, the 100000 letters, holds texts[0], and the empty key 6 holds those letters.
            store->SetString(texts[i], texts[(i + 1) % texts.size()]);
        }
    }
    auto store = Open();
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    ASSERT_EQ(store->Entries().size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(store->GetString(texts[i]), texts[(i + 1) % texts.size()]) << "key " << i;
    }
    // If the key were pasted into the statement instead of bound, this would harm the table;
    // bound, it removes exactly one row.
    store->DeleteKey("'); DROP TABLE settings; --");
    EXPECT_EQ(store->Entries().size(), texts.size() - 1);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(StoreFileTest, WriteSurvivesKilledProcess) {
    // Kept outside the body so that the store is not closed when the body returns: the kill must
    // find it open, with nothing tidied up.
    std::unique_ptr<Store> written;
    HeldChild writer([&] {
        written = OpenStore(m_folder.Path(), nullptr);
        written->SetInt("high", 4242);
        written->SetString("board", "0;1;'2'");
        written->SetFloat("volume", 0.75f);
        // Reports which store the child got. With a memory store nothing would have been written,
        // and the checks below would fail for another reason than the kill.
        return dynamic_cast<SqliteStore*>(written.get()) ? 'k' : 'm';
    });
    ASSERT_TRUE(writer.Kill());
    ASSERT_EQ(writer.Report(), 'k');

    auto store = Open();
    EXPECT_EQ(store->GetInt("high"), 4242);
    EXPECT_EQ(store->GetString("board"), "0;1;'2'");
    EXPECT_EQ(store->GetFloat("volume"), 0.75f);
    EXPECT_TRUE(m_errors.empty());
}

// Each case leaves a settings.db that is not ours in the folder.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& db)> make;
    // SQLite itself replays or drops a log beside a real database while reading it.
    bool walUntouched = false;
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs statements on the file with SQLite directly, past the store. It creates the file if there
// is none and otherwise works on what is there; sqlite3_exec takes several statements separated by
// semicolons.
void CreateWithSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class DamagedFileTest : public StoreFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, MovedAsideAndReplaced) {
    GetParam().make(DbPath());
    const std::string original = ReadFile(DbPath());
    // Left beside the file before the store opens, it has to move away with the damaged file.
    // SQLite looks for a log by this name and would otherwise find it next to the new one.
    WriteFile(DbPath() + "-wal", "stale log");

    auto store = Open();
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    ASSERT_EQ(m_errors.size(), 1u);

    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(m_folder.Path())) {
        names.push_back(item.path().filename().string());
    }
    // settings.db.damaged-YYYYMMDD-HHMMSS
    auto isAsideName = [](const std::string& name) {
        const std::string prefix = "settings.db.damaged-";
        // Eight digits, a dash and six digits make 15 characters after the prefix.
        if (name.size() != prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0)
            return false;
        for (size_t i = prefix.size(); i < name.size(); ++i) {
            // The dash stands at index 8 of the stamp, right after the date; the other 14 places
            // must be digits.
            const bool dash = i == prefix.size() + 8;
            if (dash ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i])))
                return false;
        }
        return true;
    };
    std::string aside;
    for (const auto& name : names) {
        if (isAsideName(name)) aside = name;
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadFile(m_folder.File(aside)), original);
    if (GetParam().walUntouched) {
        EXPECT_EQ(ReadFile(m_folder.File(aside + "-wal")), "stale log");
    }
    // A log may exist here, since the new store can have one of its own, but it must not be the
    // stale one.
    EXPECT_FALSE(fs::exists(DbPath() + "-wal") && ReadFile(DbPath() + "-wal") == "stale log");
    // The closing quote counts: the aside name begins with the same path, so the path alone would
    // also be found inside that name.
    EXPECT_NE(m_errors[0].find(DbPath() + "'"), std::string::npos) << m_errors[0];
    EXPECT_NE(m_errors[0].find(m_folder.File(aside)), std::string::npos) << m_errors[0];

    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("fresh", 1);
    // The replacement must be a store that lasts: the value is read back from disk, and the second
    // open finds nothing more to log.
    store.reset();
    EXPECT_EQ(Open()->GetInt("fresh"), 1);
    EXPECT_EQ(m_errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        DamageCase{"Garbage",
                   [](const std::string& db) {
                       // The length is given because the text holds a zero byte: 22 letters and
                       // spaces and 3 more bytes make 25, where a plain C string would end after
                       // 22.
                       WriteFile(db, std::string("this is not a database\0\x01\x02", 25) +
                                         std::string(5000, '\x7f'));
                   },
                   true},
        DamageCase{"ForeignTable",
                   [](const std::string& db) {
                       // A sound database with someone else's table: it is set aside for its
                       // contents, not for any damage.
                       CreateWithSql(db,
                                     "CREATE TABLE players (id INTEGER, name TEXT);"
                                     "INSERT INTO players VALUES (1, 'ann');");
                   }},
        DamageCase{"OurNameWrongColumns",
                   [](const std::string& db) {
                       // The table name matches but the columns do not, so looking for the name
                       // alone would accept this file.
                       CreateWithSql(db, "CREATE TABLE settings (name TEXT, score INTEGER);");
                   }},
        DamageCase{"ViewNamedSettings",
                   [](const std::string& db) {
                       // Here the name and the columns both match, yet it is a view over another
                       // table and not a table itself.
                       CreateWithSql(db,
                                     "CREATE TABLE other (key, kind, value);"
                                     "CREATE VIEW settings AS SELECT * FROM other;");
                   }},
        DamageCase{"SmashedPages",
                   [](const std::string& db) {
                       {
                           // The inner block closes the store before its bytes are read, so they
                           // hold all 200 rows. At 300 characters each these take up some 60000
                           // bytes, far more than the part left whole below.
                           auto store = OpenStore(fs::path(db).parent_path().string(), nullptr);
                           for (int i = 0; i < 200; ++i) {
                               store->SetString("key" + std::to_string(i), std::string(300, 'v'));
                           }
                       }
                       std::string bytes = ReadFile(db);
                       // The first 4096 bytes, SQLite's header among them, stay whole, so the file
                       // still passes for a database at first glance. From there on every seventh
                       // byte is overwritten, which leaves hardly a row intact.
                       for (size_t i = 4096; i + 1 < bytes.size(); i += 7)
                           bytes[i] = '\xA5';
                       WriteFile(db, bytes);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage to some pages of a file that is ours: every row that can still be read is carried into
// the new file, and the log says what was kept and what was lost.
struct SalvageCase {
    const char* name;
    const char* object;
    bool middleLeaf;
    engine::StoreRepair repair;
};
void PrintTo(const SalvageCase& c, std::ostream* os) {
    *os << c.name;
}

class SalvageTest : public StoreFileTest, public ::testing::WithParamInterface<SalvageCase> {};

TEST_P(SalvageTest, KeepsWhatCanStillBeRead) {
    constexpr int kRows = 40;
    {
        auto store = Open();
        // Written before the long rows, as the tutorial flag is written after them, so that these
        // three settings lie at the two ends of the table and a damaged page in the middle misses
        // them.
        store->SetInt("prefs_high_score", 4200);
        store->SetFloat("prefs_volume", 0.5f);
        // A page or two a row, so that the table spans many pages.
        for (int i = 0; i < kRows; ++i)
            store->SetString("row" + std::to_string(100 + i), std::string(1800, 'a' + i % 26));
        store->SetInt("prefs_shown_tutorial", 1);
    }
    // Asserted because an undamaged file would open normally and the rest would test nothing.
    ASSERT_TRUE(DamagePage(DbPath(), GetParam().object, GetParam().middleLeaf));

    auto store = Open();
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("is damaged"), std::string::npos) << m_errors[0];
    EXPECT_NE(m_errors[0].find("'prefs_high_score'"), std::string::npos) << m_errors[0];
    EXPECT_EQ(store->TakeRepair(), GetParam().repair);
    // Taking the repair also clears it, so a caller can act on it once and a second call answers
    // None.
    EXPECT_EQ(store->TakeRepair(), engine::StoreRepair::None);
    // The first row and the last are read from either end, whatever lies between.
    EXPECT_EQ(store->GetInt("prefs_high_score"), 4200);
    EXPECT_EQ(store->GetFloat("prefs_volume"), 0.5f);
    EXPECT_EQ(store->GetInt("prefs_shown_tutorial"), 1);
    size_t rows = 0;
    for (int i = 0; i < kRows; ++i) {
        const auto value = store->GetString("row" + std::to_string(100 + i));
        // A row may be lost, but one that is there must be whole: each row has its own length of
        // one letter, so text mixed from two rows would show.
        if (!value) continue;
        EXPECT_EQ(*value, std::string(1800, 'a' + i % 26)) << i;
        ++rows;
    }
    // The index merely points at rows that the table still holds, so losing it costs nothing: 40
    // rows and 3 other settings are the 43 in the message. A lost table page takes its rows with
    // it, so some are gone, but not all.
    if (GetParam().repair == engine::StoreRepair::EveryRowKept) {
        EXPECT_EQ(rows, static_cast<size_t>(kRows));
        EXPECT_NE(m_errors[0].find("all 43 settings it held were read"), std::string::npos)
            << m_errors[0];
    } else {
        EXPECT_GT(rows, 0u);
        EXPECT_LT(rows, static_cast<size_t>(kRows));
        EXPECT_NE(m_errors[0].find("the rest of it is lost"), std::string::npos) << m_errors[0];
    }
    bool aside = false;
    for (const auto& item : fs::directory_iterator(m_folder.Path()))
        aside = aside || item.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_TRUE(aside);

    // The new file holds them on its own.
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetInt("prefs_high_score"), 4200);
    // Everything salvaged must be in the new file itself. Opening it adds no log line, as there is
    // nothing left to repair.
    EXPECT_EQ(store->Entries().size(), rows + 3);
    EXPECT_EQ(m_errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pages, SalvageTest,
                         ::testing::Values(SalvageCase{"Index", "sqlite_autoindex_settings_1",
                                                       false, engine::StoreRepair::EveryRowKept},
                                           SalvageCase{"TablePage", "settings", true,
                                                       engine::StoreRepair::SomeRowsKept}),
                         [](const auto& info) { return std::string(info.param.name); });

// A newer version added a column, then the player went back to this one.
TEST_F(StoreFileTest, ATableWithAnotherColumnIsReadByName) {
    {
        auto store = Open();
        store->SetInt("prefs_high_score", 1200);
        store->SetString("prefs_board", "1;2");
    }
    // The default lets a row be inserted by a store that does not know the column. The 7 marks the
    // rows that exist now, to tell later whether they were left in place.
    CreateWithSql(DbPath(),
                  "ALTER TABLE settings ADD COLUMN changed INTEGER NOT NULL DEFAULT 0;"
                  "UPDATE settings SET changed = 7;");
    {
        auto store = Open();
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        EXPECT_EQ(store->GetInt("prefs_high_score"), 1200);
        EXPECT_EQ(store->GetString("prefs_board"), "1;2");
        store->SetInt("prefs_high_score", 1300);
        // A new key adds a row to a table with one column more than the store knows, which works
        // just as long as the insert names its columns.
        store->SetInt("prefs_rotate_count", 2);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("prefs_high_score"), 1300);
    EXPECT_EQ(store->GetInt("prefs_rotate_count"), 2);
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
    for (const auto& item : fs::directory_iterator(m_folder.Path()))
        EXPECT_EQ(item.path().filename().string().find("damaged"), std::string::npos);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* changed = nullptr;
    // Read with SQLite directly, as the store does not know the column. The board was not written
    // again, so its row must still hold the 7; a table rebuilt from the settings would have lost
    // it.
    sqlite3_prepare_v2(db, "SELECT changed FROM settings WHERE key = 'prefs_board'", -1, &changed,
                       nullptr);
    ASSERT_EQ(sqlite3_step(changed), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(changed, 0), 7);
    sqlite3_finalize(changed);
    sqlite3_close(db);
}

// Something someone added to the file beside our table: it stays, and so do the settings.
struct ExtraCase {
    const char* name;
    const char* sql;
    const char* objectType;
};
void PrintTo(const ExtraCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtraInFileTest : public StoreFileTest, public ::testing::WithParamInterface<ExtraCase> {};

TEST_P(ExtraInFileTest, KeepsTheSettingsAndLeavesTheExtraAlone) {
    // The store is a temporary, closed at the end of this statement, so the SQL on the next line
    // works on a finished file.
    Open()->SetInt("prefs_high_score", 1200);
    CreateWithSql(DbPath(), GetParam().sql);
    {
        auto store = Open();
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        EXPECT_EQ(store->GetInt("prefs_high_score"), 1200);
        store->SetInt("prefs_high_score", 1300);
        store->SetString("board", "1;2");
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("prefs_high_score"), 1300);
    EXPECT_EQ(store->GetString("board"), "1;2");
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
    for (const auto& item : fs::directory_iterator(m_folder.Path())) {
        EXPECT_EQ(item.path().filename().string().find("damaged"), std::string::npos);
    }

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* find = nullptr;
    // Type and name together must match once: the object was neither dropped nor made anew as
    // something else.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE type = ?1 AND name = 'extra'",
                       -1, &find, nullptr);
    // SQLITE_STATIC tells SQLite not to copy the text. That holds here because the case's literal
    // lives longer than the statement.
    sqlite3_bind_text(find, 1, GetParam().objectType, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(find), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(find, 0), 1);
    sqlite3_finalize(find);
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExtraInFileTest,
    ::testing::Values(
        ExtraCase{"Index", "CREATE INDEX extra ON settings (kind);", "index"},
        ExtraCase{"View", "CREATE VIEW extra AS SELECT key FROM settings;", "view"},
        ExtraCase{"Trigger",
                  "CREATE TABLE seen (key); CREATE TRIGGER extra AFTER UPDATE ON settings "
                  "BEGIN INSERT INTO seen VALUES (new.key); END;",
                  "trigger"},
        ExtraCase{"Table", "CREATE TABLE extra (x); INSERT INTO extra VALUES (1);", "table"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, UnusableFolderGivesWorkingMemoryStore) {
    // A plain file in the middle of the path keeps the folder from being made, even for root,
    // where permissions would not.
    WriteFile(m_folder.File("plain-file"), "x");
    auto store = OpenStore(m_folder.File("plain-file") + "/settings",
                           [this](const std::string& m) { m_errors.push_back(m); });
    ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("plain-file/settings"), std::string::npos) << m_errors[0];
    store->SetInt("a", 5);
    EXPECT_EQ(store->GetInt("a"), 5);
}

TEST_F(StoreFileTest, SettingsPathTakenByFolderGivesMemoryStore) {
    fs::create_directory(DbPath());
    auto store = Open();
    ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
    EXPECT_EQ(m_errors.size(), 1u);
    // A folder in the place of the file is not treated like a damaged file: it stays where it is
    // and the game plays on from memory.
    EXPECT_TRUE(fs::is_directory(DbPath()));
}

TEST_F(StoreFileTest, FailedWriteIsLoggedAndKeptInMemory) {
    // The file size limit is process-wide, so the full disk is played out in a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // A failed expectation in the child would not reach the parent's result, so each check has an
    // exit code of its own: 10 for the wrong store, 12 for the log, 13 and 14 for values not kept
    // in memory.
    if (child == 0) {
        std::vector<std::string> errors;
        auto store = OpenStore(m_folder.Path(), [&](const std::string& m) { errors.push_back(m); });
        if (!dynamic_cast<SqliteStore*>(store.get())) _exit(10);
        store->SetInt("kept", 1);
        // Comes after the first write, so the file and the value 1 are on disk before the limit
        // applies.
        FillTheDisk();
        const std::string big(50000, 'b');
        store->SetString("big", big);
        // One failed write gives one log line, and it names the key that was not saved.
        if (errors.size() != 1 || errors[0].find("'big'") == std::string::npos) _exit(12);
        if (store->GetString("big") != big) _exit(13);
        store->SetInt("kept", 2);
        if (store->GetInt("kept") != 2) _exit(14);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto store = Open();
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    // The 2 lived only in the child's memory; the file still has the last value that was written
    // before the disk was full.
    EXPECT_EQ(store->GetInt("kept"), 1);
    EXPECT_FALSE(store->HasKey("big"));
    EXPECT_TRUE(m_errors.empty());
}

// ---------------------------------------------------------------------------------------------
// What is read at open, and what the log says of it.

TEST_F(StoreFileTest, ReadsOnlyTheKeysAskedForAndNoTextLongerThanAsked) {
    // 1 << 20 is 1048576 bytes, well over the limit of 64 * 1024, or 65536, set below; the log
    // line is expected to give both numbers.
    const std::string huge(1 << 20, 'h');
    {
        auto store = Open();
        store->SetInt("prefs_high_score", 1200);
        store->SetString("prefs_board", "0;1");
        store->SetString("prefs_tray", huge);
        store->SetString("someone_elses", huge);
    }
    engine::StoreOptions wanted;
    // The list and the file differ both ways: someone_elses is in the file but not asked for,
    // prefs_never_written is asked for but not in the file. Neither is worth a log line, so the
    // one line is about the text that is too long.
    wanted.keys = {"prefs_high_score", "prefs_board", "prefs_tray", "prefs_never_written"};
    wanted.maxValueBytes = 64 * 1024;
    {
        auto store = OpenStore(
            m_folder.Path(), [this](const std::string& m) { m_errors.push_back(m); }, wanted);
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        EXPECT_EQ(store->GetInt("prefs_high_score"), 1200);
        EXPECT_EQ(store->GetString("prefs_board"), "0;1");
        EXPECT_FALSE(store->HasKey("prefs_tray"));
        EXPECT_FALSE(store->HasKey("someone_elses"));
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_NE(m_errors[0].find("'prefs_tray' (1048576 bytes, more than the 65536 read)"),
                  std::string::npos)
            << m_errors[0];
        store->SetInt("prefs_high_score", 1300);
    }
    // What was left unread is still in the file.
    auto store = Open();
    EXPECT_EQ(store->GetInt("prefs_high_score"), 1300);
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both megabyte texts on a failure.
    EXPECT_TRUE(store->GetString("prefs_tray") == huge);
    EXPECT_TRUE(store->GetString("someone_elses") == huge);
}

TEST_F(StoreFileTest, EntriesThatCannotBeReadAreNamed) {
    Open()->SetInt("prefs_high_score", 1200);
    // Three rows written past the store: a kind of 7, a text under kind 0 and a blob under kind 2.
    // The table takes them, but the store cannot read them as settings.
    CreateWithSql(DbPath(),
                  "INSERT INTO settings VALUES ('prefs_odd_kind', 7, 1);"
                  "INSERT INTO settings VALUES ('prefs_rotate_count', 0, 'three');"
                  "INSERT INTO settings VALUES ('prefs_board', 2, x'00ff');");
    auto store = Open();
    EXPECT_EQ(store->GetInt("prefs_high_score"), 1200);
    // One line names all three rows, and the file is not set aside for them: the good entry is
    // still read.
    ASSERT_EQ(m_errors.size(), 1u);
    for (const char* key : {"'prefs_odd_kind'", "'prefs_rotate_count'", "'prefs_board'"}) {
        EXPECT_NE(m_errors[0].find(key), std::string::npos) << key << ": " << m_errors[0];
    }
    EXPECT_EQ(store->Entries().size(), 1u);
}

TEST_F(StoreFileTest, AFileWithNothingInItIsSaidInTheLog) {
    struct Case {
        const char* name;
        std::function<void(const std::string& db)> make;
        const char* said;
    };
    const Case cases[] = {
        {"empty", [](const std::string& db) { WriteFile(db, ""); }, "is an empty file"},
        {"no tables", [](const std::string& db) { CreateWithSql(db, "PRAGMA user_version = 3;"); },
         "holds no tables"},
    };
    for (const Case& c : cases) {
        // Both cases share the folder, so the database of the first, and whatever lies beside it,
        // must be gone before the second.
        for (const auto& item : fs::directory_iterator(m_folder.Path()))
            fs::remove(item.path());
        c.make(DbPath());
        m_errors.clear();
        auto store = Open();
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << c.name;
        ASSERT_EQ(m_errors.size(), 1u) << c.name;
        EXPECT_NE(m_errors[0].find(DbPath() + "' " + c.said + "; starting with fresh settings"),
                  std::string::npos)
            << m_errors[0];
        store->SetInt("prefs_high_score", 10);
        // Closed and opened again, the file now has a table with a setting in it, so the second
        // open has nothing to say and the count stays at 1.
        store.reset();
        EXPECT_EQ(Open()->GetInt("prefs_high_score"), 10) << c.name;
        EXPECT_EQ(m_errors.size(), 1u) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// The data folder deleted, or the file replaced, while the game runs.

namespace {

// Pairs a way to lose the file while the store has it open with the save that first meets the
// loss, either a lone write or a transaction.
struct LostFileCase {
    const char* name;
    std::function<void(const std::string& folder)> lose;
    std::function<void(Store&)> nextSave;
};
void PrintTo(const LostFileCase& c, std::ostream* os) {
    *os << c.name;
}

void SaveTheFocusLoss(Store& store) {
    // Both values go to the file with Commit, so here the loss is met by a group of writes rather
    // than by one.
    engine::StoreTransaction save(store);
    store.SetString("prefs_board", "2;3");
    store.SetInt("prefs_last_score", 40);
    save.Commit();
}

}  // namespace

class LostFileTest : public StoreFileTest, public ::testing::WithParamInterface<LostFileCase> {};

TEST_P(LostFileTest, TheNextSaveWritesTheWholeSaveAnew) {
    const std::string data = m_folder.File("data");
    auto store = OpenStore(data, [this](const std::string& m) { m_errors.push_back(m); });
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    // These three are on disk before the loss. The next save sets none of them except, in two
    // cases, the board, so finding them again shows that the whole save was written and not just
    // the new value.
    store->SetInt("prefs_high_score", 1200);
    store->SetString("prefs_board", "0;1");
    store->SetInt("prefs_shown_tutorial", 1);

    // On POSIX systems an open file goes on taking writes after it was deleted or renamed, without
    // an error. The store therefore has to notice the loss by itself.
    GetParam().lose(data);
    GetParam().nextSave(*store);
    store->SetInt("prefs_rotate_count", 2);
    EXPECT_FALSE(store->WritesFailing());
    // The loss is told once, by the save that met it; the ordinary write after it finds the new
    // file in order.
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find(data + "/settings.db' was deleted or replaced"), std::string::npos)
        << m_errors[0];

    // The disk holds what the game held, and nothing else.
    const auto held = store->Entries();
    store.reset();
    auto again = OpenStore(data, nullptr);
    EXPECT_EQ(again->GetInt("prefs_high_score"), 1200);
    EXPECT_EQ(again->GetInt("prefs_shown_tutorial"), 1);
    // Equal as whole lists, so in the replaced case the other store's key must not turn up among
    // the game's settings.
    EXPECT_EQ(again->Entries(), held);
}

INSTANTIATE_TEST_SUITE_P(
    Losses, LostFileTest,
    ::testing::Values(LostFileCase{"FolderDeletedThenAWrite",
                                   [](const std::string& folder) { fs::remove_all(folder); },
                                   [](Store& s) { s.SetInt("prefs_switch_count", 1); }},
                      LostFileCase{"FolderDeletedThenTheFocusLossSave",
                                   [](const std::string& folder) { fs::remove_all(folder); },
                                   SaveTheFocusLoss},
                      LostFileCase{"FileReplaced",
                                   [](const std::string& folder) {
                                       // The open store's file lives on as moved.db, while a
                                       // second store puts another settings.db with its own key in
                                       // the old place and closes it at once.
                                       fs::rename(folder + "/settings.db", folder + "/moved.db");
                                       OpenStore(folder, nullptr)->SetInt("theirs", 5);
                                   },
                                   SaveTheFocusLoss}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, AFolderThatCannotBeMadeAgainFailsTheSaveUntilItCan) {
    const std::string data = m_folder.File("data");
    auto store = OpenStore(data, [this](const std::string& m) { m_errors.push_back(m); });
    store->SetInt("prefs_high_score", 1200);
    fs::remove_all(data);
    // A plain file in the folder's place keeps the folder from being made, so this save cannot
    // succeed until the file is removed.
    WriteFile(data, "a file where the folder was");
    store->SetInt("prefs_switch_count", 1);
    EXPECT_TRUE(store->WritesFailing());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("it is gone, and a new one cannot be made"), std::string::npos)
        << m_errors[0];
    fs::remove(data);
    // Any later write tries again. Once it works, it must bring the whole save along, including
    // the switch count whose own save failed.
    store->SetInt("prefs_bomb_count", 0);
    EXPECT_FALSE(store->WritesFailing());
    store.reset();
    auto again = OpenStore(data, nullptr);
    EXPECT_EQ(again->GetInt("prefs_high_score"), 1200);
    EXPECT_EQ(again->GetInt("prefs_switch_count"), 1);
    EXPECT_EQ(again->GetInt("prefs_bomb_count"), 0);
}

// ---------------------------------------------------------------------------------------------
// Links planted in the folder.

namespace {

// A save elsewhere, and a link to it (or to a log beside it) where the game looks.
struct LinkCase {
    const char* name;
    const char* linkName;
    // Where the link points, in the other folder; the save itself lies there for a linked store.
    const char* target;
};
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace

class PlantedLinkTest : public StoreFileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PlantedLinkTest, IsReadButNeverWrittenThrough) {
    TempFolder elsewhere;
    {
        auto store = OpenStore(elsewhere.Path(), nullptr);
        store->SetInt("prefs_high_score", 1200);
        store->SetString("prefs_board", "0;1");
    }
    // In one case the save itself is the link. In the others the folder gets a real copy of the
    // save, and the link stands in for one of the files SQLite keeps beside it.
    const bool linkedStore = std::string(GetParam().linkName) == "settings.db";
    if (!linkedStore) fs::copy_file(elsewhere.File("settings.db"), DbPath());
    WriteFile(elsewhere.File("other"), "someone else's file");
    fs::create_symlink(elsewhere.File(GetParam().target), m_folder.File(GetParam().linkName));
    // Taken after everything is in place, so a changed byte or a new file in the other folder can
    // come only from the store opened below.
    const auto before = FolderBytes(elsewhere.Path());

    {
        auto store = Open();
        ASSERT_NE(dynamic_cast<ReadOnlyStore*>(store.get()), nullptr);
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_NE(m_errors[0].find(m_folder.File(GetParam().linkName) + "' is a link"),
                  std::string::npos)
            << m_errors[0];
        EXPECT_EQ(store->GetInt("prefs_high_score"), 1200);
        EXPECT_EQ(store->GetString("prefs_board"), "0;1");
        // Kept in memory and dropped with the store. The comparison below shows that neither this
        // nor the flush went through the link, and the line count that the write was not logged
        // again.
        store->SetInt("prefs_high_score", 9999);
        store->Flush();
    }
    EXPECT_EQ(FolderBytes(elsewhere.Path()), before);
    EXPECT_EQ(m_errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest,
                         ::testing::Values(LinkCase{"Store", "settings.db", "settings.db"},
                                           LinkCase{"Log", "settings.db-wal", "other"},
                                           LinkCase{"LogIndex", "settings.db-shm", "other"},
                                           LinkCase{"Journal", "settings.db-journal", "other"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The player's own data folder may well lie behind a link: that is no reason to stop saving.
TEST_F(StoreFileTest, AFolderBehindALinkSaves) {
    fs::create_directory(m_folder.File("real"));
    // Here the folder is the link and settings.db inside it is a plain file. The check is about
    // links in the place of the files, so this store must save as usual.
    fs::create_directory_symlink(m_folder.File("real"), m_folder.File("data"));
    {
        auto store = OpenStore(m_folder.File("data"), nullptr);
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        store->SetInt("prefs_high_score", 1300);
    }
    EXPECT_EQ(OpenStore(m_folder.File("real"), nullptr)->GetInt("prefs_high_score"), 1300);
}

// ---------------------------------------------------------------------------------------------
// A folder that takes no writes still holds the saved game.

namespace {

// What the game left on disk, and what it reads back.
struct SavedFolderCase {
    const char* name;
    // A game killed after its last write leaves the save in the log (-wal) beside its index.
    bool killed;
    // The log copied without its index (-shm), which a read-only folder cannot make.
    bool indexLost;
};
void PrintTo(const SavedFolderCase& c, std::ostream* os) {
    *os << c.name;
}

// The first score is in the closed file and the second in the log alone, so reading 1500 shows
// that the log was read and reading 1200 that it was not.
constexpr int32_t kSavedScore = 1200;
constexpr int32_t kKilledScore = 1500;

// The checks of a store opened on a folder that takes no writes, inside the child.
std::string CheckReadOnly(Store& store, const std::vector<std::string>& errors, int32_t score) {
    // Answers the first thing that is wrong as text, because this runs in a child whose failed
    // expectations the parent would not see. Empty means that all held.
    if (!dynamic_cast<ReadOnlyStore*>(&store)) return "not a read-only store";
    if (store.GetInt("prefs_high_score") != score)
        return "high score " + std::to_string(store.GetInt("prefs_high_score").value_or(-1));
    if (store.GetString("prefs_board") != "0;1;'2'") return "board not read";
    if (store.GetInt("prefs_sound") != 0) return "sound switch not read";
    if (errors.size() != 1) return std::to_string(errors.size()) + " log lines";
    if (errors[0].find("not be saved") == std::string::npos) return "log: " + errors[0];
    // Writes and deletions must still work for the running game, and quietly: the log said at open
    // that they will not be saved and must not repeat it for each one.
    store.SetInt("prefs_high_score", 9999);
    store.DeleteKey("prefs_board");
    if (store.GetInt("prefs_high_score") != 9999 || store.HasKey("prefs_board"))
        return "writes not kept in memory";
    if (errors.size() != 1) return "writes logged again";
    return {};
}

}  // namespace

class ReadOnlyFolderTest : public StoreFileTest,
                           public ::testing::WithParamInterface<SavedFolderCase> {
protected:
    void SetUp() override {
        {
            // The store is closed before the game is killed in the child, so the first score is in
            // settings.db itself and the log left behind holds the second one.
            auto store = Open();
            store->SetInt("prefs_high_score", kSavedScore);
            store->SetString("prefs_board", "0;1;'2'");
            store->SetInt("prefs_sound", 0);
        }
        if (GetParam().killed) {
            ASSERT_EQ(InChild([this] {
                          auto store = OpenStore(m_folder.Path(), nullptr);
                          store->SetInt("prefs_high_score", kKilledScore);
                          // As a kill does: nothing is closed or checkpointed.
                          _exit(0);
                          // Not reached. It gives the lambda the std::string result that InChild
                          // asks for; without it the lambda would return nothing and not fit.
                          return std::string();
                      }),
                      "");
            // Makes sure that the kill did leave a log with something in it; otherwise the killed
            // cases would test a clean folder.
            ASSERT_GT(fs::file_size(DbPath() + "-wal"), 0u);
        }
        if (GetParam().indexLost) fs::remove(DbPath() + "-shm");
    }
    int32_t Expected() const { return GetParam().killed ? kKilledScore : kSavedScore; }
};

TEST_P(ReadOnlyFolderTest, ReadsTheSaveAndWritesNothing) {
    const auto before = FolderBytes(m_folder.Path());
    // Takes the right to write away from everyone, so no file can be created in the folder,
    // neither a log nor its index.
    fs::permissions(m_folder.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    // Leaving root cannot be undone within a process, so it happens in a child and the tests after
    // this one keep their rights.
    std::string result = InChild([this] {
        // Root writes through any mode bits, so root plays the part of a plain user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("x");
        std::vector<std::string> errors;
        auto store = OpenStore(m_folder.Path(), [&](const std::string& m) { errors.push_back(m); });
        return CheckReadOnly(*store, errors, Expected());
    });
    // Given back before the first check that could end the test, because the Open below must be
    // able to write here.
    fs::permissions(m_folder.Path(), fs::perms::owner_all);
    if (result == "x") GTEST_SKIP() << "cannot leave root here";
    EXPECT_EQ(result, "");
    // Reading a save must leave no trace: not an index or log made on the way, not a single byte
    // changed.
    EXPECT_EQ(FolderBytes(m_folder.Path()), before);

    // With the folder writable again the same files open as a normal store, so the read-only phase
    // did not harm the save or its log.
    auto store = Open();
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    EXPECT_EQ(store->GetInt("prefs_high_score"), Expected());
    EXPECT_EQ(store->GetString("prefs_board"), "0;1;'2'");
}

INSTANTIATE_TEST_SUITE_P(Folders, ReadOnlyFolderTest,
                         ::testing::Values(SavedFolderCase{"ClosedCleanly", false, false},
                                           SavedFolderCase{"KilledGame", true, false},
                                           SavedFolderCase{"LogWithoutIndex", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, AFullDiskWithNothingSavedSaysSo) {
    {
        auto store = Open();
        store->SetInt("prefs_high_score", 1);
        // Leaves a file with our table and no rows, which is neither an empty file nor one without
        // tables.
        store->DeleteKey("prefs_high_score");
    }
    std::string result = InChild([this] {
        FillTheDisk();
        std::vector<std::string> errors;
        auto store = OpenStore(m_folder.Path(), [&](const std::string& m) { errors.push_back(m); });
        if (!dynamic_cast<ReadOnlyStore*>(store.get())) return std::string("not read-only");
        if (errors.size() != 1) return std::to_string(errors.size()) + " log lines";
        // The log line itself is the answer here, so the parent can look for its wording and print
        // it when it differs.
        return errors[0];
    });
    EXPECT_NE(result.find("it holds no settings, so the game starts afresh"), std::string::npos)
        << result;
}

TEST_F(StoreFileTest, FullDiskReadsTheSaveAndKeepsWritesInMemory) {
    {
        auto store = Open();
        store->SetInt("prefs_high_score", kSavedScore);
        store->SetString("prefs_board", "0;1;'2'");
        store->SetInt("prefs_sound", 0);
    }
    // A cleanly closed store leaves no index behind, so opening has to make one, and that is the
    // step the full disk stops.
    ASSERT_FALSE(fs::exists(DbPath() + "-shm"));
    std::string result = InChild([this] {
        // Nothing can grow, not even the log's index: SQLite answers "disk I/O error".
        FillTheDisk();
        std::vector<std::string> errors;
        auto store = OpenStore(m_folder.Path(), [&](const std::string& m) { errors.push_back(m); });
        return CheckReadOnly(*store, errors, kSavedScore);
    });
    EXPECT_EQ(result, "");
    auto store = Open();
    // The 9999 and the deletion that CheckReadOnly made in the child stayed in its memory; the
    // file has the old score and still holds the board.
    EXPECT_EQ(store->GetInt("prefs_high_score"), kSavedScore);
    EXPECT_TRUE(store->HasKey("prefs_board"));
    EXPECT_TRUE(m_errors.empty());
}
