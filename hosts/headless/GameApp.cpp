// The game as the host starts it: the native initialisation entry makes the
// application object, which the host then drives like the engine's glue does.
#include "hosts/headless/HeadlessHost.h"

#ifdef CLINIC_HOST_WITH_GAME
#include "bridge/NDKHelper.h"
#include "startup/AppDelegate.h"
#include "startup/NativeInit.h"
#endif

namespace headless {

#ifdef CLINIC_HOST_WITH_GAME

bool hostHasGame() { return true; }

std::shared_ptr<engine::Application> makeGameApp() {
    clinicNativeInit();
    AppDelegate* app = clinicApplication();
    if (!app) return nullptr;
    // The entry's holder owns the object; ending the launch empties the holder.
    return std::shared_ptr<engine::Application>(app, [](engine::Application*) { clinicNativeShutdown(); });
}

std::function<void(const std::string&)> gameMessageEntry() {
    return [](const std::string& json) { CPPNativeCallHandler(json); };
}

#else

bool hostHasGame() { return false; }
std::shared_ptr<engine::Application> makeGameApp() { return nullptr; }
std::function<void(const std::string&)> gameMessageEntry() { return nullptr; }

#endif

}  // namespace headless
