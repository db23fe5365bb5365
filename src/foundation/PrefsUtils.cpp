/*
 * Passes settings reads and writes to the installed store, or to one in memory while none is
 * installed. The store is looked up anew on each call, so a change takes effect at once, but
 * nothing here carries values or the listener over to the new one. Getters fill in the default
 * when the store yields no value.
 */
#include "foundation/PrefsUtils.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/Logger.h"

namespace {

// Borrowed: whoever installs a store must keep it alive until another, or null, replaces it.
engine::Store* g_store = nullptr;

engine::Store& FallbackStore() {
    // Built on first use and kept from then on, so its values are still there if null is installed
    // later.
    static engine::MemoryStore store;
    return store;
}

}  // namespace

void PrefsUtils::SetStore(engine::Store* store) {
    g_store = store;
}

engine::Store& PrefsUtils::GetStore() {
    return g_store ? *g_store : FallbackStore();
}

bool PrefsUtils::SavingOff() {
    // Judged by the store's type; no write is tried.
    return dynamic_cast<const engine::ReadOnlyStore*>(&GetStore()) != nullptr;
}

bool PrefsUtils::SavingFails() {
    return GetStore().WritesFailing();
}

void PrefsUtils::OnSavingChanged(std::function<void(bool failing)> listener) {
    GetStore().SetWritesListener(std::move(listener));
}

engine::StoreRepair PrefsUtils::TakeRepair() {
    return GetStore().TakeRepair();
}

int32_t PrefsUtils::GetInt(std::string_view key, int32_t defaultValue) {
    return GetStore().GetInt(key).value_or(defaultValue);
}

int32_t PrefsUtils::GetIntLoggingKind(std::string_view key, int32_t defaultValue) {
    if (auto value = GetStore().GetInt(key)) return *value;
    // A key that exists but gives no integer holds another kind; a missing key takes the default
    // silently.
    if (GetStore().HasKey(key))
        Logger::e("Stored \"" + std::string(key) + "\" is not a whole number; read as " +
                  std::to_string(defaultValue));
    return defaultValue;
}

int32_t PrefsUtils::GetIntInRange(std::string_view key, int32_t defaultValue, int32_t min,
                                  int32_t max) {
    const int32_t value = GetIntLoggingKind(key, defaultValue);
    // Needs min <= max, as std::clamp does. With 0..3, a stored 7 reads as 3 and is logged, but is
    // not written back.
    const int32_t kept = std::clamp(value, min, max);
    if (kept != value)
        Logger::e("Stored \"" + std::string(key) + "\" is " + std::to_string(value) + ", outside " +
                  std::to_string(min) + ".." + std::to_string(max) + "; read as " +
                  std::to_string(kept));
    return kept;
}

void PrefsUtils::SetInt(std::string_view key, int32_t value) {
    GetStore().SetInt(key, value);
}

bool PrefsUtils::GetBool(std::string_view key, bool defaultValue) {
    // The default becomes 1 or 0 to pass the same comparison; a stored 2 is false even when the
    // default is true.
    return GetStore().GetInt(key).value_or(defaultValue ? 1 : 0) == 1;
}

void PrefsUtils::SetBool(std::string_view key, bool state) {
    GetStore().SetInt(key, state ? 1 : 0);
}

float PrefsUtils::GetFloat(std::string_view key, float defaultValue) {
    return GetStore().GetFloat(key).value_or(defaultValue);
}

void PrefsUtils::SetFloat(std::string_view key, float value) {
    GetStore().SetFloat(key, value);
}

std::string PrefsUtils::GetString(std::string_view key, std::string_view defaultValue) {
    if (auto value = GetStore().GetString(key)) return std::move(*value);
    return std::string(defaultValue);
}

void PrefsUtils::SetString(std::string_view key, std::string_view value) {
    GetStore().SetString(key, value);
}

bool PrefsUtils::HasKey(std::string_view key) {
    return GetStore().HasKey(key);
}

void PrefsUtils::Save() {
    // The setters above do not flush by themselves.
    GetStore().Flush();
}

void PrefsUtils::DeleteKey(std::string_view key) {
    GetStore().DeleteKey(key);
}

void PrefsUtils::DeleteAll() {
    GetStore().DeleteAll();
}
