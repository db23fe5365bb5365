#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

// Reading one member of a saved JSON object without trusting it: a missing or null member is
// Absent, one of another type is WrongType, and numbers out of range are clamped.
enum class JsonMember { Absent, Read, WrongType };

JsonMember ReadJsonInt(const nlohmann::ordered_json& node, const char* key, int32_t& out);
JsonMember ReadJsonBool(const nlohmann::ordered_json& node, const char* key, bool& out);
