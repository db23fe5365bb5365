/*
 * Turns settings into one JSON text and back, and saves that text through a TextMedium. Opening
 * parses the text into m_saved and copies the entries the game asked for into the mirror, which
 * answers the reads. A change arrives through Changed or ChangedEverywhere after the mirror has
 * it, and is noted as pending, or as part of the open transaction until OnCommit hands it over.
 * CommitPending then builds the next full text from m_saved, the mirror and the pending notes, and
 * clears those notes only once the medium has taken it.
 */
#include "engine/TextStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace engine {

namespace {

// ReadEntry compares against these same names, so a name changed here alone makes saved entries of
// that kind count as ignored.
const char* KindName(StoreKind kind) {
    switch (kind) {
        case StoreKind::Int:
            return "int";
        case StoreKind::Float:
            return "float";
        case StoreKind::String:
            return "string";
    }
    return "int";
}

bool ReadEntry(const std::string& key, const nlohmann::json& item, MemoryStore& into) {
    if (!item.is_object()) return false;
    const auto kind = item.find("kind");
    const auto value = item.find("value");
    // The order matters: the iterators are tested against end() before use, and get_ref throws
    // unless the value is a string.
    if (kind == item.end() || value == item.end() || !kind->is_string()) return false;
    const std::string& name = kind->get_ref<const std::string&>();
    if (name == "int" && value->is_number_integer()) {
        const auto v = value->get<int64_t>();
        // Read wide first, so that 2147483648 is refused here instead of wrapping to a negative
        // int32_t.
        if (v < INT32_MIN || v > INT32_MAX) return false;
        into.SetInt(key, static_cast<int32_t>(v));
    } else if (name == "float" && value->is_number()) {
        into.SetFloat(key, value->get<float>());
    } else if (name == "string" && value->is_string()) {
        into.SetString(key, value->get_ref<const std::string&>());
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string TextStore::Write(const MemoryStore& entries) {
    // Made an object from the start: without entries a default value would be written as null,
    // which Read refuses.
    nlohmann::ordered_json items = nlohmann::ordered_json::object();
    entries.ForEach([&](const StoreEntry& e) {
        nlohmann::ordered_json item;
        item["kind"] = KindName(e.kind);
        switch (e.kind) {
            case StoreKind::Int:
                item["value"] = e.intValue;
                break;
            case StoreKind::Float:
                item["value"] = e.floatValue;
                break;
            case StoreKind::String:
                item["value"] = e.stringValue;
                break;
        }
        items[e.key] = std::move(item);
    });
    nlohmann::ordered_json text;
    text["version"] = VERSION;
    text["entries"] = std::move(items);
    // The game writes text, never bytes that are not UTF-8; should one come, it is replaced
    // rather than the whole save refused.
    return text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool TextStore::Read(const std::string& text, MemoryStore& entries, int& ignored) {
    ignored = 0;
    // Without exceptions, broken JSON comes back as a discarded value, so it ends in false like a
    // text of the wrong shape.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return false;
    const auto version = parsed.find("version");
    const auto items = parsed.find("entries");
    if (version == parsed.end() || !version->is_number_integer() || *version != VERSION ||
        items == parsed.end() || !items->is_object())
        return false;
    // One bad entry does not fail the text: with a sound "a" and a "b" whose int value is "x", the
    // answer is true, `entries` gains "a" and `ignored` is 1.
    for (const auto& [key, item] : items->items())
        if (!ReadEntry(key, item, entries)) ++ignored;
    return true;
}

std::unique_ptr<Store> TextStore::Open(std::unique_ptr<TextMedium> medium, ErrorLog logError,
                                       StoreOptions options) {
    std::string text;
    const TextMedium::ReadResult read = medium->Read(text);
    if (read == TextMedium::ReadResult::Unavailable) {
        SafeLog(logError,
                "Settings: " + medium->Name() + " is not available; playing without saving");
        return std::make_unique<ReadOnlyStore>(MemoryStore(),
                                               "this browser keeps no storage for the game");
    }
    std::unique_ptr<TextStore> store(new TextStore(std::move(medium), logError, options));
    if (read == TextMedium::ReadResult::Empty) return store;

    int ignored = 0;
    MemoryStore saved;
    if (!Read(text, saved, ignored)) {
        // Copied aside before CommitPending below, whose write replaces the only text the medium
        // has.
        const std::string aside = store->m_medium->KeepAside(text);
        SafeLog(logError, "Settings: " + store->m_medium->Name() +
                              " held no settings that can be read" +
                              (aside.empty() ? std::string() : "; kept aside as " + aside) +
                              "; starting from new settings");
        store->SetRepair(StoreRepair::NothingKept);
        // The damaged text goes at once, so that it is not read again at the next start.
        store->m_pendingAll = true;
        store->CommitPending();
        return store;
    }
    if (ignored > 0) {
        const std::string aside = store->m_medium->KeepAside(text);
        SafeLog(logError,
                "Settings: " + std::to_string(ignored) + " entries of " + store->m_medium->Name() +
                    " could not be read" +
                    (aside.empty() ? std::string() : "; the text is kept aside as " + aside));
        store->SetRepair(StoreRepair::SomeRowsKept);
    }
    // Taken before the filter below, so that a key left out of the mirror is still written back by
    // a save that starts from m_saved.
    store->m_saved = saved;
    const auto& wanted = store->m_options.keys;
    saved.ForEach([&](const StoreEntry& e) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), e.key) == wanted.end())
            return;
        if (e.kind == StoreKind::String && !store->Storable(e.key, e.stringValue)) {
            SafeLog(logError, "Settings: the value of \"" + e.key.substr(0, 64) +
                                  "\" is longer than any the game writes; left unread");
            return;
        }
        // Put straight into the mirror, past Changed, so that loading does not start a save for
        // each entry.
        store->m_mirror.Put(e);
    });
    if (ignored > 0) {
        // The entries that could not be read go, so that the next start reads a sound text.
        store->m_pendingAll = true;
        store->CommitPending();
    }
    return store;
}

TextStore::TextStore(std::unique_ptr<TextMedium> medium, ErrorLog logError, StoreOptions options)
    : MirroredStore(std::move(logError)),
      m_medium(std::move(medium)),
      m_options(std::move(options)) {}

void TextStore::ChangedEverywhere() {
    if (InTransaction()) {
        m_txAll = true;
        return;
    }
    m_pendingAll = true;
    CommitPending();
}

void TextStore::Flush() {
    if (!InTransaction() && (m_pendingAll || !m_pending.empty())) CommitPending();
}

void TextStore::Changed(std::string_view key) {
    if (InTransaction()) {
        // Only the key is noted; the value is looked up in the mirror at commit, so a key set
        // twice is saved once, with its last value.
        m_txKeys.emplace(key);
        return;
    }
    m_pending.emplace(key);
    CommitPending();
}

void TextStore::OnBegin() {
    m_txKeys.clear();
    m_txAll = false;
}

bool TextStore::OnCommit() {
    // Merged before the write is tried, so that a refused save leaves these keys pending. merge
    // leaves behind keys m_pending already had, hence the clear.
    m_pending.merge(m_txKeys);
    m_txKeys.clear();
    m_pendingAll = m_pendingAll || m_txAll;
    m_txAll = false;
    return CommitPending();
}

void TextStore::OnRollback() {
    // Left without Commit, the save was never whole: none of it is to reach the medium later.
    m_txKeys.clear();
    m_txAll = false;
}

// Works on a copy, so that a refused write leaves m_saved and the pending notes as they were. With
// a=1 and b=2 saved, b deleted and c set to 3, m_pending is {b, c} and the text written holds a=1
// and c=3.
bool TextStore::CommitPending() {
    MemoryStore next;
    if (m_pendingAll) {
        m_mirror.ForEach([&](const StoreEntry& e) {
            if (e.kind == StoreKind::String && !Storable(e.key, e.stringValue)) return;
            next.Put(e);
        });
    } else {
        next = m_saved;
    }
    for (const std::string& key : m_pending) {
        const StoreEntry* entry = m_mirror.Entry(key);
        if (!entry) {
            next.DeleteKey(key);
            continue;
        }
        // Skipped, not deleted: in a save by key, the medium keeps the value it had for this key.
        if (entry->kind == StoreKind::String && !Storable(key, entry->stringValue)) continue;
        next.Put(*entry);
    }
    std::string error;
    if (!m_medium->Write(Write(next), error)) {
        // Tested before the flag is set, so that a run of failed saves logs only its first.
        if (!WritesFailing())
            SafeLog(m_logError,
                    "Settings: the last save could not be kept in " + m_medium->Name() + " (" +
                        error +
                        "); it waits in memory and goes with the next save that can be made");
        SetWritesFailing(true);
        return false;
    }
    m_saved = std::move(next);
    m_pending.clear();
    m_pendingAll = false;
    SetWritesFailing(false);
    return true;
}

}  // namespace engine
