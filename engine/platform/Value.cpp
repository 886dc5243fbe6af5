/*
 * Converts a Value between its four types and writes a map of them as JSON through jansson. asInt
 * and asBool fall back on asDouble for the types they don't handle directly. toJson reads the
 * variant itself, so each value keeps its own JSON type.
 */
#include "engine/platform/Value.h"

#include <jansson.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

std::string Value::asString() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (auto* i = std::get_if<int>(&v_)) return std::to_string(*i);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? "true" : "false";
    char buf[32];
    // 17 significant digits read back as the same double, so 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v_));
    return buf;
}

double Value::asDouble() const {
    if (auto* s = std::get_if<std::string>(&v_)) return std::strtod(s->c_str(), nullptr);
    if (auto* i = std::get_if<int>(&v_)) return *i;
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    return std::get<double>(v_);
}

int Value::asInt() const {
    if (auto* i = std::get_if<int>(&v_)) return *i;
    double d = std::trunc(asDouble());
    // Casting such a value to int would be undefined. The text "12.9" gives 12, "3000000000" gives
    // 0.
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(d);
}

bool Value::asBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    // "0.5" is true; "yes" reads as 0 and is false.
    if (auto* s = std::get_if<std::string>(&v_)) return *s == "true" || asDouble() != 0;
    return asDouble() != 0;
}

std::string toJson(const ValueMap& map) {
    json_t* obj = json_object();
    for (auto& [key, value] : map) {
        json_t* j;
        if (auto* s = std::get_if<std::string>(&value.v_)) j = json_stringn(s->data(), s->size());
        else if (auto* i = std::get_if<int>(&value.v_)) j = json_integer(*i);
        else if (auto* b = std::get_if<bool>(&value.v_)) j = json_boolean(*b);
        else {
            double d = std::get<double>(value.v_);
            j = std::isfinite(d) ? json_real(d) : json_null();
        }
        // A text that is not valid UTF-8 cannot be a JSON string: it goes as null.
        json_object_setn_new(obj, key.data(), key.size(), j ? j : json_null());
    }
    char* text = json_dumps(obj, JSON_COMPACT | JSON_SORT_KEYS);
    std::string out = text ? text : "{}";
    std::free(text);
    // obj owns the values set into it, so this frees them too.
    json_decref(obj);
    return out;
}

}  // namespace engine
