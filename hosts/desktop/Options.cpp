/*
 * Turns the argument list into a DesktopOptions in one left-to-right pass that starts from the
 * struct's defaults. An option either sets a flag or takes the next argument as its value, which a
 * number reader may then judge. The first error ends the pass, and what was set before it stays in
 * the result, so the error has to be looked at before the options are used.
 */
#include "hosts/desktop/Options.h"

#include <cstdlib>

namespace desktop {

// `pixels` is written only on success: "100" gives 100, "100px" fails on the leftover "px", and
// "0" fails the range. strtol clamps a number too big for long, so that fails the upper limit.
bool parsePixels(const std::string& text, int& pixels) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || v < 1 || v > 8192) return false;
    pixels = int(v);
    return true;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    DesktopOptions& o = r.options;
    bool haveAfter = false;
    for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& arg = args[i];
        const std::string* value = i + 1 < args.size() ? &args[i + 1] : nullptr;
        // Advancing `i` makes the loop skip the value, while `value` still points at it. An empty
        // value counts as missing.
        auto needs = [&](const char* what) {
            if (value && !value->empty()) {
                ++i;
                return true;
            }
            r.error = arg + " needs " + what;
            return false;
        };
        double seconds = 0;
        if (arg == "--help" || arg == "-h") {
            r.help = true;
        } else if (arg == "--size") {
            if (!needs("WxH, e.g. 960x640")) break;
            if (!parseSize(*value, o.window)) r.error = "--size needs WxH, e.g. 960x640";
        } else if (arg == "--store") {
            if (needs("a path")) o.storePath = *value;
        } else if (arg == "--no-banner") {
            o.banner = false;
        } else if (arg == "--banner-after") {
            if (!needs("a number of seconds")) break;
            if (!parseSeconds(*value, o.bannerLoadAfter)) r.error = "--banner-after needs a number of seconds";
        } else if (arg == "--banner-height") {
            if (!needs("a number of pixels")) break;
            if (!parsePixels(*value, o.bannerHeight)) r.error = "--banner-height needs a number of pixels (1..8192)";
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--screenshot") {
            if (needs("a file")) o.screenshotPath = *value;
        } else if (arg == "--after") {
            if (!needs("a number of seconds")) break;
            if (!parseSeconds(*value, seconds)) r.error = "--after needs a number of seconds";
            o.screenshotAfter = seconds;
            haveAfter = true;
        } else if (arg == "--seconds") {
            if (!needs("a number of seconds")) break;
            if (!parseSeconds(*value, o.seconds)) r.error = "--seconds needs a number of seconds";
        } else if (arg == "--record") {
            if (needs("a file")) o.recordPath = *value;
        } else {
            r.error = "unknown option '" + arg + "'";
        }
    }
    // Waits for the end of the loop because --after may come before its --screenshot.
    if (r.error.empty() && haveAfter && o.screenshotPath.empty()) r.error = "--after goes with --screenshot FILE";
    return r;
}

}  // namespace desktop
