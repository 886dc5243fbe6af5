#include "LabelFit.h"

#include <algorithm>
#include <sstream>

#include "BlockFont.h"

namespace tools {
namespace {

// A word, or a piece of a word broken between letters (drawn with no blank
// before it when it follows its first piece on a line).
struct Token {
    std::string text;
    bool piece = false;
};

std::vector<Token> wordsOf(const std::string& label) {
    std::istringstream in(label);
    std::vector<Token> tokens;
    for (std::string w; in >> w;) tokens.push_back({w, false});
    return tokens;
}

// Words longer than `room` letters become pieces of `room` letters.
std::vector<Token> broken(const std::vector<Token>& words, size_t room) {
    std::vector<Token> out;
    for (const Token& w : words) {
        if (w.text.size() <= room) {
            out.push_back(w);
            continue;
        }
        for (size_t at = 0; at < w.text.size(); at += room) out.push_back({w.text.substr(at, room), at > 0});
    }
    return out;
}

// Greedy lines of at most `longest` letters (a token longer than that gets a line of its own).
std::vector<std::string> wrap(const std::vector<Token>& tokens, size_t longest) {
    std::vector<std::string> lines;
    for (const Token& t : tokens) {
        if (!lines.empty()) {
            std::string joined = lines.back() + (t.piece ? "" : " ") + t.text;
            if (joined.size() <= longest) {
                lines.back() = joined;
                continue;
            }
        }
        lines.push_back(t.text);
    }
    return lines;
}

int scaleFor(const std::vector<std::string>& lines, int width, int height) {
    int w = labelWidth(lines, 1), h = labelHeight(lines, 1);
    if (w <= 0 || h <= 0) return 0;
    return std::clamp(std::min((width - 2 * kLabelMargin) / w, (height - 2 * kLabelMargin) / h), 0, kLabelMaxScale);
}

// The best greedy wrap of `tokens`: every line length from the longest token
// to the whole label, keeping the largest scale and, at equal scale, the
// fewest lines.
LabelLayout best(const std::vector<Token>& tokens, int width, int height) {
    size_t shortest = 0, whole = 0;
    for (const Token& t : tokens) {
        shortest = std::max(shortest, t.text.size());
        whole += t.text.size() + 1;
    }
    LabelLayout chosen;
    for (size_t longest = shortest; longest <= whole; ++longest) {
        std::vector<std::string> lines = wrap(tokens, longest);
        int scale = scaleFor(lines, width, height);
        if (chosen.lines.empty() || scale > chosen.scale ||
            (scale == chosen.scale && lines.size() < chosen.lines.size())) {
            chosen.lines = std::move(lines);
            chosen.scale = scale;
        }
    }
    return chosen;
}

}  // namespace

int labelWidth(const std::vector<std::string>& lines, int scale) {
    size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    return longest ? (int(longest) * (kGlyphW + 1) - 1) * scale : 0;
}

int labelHeight(const std::vector<std::string>& lines, int scale) {
    return lines.empty() ? 0 : (int(lines.size()) * (kGlyphH + 1) - 1) * scale;
}

LabelLayout fitLabel(const std::string& label, int width, int height, bool disc) {
    if (disc) {
        // The inscribed square of a disc (or ellipse) is its box divided by the square root of 2.
        width = width * 1000 / 1414;
        height = height * 1000 / 1414;
    }
    std::vector<Token> words = wordsOf(label);
    if (words.empty()) return {};
    LabelLayout layout = best(words, width, height);
    if (layout.scale >= 1) return layout;
    // Too narrow for a whole word even at scale 1: break the long words.
    int room = (width - 2 * kLabelMargin + 1) / (kGlyphW + 1);
    if (room < 1) return {layout.lines, 0};
    layout = best(broken(words, size_t(room)), width, height);
    if (layout.scale < 1) layout.scale = 0;
    return layout;
}

}  // namespace tools
