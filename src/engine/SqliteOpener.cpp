#include "engine/SqliteOpener.h"

#include <fcntl.h>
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
    // Ready to be stepped again, with new bindings.
    void Reset() {
        if (!m_stmt) return;
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_rc = SQLITE_OK;
    }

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

// A text value, read by its row once the row's kind and type say it is one, and only once its
// length is known to be one the game reads: a huge value is never taken into memory.
class TextReader {
public:
    explicit TextReader(sqlite3* db)
        : m_db(db), m_value(db, "SELECT value FROM settings WHERE rowid = ?1") {}
    ~TextReader() { sqlite3_blob_close(m_blob); }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The value's length in bytes, from the row's header, without reading it.
    int Size(sqlite3_int64 rowid, size_t& bytes) {
        int rc = m_blob ? sqlite3_blob_reopen(m_blob, rowid)
                        : sqlite3_blob_open(m_db, "main", "settings", "value", rowid, 0, &m_blob);
        if (rc != SQLITE_OK) {
            // A handle that failed to move on is of no more use.
            sqlite3_blob_close(m_blob);
            m_blob = nullptr;
            return rc;
        }
        bytes = static_cast<size_t>(sqlite3_blob_bytes(m_blob));
        return SQLITE_OK;
    }

    int Read(sqlite3_int64 rowid, std::string& text) {
        sqlite3_bind_int64(m_value.Get(), 1, rowid);
        int rc = m_value.Step();
        if (rc == SQLITE_ROW) text = m_value.Text(0);
        m_value.Reset();
        return rc == SQLITE_ROW ? SQLITE_OK : rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    }

private:
    sqlite3* m_db;
    Statement m_value;
    sqlite3_blob* m_blob = nullptr;
};

// Names for the log: 'a', 'b' and 'c', and past a dozen how many more.
std::string NameList(const std::vector<std::string>& names) {
    constexpr size_t kShown = 12;
    std::string list;
    for (size_t i = 0; i < names.size() && i < kShown; ++i) {
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    if (names.size() > kShown) list += " and " + std::to_string(names.size() - kShown) + " more";
    return list;
}

// SQLite's integrity report comes in lines; the log takes one, of a sensible length.
std::string OneLine(std::string text) {
    constexpr const char* kHeading = "*** in database main ***\n";
    if (text.rfind(kHeading, 0) == 0) text.erase(0, std::strlen(kHeading));
    for (char& c : text)
        if (c == '\n') c = ' ';
    if (text.size() > 160) text = text.substr(0, 160) + "...";
    return text;
}

std::vector<std::string> KeysOf(const MemoryStore& rows) {
    std::vector<std::string> keys;
    rows.ForEach([&](const StoreEntry& entry) { keys.push_back(Quoted(entry.key.substr(0, 64))); });
    return keys;
}

std::string Settings(size_t count) {
    return std::to_string(count) + (count == 1 ? " setting" : " settings");
}

std::string Entries(size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// The first of settings.db and the files SQLite keeps beside it that is a link, or empty.
std::string LinkAmongTheFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        const std::string file = path + suffix;
        if (fs::is_symlink(fs::symlink_status(file, ec))) return file;
    }
    return {};
}

const std::string kNotSaved = "; settings will not be saved until the next start";

}  // namespace

// ---------------------------------------------------------------------------------------------
// SqliteOpener

bool SqliteOpener::Read(sqlite3* db, Reading& reading) const {
    reading.rows = MemoryStore();
    reading.ignored.clear();
    reading.everyRow = false;
    auto fail = [&](int code, std::string reason, bool damaged = false) {
        reading.damaged = damaged || IsDamageCode(code);
        reading.reason = std::move(reason);
        return false;
    };
    bool hasTable = false, hasOthers = false;
    std::string shapeProblem;
    int rc = CheckShape(db, hasTable, hasOthers, shapeProblem);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if (!shapeProblem.empty()) return fail(SQLITE_OK, shapeProblem, true);
    reading.noTables = !hasTable && !hasOthers;
    std::string verdict;
    {
        // Damage elsewhere in the file does not touch the settings, so only they are checked.
        Statement check(db, hasTable ? "PRAGMA quick_check(settings)" : "PRAGMA quick_check");
        rc = check.Step();
        if (rc == SQLITE_ROW) {
            verdict = OneLine(check.Text(0));
        } else if (IsDamageCode(rc)) {
            verdict = sqlite3_errmsg(db);
        } else {
            return fail(rc, sqlite3_errmsg(db));
        }
    }
    rc = SQLITE_OK;
    if (hasTable) {
        rc = LoadRows(db, reading);
    } else {
        reading.everyRow = true;
    }
    // The rows read all the same are what the damage spared: a damaged index hides none of them.
    if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict, true);
    if (rc != SQLITE_OK) {
        if (!IsDamageCode(rc)) reading.rows = MemoryStore();
        return fail(rc, reading.reason);
    }
    reading.loaded = true;
    return true;
}

bool SqliteOpener::ReadWithoutWriting(Reading& reading) const {
    const std::string& path = m_path;
    const std::string uri = FileUri(path);
    // mode=ro reads through the log when SQLite can share its index (-shm) with others.
    if (ReadUri(uri + "?mode=ro", reading)) return true;
    if (reading.damaged) return false;
    std::error_code ec;
    const auto logSize = fs::file_size(path + "-wal", ec);
    if (!ec && logSize > 0) {
        if (ReadCopy(reading)) return true;
        if (reading.damaged) return false;
    }
    // Without -wal and -shm files SQLite can only read the file as immutable. That is whole
    // when no log lies beside it; with one it is the save of the last checkpoint.
    return ReadUri(uri + "?immutable=1", reading);
}

bool SqliteOpener::ReadUri(const std::string& uri, Reading& reading) const {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(
        uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    bool read = false;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenWaitMs);
        read = Read(db, reading);
    } else {
        reading.reason = db ? sqlite3_errmsg(db) : "out of memory";
    }
    sqlite3_close_v2(db);
    return read;
}

// Reads a copy made elsewhere, with its log replayed there: for a log that SQLite cannot read in
// place, and for a file behind a link, which is read but never written through.
bool SqliteOpener::ReadCopy(Reading& reading) const {
    const std::string& path = m_path;
    std::error_code ec;
    // Only regular files are copied: a link to a device or a pipe is read no further.
    if (!fs::is_regular_file(path, ec) || !LooksLikeSqlite(path)) {
        reading.reason = "not a database file";
        return false;
    }
    std::string pattern = (fs::temp_directory_path(ec) / "tenfold-read-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return false;
    const std::string copy = pattern + "/" + kFileName;
    // SQLite keeps the log of a file behind a link beside the file itself, not beside the link.
    const fs::path real = fs::canonical(path, ec);
    const std::string log = (ec ? path : real.string()) + "-wal";
    bool read = false;
    if (fs::copy_file(path, copy, ec) && (!fs::is_regular_file(fs::symlink_status(log, ec)) ||
                                          fs::copy_file(log, copy + "-wal", ec))) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            read = Read(db, reading);
        }
        sqlite3_close_v2(db);
    }
    // Only the copy goes; the files in the folder were never touched.
    fs::remove_all(pattern, ec);
    return read;
}

std::unique_ptr<SqliteStore> SqliteOpener::Open(Reading& reading) const {
    const std::string& path = m_path;
    std::error_code ec;
    // A file that was there with nothing in it is worth a line in the log; a new one is not.
    const bool wasThere = fs::exists(fs::symlink_status(path, ec));
    const bool wasEmpty = wasThere && fs::file_size(path, ec) == 0 && !ec;
    // SQLite would recover or truncate a -wal beside a garbage file before noticing the
    // garbage, so such a file is turned away before SQLite sees it.
    if (!LooksLikeSqlite(path)) {
        reading.damaged = true;
        reading.reason = "file is not a database";
        return nullptr;
    }
    sqlite3* db = nullptr;
    // A link planted in the folder is never followed (SQLite opens its -wal, -shm and -journal
    // without following links too); OpenStore turns one away before this, and this closes the
    // race.
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    auto fail = [&](int code, std::string reason, bool damaged = false) {
        reading.damaged = damaged || IsDamageCode(code);
        reading.reason = std::move(reason);
        // close_v2 waits for any statement still in scope to be finalized.
        sqlite3_close_v2(db);
        return std::unique_ptr<SqliteStore>();
    };
    if (rc != SQLITE_OK) return fail(rc, db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenWaitMs);

    if (!Read(db, reading)) {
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
            SafeLog(m_logError, "Settings: " + Quoted(path) + " runs in journal mode " + journal +
                                    " instead of wal");
        }
    }
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));

    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path, m_logError));
    store->m_options = m_options;
    db = nullptr;  // the store owns it now
    for (auto [sql, slot] :
         {std::pair{kUpsert, &store->m_upsert}, std::pair{kDelete, &store->m_delete},
          std::pair{kDeleteAll, &store->m_deleteAll}}) {
        rc = sqlite3_prepare_v3(store->m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (rc != SQLITE_OK) {
            reading.damaged = IsDamageCode(rc);
            reading.reason = sqlite3_errmsg(store->m_db);
            return nullptr;
        }
    }
    store->m_file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (wasThere && reading.noTables) {
        SafeLog(m_logError, "Settings: " + Quoted(path) +
                                (wasEmpty ? " is an empty file" : " holds no tables") +
                                "; starting with fresh settings");
    }
    store->m_mirror = std::move(reading.rows);
    reading.rows = MemoryStore();
    sqlite3_busy_timeout(store->m_db, kSaveWaitMs);
    return store;
}

std::unique_ptr<SqliteStore> SqliteOpener::Reconnect(std::string& error) const {
    const std::string& path = m_path;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) {
        error = ec.message();
        return nullptr;
    }
    if (const std::string link = LinkAmongTheFiles(path); !link.empty()) {
        error = Quoted(link) + " is a link";
        return nullptr;
    }
    Reading reading;
    auto store = Open(reading);
    if (!store && reading.damaged) {
        // What took its place is not a store of ours; it is kept, beside.
        if (MoveAside(path, error).empty()) return nullptr;
        reading = Reading();
        store = Open(reading);
    }
    if (!store) error = reading.reason;
    return store;
}

std::unique_ptr<Store> SqliteOpener::Replace(Reading damaged) const {
    const std::string& path = m_path;
    const ErrorLog& logError = m_logError;
    const std::vector<std::string> kept = KeysOf(damaged.rows);
    std::string found;
    if (damaged.everyRow) {
        found = kept.empty()
                    ? "it held no settings"
                    : "all " + Settings(kept.size()) + " it held were read: " + NameList(kept);
    } else {
        found = kept.empty() ? "nothing could be read from it"
                             : Settings(kept.size()) + " could still be read (" + NameList(kept) +
                                   "), the rest of it is lost";
    }
    if (!damaged.ignored.empty()) {
        found += "; left out " + Entries(damaged.ignored.size()) + ": " + NameList(damaged.ignored);
    }
    const std::string what = "Settings: " + Quoted(path) + " is damaged (" + damaged.reason + ")";

    std::string moveError;
    const std::string aside = MoveAside(path, moveError);
    if (aside.empty()) {
        SafeLog(logError, what + " and could not be moved aside (" + moveError + "); " + found +
                              "; playing on with that" + kNotSaved);
        return std::make_unique<ReadOnlyStore>(std::move(damaged.rows), damaged.reason);
    }
    Reading fresh;
    auto store = Open(fresh);
    if (!store) {
        SafeLog(logError, what + "; moved it to " + Quoted(aside) +
                              ", but a new one cannot be made (" + fresh.reason + "); " + found +
                              "; playing on with that" + kNotSaved);
        return std::make_unique<ReadOnlyStore>(std::move(damaged.rows), fresh.reason);
    }
    {
        // What could be read goes into the new file as one save.
        StoreTransaction carried(*store);
        damaged.rows.ForEach([&](const StoreEntry& entry) {
            switch (entry.kind) {
                case StoreKind::Int:
                    store->SetInt(entry.key, entry.intValue);
                    break;
                case StoreKind::Float:
                    store->SetFloat(entry.key, entry.floatValue);
                    break;
                case StoreKind::String:
                    store->SetString(entry.key, entry.stringValue);
                    break;
            }
        });
        carried.Commit();
    }
    SafeLog(logError, what + "; moved it to " + Quoted(aside) + " and started a new one: " + found);
    store->SetRepair(damaged.everyRow ? StoreRepair::EveryRowKept
                     : kept.empty()   ? StoreRepair::NothingKept
                                      : StoreRepair::SomeRowsKept);
    return store;
}

// Only our table is ours to judge: an index, view, trigger or table someone added beside it
// is left alone. A file that holds things but no settings table is not ours, though.
int SqliteOpener::CheckShape(sqlite3* db, bool& hasTable, bool& hasOthers, std::string& problem) {
    Statement schema(db,
                     "SELECT type, name FROM sqlite_schema WHERE substr(name, 1, 7) <> "
                     "'sqlite_'");
    int rc;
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

    // Read by name: a newer version may have added columns of its own, which are left alone.
    bool key = false, kind = false, value = false, otherKey = false;
    Statement info(db, "PRAGMA table_info(settings)");
    while ((rc = info.Step()) == SQLITE_ROW) {
        const std::string name = info.Text(1);
        const int primaryKey = sqlite3_column_int(info.Get(), 5);
        if (sqlite3_stricmp(name.c_str(), "key") == 0) {
            key = primaryKey == 1 && sqlite3_stricmp(info.Text(2).c_str(), "TEXT") == 0;
        } else if (sqlite3_stricmp(name.c_str(), "kind") == 0) {
            kind = primaryKey == 0;
        } else if (sqlite3_stricmp(name.c_str(), "value") == 0) {
            value = primaryKey == 0;
        } else if (primaryKey != 0) {
            otherKey = true;
        }
    }
    if (rc != SQLITE_DONE) return rc;
    if (!key || !kind || !value || otherKey) problem = "table 'settings' has foreign columns";
    return SQLITE_OK;
}

namespace {

// One row into `reading`, or into its list of what was left out.
void TakeRow(sqlite3_stmt* row, TextReader& texts, size_t maxValueBytes,
             SqliteOpener::Reading& reading) {
    auto text = [row](int column) {
        const unsigned char* value = sqlite3_column_text(row, column);
        return value ? std::string(reinterpret_cast<const char*>(value),
                                   static_cast<size_t>(sqlite3_column_bytes(row, column)))
                     : std::string();
    };
    const sqlite3_int64 rowid = sqlite3_column_int64(row, 0);
    const std::string key = text(1);
    const std::string type = text(3);
    auto ignore = [&](const std::string& why) {
        reading.ignored.push_back(Quoted(key.substr(0, 64)) + " (" + why + ")");
    };
    switch (sqlite3_column_int(row, 2)) {
        case static_cast<int>(StoreKind::Int): {
            const sqlite3_int64 value = sqlite3_column_int64(row, 4);
            if (type != "integer") return ignore("a whole number stored as " + type);
            if (value < INT32_MIN || value > INT32_MAX) return ignore("out of range");
            reading.rows.SetInt(key, static_cast<int32_t>(value));
            return;
        }
        case static_cast<int>(StoreKind::Float):
            if (type != "real" && type != "integer") return ignore("a number stored as " + type);
            reading.rows.SetFloat(key, static_cast<float>(sqlite3_column_double(row, 4)));
            return;
        case static_cast<int>(StoreKind::String): {
            if (type != "text") return ignore("a text stored as " + type);
            size_t bytes = 0;
            std::string value;
            int rc = texts.Size(rowid, bytes);
            if (rc == SQLITE_OK && bytes > maxValueBytes) {
                return ignore(std::to_string(bytes) + " bytes, more than the " +
                              std::to_string(maxValueBytes) + " read");
            }
            if (rc == SQLITE_OK) rc = texts.Read(rowid, value);
            if (rc != SQLITE_OK) return ignore(sqlite3_errstr(rc));
            reading.rows.SetString(key, value);
            return;
        }
        default:
            return ignore("of unknown kind " + text(2));
    }
}

}  // namespace

int SqliteOpener::LoadRows(sqlite3* db, Reading& reading) const {
    // Row by row, straight from the table and never through an index, which may be what is
    // damaged; only the keys asked for, and values only once their kind, type and length are
    // known to be sound.
    std::string sql =
        "SELECT rowid, key, kind, typeof(value), "
        "CASE WHEN typeof(value) IN ('integer', 'real') THEN value END "
        "FROM settings NOT INDEXED WHERE rowid > ?1";
    if (!m_options.keys.empty()) {
        sql += " AND key IN (";
        for (size_t i = 0; i < m_options.keys.size(); ++i)
            sql += (i == 0 ? "?" : ", ?") + std::to_string(i + 2);
        sql += ")";
    }
    TextReader texts(db);
    auto scan = [&](Statement& rows, sqlite3_int64 after, sqlite3_int64* last) {
        sqlite3_bind_int64(rows.Get(), 1, after);
        for (size_t i = 0; i < m_options.keys.size(); ++i) {
            const std::string& key = m_options.keys[i];
            sqlite3_bind_text(rows.Get(), static_cast<int>(i + 2), key.c_str(),
                              static_cast<int>(key.size()), SQLITE_STATIC);
        }
        int rc;
        while ((rc = rows.Step()) == SQLITE_ROW) {
            if (last) *last = sqlite3_column_int64(rows.Get(), 0);
            TakeRow(rows.Get(), texts, m_options.maxValueBytes, reading);
        }
        return rc;
    };
    sqlite3_int64 last = INT64_MIN;
    int rc;
    {
        Statement forward(db, (sql + " ORDER BY rowid").c_str());
        rc = scan(forward, INT64_MIN, &last);
    }
    if (rc == SQLITE_DONE) {
        reading.everyRow = true;
        return SQLITE_OK;
    }
    reading.reason = sqlite3_errmsg(db);
    if (!IsDamageCode(rc)) return rc;
    // Where damage stops the reading, the rows past it are read from the other end.
    Statement backward(db, (sql + " ORDER BY rowid DESC").c_str());
    scan(backward, last, nullptr);
    return rc;
}

// ---------------------------------------------------------------------------------------------
// OpenStore

namespace {

void LogIgnored(const std::string& path, const SqliteStore::ErrorLog& logError,
                const SqliteOpener::Reading& reading) {
    if (reading.ignored.empty()) return;
    SafeLog(logError, "Settings: ignored " + Entries(reading.ignored.size()) + " in " +
                          Quoted(path) + ": " + NameList(reading.ignored));
}

}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& folder,
                                 const std::function<void(const std::string&)>& logError,
                                 const StoreOptions& options) {
    try {
        const std::string dir = folder.empty() ? std::string(".") : folder;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir, ec)) {
            std::string reason = ec ? ec.message() : std::string("not a folder");
            SafeLog(logError, "Settings: cannot create the folder " + Quoted(dir) + " (" + reason +
                                  ")" + kNotSaved);
            return std::make_unique<ReadOnlyStore>(MemoryStore(), std::move(reason));
        }
        // Links on the way to the folder are the player's own; only the last name is watched.
        const fs::path real = fs::canonical(dir, ec);
        const std::string path = ((ec ? fs::path(dir) : real) / kFileName).string();
        const SqliteOpener opener(path, logError, options);
        if (const std::string link = LinkAmongTheFiles(path); !link.empty()) {
            SqliteOpener::Reading reading;
            opener.ReadCopy(reading);
            const size_t count = reading.rows.Size();
            SafeLog(logError,
                    "Settings: " + Quoted(link) + " is a link, and the game writes through none: " +
                        (reading.loaded || count > 0
                             ? "playing on from a copy of the " + Settings(count) + " it holds"
                             : "nothing could be read through it (" + reading.reason + ")") +
                        kNotSaved);
            return std::make_unique<ReadOnlyStore>(std::move(reading.rows),
                                                   Quoted(link) + " is a link");
        }

        SqliteOpener::Reading reading;
        auto store = opener.Open(reading);
        // A folder or a disk that takes no writes still holds the saved game.
        if (!store && !reading.damaged && !reading.loaded) {
            SqliteOpener::Reading read;
            if (opener.ReadWithoutWriting(read)) {
                reading.rows = std::move(read.rows);
                reading.ignored = std::move(read.ignored);
                reading.loaded = true;
            } else if (read.damaged) {
                reading = std::move(read);
            }
        }
        if (reading.damaged) return opener.Replace(std::move(reading));
        LogIgnored(path, logError, reading);
        if (store) return store;

        if (reading.loaded) {
            const size_t count = reading.rows.Size();
            SafeLog(logError,
                    "Settings: cannot write to " + Quoted(path) + " (" + reading.reason + "); " +
                        (count > 0 ? "playing on with the " + Settings(count) + " read from it"
                                   : "it holds no settings, so the game starts afresh") +
                        kNotSaved);
        } else {
            SafeLog(logError, "Settings: cannot open " + Quoted(path) + " (" + reading.reason +
                                  ")" + kNotSaved);
        }
        return std::make_unique<ReadOnlyStore>(std::move(reading.rows), reading.reason);
    } catch (...) {
        SafeLog(logError,
                "Settings: unexpected failure opening the store in " + Quoted(folder) + kNotSaved);
        return std::make_unique<ReadOnlyStore>(MemoryStore(), "unexpected failure");
    }
}

}  // namespace engine
