// clinic: the game in a window.
//
// Exit status: 0 after a run that ended (window closed, the game's exit, or
// --seconds), 1 when the game did not start, 2 for bad options, 3 when no
// window can be opened (no display).
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/desktop/DesktopHost.h"
#include "hosts/desktop/Options.h"

// The window system's libraries (X11, the GL drivers, D-Bus) keep blocks for
// the life of the process and are unloaded before a leak check at exit could
// name them, so sanitizer builds of this program skip that check. The engine
// and the game are leak-checked through the headless host and the tests.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
    desktop::ParsedOptions parsed = desktop::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(desktop::kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "clinic: %s\n%s", parsed.error.c_str(), desktop::kUsage);
        return 2;
    }
    parsed.options.output = stdout;
    desktop::DesktopHost host(parsed.options);
    if (!host.open()) return host.noDisplay() ? 3 : 1;
    return host.run();
}
