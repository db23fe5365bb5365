/*
 * Reads one member of a JSON object into a typed variable and reports how that went. Only a Read
 * result writes to out, so a caller's default survives a missing, null or wrongly typed member.
 */
#include "rules/JsonFields.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

JsonMember ReadJsonInt(const nlohmann::ordered_json& node, const char* key, int32_t& out) {
    const auto it = node.find(key);
    if (it == node.end() || it->is_null()) return JsonMember::Absent;
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // Unsigned is tested first because is_number_integer is also true for unsigned values, and one
    // above the int64_t range would turn negative in the signed branch.
    if (it->is_number_unsigned()) {
        const uint64_t v = it->get<uint64_t>();
        out = v > static_cast<uint64_t>(hi) ? static_cast<int32_t>(hi) : static_cast<int32_t>(v);
    } else if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        out = static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
    } else if (it->is_number_float()) {
        // Clamped before the cast: a far-off real would be undefined to convert.
        const double v = std::trunc(it->get<double>());
        // For example, 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
        out = static_cast<int32_t>(v < static_cast<double>(lo)   ? lo
                                   : v > static_cast<double>(hi) ? hi
                                                                 : static_cast<int64_t>(v));
    } else {
        return JsonMember::WrongType;
    }
    return JsonMember::Read;
}

JsonMember ReadJsonBool(const nlohmann::ordered_json& node, const char* key, bool& out) {
    const auto it = node.find(key);
    if (it == node.end() || it->is_null()) return JsonMember::Absent;
    if (!it->is_boolean()) return JsonMember::WrongType;
    out = it->get<bool>();
    return JsonMember::Read;
}
