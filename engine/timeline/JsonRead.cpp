#include "engine/timeline/JsonRead.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::json {

namespace {

// The first number token of `text` (valid JSON) that is not a finite float:
// its line (1 up), its text in `token`; 0 when every number fits.
int firstNumberOutOfFloatRange(const std::string& text, std::string& token) {
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;  // strings hold no raw line breaks
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != '\0') ++end;
            token = text.substr(i, end - i);
            double v = std::strtod(token.c_str(), nullptr);
            if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) return line;
            i = end - 1;
        }
    }
    return 0;
}

}  // namespace

json_t* parse(const std::string& text, std::string& error) {
    json_error_t err;
    json_t* root = json_loadb(text.data(), text.size(), 0, &err);
    if (!root) {
        error = "line " + std::to_string(err.line) + ": " + err.text;
        return nullptr;
    }
    std::string token;
    if (int line = firstNumberOutOfFloatRange(text, token)) {
        json_decref(root);
        error = "line " + std::to_string(line) + ": " + (token.size() > 40 ? token.substr(0, 40) + "..." : token) +
                " is outside the float range";
        return nullptr;
    }
    return root;
}

bool numberAt(json_t* arr, size_t index, float& out) {
    json_t* v = json_array_get(arr, index);
    if (!json_is_number(v)) return false;
    out = static_cast<float>(json_number_value(v));
    return true;
}

bool number(json_t* obj, const char* key, float& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    if (!json_is_number(v)) {
        error = std::string("'") + key + "' is not a number";
        return false;
    }
    out = static_cast<float>(json_number_value(v));
    return true;
}

bool integer(json_t* obj, const char* key, int& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    // Out of the int range counts as not one: a cut value would pass later checks.
    if (!json_is_integer(v) || json_integer_value(v) < INT_MIN || json_integer_value(v) > INT_MAX) {
        error = std::string("'") + key + "' is not an integer";
        return false;
    }
    out = static_cast<int>(json_integer_value(v));
    return true;
}

bool boolean(json_t* obj, const char* key, bool& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    if (!json_is_boolean(v)) {
        error = std::string("'") + key + "' is not true or false";
        return false;
    }
    out = json_is_true(v);
    return true;
}

bool string(json_t* obj, const char* key, std::string& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    if (!json_is_string(v)) {
        error = std::string("'") + key + "' is not a string";
        return false;
    }
    out = json_string_value(v);
    return true;
}

bool vec2(json_t* obj, const char* key, Vec2& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    Vec2 r;
    if (!json_is_array(v) || json_array_size(v) != 2 || !numberAt(v, 0, r.x) || !numberAt(v, 1, r.y)) {
        error = std::string("'") + key + "' is not [x, y]";
        return false;
    }
    out = r;
    return true;
}

}  // namespace engine::json
