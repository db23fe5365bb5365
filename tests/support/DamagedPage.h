#pragma once

#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

// Overwrites one page of a closed database with garbage, as a bad sector or a torn write leaves
// it: the root page of `object` (a table or an index, by name), or with `middleLeaf` the middle
// one of its leaf pages. False when the page could not be found.
inline bool DamagePage(const std::string& path, const std::string& object, bool middleLeaf) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    auto ints = [db](const char* sql, const std::string& name) {
        std::vector<int> found;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(statement) == SQLITE_ROW)
                found.push_back(sqlite3_column_int(statement, 0));
        }
        sqlite3_finalize(statement);
        return found;
    };
    const std::vector<int> size = ints("PRAGMA page_size", "");
    const std::vector<int> pages =
        middleLeaf ? ints(
                         "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' "
                         "ORDER BY pageno",
                         object)
                   : ints("SELECT rootpage FROM sqlite_schema WHERE name = ?1", object);
    sqlite3_close(db);
    if (size.empty() || pages.empty()) return false;
    const int page = pages[pages.size() / 2];
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(page - 1) * size[0]);
    const std::string garbage(static_cast<size_t>(size[0]), '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    return static_cast<bool>(file);
}
