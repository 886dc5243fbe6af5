/*
 * Turns command-line texts into values and leaves the caller's value untouched when a text is
 * refused.
 */
#include "hosts/headless/CommandLine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace headless {

bool parseSize(const std::string& text, engine::Size& size) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The fourth conversion is there to catch trailing text: "800x600" fills three fields and
    // passes, "800x600p" fills four and fails.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x') return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    size = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

bool parseSeconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end != '\0' || !std::isfinite(v) || v < 0 || v >= kMaxSeconds) return false;
    seconds = v;
    return true;
}

}  // namespace headless
