/*
 * Prepares a fresh engine context for one launch of the app, starts the app in it and ends it
 * again. The order matters: installLaunchServices() first, then reportLaunchRequests(), then
 * launchApp(), because the app's start-up can already read settings, play sound or open a scene.
 * endLaunch() works on the same context while it is still alive. No state is kept here between
 * calls; it lives in the context, the log and the returned values.
 */
#include "hosts/headless/HostServices.h"

#include <filesystem>
#include <system_error>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/platform/ExitRequest.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/platform/PhotoAlbum.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Director.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/EventLog.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/SceneQuery.h"

namespace headless {

namespace fs = std::filesystem;

LaunchServices installLaunchServices(engine::Context& c, LaunchSetup setup) {
    auto& files = c.service<engine::FileUtils>();
    files.setResourceRoot(setup.assetDir);
    if (!setup.writablePath.empty()) files.setWritablePath(setup.writablePath);
    // The default store reads the writable folder, so it comes after it.
    auto& store = c.setService<engine::UserStore>(setup.storePath.empty()
                                                      ? std::make_unique<engine::UserStore>()
                                                      : std::make_unique<engine::UserStore>(setup.storePath));
    std::unique_ptr<engine::AudioBackend> backend;
    if (setup.makeSound) backend = setup.makeSound();
    auto& sound = c.setService<engine::AudioEngine>(std::make_unique<engine::AudioEngine>(std::move(backend)));
    // The service is registered under its base type JavaSide, so the cast back holds only while
    // the object made here is an InProcessJavaSide.
    auto& java = static_cast<engine::InProcessJavaSide&>(
        c.setService<engine::JavaSide>(std::make_unique<engine::InProcessJavaSide>()));
    return {files, store, sound, java};
}

void reportLaunchRequests(engine::Context& c, EventLog& log, std::function<void()> onExit,
                          std::function<void(const std::string& url)> onUrl) {
    // The caller's callback runs before the event is recorded, so whatever state it changes is
    // already current when the line is written.
    c.service<engine::UrlOpener>().setObserver([&log, onUrl = std::move(onUrl)](const std::string& url) {
        if (onUrl) onUrl(url);
        log.record(Event("url").set("url", url));
    });
    c.service<engine::ExitRequest>().setObserver([&log, onExit = std::move(onExit)] {
        if (onExit) onExit();
        log.record(Event("exit"));
    });
    c.service<engine::PhotoAlbum>().setObserver([&log](const engine::PhotoSave& save) {
        Event e("photo");
        if (save.ok) e.set("file", save.file);
        e.set("ok", save.ok);
        if (!save.ok) e.set("error", save.error);
        log.record(std::move(e));
    });
    c.service<engine::ScreenCapture>();
    c.director().setSceneChangedHook(
        [&log](engine::Scene* scene) { log.record(Event("scene").set("class", sceneClass(scene))); });
}

AppLaunch launchApp(const std::function<std::shared_ptr<engine::Application>()>& makeApp) {
    AppLaunch launch;
    if (makeApp)
        launch.app = makeApp();
    else
        launch.app = hostHasGame() ? makeGameApp() : makeTestSceneApp();
    // A given makeApp may also return null; leaving here keeps the start-up calls below off a null
    // pointer.
    if (!launch.app) {
        launch.error = "no application object was made";
        return launch;
    }
    launch.app->initGLContextAttrs();
    launch.started = launch.app->applicationDidFinishLaunching();
    if (!launch.started) launch.error = "the application's start-up returned false";
    return launch;
}

void endLaunch(engine::Context& c) {
    // The hook goes first so that ending the scenes records no "scene" event. The flush goes last
    // so that settings written while the scenes end still reach the file.
    c.director().setSceneChangedHook(nullptr);
    c.director().end();
    c.service<engine::UserStore>().flush();
}

double frameIntervalOf(engine::Context* c) {
    double dt = c ? c->director().getAnimationInterval() : 1.0 / 30.0;
    // Zero, a negative interval and NaN all fail this test and give 1/30, so a caller stepping
    // time by the result moves forward.
    return dt > 0 ? dt : 1.0 / 30.0;
}

std::string absoluteStorePath(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    std::string result = ec ? path : absolute.string();
    // With an error code neither filesystem call throws on a bad path, and a folder that could not
    // be made does not change the result. From the working folder /tmp, "saves/a" gives
    // "/tmp/saves/a" and creates /tmp/saves.
    fs::create_directories(fs::path(result).parent_path(), ec);
    return result;
}

}  // namespace headless
