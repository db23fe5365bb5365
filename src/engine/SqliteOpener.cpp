#include "engine/SqliteOpener.h"

#include <sqlite3.h>

#include <stdlib.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.db";

// Another program holding the write lock (an editor, a backup) is waited for this long once, at
// start-up; a save made during play waits only a few milliseconds, so that no frame stalls on
// it, and what it held goes with the next save.
constexpr int kOpenWaitMs = 2000;
constexpr int kSaveWaitMs = 5;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "value)";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";

bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Owns a statement for the checks at open time; the store's own statements live in the store.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() {
        if (m_rc != SQLITE_OK) return m_rc;
        int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) m_rc = rc;
        return rc;
    }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        int bytes = sqlite3_column_bytes(m_stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text), bytes) : std::string();
    }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// True for a missing or empty file too: both become a fresh database.
bool LooksLikeSqlite(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return true;
    char header[16] = {};
    file.read(header, sizeof header);
    if (file.gcount() == 0) return true;
    return file.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// Renames the damaged file and its companions. Answers the new path, or empty with `error` set.
std::string MoveAside(const std::string& path, std::string& error) {
    std::error_code ec;
    std::string base = path + ".damaged-" + TimeStamp();
    std::string aside = base;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A leftover log beside the fresh file would be replayed into it, so these must go.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string companion = path + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, aside + suffix, ec);
        if (ec) fs::remove(companion, ec);
        if (ec) {
            error = "cannot move " + Quoted(companion) + ": " + ec.message();
            return {};
        }
    }
    return aside;
}

// A path as an SQLite URI, so that query parameters can follow it.
std::string FileUri(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    const std::string text = ec ? path : absolute.lexically_normal().string();
    std::string uri = "file:";
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::strchr("/._-~", c)) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

}  // namespace

void SafeLog(const SqliteStore::ErrorLog& logError, const std::string& message) {
    if (!logError) return;
    try {
        logError(message);
    } catch (...) {
        // A failing logger must not take the settings down with it.
    }
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

struct SqliteOpener {
    struct Failure {
        bool damaged = false;
        // The rows were read before the failure, so the saved values are in the seed.
        bool loaded = false;
        std::string reason;
    };

    // Checks the file and reads its rows into `into`, writing nothing. False with `failure`
    // filled when the file cannot be read or is not ours.
    static bool Read(sqlite3* db, const std::string& path, const SqliteStore::ErrorLog& logError,
                     Failure& failure, MemoryStore& into) {
        auto fail = [&](int code, std::string reason, bool damaged = false) {
            failure.damaged = damaged || IsDamageCode(code);
            failure.reason = std::move(reason);
            return false;
        };
        bool hasTable = false;
        std::string shapeProblem;
        int rc = CheckShape(db, hasTable, shapeProblem);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        if (!shapeProblem.empty()) return fail(SQLITE_OK, shapeProblem, true);
        {
            // Damage elsewhere in the file does not touch the settings, so only they are checked.
            Statement check(db, hasTable ? "PRAGMA quick_check(settings)" : "PRAGMA quick_check");
            rc = check.Step();
            if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db));
            std::string verdict = check.Text(0);
            if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict, true);
        }
        MemoryStore rows;
        if (hasTable) {
            int skipped = 0;
            rc = LoadRows(db, rows, skipped);
            if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
            if (skipped > 0) {
                SafeLog(logError, "Settings: ignored " + std::to_string(skipped) +
                                      " unreadable entries in " + Quoted(path));
            }
        }
        into = std::move(rows);
        failure.loaded = true;
        return true;
    }

    // Reads the rows of a file that takes no writes: a read-only folder, a full disk.
    static bool ReadWithoutWriting(const std::string& path, const SqliteStore::ErrorLog& logError,
                                   Failure& failure, MemoryStore& into) {
        const std::string uri = FileUri(path);
        // mode=ro reads through the log when SQLite can share its index (-shm) with others.
        if (ReadUri(uri + "?mode=ro", path, logError, failure, into)) return true;
        if (failure.damaged) return false;
        std::error_code ec;
        const auto logSize = fs::file_size(path + "-wal", ec);
        if (!ec && logSize > 0) {
            if (ReadCopy(path, logError, failure, into)) return true;
            if (failure.damaged) return false;
        }
        // Without -wal and -shm files SQLite can only read the file as immutable. That is whole
        // when no log lies beside it; with one it is the save of the last checkpoint.
        return ReadUri(uri + "?immutable=1", path, logError, failure, into);
    }

    static bool ReadUri(const std::string& uri, const std::string& path,
                        const SqliteStore::ErrorLog& logError, Failure& failure,
                        MemoryStore& into) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        bool read = false;
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, kOpenWaitMs);
            read = Read(db, path, logError, failure, into);
        } else {
            failure.reason = db ? sqlite3_errmsg(db) : "out of memory";
        }
        sqlite3_close_v2(db);
        return read;
    }

    // Replays the log in a copy elsewhere, for a log that SQLite cannot read in place.
    static bool ReadCopy(const std::string& path, const SqliteStore::ErrorLog& logError,
                         Failure& failure, MemoryStore& into) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "tenfold-read-XXXXXX").string();
        if (ec || !mkdtemp(pattern.data())) return false;
        const std::string copy = pattern + "/" + kFileName;
        bool read = false;
        if (fs::copy_file(path, copy, ec) && fs::copy_file(path + "-wal", copy + "-wal", ec)) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_extended_result_codes(db, 1);
                read = Read(db, path, logError, failure, into);
            }
            sqlite3_close_v2(db);
        }
        // Only the copy goes; the files in the folder were never touched.
        fs::remove_all(pattern, ec);
        return read;
    }

    // Opens and checks the file. On failure answers null with `failure` filled; `seed` receives
    // whatever could be read, so a read-only setup still starts from the saved values.
    static std::unique_ptr<SqliteStore> Open(const std::string& path,
                                             const SqliteStore::ErrorLog& logError,
                                             Failure& failure, MemoryStore& seed) {
        // SQLite would recover or truncate a -wal beside a garbage file before noticing the
        // garbage, so such a file is turned away before SQLite sees it.
        if (!LooksLikeSqlite(path)) {
            failure.damaged = true;
            failure.reason = "file is not a database";
            return nullptr;
        }
        sqlite3* db = nullptr;
        int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        auto fail = [&](int code, std::string reason, bool damaged = false) {
            failure.damaged = damaged || IsDamageCode(code);
            failure.reason = std::move(reason);
            // close_v2 waits for any statement still in scope to be finalized.
            sqlite3_close_v2(db);
            return std::unique_ptr<SqliteStore>();
        };
        if (rc != SQLITE_OK) return fail(rc, db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenWaitMs);

        if (!Read(db, path, logError, failure, seed)) {
            sqlite3_close_v2(db);
            return nullptr;
        }

        if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "file is read-only");
        {
            Statement mode(db, "PRAGMA journal_mode=WAL");
            rc = mode.Step();
            if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db));
            std::string journal = mode.Text(0);
            if (journal != "wal") {
                SafeLog(logError, "Settings: " + Quoted(path) + " runs in journal mode " + journal +
                                      " instead of wal");
            }
        }
        rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));

        std::unique_ptr<SqliteStore> store(new SqliteStore(db, path, logError));
        db = nullptr;  // the store owns it now
        for (auto [sql, slot] :
             {std::pair{kUpsert, &store->m_upsert}, std::pair{kDelete, &store->m_delete},
              std::pair{kDeleteAll, &store->m_deleteAll}}) {
            rc = sqlite3_prepare_v3(store->m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
            if (rc != SQLITE_OK) {
                failure.damaged = IsDamageCode(rc);
                failure.reason = sqlite3_errmsg(store->m_db);
                return nullptr;
            }
        }
        store->m_mirror = std::move(seed);
        seed = MemoryStore();
        sqlite3_busy_timeout(store->m_db, kSaveWaitMs);
        return store;
    }

    // Only our table is ours to judge: an index, view, trigger or table someone added beside it
    // is left alone. A file that holds things but no settings table is not ours, though.
    static int CheckShape(sqlite3* db, bool& hasTable, std::string& problem) {
        Statement schema(db,
                         "SELECT type, name FROM sqlite_schema WHERE substr(name, 1, 7) <> "
                         "'sqlite_'");
        int rc;
        bool hasOthers = false;
        while ((rc = schema.Step()) == SQLITE_ROW) {
            std::string type = schema.Text(0);
            std::string name = schema.Text(1);
            // Table names ignore case, and indexes and views share their names.
            if (sqlite3_stricmp(name.c_str(), "settings") != 0 || type == "trigger") {
                hasOthers = true;
            } else if (type == "table") {
                hasTable = true;
            } else if (problem.empty()) {
                problem = "found " + type + " 'settings' where the table should be";
            }
        }
        if (rc != SQLITE_DONE) return rc;
        if (!problem.empty()) return SQLITE_OK;
        if (!hasTable) {
            if (hasOthers) problem = "no table 'settings'";
            return SQLITE_OK;
        }

        struct Column {
            const char* name;
            const char* type;
            bool primaryKey;
        };
        static constexpr Column kColumns[] = {
            {"key", "TEXT", true}, {"kind", "INTEGER", false}, {"value", "", false}};
        Statement info(db, "PRAGMA table_info(settings)");
        size_t count = 0;
        while ((rc = info.Step()) == SQLITE_ROW) {
            bool matches = count < std::size(kColumns) && info.Text(1) == kColumns[count].name &&
                           sqlite3_stricmp(info.Text(2).c_str(), kColumns[count].type) == 0 &&
                           (sqlite3_column_int(info.Get(), 5) != 0) == kColumns[count].primaryKey;
            if (!matches && problem.empty()) problem = "table 'settings' has foreign columns";
            ++count;
        }
        if (rc != SQLITE_DONE) return rc;
        if (count != std::size(kColumns) && problem.empty()) {
            problem = "table 'settings' has foreign columns";
        }
        return SQLITE_OK;
    }

    static int LoadRows(sqlite3* db, MemoryStore& into, int& skipped) {
        Statement rows(db, "SELECT key, kind, value FROM settings");
        int rc;
        while ((rc = rows.Step()) == SQLITE_ROW) {
            sqlite3_stmt* row = rows.Get();
            std::string key = rows.Text(0);
            int valueType = sqlite3_column_type(row, 2);
            switch (sqlite3_column_int(row, 1)) {
                case static_cast<int>(StoreKind::Int): {
                    sqlite3_int64 value = sqlite3_column_int64(row, 2);
                    if (valueType != SQLITE_INTEGER || value < INT32_MIN || value > INT32_MAX) {
                        ++skipped;
                    } else {
                        into.SetInt(key, static_cast<int32_t>(value));
                    }
                    break;
                }
                case static_cast<int>(StoreKind::Float):
                    if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) {
                        ++skipped;
                    } else {
                        into.SetFloat(key, static_cast<float>(sqlite3_column_double(row, 2)));
                    }
                    break;
                case static_cast<int>(StoreKind::String):
                    if (valueType != SQLITE_TEXT) {
                        ++skipped;
                    } else {
                        into.SetString(key, rows.Text(2));
                    }
                    break;
                default:
                    ++skipped;
                    break;
            }
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

// ---------------------------------------------------------------------------------------------
// OpenStore

std::unique_ptr<Store> OpenStore(const std::string& folder,
                                 const std::function<void(const std::string&)>& logError) {
    const std::string notSaved = "; settings will not be saved until the next start";
    try {
        const std::string dir = folder.empty() ? std::string(".") : folder;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir, ec)) {
            std::string reason = ec ? ec.message() : std::string("not a folder");
            SafeLog(logError, "Settings: cannot create the folder " + Quoted(dir) + " (" + reason +
                                  ")" + notSaved);
            return std::make_unique<ReadOnlyStore>(MemoryStore(), std::move(reason));
        }
        const std::string path = (fs::path(dir) / kFileName).string();

        SqliteOpener::Failure failure;
        MemoryStore seed;
        if (auto store = SqliteOpener::Open(path, logError, failure, seed)) return store;

        // A folder or a disk that takes no writes still holds the saved game.
        if (!failure.damaged && !failure.loaded) {
            SqliteOpener::Failure readFailure;
            if (SqliteOpener::ReadWithoutWriting(path, logError, readFailure, seed)) {
                failure.loaded = true;
            } else if (readFailure.damaged) {
                failure = readFailure;
            }
        }

        if (failure.damaged) {
            std::string moveError;
            std::string aside = MoveAside(path, moveError);
            if (aside.empty()) {
                SafeLog(logError, "Settings: " + Quoted(path) + " is damaged (" + failure.reason +
                                      ") and could not be moved aside (" + moveError + ")" +
                                      notSaved);
                return std::make_unique<ReadOnlyStore>(MemoryStore(), failure.reason);
            }
            SafeLog(logError, "Settings: " + Quoted(path) + " is damaged (" + failure.reason +
                                  "); moved it to " + Quoted(aside) +
                                  " and started with fresh settings");
            seed = MemoryStore();
            failure = {};
            if (auto store = SqliteOpener::Open(path, logError, failure, seed)) return store;
        }

        if (failure.loaded) {
            SafeLog(logError, "Settings: cannot write to " + Quoted(path) + " (" + failure.reason +
                                  "); playing on with the settings read from it" + notSaved);
        } else {
            SafeLog(logError, "Settings: cannot open " + Quoted(path) + " (" + failure.reason +
                                  ")" + notSaved);
        }
        return std::make_unique<ReadOnlyStore>(std::move(seed), failure.reason);
    } catch (...) {
        SafeLog(logError,
                "Settings: unexpected failure opening the store in " + Quoted(folder) + notSaved);
        return std::make_unique<ReadOnlyStore>(MemoryStore(), "unexpected failure");
    }
}

}  // namespace engine
