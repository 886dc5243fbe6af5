/*
 * Parses an asset text with jansson and hands out its fields as checked C++ values. The readers
 * that take a key count a missing one as success and write the output only once the value has
 * passed its check. Floats go through toFloat, which keeps a message about the first number beyond
 * the float range in refusal_. verdict, called when the reading is over, puts that message in
 * place of the reader's own, so a caller may word its failures loosely.
 */
#include "engine/timeline/JsonRead.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::json {

namespace {

// The number token of `text` (valid JSON) that reads as `value`, the first
// when several do: its line (1 up) and its text in `token`; 0 when none does.
int findNumber(const std::string& text, double value, std::string& token) {
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            // Skipping strings keeps digits inside keys and texts from being taken for numbers;
            // the step over a backslash keeps an escaped quote from ending the string early.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;  // strings hold no raw line breaks
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != '\0') ++end;
            token = text.substr(i, end - i);
            if (std::strtod(token.c_str(), nullptr) == value) return line;
            // The loop's own ++i then lands on the first character after the token, which may be a
            // line break that has to be counted.
            i = end - 1;
        }
    }
    return 0;
}

}  // namespace

Document::Document(const std::string& text, std::string& error) : text_(text) {
    json_error_t err;
    // With flags 0 jansson refuses an escaped NUL character in a string, which lets string() copy
    // up to the terminator without cutting a text short.
    root_.reset(json_loadb(text.data(), text.size(), 0, &err));
    if (!root_) error = "line " + std::to_string(err.line) + ": " + err.text;
}

bool Document::toFloat(json_t* value, float& out) {
    if (!json_is_number(value)) return false;
    double v = json_number_value(value);
    // The range is judged on the double, before the cast: 1e39 is finite there but above FLT_MAX
    // (about 3.4e38), and converting it to float would be undefined.
    if (std::isfinite(v) && std::fabs(v) <= double(FLT_MAX)) {
        out = static_cast<float>(v);
        return true;
    }
    if (refusal_.empty()) {
        // Only a refusal looks for where the number stands: a good file is read once.
        std::string token;
        if (int line = findNumber(text_, v, token)) {
            refusal_ = "line " + std::to_string(line) + ": " +
                       (token.size() > 40 ? token.substr(0, 40) + "..." : token) + " is outside the float range";
        } else {
            // Reached when no token in the text reads back as v; the message then goes without a
            // line.
            char written[32];
            std::snprintf(written, sizeof written, "%g", v);
            refusal_ = std::string(written) + " is outside the float range";
        }
    }
    return false;
}

bool Document::verdict(bool ok, std::string& error) const {
    if (!refusal_.empty()) error = refusal_;
    return ok && refusal_.empty();
}

// An index past the end, or an arr that is not an array, gives null from jansson, which toFloat
// turns down as not a number.
bool Document::numberAt(json_t* arr, size_t index, float& out) { return toFloat(json_array_get(arr, index), out); }

bool Document::number(json_t* obj, const char* key, float& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    if (!json_is_number(v)) {
        error = std::string("'") + key + "' is not a number";
        return false;
    }
    if (!toFloat(v, out)) {
        error = refusal_;
        return false;
    }
    return true;
}

bool Document::integer(json_t* obj, const char* key, int& out, std::string& error) {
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

bool Document::boolean(json_t* obj, const char* key, bool& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    if (!json_is_boolean(v)) {
        error = std::string("'") + key + "' is not true or false";
        return false;
    }
    out = json_is_true(v);
    return true;
}

bool Document::string(json_t* obj, const char* key, std::string& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    if (!json_is_string(v)) {
        error = std::string("'") + key + "' is not a string";
        return false;
    }
    out = json_string_value(v);
    return true;
}

bool Document::vec2(json_t* obj, const char* key, Vec2& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    // Filled aside, so that a pair with a bad second entry does not leave out with a new x and an
    // old y.
    Vec2 r;
    if (!json_is_array(v) || json_array_size(v) != 2 || !numberAt(v, 0, r.x) || !numberAt(v, 1, r.y)) {
        error = refusal_.empty() ? std::string("'") + key + "' is not [x, y]" : refusal_;
        return false;
    }
    out = r;
    return true;
}

}  // namespace engine::json
