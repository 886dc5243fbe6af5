#pragma once
// Small readers over jansson values shared by the layout and particle parsers.
// Each returns false and fills `error` when a field is present but malformed;
// an absent field leaves the output untouched and succeeds.
#include <jansson.h>

#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace engine::json {

/// Parses `text`; null with "line L: message" in `error` on failure. Every
/// number in an asset lands in a float (or an int), so a number that is not
/// finite or lies outside the float range (1e308 would turn into infinity)
/// fails the whole text, with its line. The caller owns the result
/// (json_decref; Owned does it).
json_t* parse(const std::string& text, std::string& error);
/// Drops one reference when it goes: `Owned doc(parse(text, error));`.
struct Release {
    void operator()(json_t* value) const { json_decref(value); }
};
using Owned = std::unique_ptr<json_t, Release>;
bool number(json_t* obj, const char* key, float& out, std::string& error);
bool integer(json_t* obj, const char* key, int& out, std::string& error);
bool boolean(json_t* obj, const char* key, bool& out, std::string& error);
bool string(json_t* obj, const char* key, std::string& out, std::string& error);
/// [x, y]
bool vec2(json_t* obj, const char* key, Vec2& out, std::string& error);
/// A number at `index` of an array value.
bool numberAt(json_t* arr, size_t index, float& out);

}  // namespace engine::json
