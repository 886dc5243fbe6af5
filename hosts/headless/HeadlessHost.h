#pragma once
// The headless host: the engine and the game on a manual clock, with the Java
// side answered in process, sound recorded instead of played, and frames drawn
// by the software renderer into memory.
//
// One launch is one run of the app: boot() makes a fresh engine context with
// the host's services (file utilities rooted at the asset folder, the settings
// store at the given path, the recording audio back end, the in-process Java
// side, a view of the screen size and the software renderer), makes the
// application object and starts it. shutdown() ends the running scene,
// flushes the store and destroys the context; relaunch() does both on the same
// store, as a player closing and reopening the app.
//
// Time. tick() runs one frame of the director's animation interval (1/30 s
// unless the app sets another). The host's run time time() adds up every
// frame, in the background too, and goes on across relaunches; every event is
// stamped with it. The engine clock's local time is pinned to a date (default
// 2024-01-01, 12:00) and moves on with the run time.
//
// Input. Points are design coordinates (960 x 640, origin bottom left). They
// are turned into view pixels by the view's exact-fit mapping
// (GLView::convertToView) and given to the event dispatcher's host entry
// points, so the game converts them back itself. Each touch, key and message
// call ends after the frame that delivers it: a press, a move, a release or a
// cancel takes one frame, a tap two (press, release).
//
// Exit. Once the game asks to end the app, the host stops ticking: tick() and
// advance() do nothing more, exitRequested() is true, and the store has been
// flushed.
//
// Events (see EventLog): "launch", "scene" (class of the new running scene),
// "sound" and "music" (each audio request), "java" (each Java call),
// "java-missing" (failed lookups), "set" (each setting written, from any
// thread), "url", "http", "capture", "photo" (each photo the game saved or
// failed to save), "refused" (a press while the touch gate is closed), "log"
// (engine and game log lines), "background", "foreground", "exit", "frame"
// (periodic frame files). hosts/headless/SCRIPTS.md lists their fields.
//
// One host at a time per process: the engine's log goes to the newest host's
// event log (an older one still alive hears no more log lines).
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"
#include "hosts/headless/EventLog.h"

namespace engine {
class Application;
class Context;
class Node;
class Scene;
class UserStore;
class RecordingAudioBackend;
class InProcessJavaSide;
class SoftwareRenderer;
}  // namespace engine

namespace headless {

class HostRenderer;
struct HostOptions {
    /// Screen pixels.
    engine::Size screen{960, 640};
    /// The settings file. "" : a file in a fresh temporary folder, removed
    /// when the host goes. The store's folder is also the app's writable folder.
    std::string storePath;
    /// The resource root of the file utilities.
    std::string assetDir = defaultAssetDir();
    /// Makes the application object of one launch; the pointer's deleter ends
    /// it. Null: the game, or the host's test scene when the host is built
    /// without the game.
    std::function<std::shared_ptr<engine::Application>()> makeApp;
    /// The message entry of the Java side (null: the game's, when built in).
    std::function<void(const std::string& json)> messageEntry;
    /// Where event lines go as they happen (null: kept in memory only).
    FILE* output = nullptr;
    /// Log lines also reach the standard error stream.
    bool echoLog = false;
    /// Frames can be drawn. Then a frame is drawn only when something needs
    /// it: a screen capture of the game waiting, a periodic frame file due,
    /// frame() or capture() (which draw the current state when it was not
    /// drawn yet). Off: nothing is ever drawn, so frame() is empty and every
    /// screen capture, the game's too, fails.
    bool draw = true;
    /// Draw every frame (with `draw`), as a screen would. The game runs the
    /// same either way; only the time spent differs.
    bool drawEveryFrame = false;
    /// Keep the records of the recording audio back end and of the Java side
    /// (audio().events(), java().calls()) for the whole launch, as tests read
    /// them. Off: they are emptied after every frame, once the host has turned
    /// them into events, so a long run's memory stays flat.
    bool keepRecords = true;
    /// Folder for a PNG of the frame every `frameEvery` seconds ("" : none).
    std::string frameDir;
    double frameEvery = 1.0;

    /// CLINIC_ASSET_DIR from the environment, else the build's asset folder.
    static std::string defaultAssetDir();
};

/// Whether the host was built with the game (otherwise it runs its test scene).
bool hostHasGame();
/// The game's application object for one launch (null without the game).
std::shared_ptr<engine::Application> makeGameApp();
/// The game's message entry (null without the game).
std::function<void(const std::string& json)> gameMessageEntry();
/// The host's own test scene as an application (see TestScene.h).
std::shared_ptr<engine::Application> makeTestSceneApp();

class HeadlessHost {
public:
    explicit HeadlessHost(HostOptions options = {});
    virtual ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // ---- life of the app ----
    /// Starts the app (see the top). False when it is already running or its
    /// start-up returns false (logged as an event).
    bool boot();
    /// Ends the app: the scenes end, the store is flushed, the context goes.
    /// Nothing when it is not running.
    void shutdown();
    /// shutdown() then boot() on the same store. The scripted Java answers, the
    /// date, and the random draws and HTTP outcomes not used yet carry over.
    bool relaunch();
    bool isRunning() const { return context_ != nullptr; }
    /// The app goes to the background / comes back (its own handlers run).
    void background();
    void foreground();
    bool exitRequested() const { return exitRequested_; }

    // ---- time ----
    /// The director's frame interval, seconds.
    double frameInterval() const;
    /// One frame.
    void tick();
    /// Frames until `seconds` more of run time have passed (0: none).
    void advance(double seconds);
    /// Frames until `done()` holds (checked before each frame) or `timeout`
    /// seconds have passed; returns whether it held.
    bool advanceUntil(const std::function<bool()>& done, double timeout);
    /// Run time in seconds (see the top).
    double time() const { return time_; }

    // ---- input, in design coordinates ----
    void press(engine::Vec2 point);
    void move(engine::Vec2 point);
    void release(engine::Vec2 point);
    void cancel(engine::Vec2 point);
    void tap(engine::Vec2 point);
    /// Press at `from`, one move a frame along the straight line for `seconds`
    /// (at least one move, the last at `to`), release at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds);
    /// The finger: down from a press until a release or a cancel (a relaunch
    /// lifts it too); its point is where it last touched.
    bool fingerDown() const { return fingerDown_; }
    engine::Vec2 fingerPoint() const { return finger_; }
    /// The held finger moves to `to`: one move a frame along the straight line
    /// for `seconds` (at least one move, the last at `to`). False and nothing
    /// sent when no finger is down.
    bool moveHeld(engine::Vec2 to, double seconds);
    /// The held finger rubs where it is: one move a frame for `seconds` (at
    /// least one), going round the eight compass points at `radius` from its
    /// point, the last move back on the point. False when no finger is down.
    bool rubHeld(double seconds, float radius);
    /// The held finger lifts where it is. False when no finger is down.
    bool releaseHeld();
    /// Moves a frame's events take for `seconds` (at least one).
    long framesFor(double seconds) const;
    /// The scene's touch gate as the game reads it: the stored bool kGateKey,
    /// open when absent or not a number, and when the app is not running. A press (of a tap, a drag...) made while
    /// it is closed is refused by the scenes, and the host records a
    /// "refused" event for it after the frame that delivered it.
    bool gateOpen() const;
    static constexpr const char* kGateKey = "touchState";
    /// The centre of the node found by `path` (see findNode); false and nothing
    /// sent when there is none.
    bool tapNode(const std::string& path);
    bool dragNode(const std::string& fromPath, const std::string& toPath, double seconds);
    /// Presses on the centre of the node found by `path`; false and nothing
    /// sent when there is none.
    bool pressNode(const std::string& path);
    /// The device's back key: pressed and released, one frame.
    void keyBack();
    /// Design coordinates to view pixels, through the current view.
    engine::Vec2 toView(engine::Vec2 design) const;

    // ---- the world around the game ----
    /// What the Java side answers calls of `method` (kept across relaunches).
    void setJavaReturn(const std::string& method, int value);
    void setJavaReturn(const std::string& method, bool value);
    /// Makes lookups of `method` fail (kept across relaunches).
    void setJavaMissing(const std::string& method);
    /// The Java side writes the text `value` under `key` from its own thread.
    void javaWritesSetting(const std::string& key, const std::string& value);
    /// The Java side sends `json` to the message entry from its own thread;
    /// then one frame runs. False when there is no message entry.
    bool sendMessage(const std::string& json);
    /// The next draws of the random source.
    void scriptRandom(const std::vector<long>& values);
    /// How the next HTTP requests complete, in order: with a status, or with
    /// no response.
    void scriptHttpStatus(long status);
    void scriptHttpNone();
    /// The local date from now on (noon); the clock moves on with the run time.
    void setDate(int year, int month, int day);

    // ---- what the game shows and did ----
    engine::Scene* runningScene() const;
    /// The class of the running scene's game layer ("" when none).
    std::string sceneClass() const;
    /// A node by name path: the first name at any depth below the game layer
    /// (breadth first), the rest as direct children. Null when missing.
    engine::Node* findNode(const std::string& path) const;
    engine::UserStore& store() const;
    engine::RecordingAudioBackend& audio() const;
    engine::InProcessJavaSide& java() const;
    engine::Context& context() const { return *context_; }
    EventLog& events() { return log_; }
    const EventLog& events() const { return log_; }
    /// The effect and music files the game asked to play since the last
    /// clearSoundsHeard() (or since the host was made), each once.
    const std::set<std::string>& soundsHeard() const { return soundsHeard_; }
    void clearSoundsHeard() { soundsHeard_.clear(); }
    /// The current frame: drawn now unless the last drawing already shows
    /// this director frame. Empty when the host does not draw.
    engine::Image frame();
    /// Frames the renderer has drawn so far in this launch.
    unsigned long long framesDrawn() const;
    /// Writes the last frame as a PNG; records a "capture" event ("ok", and
    /// "error" with the reason when the whole file could not be written).
    bool capture(const std::string& path);
    /// The folder of the store, which is the app's writable folder (ends with '/').
    const std::string& dataDir() const { return dataDir_; }
    const HostOptions& options() const { return options_; }

private:
    struct JavaReturn {
        bool isBool;
        int value;
    };
    void rememberJavaReturn(const std::string& method, JavaReturn r);
    void applyJavaReturn(const std::string& method, JavaReturn r);
    struct HttpScript {
        bool none;
        long status;
    };
    void installServices();
    void applyWorld();
    void afterFrame();
    void sendTouch(int phase, engine::Vec2 design);
    void pinClock();
    void writePeriodicFrame();
    bool frameWanted() const;
    bool periodicFrameDue() const;
    /// The current frame as a PNG at `path`; the reason in `why` when it fails.
    bool saveFrame(const std::string& path, std::string* why = nullptr);

    HostOptions options_;
    EventLog log_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::string storePath_;
    std::unique_ptr<engine::Context> context_;
    std::unique_ptr<HostRenderer> renderer_;
    std::shared_ptr<engine::Application> app_;
    double time_ = 0;
    bool exitRequested_ = false;
    size_t failedLookupsSeen_ = 0;
    long long clockBase_ = 0;  // seconds since the epoch at run time 0
    double nextFrameAt_ = 0;
    int framesWritten_ = 0;
    bool forceDraw_ = false;
    bool fingerDown_ = false;
    engine::Vec2 finger_;
    std::set<std::string> soundsHeard_;
    // The world, re-applied at every launch.
    std::map<std::string, JavaReturn> javaReturns_;
    std::set<std::string> javaMissing_;
    std::deque<long> randomQueue_;
    std::deque<HttpScript> httpQueue_;
};

}  // namespace headless
