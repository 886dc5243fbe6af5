#pragma once
// The command line of the desktop host.
#include <string>
#include <vector>

#include "hosts/desktop/DesktopHost.h"
#include "hosts/headless/CommandLine.h"

namespace desktop {

inline constexpr const char* kUsage =
    "usage: clinic [--size WxH] [--store PATH] [--no-banner] [--banner-after SECONDS]\n"
    "              [--banner-height PIXELS] [--mute] [--screenshot FILE --after SECONDS]\n"
    "              [--seconds N] [--record FILE]\n"
    "  --size WxH            first window size in pixels (default 960x640; resizable)\n"
    "  --store PATH          settings file (default: UserStore.sqlite in the user's data folder)\n"
    "  --no-banner           no simulated banner ad\n"
    "  --banner-after S      seconds until the simulated banner loads (default 3)\n"
    "  --banner-height PX    its height in screen pixels (default 100)\n"
    "  --mute                no sound\n"
    "  --screenshot FILE     write the window's picture once --after seconds have passed\n"
    "  --seconds N           end after N seconds of play\n"
    "  --record FILE         write the session as a script for clinic-headless\n";

struct ParsedOptions {
    DesktopOptions options;
    bool help = false;
    /// Empty when the command line is good; else what is wrong, in one line.
    std::string error;
};

/// Reads `args` (without the program name). Later options win over earlier
/// ones; --after without --screenshot is an error.
ParsedOptions parseOptions(const std::vector<std::string>& args);

/// "WxH" and seconds are read as on the headless host's command line.
using headless::parseSeconds;
using headless::parseSize;
/// A whole number of pixels, 1..8192.
bool parsePixels(const std::string& text, int& pixels);

}  // namespace desktop
