#pragma once
// Fitting a placeholder's label into its picture in block letters.
#include <string>
#include <vector>

namespace tools {

/// Pixels left free on every side of the label.
constexpr int kLabelMargin = 2;
/// The largest scale a label is drawn at: plenty to read, and small enough
/// that a background's label is not hidden behind the pictures laid over it.
constexpr int kLabelMaxScale = 8;

/// A label broken into lines, drawn at a whole scale (each font pixel a
/// `scale` x `scale` square). `scale` is 0 when the label cannot be shown whole.
struct LabelLayout {
    std::vector<std::string> lines;
    int scale = 0;
};

/// The layout of `label` that fits inside `width` x `height` pixels (within
/// the margin) at the largest scale up to kLabelMaxScale; on a `disc`
/// picture, inside the square inscribed in the disc, so that no letter stands
/// on its transparent corners. Lines break between words; a word too long for
/// one line at scale 1 is broken between letters. Nothing of the label is ever
/// left out: when even that does not fit, the scale is 0 and the caller must
/// not draw it. Among layouts of the same scale the one with the fewest lines
/// wins. Blanks only separate words.
LabelLayout fitLabel(const std::string& label, int width, int height, bool disc = false);

/// Width and height in pixels of `lines` drawn at `scale`.
int labelWidth(const std::vector<std::string>& lines, int scale);
int labelHeight(const std::vector<std::string>& lines, int scale);

}  // namespace tools
