#pragma once
// A 5 by 7 block font for labelling placeholder pictures.
#include <cstdint>

namespace tools {

constexpr int kGlyphW = 5, kGlyphH = 7;

/// The rows of `c` (upper case letters, digits and a few signs; lower case maps
/// to upper case, anything else to a hollow box), bit 4 the leftmost column.
const uint8_t* glyphRows(char c);

}  // namespace tools
