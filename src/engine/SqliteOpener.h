#pragma once

// The opening of settings.db, for the store's own sources: the checks a file must pass, the
// reading of its rows, and what becomes of a file that is not sound.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Store.h"

struct sqlite3;

namespace engine {

// Opens one settings.db, reading what the game asked for.
class SqliteOpener {
public:
    using ErrorLog = SqliteStore::ErrorLog;

    // What reading a file found.
    struct Reading {
        // What could be read: every row of a sound file, what was salvaged from a damaged one.
        MemoryStore rows;
        // Entries left out, each named with why.
        std::vector<std::string> ignored;
        // The rows hold the saved values.
        bool loaded = false;
        // Not sound, or not ours: to be moved aside once what can be read is taken from it.
        bool damaged = false;
        // The reading of the table went to its end, so no row was lost to the damage.
        bool everyRow = true;
        // The file holds no table at all: an empty file, or one a kill left before its first.
        bool noTables = false;
        std::string reason;
    };

    SqliteOpener(std::string path, ErrorLog logError, StoreOptions options)
        : m_path(std::move(path)), m_logError(std::move(logError)), m_options(std::move(options)) {}

    // Opens and checks the file. On failure answers null with `reading` saying why and holding
    // whatever could be read, so that a read-only setup still starts from the saved values.
    std::unique_ptr<SqliteStore> Open(Reading& reading) const;
    // Reads the rows of a file that takes no writes: a read-only folder, a full disk.
    bool ReadWithoutWriting(Reading& reading) const;
    // Reads a copy made elsewhere, writing nothing where the file is.
    bool ReadCopy(Reading& reading) const;
    // Moves a damaged file aside and starts a new one with what could be read from it.
    std::unique_ptr<Store> Replace(Reading damaged) const;
    // A working store on a new file where a store's file was (deleted with its folder, or
    // replaced); what the new file holds is not taken, as the store's own mirror goes into it.
    std::unique_ptr<SqliteStore> Reconnect(std::string& error) const;

private:
    // Checks the file and reads its rows, writing nothing. False when the file cannot be read
    // or is not sound; what could be read is in `reading` all the same.
    bool Read(sqlite3* db, Reading& reading) const;
    bool ReadUri(const std::string& uri, Reading& reading) const;
    int LoadRows(sqlite3* db, Reading& reading) const;
    static int CheckShape(sqlite3* db, bool& hasTable, bool& hasOthers, std::string& problem);

    std::string m_path;
    ErrorLog m_logError;
    StoreOptions m_options;
};

}  // namespace engine
