#pragma once
// A small headless boot of the game for tests: an engine context with the
// in-process Java side, a settings store on a file of the test's own, the
// recording audio back end and a screen size; launch() runs the native init
// and the application start, and time moves only by the test's ticks.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"

class AppDelegate;

/// A folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    /// path() + "/" + name.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// Every log record written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<engine::LogRecord> records() const;
    /// True when a line of the log (any tag but "stderr") equals `line`.
    bool hasLine(const std::string& line) const;
    /// What went to the standard error stream, joined.
    std::string stderrText() const;
    void clear();
};

/// An engine context for the game without the application start: scenes,
/// layers and bridges can be made in it directly.
class GameContext {
    TempDir temp_;  // first: it outlives the store file's users

public:
    /// A store on `storePath` (a new temporary file when empty).
    explicit GameContext(engine::Size screen = {960, 640}, const std::string& storePath = "");
    virtual ~GameContext();

    engine::Context context;
    engine::InProcessJavaSide& java;
    engine::UserStore& store;
    engine::RecordingAudioBackend& audio;
    engine::Director& director;

    /// One frame of 1/30 s.
    void tick(int frames = 1);
    /// Ticks of 1/30 s until `seconds` have passed (rounded to whole frames).
    void advance(double seconds);
    /// Ticks until `done()` holds, at most `maxSeconds`; false when it never did.
    bool tickUntil(const std::function<bool()>& done, double maxSeconds = 30);
    /// The first child of the running scene cast to T, or null.
    template <class T>
    T* runningLayer() const {
        return layerOf<T>(director.getRunningScene());
    }
    /// The layer of the scene being faded out, while a fade runs.
    template <class T>
    T* outgoingLayer() const {
        return layerOf<T>(director.getOutgoingScene());
    }
    template <class T>
    static T* layerOf(engine::Scene* s) {
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }

    static constexpr float kFrame = 1.0f / 30;
};

/// GameContext plus the launch.
class GameBoot : public GameContext {
public:
    explicit GameBoot(engine::Size screen = {960, 640}, const std::string& storePath = "");
    ~GameBoot() override;
    /// Search folder tried before every other (a test's own versions of assets).
    void overrideAssets(const std::string& dir);
    /// clinicNativeInit(), then the application object's start.
    bool launch();
    AppDelegate& app();
};
