#pragma once
// The promotion texts and pictures the Java side leaves in the settings, read
// with bounds. The Java side is outside input: a text may be longer than the
// layer's slots, carry extra separators or marks, or hold numbers that are not
// numbers; a picture path may point anywhere. Nothing here trusts it.
//
// Rule list ("rulesMetaResponce"): items cut at "|", at most 9; the value of an
// item is the text after its last "=", at most three "=" counting. Item 1 and
// item 2 are flags (value exactly "on"), items 3 to 5 decimal numbers, item 6
// up to four app ids cut at ",", at most three "," counting, item 8 the ad app
// id; items 7 and 9 are not used.
//
// Exit list ("rulesExitMetaResponce"): "<ids>" id1 "," id2 "," id3 "," id4
// "</ids>" followed by an image section that is not read. Cut at ",", at most
// 9 pieces; id 1 is piece 1 after its last "<ids>" (at most three counting),
// ids 2 and 3 are pieces 2 and 3, id 4 is piece 4 up to its first "</ids>".
//
// Bounds: once a text has given as many pieces as its slots hold, further
// separators and marks are not cut at; they stay in the last piece as text
// (so an app id made that way fails the app-id check and opens nothing).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Texture;
}

namespace promotion {

inline constexpr size_t kRuleItems = 9;
inline constexpr size_t kValueMarks = 3;      // "=" per rule item
inline constexpr size_t kThumbIds = 4;        // item 6: three "," at most
inline constexpr size_t kExitPieces = 9;
inline constexpr size_t kIdsMarks = 3;        // "<ids>" in piece 1

/// `text` cut at every `separator` into at most `maxPieces` pieces, in order;
/// the last piece keeps the rest of the text, separators included. An empty
/// text is one empty piece. `maxPieces` 0 counts as 1.
std::vector<std::string> splitBounded(std::string_view text, char separator, size_t maxPieces);

/// A whole decimal int: an optional "-" or "+", then digits only, within the
/// int range. Anything else ("", " 5", "5x", "1e3", "99999999999") is not one.
std::optional<int> parseDecimal(std::string_view text);

/// The rule list, parsed.
struct Rules {
    bool firstFlag = false;   // item 1 is "on"
    bool secondFlag = false;  // item 2 is "on"
    /// Items 3 to 5; empty when the item is missing or not a decimal int.
    std::optional<int> useCase, load, show;
    /// Item 6, for thumbnail cells 0 to 3.
    std::array<std::string, kThumbIds> thumbIds;
    /// Item 8.
    std::string adAppId;
};

/// The value of one rule item: the text after its last counting "=".
std::string itemValue(std::string_view item);

/// Parses a rule list. Thumbnail ids that item 6 does not reach keep the text
/// they have in `thumbIds` (pass the current ids): pieces before each ","
/// fill ids 1, 2, 3 in order, the text after the last "," becomes id 4.
Rules parseRules(std::string_view text, const std::array<std::string, kThumbIds>& thumbIds = {});

/// Parses an exit list into exit ids 1 to 4 (index 0 to 3); ids it does not
/// reach are empty.
std::array<std::string, 4> parseExitIds(std::string_view text);

/// The picture named by `path` from the settings, when it is one the game
/// may show: a regular file inside `writableDir` (a relative path is taken
/// from there), with no ".." part and, links followed, still inside that
/// folder, that loads as a picture. Otherwise null, with one log line saying
/// why; "NULL" and "" are "no picture" and log nothing. The texture is
/// autoreleased.
engine::Texture* loadWritablePicture(const std::string& path, const std::string& writableDir);

}  // namespace promotion
