#include "tools/assets/LabelFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string withoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

TEST(LabelFit, ALabelIsWrappedOrScaledToItsPictureAndNeverCut) {
    const struct {
        const char* label;
        int width, height;
        std::vector<std::string> lines;
        int scale;
        bool disc = false;
    } cases[] = {
        // A word too wide for the picture is broken between letters, not cut.
        {"MILKBOTTLE", 40, 90, {"MILKBO", "TTLE"}, 1},
        {"CEREALBOX", 50, 80, {"CEREALB", "OX"}, 1},
        {"PLAY1_BTN_0", 60, 60, {"PLAY1_BTN", "_0"}, 1},
        // Words that fit go on lines of their own before any word is broken.
        {"UNICORN FOOD", 56, 56, {"UNICORN", "FOOD"}, 1},
        {"ITEM 11 0", 90, 90, {"ITEM", "11 0"}, 3},
        // The largest scale wins; at the same scale, the fewest lines.
        {"WELL DONE", 300, 90, {"WELL DONE"}, 5},
        {"HOME", 90, 90, {"HOME"}, 3},
        // A background's label stays at the largest scale, on one line.
        {"TREATMENT 1", 960, 640, {"TREATMENT 1"}, 8},
        // On a disc the label keeps inside the disc's inscribed square.
        {"NECKLACE", 150, 150, {"NECKLACE"}, 2, true},
        {"BALL 2", 64, 64, {"BALL 2"}, 1, true},
        // Blanks only separate words.
        {"  BANNER   AD ", 468, 60, {"BANNER AD"}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " in " + std::to_string(c.width) + "x" + std::to_string(c.height));
        tools::LabelLayout got = tools::fitLabel(c.label, c.width, c.height, c.disc);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.scale, c.scale);
        std::string shown;
        for (const std::string& l : got.lines) shown += l;
        EXPECT_EQ(withoutBlanks(shown), withoutBlanks(c.label)) << "every letter is shown";
        double room = c.disc ? 1 / 1.41421356 : 1;
        EXPECT_LE(tools::labelWidth(got.lines, got.scale), c.width * room - 2 * tools::kLabelMargin);
        EXPECT_LE(tools::labelHeight(got.lines, got.scale), c.height * room - 2 * tools::kLabelMargin);
    }
}

TEST(LabelFit, ALabelThatCannotFitWholeIsNotDrawnAtAll) {
    const struct {
        const char* label;
        int width, height;
    } cases[] = {
        {"WELL DONE", 8, 8},      // not one letter fits
        {"ABCDEFGH", 12, 30},     // one letter a line, but not eight lines
        {"", 90, 90},             // nothing to draw
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.label + "' in " + std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(tools::fitLabel(c.label, c.width, c.height).scale, 0);
    }
}

}  // namespace
