/*
 * Turns two settings texts into fixed-size records and loads a picture only from inside the
 * writable folder. Both parsers cut with splitBounded, which caps the number of pieces, and then
 * resize the list to the slots they index, so short and overlong texts alike stay in range. The
 * functions keep no state between calls.
 */
#include "screens/PromotionText.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "core/GameLog.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace promotion {

std::vector<std::string> splitBounded(std::string_view text, char separator, size_t maxPieces) {
    if (maxPieces == 0) maxPieces = 1;
    std::vector<std::string> pieces;
    size_t start = 0;
    // One piece is held back for the rest of the text: "a,b,c" with maxPieces 2 gives "a" and
    // "b,c".
    while (pieces.size() + 1 < maxPieces) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(text.substr(start, at - start));
        // After a trailing separator this equals text.size(), for which substr gives an empty last
        // piece and does not throw.
        start = at + 1;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::optional<int> parseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t digitsAt = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (digitsAt == text.size()) return std::nullopt;
    for (size_t i = digitsAt; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // from_chars takes "-" but not "+".
    std::string_view number = text[0] == '+' ? text.substr(1) : text;
    int value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The characters were checked above, so what fails here is a number beyond the int range,
    // which sets ec.
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

std::string itemValue(std::string_view item) {
    // "a=b=c" gives "c", and an item without "=" is its own value. In "k=1=2=3=4" only three marks
    // cut, which leaves "3=4".
    return splitBounded(item, '=', kValueMarks + 1).back();
}

Rules parseRules(std::string_view text, const std::array<std::string, kThumbIds>& thumbIds) {
    std::vector<std::string> items = splitBounded(text, '|', kRuleItems);
    items.resize(kRuleItems);  // items the text lacks are empty
    std::vector<std::string> values;
    for (const std::string& item : items) values.push_back(itemValue(item));

    Rules rules;
    rules.firstFlag = values[0] == "on";
    rules.secondFlag = values[1] == "on";
    rules.useCase = parseDecimal(values[2]);
    rules.load = parseDecimal(values[3]);
    rules.show = parseDecimal(values[4]);

    rules.thumbIds = thumbIds;
    std::vector<std::string> ids = splitBounded(values[5], ',', kThumbIds);
    // The last piece is kept out of the loop because it goes to id 4 whatever the count. "a,b"
    // sets ids 1 and 4 and keeps 2 and 3; a missing item 6 is one empty piece and empties id 4.
    for (size_t i = 0; i + 1 < ids.size(); ++i) rules.thumbIds[i] = ids[i];
    rules.thumbIds[kThumbIds - 1] = ids.back();

    rules.adAppId = values[7];
    return rules;
}

std::array<std::string, 4> parseExitIds(std::string_view text) {
    std::vector<std::string> pieces = splitBounded(text, ',', kExitPieces);
    // Works both ways: missing pieces become empty strings, and pieces after the fourth are
    // dropped.
    pieces.resize(4);
    std::array<std::string, 4> ids;

    // Piece 1: the text after its last counting "<ids>".
    static constexpr std::string_view kIds = "<ids>";
    const std::string& first = pieces[0];
    size_t from = 0;
    // Each search starts behind the mark before it, so "x<ids>y<ids>z" leaves "z". Without a mark,
    // from stays 0 and the whole piece is the id.
    for (size_t marks = 0; marks < kIdsMarks; ++marks) {
        size_t at = first.find(kIds, from);
        if (at == std::string::npos) break;
        from = at + kIds.size();
    }
    ids[0] = first.substr(from);
    ids[1] = pieces[1];
    ids[2] = pieces[2];
    // Piece 4: up to its first "</ids>"; without one the list is cut short.
    size_t end = pieces[3].find("</ids>");
    ids[3] = end == std::string::npos ? "" : pieces[3].substr(0, end);
    return ids;
}

engine::Texture* loadWritablePicture(const std::string& path, const std::string& writableDir) {
    namespace fs = std::filesystem;
    if (path.empty() || path == "NULL") return nullptr;
    auto refuse = [&](const char* why) -> engine::Texture* {
        gameLog("promotion picture '%s' not used: %s", engine::logQuote(path).c_str(), why);
        return nullptr;
    };
    // System calls end a path at the first NUL, so the file opened could differ from the text
    // checked here.
    if (path.find('\0') != std::string::npos) return refuse("not a path");
    if (writableDir.empty()) return refuse("no writable folder");

    fs::path given(path);
    for (const fs::path& part : given)
        if (part == "..") return refuse("it climbs out with \"..\"");

    std::error_code ec;
    fs::path base = fs::canonical(fs::path(writableDir), ec);
    if (ec) return refuse("the writable folder cannot be found");
    fs::path file = given.is_absolute() ? given : base / given;
    fs::path real = fs::canonical(file, ec);
    if (ec) return refuse("no such file");

    // Inside the folder, links followed: the folder's parts lead the file's.
    auto b = base.begin(), r = real.begin();
    // Compared part by part and not as text, so that a folder "data/app2" does not pass as lying
    // inside "data/app".
    for (; b != base.end(); ++b, ++r)
        if (r == real.end() || *b != *r) return refuse("it lies outside the writable folder");
    if (r == real.end()) return refuse("it is the writable folder itself");
    if (!fs::is_regular_file(real, ec)) return refuse("not a regular file");

    // Loads the resolved path and not the given one, so that the file opened is the one the checks
    // were made on.
    engine::Texture* texture = engine::Texture::createWithFile(real.string());
    if (!texture) return refuse("it does not load as a picture");
    return texture;
}

}  // namespace promotion
