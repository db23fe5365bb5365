/*
 * Writes settings from an in-memory mirror to an SQLite file and keeps what could not be saved for
 * a later try. A change outside a transaction is noted in m_pending and committed at once; inside
 * one it is written between OnBegin and OnCommit, and its key stays in m_txKeys in case the commit
 * fails. Only keys and flags wait, because the mirror supplies the current values on a retry.
 * Before a save starts, EnsureFile checks that the path still names the open file; after making a
 * new one it asks for a full rewrite.
 */
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "engine/SqliteOpener.h"
#include "engine/Store.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// SqliteStore

namespace {

// sqlite3_bind_text treats a null pointer as SQL NULL, and an empty string_view may carry one.
const char* TextPointer(std::string_view text) {
    return text.data() ? text.data() : "";
}

}  // namespace

SqliteStore::SqliteStore(sqlite3* db, std::string path, ErrorLog logError)
    : MirroredStore(std::move(logError)), m_db(db), m_path(std::move(path)) {}

SqliteStore::~SqliteStore() {
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    sqlite3_finalize(m_deleteAll);
    sqlite3_close_v2(m_db);
    if (m_file >= 0) close(m_file);
}

// Compares the file held open in m_file with whatever the path names now. A deleted file has no
// links left, and one replaced by a rename shows another device or inode number. The inode cannot
// be reused while the descriptor is open, so a match means the same file.
bool SqliteStore::FileStillThere() const {
    if (m_file < 0) return true;  // never watched: nothing to go by
    struct stat held {};
    struct stat named {};
    if (fstat(m_file, &held) != 0 || held.st_nlink == 0) return false;
    if (lstat(m_path.c_str(), &named) != 0) return false;
    return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Must run before BEGIN, as the swap would leave an open transaction behind on the old connection.
// When no new file can be made, it returns false with m_lastError set and the old handles stay in
// place.
bool SqliteStore::EnsureFile() {
    if (FileStillThere()) return true;
    std::string error;
    std::unique_ptr<SqliteStore> fresh =
        SqliteOpener(m_path, m_logError, m_options).Reconnect(error);
    if (!fresh) {
        m_lastError = "it is gone, and a new one cannot be made: " + error;
        return false;
    }
    // The old file goes with the fresh store's end; what it held is in the mirror.
    std::swap(m_db, fresh->m_db);
    // The statements move together with m_db, since a prepared statement works only on the
    // connection it was prepared for.
    std::swap(m_upsert, fresh->m_upsert);
    std::swap(m_delete, fresh->m_delete);
    std::swap(m_deleteAll, fresh->m_deleteAll);
    std::swap(m_file, fresh->m_file);
    m_pendingAll = true;
    SafeLog(m_logError, "Settings: " + Quoted(m_path) +
                            " was deleted or replaced while the game ran; made a new one, and the "
                            "whole save goes into it");
    return true;
}

// For statements that return no rows: SQLITE_ROW would count as a failure. The bindings are
// cleared because text is bound with SQLITE_STATIC and points into the caller's strings, which
// need not outlive the call.
int SqliteStore::Step(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) m_lastError = sqlite3_errmsg(m_db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteStore::Exec(const char* sql) {
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) m_lastError = sqlite3_errmsg(m_db);
    return rc;
}

bool SqliteStore::Storable(std::string_view key, std::string_view value) const {
    const auto limit = static_cast<size_t>(sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, -1));
    return key.size() < limit && value.size() < limit;
}

// Brings one row in line with the mirror: a key found there is upserted, a missing one is deleted.
// If a key was set to 3 and then to 5 while saves failed, the retry writes 5.
int SqliteStore::WriteKey(std::string_view key) {
    if (const StoreEntry* entry = m_mirror.Entry(key)) return WriteEntry(*entry);
    sqlite3_bind_text(m_delete, 1, TextPointer(key), static_cast<int>(key.size()), SQLITE_STATIC);
    return Step(m_delete);
}

int SqliteStore::WriteEntry(const StoreEntry& entry) {
    // SetString said so when it was written; the disk keeps what it had.
    if (!Storable(entry.key, entry.stringValue)) return SQLITE_OK;
    const std::string& key = entry.key;
    sqlite3_bind_text(m_upsert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_upsert, 2, static_cast<int>(entry.kind));
    switch (entry.kind) {
        case StoreKind::Int:
            sqlite3_bind_int(m_upsert, 3, entry.intValue);
            break;
        case StoreKind::Float:
            // float -> double -> float is exact, so the value reads back bit for bit.
            sqlite3_bind_double(m_upsert, 3, entry.floatValue);
            break;
        case StoreKind::String:
            sqlite3_bind_text(m_upsert, 3, entry.stringValue.c_str(),
                              static_cast<int>(entry.stringValue.size()), SQLITE_STATIC);
            break;
    }
    return Step(m_upsert);
}

// Needs an open transaction. Under autocommit the deletion of all rows would be committed on its
// own, and a failure after it would leave the file without them.
int SqliteStore::WritePending() {
    int rc = SQLITE_OK;
    if (m_pendingAll) {
        rc = Step(m_deleteAll);
        m_mirror.ForEach([&](const StoreEntry& entry) {
            if (rc == SQLITE_OK) rc = WriteEntry(entry);
        });
        return rc;
    }
    for (const std::string& key : m_pending) {
        rc = WriteKey(key);
        if (rc != SQLITE_OK) break;
    }
    return rc;
}

void SqliteStore::Changed(std::string_view key) {
    if (InTransaction()) {
        // Recorded before the write, so that OnCommit can move the key to m_pending if this write
        // or a later one fails.
        m_txKeys.emplace(key);
        // Once the transaction broke, writing on would commit this one alone.
        if (m_txOpen && WriteKey(key) != SQLITE_OK) WriteFailedInTransaction(key);
        return;
    }
    m_pending.emplace(key);
    CommitPending(key);
}

void SqliteStore::ChangedEverywhere() {
    if (InTransaction()) {
        m_txAll = true;
        if (m_txOpen && Step(m_deleteAll) != SQLITE_OK) WriteFailedInTransaction("all settings");
        return;
    }
    m_pending.clear();
    m_pendingAll = true;
    CommitPending({}, "the deletion of all settings");
}

// Saves everything that waits, outside a transaction. One key goes as a single statement, which
// SQLite commits by itself; if 'a' failed earlier and 'b' changes now, both go between BEGIN and
// COMMIT. On failure m_pending and m_pendingAll are kept for the next try.
bool SqliteStore::CommitPending(std::string_view key, const char* description) {
    int rc;
    // Comes before the test of m_pendingAll, because making a new file sets that flag.
    if (!EnsureFile()) {
        rc = SQLITE_CANTOPEN;
    } else if (!m_pendingAll && m_pending.size() == 1) {
        rc = WriteKey(*m_pending.begin());
    } else {
        // What waits goes with this change, all of it or none.
        rc = Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = WritePending();
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(m_db)) {
            const std::string error = m_lastError;
            Exec("ROLLBACK");
            m_lastError = error;
        }
    }
    if (rc == SQLITE_OK) {
        m_pending.clear();
        m_pendingAll = false;
        SetWritesFailing(false);
        return true;
    }
    const std::string what = description   ? std::string(description)
                             : key.empty() ? std::string("the changes that wait")
                                           : Quoted(key);
    SafeLog(m_logError, "Settings: could not save " + what + " in " + Quoted(m_path) + " (" +
                            m_lastError +
                            "); it waits in memory and goes with the next save that can be made");
    SetWritesFailing(true);
    return false;
}

void SqliteStore::WriteFailedInTransaction(std::string_view key) {
    // The first failure is kept, as later ones may only follow from it. m_txFailed makes OnCommit
    // give up even if SQLite's transaction is still open.
    if (m_txFailure.empty()) m_txFailure = "could not save " + Quoted(key) + ": " + m_lastError;
    m_txFailed = true;
    // A full disk or an I/O error may have rolled SQLite's transaction back already.
    if (sqlite3_get_autocommit(m_db)) m_txOpen = false;
}

void SqliteStore::OnBegin() {
    m_txFailed = false;
    m_txKeys.clear();
    m_txAll = false;
    m_txFailure.clear();
    // IMMEDIATE takes the write lock now, so a busy database fails here and not half-way.
    m_txOpen = EnsureFile() && Exec("BEGIN IMMEDIATE") == SQLITE_OK;
    if (!m_txOpen) {
        m_txFailed = true;
        m_txFailure = m_lastError;
    }
}

bool SqliteStore::OnCommit() {
    if (m_txOpen && !m_txFailed) {
        // What earlier saves left waiting goes in with this one.
        int rc = WritePending();
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc == SQLITE_OK) {
            m_txOpen = false;
            m_txKeys.clear();
            m_pending.clear();
            m_pendingAll = false;
            SetWritesFailing(false);
            if (m_checkpointAfterCommit) Checkpoint();
            return true;
        }
        m_txFailure = m_lastError;
    }
    if (!sqlite3_get_autocommit(m_db)) Exec("ROLLBACK");
    m_txOpen = false;
    m_checkpointAfterCommit = false;
    // The keys of the failed save join those already waiting, and a DeleteAll made inside it turns
    // the next try into a full rewrite.
    m_pending.merge(m_txKeys);
    m_txKeys.clear();
    m_pendingAll = m_pendingAll || m_txAll;
    SafeLog(m_logError, "Settings: nothing of the last save reached " + Quoted(m_path) + " (" +
                            m_txFailure +
                            "); it waits in memory and goes with the next save that can be made");
    SetWritesFailing(true);
    return false;
}

// m_pending and m_pendingAll are left alone, so saves that waited before this transaction can
// still go out later.
void SqliteStore::OnRollback() {
    // Left without Commit, the save was never whole: none of it is to reach the disk later.
    if (!sqlite3_get_autocommit(m_db)) Exec("ROLLBACK");
    m_txOpen = false;
    m_txKeys.clear();
    m_txAll = false;
    m_checkpointAfterCommit = false;
}

void SqliteStore::Flush() {
    // A checkpoint cannot run inside our own write; it follows the commit instead.
    if (InTransaction()) {
        m_checkpointAfterCommit = true;
        return;
    }
    if ((m_pendingAll || !m_pending.empty()) && !CommitPending({})) return;
    Checkpoint();
}

void SqliteStore::Checkpoint() {
    m_checkpointAfterCommit = false;
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // The low byte is the primary result code: 261 (SQLITE_BUSY_RECOVERY) & 0xff is 5,
    // SQLITE_BUSY. Busy is not logged, since committed pages stay in the write-ahead log for a
    // later checkpoint.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
        SafeLog(m_logError, "Settings: checkpoint of " + Quoted(m_path) + " failed (" +
                                sqlite3_errmsg(m_db) + ")");
    }
}

}  // namespace engine
