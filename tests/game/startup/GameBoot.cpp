/*
 * Sets up an engine context with in-process services and steps its director by fixed frames, so
 * that tests control time. The context installs its Java side, store and recording audio before it
 * sets the screen size; the boot adds the native init and the application start, and undoes them
 * before the context goes. Captured log records go to one mutex-guarded list for the whole
 * process, so captures alive together would share it.
 */
#include "game/startup/GameBoot.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JavaSide.h"
#include "startup/AppDelegate.h"
#include "startup/NativeInit.h"

namespace {
std::mutex gLogMutex;
std::vector<engine::LogRecord> gLog;

engine::UserStore& installStore(engine::Context& c, const std::string& path) {
    return c.setService<engine::UserStore>(std::make_unique<engine::UserStore>(path));
}

engine::InProcessJavaSide& installJava(engine::Context& c) {
    auto java = std::make_unique<engine::InProcessJavaSide>();
    // Taken before the move, since the context owns the object afterwards.
    engine::InProcessJavaSide& ref = *java;
    c.setService<engine::JavaSide>(std::move(java));
    return ref;
}

engine::RecordingAudioBackend& installAudio(engine::Context& c) {
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    engine::RecordingAudioBackend& ref = *backend;
    c.service<engine::AudioEngine>().setBackend(std::move(backend));
    return ref;
}
}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "clinic-test-XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure path_ stays empty and the destructor removes
    // nothing.
    if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failed removal here instead of throwing from the
    // destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    engine::setLogSink(
        [](const engine::LogRecord& r) {
            std::lock_guard<std::mutex> lock(gLogMutex);
            gLog.push_back(r);
        },
        true);
}

LogCapture::~LogCapture() {
    // Detached before the list is emptied, so that later records do not refill it.
    engine::setLogSink(nullptr);
    clear();
}

std::vector<engine::LogRecord> LogCapture::records() const {
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gLog;
}

bool LogCapture::hasLine(const std::string& line) const {
    for (const auto& r : records())
        if (r.tag != "stderr" && r.line == line) return true;
    return false;
}

std::string LogCapture::stderrText() const {
    std::string out;
    for (const auto& r : records())
        if (r.tag == "stderr") out += r.line;
    return out;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.clear();
}

GameContext::GameContext(engine::Size screen, const std::string& storePath)
    : java(installJava(context)),
      store(installStore(context, storePath.empty() ? temp_.file("settings.sqlite") : storePath)),
      audio(installAudio(context)),
      director(context.director()) {
    director.setScreenSize(screen);
}

GameContext::~GameContext() = default;

void GameContext::tick(int frames) {
    for (int i = 0; i < frames; ++i) director.tick(kFrame);
}

// Adding one half rounds to the nearest frame: 0.1 s divided by the float frame length falls just
// under 3 and would be cut to 2.
void GameContext::advance(double seconds) { tick(static_cast<int>(seconds / kFrame + 0.5)); }

bool GameContext::tickUntil(const std::function<bool()>& done, double maxSeconds) {
    // Checks before each tick, so a condition that already holds costs no frame.
    for (int i = 0; i * kFrame <= maxSeconds; ++i) {
        if (done()) return true;
        tick();
    }
    return done();
}

GameBoot::GameBoot(engine::Size screen, const std::string& storePath) : GameContext(screen, storePath) {}

GameBoot::~GameBoot() {
    // Runs while the context's members still exist; the director ends before the native side shuts
    // down.
    director.end();
    clinicNativeShutdown();
}

void GameBoot::overrideAssets(const std::string& dir) { engine::FileUtils::getInstance()->addSearchPath(dir); }

bool GameBoot::launch() {
    clinicNativeInit();
    app().initGLContextAttrs();
    return app().applicationDidFinishLaunching();
}

AppDelegate& GameBoot::app() { return *clinicApplication(); }
