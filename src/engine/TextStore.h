#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/Store.h"

namespace engine {

// Where a TextStore keeps its settings: one text that a write replaces whole or not at all, as a
// browser's localStorage does with one item.
class TextMedium {
public:
    enum class ReadResult { Read, Empty, Unavailable };

    virtual ~TextMedium() = default;
    // Unavailable: there is no storage at all (switched off, or refused to this page).
    virtual ReadResult Read(std::string& text) = 0;
    // False with `error` when the text could not be kept (storage full, or gone); the text kept
    // before is then still there, whole.
    virtual bool Write(const std::string& text, std::string& error) = 0;
    // Keeps a copy of a text that could not be read, beside the settings; its name, for the
    // player, or empty when no copy could be kept.
    virtual std::string KeepAside(const std::string& text) = 0;
    // How the log names it.
    virtual std::string Name() const = 0;
};

// Settings kept as one JSON text, {"version":1,"entries":{KEY:{"kind":K,"value":V}}}. Reads come
// from a memory mirror; each commit writes every saved entry at once, so that a kill leaves the
// text of the save before or of the save after, never a mix. A write that cannot be kept lands in
// the mirror and waits for the next commit that can be made, as SqliteStore's does.
class TextStore : public MirroredStore {
public:
    using ErrorLog = StoreLog;
    static constexpr int VERSION = 1;

    // The store of what the medium holds. A text that cannot be read is set aside and every entry
    // that can still be read is carried over; a medium with no storage answers a ReadOnlyStore.
    static std::unique_ptr<Store> Open(std::unique_ptr<TextMedium> medium, ErrorLog logError,
                                       StoreOptions options);

    void Flush() override;

    // The text for these entries, and the entries of a text; false when it is not a settings
    // text at all. Entries that cannot be read are left out and counted in `ignored`.
    static std::string Write(const MemoryStore& entries);
    static bool Read(const std::string& text, MemoryStore& entries, int& ignored);

protected:
    void OnBegin() override;
    bool OnCommit() override;
    void OnRollback() override;

private:
    using KeySet = std::set<std::string, std::less<>>;

    TextStore(std::unique_ptr<TextMedium> medium, ErrorLog logError, StoreOptions options);
    void Changed(std::string_view key) override;
    void ChangedEverywhere() override;
    bool Storable(std::string_view, std::string_view value) const override {
        return value.size() <= m_options.maxValueBytes;
    }
    // Writes the saved entries with what waits; false when the medium refused it.
    bool CommitPending();

    std::unique_ptr<TextMedium> m_medium;
    StoreOptions m_options;
    // What the medium holds, keys the game does not read included, so that writing it back
    // loses none of them.
    MemoryStore m_saved;
    KeySet m_pending;
    bool m_pendingAll = false;
    KeySet m_txKeys;
    bool m_txAll = false;
};

}  // namespace engine
