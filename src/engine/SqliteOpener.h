#pragma once

// The opening of settings.db, for the store's own sources: the checks a file must pass, the
// reading of its rows, and what becomes of a file that is not sound.

#include <string>
#include <string_view>

#include "engine/Store.h"

namespace engine {

// One line through the store's logger; a logger that throws is ignored.
void SafeLog(const SqliteStore::ErrorLog& logError, const std::string& message);
std::string Quoted(std::string_view text);

}  // namespace engine
