#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Store.h"

// The game's settings, over whichever store the bootstrap installed. Until one is installed
// the values live in memory, so early code and tests never need a disk.
class PrefsUtils {
public:
    // Does not take ownership; pass nullptr to go back to the in-memory store.
    static void SetStore(engine::Store* store);
    static engine::Store& GetStore();

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    // For values the game cannot play on from as they are: a value of another kind reads as the
    // default, and one outside [min, max] as the nearest end, each with a log line naming the key.
    static int32_t GetIntInRange(std::string_view key, int32_t defaultValue, int32_t min,
                                 int32_t max);
    // GetInt, with a log line naming the key when the stored value is of another kind.
    static int32_t GetIntLoggingKind(std::string_view key, int32_t defaultValue);
    static void SetInt(std::string_view key, int32_t value);
    // Booleans are saved as 1 or 0; anything other than 1 reads as false.
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetBool(std::string_view key, bool state);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);

    // What one event writes, stored together on the installed store (see StoreTransaction).
    class Transaction : public engine::StoreTransaction {
    public:
        Transaction() : engine::StoreTransaction(GetStore()) {}
    };

    // The store reads what was saved but can write nothing to disk (a read-only or full folder).
    static bool SavingOff();
    // The last save could not reach the disk (full, locked by another program, failing): it
    // waits in memory and goes with the next save that can be made.
    static bool SavingFails();
    // Told with true when saves begin to fail, and with false once they reach the disk again;
    // replaces the one told before. It listens to the store installed now.
    static void OnSavingChanged(std::function<void(bool failing)> listener);
    // Once: what became of a damaged settings file found at start-up (see Store::TakeRepair).
    static engine::StoreRepair TakeRepair();

    static bool HasKey(std::string_view key);
    static void Save();
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};
