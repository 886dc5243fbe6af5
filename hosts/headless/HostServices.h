#pragma once
// What every host does alike for one launch of the app: the services it
// installs in a fresh engine context, the game's requests it reports as
// events, the application object it makes and starts, and the end of the
// launch. Each host adds its own around these (observers, view, renderer).
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Application;
class AudioBackend;
class AudioEngine;
class Context;
class FileUtils;
class InProcessJavaSide;
class UserStore;
}  // namespace engine

namespace headless {

class EventLog;

/// Where a launch finds its files and keeps its settings, and what it plays
/// sound with.
struct LaunchSetup {
    /// The resource root of the file utilities.
    std::string assetDir;
    /// The app's writable folder ("" : the file utilities' default).
    std::string writablePath;
    /// The settings file ("" : the store's default file in the writable folder).
    std::string storePath;
    /// Makes the sound engine's back end when the engine is made (null, or a
    /// null result: a RecordingAudioBackend).
    std::function<std::unique_ptr<engine::AudioBackend>()> makeSound;
};

/// The services installLaunchServices() made; the context owns them.
struct LaunchServices {
    engine::FileUtils& files;
    engine::UserStore& store;
    engine::AudioEngine& sound;
    engine::InProcessJavaSide& java;
};

/// Installs in `c`, in this order (the context destroys them in the reverse
/// one): the file utilities on `setup`'s folders, the store, the sound engine
/// and the in-process Java side. None has an observer yet.
LaunchServices installLaunchServices(engine::Context& c, LaunchSetup setup);

/// Reports the game's requests in `log`: a URL to open is a "url" event (after
/// `onUrl`, when given), the game ending the app an "exit" event (after
/// `onExit`), each new running scene a "scene" event with the class of its
/// game layer, each photo saved or not saved a "photo" event ("file" and "ok"
/// true, or "ok" false and "error"). Makes the screen-capture service. `log` must outlive the
/// context (endLaunch() removes the scene hook earlier).
void reportLaunchRequests(engine::Context& c, EventLog& log, std::function<void()> onExit,
                          std::function<void(const std::string& url)> onUrl = nullptr);

/// What launchApp() made of one start.
struct AppLaunch {
    /// Null when no object was made; kept when its start-up returned false.
    std::shared_ptr<engine::Application> app;
    bool started = false;
    /// Why it did not start, in one line ("" when it did).
    std::string error;
};

/// Makes the application object (`makeApp`'s; null: the game's, or the test
/// scene's when the host is built without the game) and starts it.
AppLaunch launchApp(const std::function<std::shared_ptr<engine::Application>()>& makeApp);

/// Ends a launch in `c`: the scene hook goes, the scenes end and the store is
/// flushed. The context and its services stay.
void endLaunch(engine::Context& c);

/// The director's frame interval in seconds: 1/30 when `c` is null or its
/// interval is not above 0.
double frameIntervalOf(engine::Context* c);

/// `path` made absolute (as given when that fails), its folder created.
std::string absoluteStorePath(const std::string& path);

}  // namespace headless
