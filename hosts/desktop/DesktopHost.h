#pragma once
// The desktop host: the game in a window, drawn by SDL2's window renderer,
// with sound through SDL2_mixer and the Java side answered in process.
//
// Time. Every frame ticks the director by its frame interval (1/30 s as the
// game sets it): game time is a count of frames, as on the headless host. The
// wall clock only paces them (run()); a slow machine plays slower, never
// differently.
//
// One frame (frame()), in this order:
//   1. the window's events: the mouse and keys are queued as input; a
//      resize sets the view's frame size (the game's exact-fit mapping
//      follows the window) and redraws at the new size; minimising sends the
//      app to the background, restoring brings it back; closing ends the run;
//   2. the simulated banner moves on (SimulatedBanner.h);
//   3. at most one queued input goes to the event dispatcher, as a phone
//      delivers touches at frame boundaries: a press and a release that came
//      in one frame reach the game on two; moves queued behind each other
//      collapse to the last;
//   4. the director ticks (input, actions, draw);
//   5. the banner strip, with the picture that stands for the ad, is drawn
//      under a squeezed scene, the screenshot taken when due, and the frame
//      presented.
// The run is over after the frame in which the game asked to end the app,
// the frame that reached the --seconds limit, or at a close request.
//
// Input. The left mouse button is the one finger: press, move while pressed,
// release. Leaving the window (or losing focus) while pressed cancels the
// touch; the button's release then does nothing. Escape (and the Android
// back key) is the device's back key, Backspace too (KeyCode::Backspace);
// each key press is delivered as press and release in one frame. Key repeat
// is ignored.
//
// Settings. The store is "UserStore.sqlite" in the user's data folder
// (FileUtils::getWritablePath: $XDG_DATA_HOME/clinic/ or
// ~/.local/share/clinic/), so a second launch is a second launch; with
// `storePath` it is that file, and its folder is the app's writable folder.
// close() flushes it.
//
// Sound. SDL2_mixer on the default device. With no device (one log line
// says so) or with `mute`, the run is silent on a RecordingAudioBackend.
//
// Events. Lines of JSON on `output` (EventLog.h), stamped with the run time:
// "launch" (store, size, renderer, audio), "scene", "touch" (began, ended,
// cancelled, in design coordinates), "key", "resize", "background",
// "foreground", "banner" (loaded, visible), "url", "screenshot", "close"
// (the window was closed), "exit" (the game asked to end),
// "end".
//
// One host at a time per process (SDL's video and the mixer are the
// process's); engine thread only.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/input/EventListener.h"
#include "engine/render/Image.h"
#include "hosts/desktop/ScriptRecorder.h"
#include "hosts/headless/EventLog.h"

namespace engine {
class Application;
class Context;
class SoftwareRenderer;
}  // namespace engine

namespace desktop {

class SimulatedBanner;

struct DesktopOptions {
    /// The window's first size in pixels (it is resizable).
    engine::Size window{960, 640};
    /// The settings file ("" : the user's data folder, see the top).
    std::string storePath;
    /// The resource root (the build's asset folder unless CLINIC_ASSET_DIR says).
    std::string assetDir;
    /// The simulated banner (off: the banner queries answer false and 0).
    bool banner = true;
    double bannerLoadAfter = 3.0;
    int bannerHeight = 100;
    /// The picture the banner strip shows in place of an ad ("" : the asset
    /// folder's "misc/banner_ad.png"). Read when the banner first shows; one
    /// that cannot be read leaves the strip plain, with one log line.
    std::string bannerPicture;
    /// No sound device: play silently.
    bool mute = false;
    /// Writes the window's picture to `screenshotPath` once `screenshotAfter`
    /// seconds of run time have passed ("" : never).
    std::string screenshotPath;
    double screenshotAfter = 0;
    /// Ends the run after this many seconds of run time (0: when closed).
    double seconds = 0;
    /// Writes the session as a headless scenario script here ("" : none);
    /// see ScriptRecorder.h. A screenshot becomes a "capture" of
    /// headlessCapturePath(screenshotPath).
    std::string recordPath;
    /// Makes the application object (null: the game, or the headless host's
    /// test scene when the host is built without it).
    std::function<std::shared_ptr<engine::Application>()> makeApp;
    /// Where event lines go (null: kept in memory only).
    FILE* output = nullptr;
    /// Opens the window hidden (tests).
    bool hidden = false;
};

/// The file a replayed session captures for the screenshot `path`:
/// "shot.png" -> "shot-headless.png".
std::string headlessCapturePath(const std::string& path);

class DesktopHost {
public:
    explicit DesktopHost(DesktopOptions options);
    /// close().
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Opens the window and starts the app. False when no window can be
    /// opened (noDisplay() is then true; one log line says why) or the app
    /// does not start.
    bool open();
    bool noDisplay() const { return noDisplay_; }
    /// One frame (see the top). Returns whether the run goes on: false from
    /// the frame that ended it on; once over, it returns false at once,
    /// without a tick (also when a close request is found in step 1).
    bool frame();
    /// Frames paced at the frame interval by the wall clock until the run is
    /// over, then close(). Returns the exit status (0).
    int run();
    /// Ends the app: the scenes end, the store is flushed, the context, the
    /// renderer and the window go. Nothing when not open.
    void close();
    bool isOver() const { return over_; }

    // ---- for tests ----
    engine::Context* context() const { return context_.get(); }
    SDL_Window* window() const { return window_; }
    /// Run time: frames ticked times the frame interval.
    double time() const { return time_; }
    uint64_t frames() const { return frames_; }
    double frameInterval() const;
    /// The size the game draws at: the window's drawable pixels.
    engine::Size pixelSize() const { return pixels_; }
    /// The class of the running scene's game layer ("" when none).
    std::string sceneClass() const;
    SimulatedBanner* banner() const { return banner_.get(); }
    headless::EventLog& events() { return log_; }
    /// The picture of the last frame as the window shows it.
    engine::Image windowPixels() const;
    /// True when sound goes to a device (false: silent).
    bool hasSound() const { return hasSound_; }

private:
    struct Input {
        enum Kind { Began, Moved, Ended, Cancelled, Key } kind;
        engine::Vec2 view;  // view pixels, origin top left
        engine::KeyCode key = engine::KeyCode::None;
    };
    void installServices();
    void startApp();
    void handle(const SDL_Event& e);
    void queue(Input input);
    void deliver(const Input& input);
    engine::Vec2 toPixels(int x, int y) const;
    void resize(int width, int height);
    void drawBannerStrip();
    SDL_Texture* bannerAd();
    void takeScreenshot();
    void record(uint64_t ticksBefore, const std::string& command, bool input);
    void background(bool toBackground);

    DesktopOptions options_;
    headless::EventLog log_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    bool videoInit_ = false;
    bool noDisplay_ = false;
    std::unique_ptr<engine::Context> context_;
    std::unique_ptr<engine::SoftwareRenderer> renderer_;
    std::shared_ptr<engine::Application> app_;
    std::unique_ptr<SimulatedBanner> banner_;
    SDL_Texture* bannerAd_ = nullptr;
    bool bannerAdRead_ = false;
    ScriptRecorder recorder_;
    engine::Size pixels_;
    float launchHeight_ = 0;
    double time_ = 0;
    uint64_t frames_ = 0;
    bool over_ = false;
    bool exitAsked_ = false;
    bool hasSound_ = false;
    bool inBackground_ = false;
    bool fingerDown_ = false;
    engine::Vec2 lastFinger_;
    bool screenshotDone_ = false;
    bool bannerLoadedSeen_ = false, bannerVisibleSeen_ = false;
    std::deque<Input> inputs_;
};

}  // namespace desktop
