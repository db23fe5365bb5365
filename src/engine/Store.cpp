/*
 * Holds typed settings in memory, counts nested transactions, and passes changes on to a store
 * that saves them. Each MirroredStore setter updates m_mirror first and then calls Changed or
 * ChangedEverywhere, an order the saving code needs because it reads the values back from the
 * mirror. Nested Begin and Commit calls are folded into one, so OnBegin, OnCommit and OnRollback
 * run only at the outermost level.
 */
#include "engine/Store.h"

#include <utility>

namespace engine {

// ---------------------------------------------------------------------------------------------
// MemoryStore

const StoreEntry* MemoryStore::Find(std::string_view key, StoreKind kind) const {
    auto it = m_entries.find(key);
    // A key saved as another kind counts as absent, with no conversion: after SetInt("volume", 5),
    // GetFloat gives nullopt while HasKey is still true.
    if (it == m_entries.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

StoreEntry& MemoryStore::Slot(std::string_view key, StoreKind kind) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        StoreEntry entry;
        entry.key = std::string(key);
        it = m_entries.emplace(std::string(key), std::move(entry)).first;
    }
    StoreEntry& entry = it->second;
    // Every value field is reset along with the kind, so a key that held the string "high" and
    // then gets SetInt 3 keeps no old text.
    entry.kind = kind;
    entry.intValue = 0;
    entry.floatValue = 0;
    // clear() keeps the capacity, so rewriting a key allocates nothing.
    entry.stringValue.clear();
    return entry;
}

std::optional<int32_t> MemoryStore::GetInt(std::string_view key) const {
    const StoreEntry* entry = Find(key, StoreKind::Int);
    if (!entry) return std::nullopt;
    return entry->intValue;
}

std::optional<float> MemoryStore::GetFloat(std::string_view key) const {
    const StoreEntry* entry = Find(key, StoreKind::Float);
    if (!entry) return std::nullopt;
    return entry->floatValue;
}

std::optional<std::string> MemoryStore::GetString(std::string_view key) const {
    const StoreEntry* entry = Find(key, StoreKind::String);
    if (!entry) return std::nullopt;
    return entry->stringValue;
}

void MemoryStore::SetInt(std::string_view key, int32_t value) {
    Slot(key, StoreKind::Int).intValue = value;
}

void MemoryStore::SetFloat(std::string_view key, float value) {
    Slot(key, StoreKind::Float).floatValue = value;
}

void MemoryStore::SetString(std::string_view key, std::string_view value) {
    Slot(key, StoreKind::String).stringValue.assign(value);
}

bool MemoryStore::HasKey(std::string_view key) const {
    return m_entries.find(key) != m_entries.end();
}

void MemoryStore::DeleteKey(std::string_view key) {
    auto it = m_entries.find(key);
    if (it != m_entries.end()) m_entries.erase(it);
}

void MemoryStore::DeleteAll() {
    m_entries.clear();
}

const StoreEntry* MemoryStore::Entry(std::string_view key) const {
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::vector<StoreEntry> MemoryStore::Entries() const {
    std::vector<StoreEntry> result;
    result.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries)
        result.push_back(entry);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Store

void Store::BeginTransaction() {
    if (m_TransactionDepth++ == 0) {
        m_TransactionDoomed = false;
        OnBegin();
    }
}

// For Begin, Begin, Rollback, Commit the depth goes 1, 2, 1, 0, and the last call runs OnRollback
// and returns false. True from an inner commit says only that nothing has doomed the transaction
// so far; the outermost commit can still fail.
bool Store::CommitTransaction() {
    if (m_TransactionDepth == 0) return false;
    if (--m_TransactionDepth > 0) return !m_TransactionDoomed;
    if (m_TransactionDoomed) {
        OnRollback();
        return false;
    }
    return OnCommit();
}

void Store::RollbackTransaction() {
    if (m_TransactionDepth == 0) return;
    m_TransactionDoomed = true;
    if (--m_TransactionDepth == 0) OnRollback();
}

void Store::SetWritesFailing(bool failing) {
    // The listener hears only changes of state, so a run of failed saves calls it once.
    if (failing == m_WritesFailing) return;
    m_WritesFailing = failing;
    if (m_WritesListener) m_WritesListener(failing);
}

// ---------------------------------------------------------------------------------------------
// MirroredStore

void SafeLog(const StoreLog& logError, const std::string& message) {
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

void MirroredStore::SetInt(std::string_view key, int32_t value) {
    m_mirror.SetInt(key, value);
    Changed(key);
}

void MirroredStore::SetFloat(std::string_view key, float value) {
    m_mirror.SetFloat(key, value);
    Changed(key);
}

void MirroredStore::SetString(std::string_view key, std::string_view value) {
    m_mirror.SetString(key, value);
    // The mirror already has the value, so it can be read back, but Changed is not called and no
    // write is tried. The key is cut to 64 characters for the log, as it may itself be the
    // oversized part.
    if (!Storable(key, value)) {
        SafeLog(m_logError, "Settings: value for " + Quoted(key.substr(0, 64)) +
                                " is too large to save; keeping it in memory only");
        return;
    }
    Changed(key);
}

void MirroredStore::DeleteKey(std::string_view key) {
    m_mirror.DeleteKey(key);
    Changed(key);
}

void MirroredStore::DeleteAll() {
    // Emptied before the call, so that a full rewrite clears the table and finds no entries to put
    // back.
    m_mirror.DeleteAll();
    ChangedEverywhere();
}

}  // namespace engine
