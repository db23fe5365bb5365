#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class StoreKind { Int, Float, String };

struct StoreEntry {
    std::string key;
    StoreKind kind = StoreKind::Int;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;

    bool operator==(const StoreEntry&) const = default;
};

// What became of a damaged settings file found at open: it was moved aside, and every row of it,
// part of them or none could be carried into the new one.
enum class StoreRepair { None, EveryRowKept, SomeRowsKept, NothingKept };

// Persistent key-value settings. A read with the wrong kind answers empty, so the caller falls
// back to its default instead of reinterpreting someone else's value.
class Store {
public:
    virtual ~Store() = default;

    virtual std::optional<int32_t> GetInt(std::string_view key) const = 0;
    virtual std::optional<float> GetFloat(std::string_view key) const = 0;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Writes commit as they happen; this is a checkpoint, and a new try for what waits.
    virtual void Flush() = 0;
    // Every entry, sorted by key.
    virtual std::vector<StoreEntry> Entries() const = 0;

    // Held through StoreTransaction, which pairs them. Only the outermost of nested
    // transactions reaches the disk; an inner one left without Commit dooms it.
    void BeginTransaction();
    bool CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return m_TransactionDepth > 0; }

    // The last save could not reach the disk (full, locked, failing): what it held waits in
    // memory and goes with the next save that can be made.
    bool WritesFailing() const { return m_WritesFailing; }
    // Told when writes begin to fail, and when they reach the disk again. One listener; an
    // empty function removes it.
    void SetWritesListener(std::function<void(bool failing)> listener) {
        m_WritesListener = std::move(listener);
    }
    // What became of a damaged file found at open, once: None after the first call, so that
    // the player is told of it once.
    StoreRepair TakeRepair() { return std::exchange(m_Repair, StoreRepair::None); }

protected:
    // What a store does for the outermost transaction. OnCommit answers whether every write
    // since OnBegin reached the disk; a doomed transaction is rolled back instead.
    virtual void OnBegin() {}
    virtual bool OnCommit() { return true; }
    virtual void OnRollback() {}
    void SetWritesFailing(bool failing);
    void SetRepair(StoreRepair repair) { m_Repair = repair; }

private:
    int m_TransactionDepth = 0;
    bool m_TransactionDoomed = false;
    bool m_WritesFailing = false;
    std::function<void(bool)> m_WritesListener;
    StoreRepair m_Repair = StoreRepair::None;
};

// Everything written while it lives is stored together: a kill, a full disk or a failed write
// leaves the disk with all of it or none of it, never a mix. Left without Commit (an early
// return, an exception) it rolls back. Outside any transaction each write commits at once.
// Reads always answer the latest writes, whether or not they reached the disk, as after a failed
// write: the game plays on with what it has, and a commit that failed waits, whole, for the next
// one that can be made.
class StoreTransaction {
public:
    explicit StoreTransaction(Store& store) : m_Store(store) { m_Store.BeginTransaction(); }
    ~StoreTransaction() {
        if (!m_Ended) m_Store.RollbackTransaction();
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // True when the writes reached the disk, or will with the outer transaction.
    bool Commit() {
        if (m_Ended) return false;
        m_Ended = true;
        return m_Store.CommitTransaction();
    }

private:
    Store& m_Store;
    bool m_Ended = false;
};

class MemoryStore : public Store {
public:
    std::optional<int32_t> GetInt(std::string_view key) const override;
    std::optional<float> GetFloat(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Flush() override {}
    std::vector<StoreEntry> Entries() const override;
    size_t Size() const { return m_entries.size(); }
    // The entry under `key`, of whatever kind; null when there is none.
    const StoreEntry* Entry(std::string_view key) const;
    // Sets the entry under its key, of its kind, in place of whatever was there.
    void Put(const StoreEntry& entry) { m_entries[entry.key] = entry; }
    // Each entry in key order, without copying them.
    template <typename F>
    void ForEach(F&& visit) const {
        for (const auto& item : m_entries)
            visit(item.second);
    }

private:
    const StoreEntry* Find(std::string_view key, StoreKind kind) const;
    StoreEntry& Slot(std::string_view key, StoreKind kind);

    std::map<std::string, StoreEntry, std::less<>> m_entries;
};

// The settings of a folder that takes no writes (read-only, full at start-up, holding a damaged
// file that cannot be moved aside, or a link in place of the file): reads answer what was on
// disk, and writes stay in memory until the game ends. Reason() says why, for the player.
class ReadOnlyStore : public MemoryStore {
public:
    ReadOnlyStore(MemoryStore values, std::string reason)
        : MemoryStore(std::move(values)), m_reason(std::move(reason)) {}
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_reason;
};

// The logger a store writes through; a logger that throws is ignored.
using StoreLog = std::function<void(const std::string&)>;
void SafeLog(const StoreLog& logError, const std::string& message);
std::string Quoted(std::string_view text);

// A store whose reads answer from a memory mirror and whose writes land there first, whatever
// becomes of them on disk: what differs between stores is how a change reaches their medium.
class MirroredStore : public Store {
public:
    std::optional<int32_t> GetInt(std::string_view key) const final { return m_mirror.GetInt(key); }
    std::optional<float> GetFloat(std::string_view key) const final {
        return m_mirror.GetFloat(key);
    }
    std::optional<std::string> GetString(std::string_view key) const final {
        return m_mirror.GetString(key);
    }
    bool HasKey(std::string_view key) const final { return m_mirror.HasKey(key); }
    std::vector<StoreEntry> Entries() const final { return m_mirror.Entries(); }
    void SetInt(std::string_view key, int32_t value) final;
    void SetFloat(std::string_view key, float value) final;
    // A text too long to save is kept in memory only, with a log line.
    void SetString(std::string_view key, std::string_view value) final;
    void DeleteKey(std::string_view key) final;
    void DeleteAll() final;

protected:
    explicit MirroredStore(StoreLog logError) : m_logError(std::move(logError)) {}
    // The mirror changed at `key`, or everywhere: the medium is to follow.
    virtual void Changed(std::string_view key) = 0;
    virtual void ChangedEverywhere() = 0;
    virtual bool Storable(std::string_view key, std::string_view value) const = 0;

    MemoryStore m_mirror;
    StoreLog m_logError;
};

// What the game wants read of its settings when the store opens.
struct StoreOptions {
    // The keys to read; empty reads every key. Other keys stay in the file unread, so that a
    // value the game never uses costs it nothing.
    std::vector<std::string> keys;
    // A longer text is left in the file unread, with a log line naming its key.
    size_t maxValueBytes = 16 << 20;
};

// SQLite-backed store. Reads come from a memory mirror; each write commits to disk before it
// returns. A write that cannot reach the disk still lands in the mirror, so the game keeps its
// state, and waits there: the next commit that can be made carries it, in the same transaction
// as whatever follows it, so the disk never holds a later state without an earlier one.
class SqliteStore : public MirroredStore {
public:
    using ErrorLog = StoreLog;

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void Flush() override;

    const std::string& Path() const { return m_path; }

protected:
    void OnBegin() override;
    bool OnCommit() override;
    void OnRollback() override;

private:
    friend class SqliteOpener;
    SqliteStore(sqlite3* db, std::string path, ErrorLog logError);

    using KeySet = std::set<std::string, std::less<>>;

    // The mirror changed at `key` (or everywhere): inside a transaction it is written now,
    // outside it commits at once with whatever waits.
    void Changed(std::string_view key) override;
    void ChangedEverywhere() override;
    // Commits what waits, in one transaction when there is more than one change. The log names
    // the change by its description, else by its key.
    bool CommitPending(std::string_view key, const char* description = nullptr);
    // Inside an open SQLite transaction: brings the disk to the mirror for what waits.
    int WritePending();
    // The disk made to hold what the mirror holds for `key`: its value, or nothing.
    int WriteKey(std::string_view key);
    int WriteEntry(const StoreEntry& entry);
    bool Storable(std::string_view key, std::string_view value) const override;
    void WriteFailedInTransaction(std::string_view key);
    int Step(sqlite3_stmt* statement);
    int Exec(const char* sql);
    void Checkpoint();
    // Whether the file this store has open is still the one its path names: the folder may have
    // been deleted, or the file replaced, while the game ran.
    bool FileStillThere() const;
    // At each save: when the file is gone, a new one is made where it was and the whole save
    // goes into it. False when none can be made, and the save fails.
    bool EnsureFile();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;
    // The file SQLite opened, held open to see whether it is still there; closed after SQLite,
    // since closing any descriptor of a file drops the process's locks on it.
    int m_file = -1;
    std::string m_path;
    StoreOptions m_options;
    // Keys whose value (or absence) in the mirror has not reached the disk; with m_pendingAll,
    // the disk is to hold exactly the mirror.
    KeySet m_pending;
    bool m_pendingAll = false;
    // The outermost transaction holds SQLite's; once broken its other writes stay in memory, so
    // that none of them commits on its own. What it wrote waits if it does not commit.
    bool m_txOpen = false;
    bool m_txFailed = false;
    KeySet m_txKeys;
    bool m_txAll = false;
    std::string m_txFailure;
    bool m_checkpointAfterCommit = false;
    // SQLite's message for the last statement that failed.
    std::string m_lastError;
};

// Opens or creates folder/settings.db. A damaged file is moved aside and replaced by a new one
// that holds every row that could still be read from it; when nothing can be written, answers a
// ReadOnlyStore with what could be read, and logs that once. Never throws.
std::unique_ptr<Store> OpenStore(const std::string& folder,
                                 const std::function<void(const std::string&)>& logError,
                                 const StoreOptions& options = {});

}  // namespace engine
