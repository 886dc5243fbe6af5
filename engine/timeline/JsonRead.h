#pragma once
// Reading the JSON asset files (layouts, particle files): a parsed text and
// small readers over its values. Each reader returns false and fills `error`
// when a field is present but malformed; an absent field leaves the output
// untouched and succeeds.
#include <jansson.h>

#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace engine::json {

/// One parsed asset text. Every number an asset gives lands in a float (or an
/// int); a number becomes a float only through the readers below, which
/// refuse one beyond the float range (1e308 would turn into infinity). The
/// refusal names the number as it is written and its line, and is the reason
/// the reading ends with (see verdict).
class Document {
public:
    /// Parses `text`, which must outlive the document. On failure root() is
    /// null and `error` says "line L: message".
    Document(const std::string& text, std::string& error);

    /// The top value; null when the text did not parse.
    json_t* root() const { return root_.get(); }

    bool number(json_t* obj, const char* key, float& out, std::string& error);
    bool integer(json_t* obj, const char* key, int& out, std::string& error);
    bool boolean(json_t* obj, const char* key, bool& out, std::string& error);
    bool string(json_t* obj, const char* key, std::string& out, std::string& error);
    /// [x, y]
    bool vec2(json_t* obj, const char* key, Vec2& out, std::string& error);
    /// A number at `index` of an array value; false when there is none there.
    bool numberAt(json_t* arr, size_t index, float& out);
    /// `value`, a JSON number, as a float; false when it is not a number.
    bool toFloat(json_t* value, float& out);

    /// How a reading of this document that ended with `ok` turns out: false
    /// when `ok` is false or when a number was refused. A refused number is
    /// the reason then, in `error`, whatever else the reading said (the first
    /// one refused, with its line: "line 3: 1e308 is outside the float range").
    bool verdict(bool ok, std::string& error) const;

private:
    struct Release {
        void operator()(json_t* value) const { json_decref(value); }
    };

    const std::string& text_;
    std::unique_ptr<json_t, Release> root_;
    std::string refusal_;
};

}  // namespace engine::json
