#pragma once

#include <cstddef>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

// Reading one member of a saved JSON object without trusting it: a missing or null member is
// Absent, one of another type is WrongType, and numbers out of range are clamped.
enum class JsonMember { Absent, Read, WrongType };

// Our writers never come near this: a full board saves in about 6 KB, a tray in well under 1 KB.
// A saved text longer than it is refused before it is parsed, so a damaged store cannot make a
// start-up parse megabytes.
inline constexpr size_t MAX_SAVED_JSON_SIZE = 64 * 1024;

JsonMember ReadJsonInt(const nlohmann::ordered_json& node, const char* key, int32_t& out);
JsonMember ReadJsonBool(const nlohmann::ordered_json& node, const char* key, bool& out);
