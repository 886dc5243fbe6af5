/*
 * Runs the game without a window. A launch builds a fresh engine context, and each tick moves run
 * time on by one frame and hands it to the director, while observers on the services turn what the
 * game does into log events. Input goes to the dispatcher first and a tick then delivers it, so
 * each touch phase costs one frame. Run time, Java answers and the random and HTTP scripts belong
 * to the host and outlast a launch: shutdown drops the scripted values already used, and boot
 * applies the rest to the new context.
 */
#include "hosts/headless/HeadlessHost.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Clock.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/platform/Random.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/HostServices.h"
#include "hosts/headless/SceneQuery.h"

namespace headless {

namespace fs = std::filesystem;

// The software renderer, telling the host how many of the game's screen
// captures each frame served (the capture service reports to the game only).
// It draws only the frames `wanted` asks for, and remembers which director
// frame it drew last.
class HostRenderer : public engine::SoftwareRenderer {
public:
    HostRenderer(engine::Size pixels, EventLog& log, std::function<bool()> wanted)
        : SoftwareRenderer(pixels), log_(log), wanted_(std::move(wanted)) {}
    bool wantsFrame() override { return wanted_(); }
    void endFrame() override {
        // Pending captures are counted before the base class ends the frame; afterwards the served
        // ones would no longer show in the count.
        size_t asked = 0;
        engine::Context* c = engine::Context::current();
        if (c)
            if (auto* cap = c->findService<engine::ScreenCapture>()) asked = cap->pendingCount();
        SoftwareRenderer::endFrame();
        ++frames_;
        // frame() compares this with the director's current count to tell whether the picture is
        // out of date.
        drawnAt_ = c ? c->director().getFrameCount() : 0;
        if (asked) log_.record(Event("capture").set("by", "game").setInteger("requests", static_cast<long long>(asked)));
    }
    unsigned long long frames() const { return frames_; }
    /// The director frame the last drawing showed.
    uint64_t drawnAt() const { return drawnAt_; }

private:
    EventLog& log_;
    std::function<bool()> wanted_;
    unsigned long long frames_ = 0;
    uint64_t drawnAt_ = 0;
};

namespace {

const char* priorityName(engine::LogPriority p) {
    switch (p) {
    case engine::LogPriority::Verbose: return "verbose";
    case engine::LogPriority::Debug: return "debug";
    case engine::LogPriority::Info: return "info";
    case engine::LogPriority::Warn: return "warn";
    case engine::LogPriority::Error: return "error";
    }
    return "?";
}

// Gives a stored text its type back, so that "7" saved as an Int is logged as the number 7. The
// result is a new reference, which setJson takes over.
json_t* typedValue(const std::string& text, engine::StoreType type) {
    switch (type) {
    case engine::StoreType::Bool: return json_boolean(text == "true");
    case engine::StoreType::Int: return json_integer(std::strtoll(text.c_str(), nullptr, 10));
    case engine::StoreType::Float:
    case engine::StoreType::Double: {
        double d = std::strtod(text.c_str(), nullptr);
        return std::isfinite(d) ? json_real(d) : json_null();
    }
    case engine::StoreType::String: break;
    }
    // json_stringn returns null for text that is not UTF-8; passed on as it is, setJson would
    // ignore it and the event would lose its "value".
    json_t* s = json_stringn(text.data(), text.size());
    return s ? s : json_string("<not UTF-8>");
}

// tm counts years from 1900 and months from 0, so 2024, 1, 1 becomes 124, 0, 1. With tm_isdst at
// -1, mktime works out for itself whether daylight saving applies.
long long localNoon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

// The host whose sink the engine's log has: the newest one. An older host
// going away must not take the newer one's sink with it.
std::atomic<HeadlessHost*> gLogOwner{nullptr};

enum TouchPhase { kBegan, kMoved, kEnded, kCancelled };
constexpr int kFinger = 0;

}  // namespace

// The environment variable wins if it is set and not empty, then the folder compiled in, then the
// current folder.
std::string HostOptions::defaultAssetDir() {
    if (const char* env = std::getenv("CLINIC_ASSET_DIR"); env && *env) return env;
#ifdef CLINIC_ASSET_DIR
    return CLINIC_ASSET_DIR;
#else
    return ".";
#endif
}

HeadlessHost::HeadlessHost(HostOptions options) : options_(std::move(options)) {
    // The output is set before anything else, because the folder step below may already record an
    // error.
    log_.setOutput(options_.output);
    engine::setLogSink(
        [this](const engine::LogRecord& r) {
            log_.record(Event("log").set("tag", r.tag).set("level", priorityName(r.priority)).set("line", r.line));
        },
        !options_.echoLog);
    gLogOwner = this;

    if (options_.storePath.empty()) {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        std::string pattern = (ec ? std::string("/tmp") : base.string()) + "/clinic-headless-XXXXXX";
        // mkdtemp fills in the X's inside `pattern` and returns a pointer to it. The slash is
        // added because file names are appended to dataDir_ as plain text.
        if (char* made = ::mkdtemp(pattern.data())) {
            dataDir_ = std::string(made) + "/";
            // Only a folder made here is deleted by the destructor; the current folder and the
            // folder of a given store path stay.
            ownsDataDir_ = true;
        } else {
            dataDir_ = "./";
            log_.record(Event("error").set("message", "cannot make a temporary folder; using the current one"));
        }
        storePath_ = dataDir_ + engine::UserStore::kDefaultFileName;
    } else {
        storePath_ = absoluteStorePath(options_.storePath);
        dataDir_ = fs::path(storePath_).parent_path().string() + "/";
    }
    // The game's date starts at a fixed noon and not at today's, so a run does not depend on the
    // day it is made.
    clockBase_ = localNoon(2024, 1, 1);
    nextFrameAt_ = 0;
}

HeadlessHost::~HeadlessHost() {
    // The launch ends first, while the log sink and the data folder are still there for whatever
    // the game logs or saves on its way out.
    shutdown();
    // compare_exchange_strong writes the actual owner into its first argument when it fails, so it
    // needs a variable of its own.
    HeadlessHost* self = this;
    if (gLogOwner.compare_exchange_strong(self, nullptr)) engine::setLogSink(nullptr);
    if (ownsDataDir_) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

// Starts a launch; false when one is already there or the game did not start. The services must
// exist before applyWorld fills them, and the clock is pinned before any game code can read it.
// After a failed start context_ stays, so another boot() is refused until shutdown() has run;
// relaunch() does both.
bool HeadlessHost::boot() {
    if (context_) return false;
    exitRequested_ = false;
    // The new context brings a new Java side whose list of failed lookups starts empty, so the
    // count starts over too.
    failedLookupsSeen_ = 0;
    fingerDown_ = false;
    context_ = std::make_unique<engine::Context>();
    installServices();
    applyWorld();
    pinClock();
    log_.record(Event("launch")
                    .set("store", storePath_)
                    .setInteger("width", static_cast<long long>(options_.screen.width))
                    .setInteger("height", static_cast<long long>(options_.screen.height)));

    AppLaunch launch = launchApp(options_.makeApp);
    app_ = launch.app;
    if (!launch.error.empty()) log_.record(Event("error").set("message", launch.error));
    if (!app_) return false;
    // Logs the lookups that failed during the launch itself, without waiting for the first tick.
    afterFrame();
    return launch.started;
}

void HeadlessHost::installServices() {
    engine::Context& c = *context_;
    LaunchServices s = installLaunchServices(c, {options_.assetDir, dataDir_, storePath_, nullptr});
    s.store.setObserver([this](const std::string& key, const std::string& text, engine::StoreType type) {
        log_.record(Event("set").set("key", key).setJson("value", typedValue(text, type)));
    });

    s.sound.setObserver([this](const engine::AudioEvent& a) {
        using K = engine::AudioEvent::Kind;
        bool music = a.kind == K::PlayMusic || a.kind == K::StopMusic || a.kind == K::PauseMusic ||
                     a.kind == K::ResumeMusic || a.kind == K::MusicVolume;
        Event e(music ? "music" : "sound");
        e.set("do", engine::audioEventName(a.kind));
        if (!a.file.empty()) e.set("file", a.file);
        if (a.kind == K::PlayEffect || a.kind == K::PlayMusic) {
            if (a.path.empty()) e.set("missing", true);
            e.set("loop", a.loop);
        }
        if (a.id) e.setInteger("id", a.id);
        // The name is noted even when its file is missing, and shutdown leaves the set alone, so
        // it covers earlier launches too.
        if (a.kind == K::PlayEffect || a.kind == K::PlayMusic) soundsHeard_.insert(a.file);
        if (a.kind == K::EffectsVolume || a.kind == K::MusicVolume) e.set("volume", static_cast<double>(a.volume));
        log_.record(std::move(e));
    });

    s.java.setObserver([this](const engine::InProcessJavaSide::Call& call) {
        Event e("java");
        e.set("class", call.classPath).set("method", call.method).set("sig", call.signature);
        if (!call.args.empty()) e.set("args", engine::describeJavaArgs(call.args));
        log_.record(std::move(e));
    });

    c.service<engine::HttpClient>().setObserver([this](const engine::HttpEvent& h) {
        using K = engine::HttpEvent::Kind;
        Event e("http");
        e.set("do", h.kind == K::Sent ? "send" : h.kind == K::Completed ? "complete" : "cancel");
        e.set("url", h.url);
        if (!h.tag.empty()) e.set("tag", h.tag);
        if (h.kind == K::Completed) {
            e.set("responded", h.responded);
            if (h.responded) e.setInteger("status", h.status);
        }
        log_.record(std::move(e));
    });
    // An exit request only raises a flag: the frame in progress runs to its end, and later ticks
    // and touches do nothing until boot lowers it.
    reportLaunchRequests(c, log_, [this] { exitRequested_ = true; });

    engine::Director& d = c.director();
    d.setScreenSize(options_.screen);
    d.setOpenGLView(engine::GLView::createWithFrameSize("headless", options_.screen));
    renderer_ = std::make_unique<HostRenderer>(options_.screen, log_, [this] { return frameWanted(); });
    // The director gets a plain pointer, so renderer_ must outlive the context. Without
    // options_.draw the renderer is never handed over and frame() returns an empty image.
    if (options_.draw) d.setRenderer(renderer_.get());
}

// Brings a new launch's services to the state the host remembers. It writes to the services
// directly, since scriptRandom and scriptHttpStatus would also append to the queues being read
// here.
void HeadlessHost::applyWorld() {
    for (const auto& [method, r] : javaReturns_) applyJavaReturn(method, r);
    for (const std::string& m : javaMissing_) java().setMissing(m);
    if (!randomQueue_.empty())
        context_->service<engine::Random>().script({randomQueue_.begin(), randomQueue_.end()});
    if (auto* http = context_->service<engine::HttpClient>().scripted()) {
        for (const HttpScript& h : httpQueue_) {
            if (h.none)
                http->scriptNone();
            else
                http->script(h.status);
        }
    }
}

// The queues hold what was scripted and the services tell how much is left, so the difference is
// taken off the front: with 5 values queued and 2 left, the first 3 go.
void HeadlessHost::shutdown() {
    if (!context_) return;
    // Keep what the game has not used yet for the next launch.
    size_t drawsLeft = context_->service<engine::Random>().scriptedLeft();
    while (randomQueue_.size() > drawsLeft) randomQueue_.pop_front();
    auto* http = context_->service<engine::HttpClient>().scripted();
    // Without a scripted client the count is 0, which empties the queue.
    size_t httpLeft = http ? http->scriptedLeft() : 0;
    while (httpQueue_.size() > httpLeft) httpQueue_.pop_front();

    // The game is ended while its context still stands. The renderer goes last, because the
    // director inside the context holds a pointer to it.
    endLaunch(*context_);
    context_.reset();
    app_.reset();
    renderer_.reset();
}

bool HeadlessHost::relaunch() {
    shutdown();
    return boot();
}

void HeadlessHost::background() {
    if (!app_ || exitRequested_) return;
    log_.record(Event("background"));
    app_->applicationDidEnterBackground();
}

void HeadlessHost::foreground() {
    if (!app_ || exitRequested_) return;
    log_.record(Event("foreground"));
    app_->applicationWillEnterForeground();
}

double HeadlessHost::frameInterval() const { return frameIntervalOf(context_.get()); }

// One frame. Log time and clock move on before the director runs, so what the game does in this
// frame carries the frame's own time. The periodic picture comes last, when the frame is complete.
void HeadlessHost::tick() {
    if (!context_ || exitRequested_) return;
    double dt = frameInterval();
    time_ += dt;
    log_.setTime(time_);
    pinClock();
    context_->director().tick(static_cast<float>(dt));
    afterFrame();
    writePeriodicFrame();
}

void HeadlessHost::advance(double seconds) {
    double end = time_ + seconds;
    // The tolerance keeps a whole number of frames from taking one too many.
    while (context_ && !exitRequested_ && time_ < end - 1e-6) tick();
}

bool HeadlessHost::advanceUntil(const std::function<bool()>& done, double timeout) {
    double end = time_ + timeout;
    while (true) {
        // Asked before the time is checked: a condition that already holds costs no frame, even
        // with a timeout of 0, and one met by the last frame still counts.
        if (done()) return true;
        if (!context_ || exitRequested_ || time_ >= end - 1e-6) return false;
        tick();
    }
}

void HeadlessHost::afterFrame() {
    // Failed lookups are no calls, so the Java side's observer never hears them.
    const auto& failed = java().failedLookups();
    // The index remembers how far the list was logged, so each failure is reported once.
    for (; failedLookupsSeen_ < failed.size(); ++failedLookupsSeen_)
        log_.record(Event("java-missing").set("lookup", failed[failedLookupsSeen_]));
    // This must follow the loop above, or failures not yet logged would be lost. The index goes
    // back to 0 along with the cleared log.
    if (!options_.keepRecords) {
        java().clearLog();
        failedLookupsSeen_ = 0;
        audio().clearEvents();
    }
}

// The game's clock moves only with run time and in whole seconds: at 2.97 s it shows the base plus
// 2.
void HeadlessHost::pinClock() {
    if (context_) context_->service<engine::Clock>().setFixedTime(static_cast<time_t>(clockBase_ + std::floor(time_)));
}

// Asked twice in a tick: by frameWanted, so that the frame gets drawn, and by writePeriodicFrame,
// which saves it. nextFrameAt_ must not move between the two.
bool HeadlessHost::periodicFrameDue() const {
    return !options_.frameDir.empty() && options_.frameEvery > 0 && time_ >= nextFrameAt_ - 1e-6;
}

bool HeadlessHost::frameWanted() const {
    if (forceDraw_ || options_.drawEveryFrame || periodicFrameDue()) return true;
    // A capture the game has asked for needs a drawn frame, even when the host itself wants no
    // picture.
    auto* capture = context_ ? context_->findService<engine::ScreenCapture>() : nullptr;
    return capture && capture->pendingCount() > 0;
}

void HeadlessHost::writePeriodicFrame() {
    if (!periodicFrameDue()) return;
    // Steps from the due time and not from time_, so the spacing does not drift: with 0.5 the due
    // times are 0, 0.5, 1.0 and so on. A tick writes at most one picture.
    nextFrameAt_ += options_.frameEvery;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", ++framesWritten_);
    std::error_code ec;
    fs::create_directories(options_.frameDir, ec);
    std::string path = (fs::path(options_.frameDir) / name).string();
    bool ok = saveFrame(path);
    log_.record(Event("frame").set("file", path).set("ok", ok));
}

// ---- input ----

engine::Vec2 HeadlessHost::toView(engine::Vec2 design) const {
    if (context_)
        if (engine::GLView* view = context_->director().getOpenGLView()) return view->convertToView(design);
    // Without a view only the y axis is turned over: on a screen 640 high, design y 100 becomes
    // 540.
    return {design.x, options_.screen.height - design.y};
}

// Hands one touch phase to the dispatcher and runs the frame that delivers it. All touches share
// one finger id, so the host holds down one finger at most.
void HeadlessHost::sendTouch(int phase, engine::Vec2 design) {
    if (!context_ || exitRequested_) return;
    // Read before the frame that delivers the press: that is when the scene reads it.
    bool refused = phase == kBegan && !gateOpen();
    auto& input = context_->service<engine::EventDispatcher>();
    engine::Vec2 p = toView(design);
    switch (phase) {
    case kBegan: input.touchBegan(kFinger, p); break;
    case kMoved: input.touchMoved(kFinger, p); break;
    case kEnded: input.touchEnded(kFinger, p); break;
    default: input.touchCancelled(kFinger, p); break;
    }
    // A move leaves the flag as it is; a press raises it, and a release or cancel lowers it.
    if (phase != kMoved) fingerDown_ = phase == kBegan;
    finger_ = design;
    tick();
    // The press was sent all the same; the event only notes that the gate was closed. Recorded
    // after the tick, it carries the time of the frame that delivered the press.
    if (refused)
        log_.record(Event("refused")
                        .set("x", static_cast<double>(design.x))
                        .set("y", static_cast<double>(design.y))
                        .set("why", "touch gate closed"));
}

void HeadlessHost::press(engine::Vec2 p) { sendTouch(kBegan, p); }
void HeadlessHost::move(engine::Vec2 p) { sendTouch(kMoved, p); }
void HeadlessHost::release(engine::Vec2 p) { sendTouch(kEnded, p); }
void HeadlessHost::cancel(engine::Vec2 p) { sendTouch(kCancelled, p); }

void HeadlessHost::tap(engine::Vec2 p) {
    press(p);
    release(p);
}

// Rounds to the nearest frame but gives at least 1, so the callers never divide by zero and a move
// of 0 s still arrives. At 1/30 s, 0.5 s gives 15.
long HeadlessHost::framesFor(double seconds) const { return std::max(1L, std::lround(seconds / frameInterval())); }

// The press and the release take a frame each on top of the moves: 0.5 s at 1/30 s runs 17 frames.
void HeadlessHost::drag(engine::Vec2 from, engine::Vec2 to, double seconds) {
    press(from);
    moveHeld(to, seconds);
    release(to);
}

bool HeadlessHost::moveHeld(engine::Vec2 to, double seconds) {
    if (!fingerDown_) return false;
    // A copy is needed, because each move() overwrites finger_.
    engine::Vec2 from = finger_;
    long steps = framesFor(seconds);
    for (long i = 1; i <= steps && fingerDown_; ++i) {
        // Counting from 1 makes the last step land on `to`: from x 0 to 100 in 4 steps the finger
        // goes to 25, 50, 75 and 100.
        float f = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * f);
    }
    return true;
}

// Circles the held finger round its place, one compass point a frame, and ends where it began.
// With 10 steps, 1 to 8 visit the points, 9 is at the first again and 10 is the centre.
bool HeadlessHost::rubHeld(double seconds, float radius) {
    if (!fingerDown_) return false;
    // The square root of one half, so the diagonal points lie as far from the centre as the
    // straight ones.
    static constexpr float kDiagonal = 0.70710678f;
    static constexpr engine::Vec2 kCompass[8] = {{1, 0},  {kDiagonal, kDiagonal},   {0, 1},  {-kDiagonal, kDiagonal},
                                                 {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}};
    engine::Vec2 centre = finger_;
    long steps = framesFor(seconds);
    for (long i = 1; i <= steps && fingerDown_; ++i)
        move(i == steps ? centre : centre + kCompass[(i - 1) % 8] * radius);
    return true;
}

bool HeadlessHost::releaseHeld() {
    if (!fingerDown_) return false;
    release(finger_);
    return true;
}

// Counts as open when there is no launch, and when the setting has not been written.
bool HeadlessHost::gateOpen() const { return !context_ || store().getBoolForKey(kGateKey, true); }

bool HeadlessHost::tapNode(const std::string& path) {
    engine::Node* node = findNode(path);
    if (!node) return false;
    tap(nodeCentre(*node));
    return true;
}

bool HeadlessHost::pressNode(const std::string& path) {
    engine::Node* node = findNode(path);
    if (!node) return false;
    press(nodeCentre(*node));
    return true;
}

bool HeadlessHost::dragNode(const std::string& fromPath, const std::string& toPath, double seconds) {
    engine::Node* from = findNode(fromPath);
    engine::Node* to = findNode(toPath);
    if (!from || !to) return false;
    // Both centres are worked out before the drag runs its first frame, in which the game may move
    // or free the nodes; the pointers are not used after this.
    engine::Vec2 a = nodeCentre(*from), b = nodeCentre(*to);
    drag(a, b, seconds);
    return true;
}

// Press and release go in together, so the whole key stroke takes one frame.
void HeadlessHost::keyBack() {
    if (!context_ || exitRequested_) return;
    auto& input = context_->service<engine::EventDispatcher>();
    input.keyPressed(engine::KeyCode::Back);
    input.keyReleased(engine::KeyCode::Back);
    tick();
}

// ---- the world ----

void HeadlessHost::setJavaReturn(const std::string& method, int value) { rememberJavaReturn(method, {false, value}); }

void HeadlessHost::setJavaReturn(const std::string& method, bool value) {
    rememberJavaReturn(method, {true, value ? 1 : 0});
}

// Keeps the answer for later launches and, if one is running, puts it in force at once. Giving an
// answer also lifts an earlier "missing" mark.
void HeadlessHost::rememberJavaReturn(const std::string& method, JavaReturn r) {
    javaReturns_[method] = r;
    javaMissing_.erase(method);
    if (!context_) return;
    java().setMissing(method, false);
    applyJavaReturn(method, r);
}

void HeadlessHost::applyJavaReturn(const std::string& method, JavaReturn r) {
    if (r.isBool)
        java().setReturn(method, r.value != 0);
    else
        java().setReturn(method, r.value);
}

void HeadlessHost::setJavaMissing(const std::string& method) {
    // A remembered answer is kept; applyWorld sets the marks after the answers, the same order as
    // here.
    javaMissing_.insert(method);
    if (context_) java().setMissing(method);
}

void HeadlessHost::javaWritesSetting(const std::string& key, const std::string& value) {
    if (!context_) return;
    engine::UserStore* settings = &store();
    // The write comes from a second thread, as it would from the Java side. The join completes it
    // before returning; no frame is run.
    std::thread java([settings, key, value] { settings->setStringForKey(key, value); });
    java.join();
}

bool HeadlessHost::sendMessage(const std::string& json) {
    std::function<void(const std::string&)> entry = options_.messageEntry;
    if (!entry) entry = gameMessageEntry();
    if (!entry || !context_) return false;
    // Capturing by reference works because the join below keeps both alive until the thread is
    // done.
    std::thread java([&entry, &json] { entry(json); });
    java.join();
    tick();
    return true;
}

// The values go both to the host's queue and to the running service. The two must stay in step, as
// shutdown trims the queue by the number the service has left.
void HeadlessHost::scriptRandom(const std::vector<long>& values) {
    randomQueue_.insert(randomQueue_.end(), values.begin(), values.end());
    if (context_) context_->service<engine::Random>().script(values);
}

void HeadlessHost::scriptHttpStatus(long status) {
    httpQueue_.push_back({false, status});
    if (context_)
        if (auto* http = context_->service<engine::HttpClient>().scripted()) http->script(status);
}

void HeadlessHost::scriptHttpNone() {
    httpQueue_.push_back({true, 0});
    if (context_)
        if (auto* http = context_->service<engine::HttpClient>().scripted()) http->scriptNone();
}

void HeadlessHost::setDate(int year, int month, int day) {
    // Taking off the run time makes the clock show noon now: at 90.5 s the base lies 90 s before
    // noon and pinClock adds the 90 back.
    clockBase_ = localNoon(year, month, day) - static_cast<long long>(std::floor(time_));
    pinClock();
}

// ---- what the game shows ----

engine::Scene* HeadlessHost::runningScene() const {
    return context_ ? context_->director().getRunningScene() : nullptr;
}

std::string HeadlessHost::sceneClass() const { return headless::sceneClass(runningScene()); }

engine::Node* HeadlessHost::findNode(const std::string& path) const {
    return findNodeByPath(runningScene(), path);
}

// Needs a launch, as do audio() and java(): context_ is not checked, so callers do that first.
engine::UserStore& HeadlessHost::store() const { return context_->service<engine::UserStore>(); }

engine::RecordingAudioBackend& HeadlessHost::audio() const {
    return *context_->service<engine::AudioEngine>().recording();
}

engine::InProcessJavaSide& HeadlessHost::java() const {
    // The cast is unchecked; it relies on the launch having installed the in-process Java side.
    return static_cast<engine::InProcessJavaSide&>(context_->service<engine::JavaSide>());
}

engine::Image HeadlessHost::frame() {
    if (!renderer_ || !options_.draw) return {};
    // Draws only when the current director frame has no picture yet. The test for no frames is
    // needed because drawnAt_ starts at 0, which would match a director that has not ticked.
    // forceDraw_ makes frameWanted agree to this one drawing.
    if (context_ && (renderer_->frames() == 0 || renderer_->drawnAt() != context_->director().getFrameCount())) {
        forceDraw_ = true;
        context_->director().drawFrame();
        forceDraw_ = false;
    }
    return renderer_->readPixels();
}

unsigned long long HeadlessHost::framesDrawn() const { return renderer_ ? renderer_->frames() : 0; }

bool HeadlessHost::saveFrame(const std::string& path, std::string* why) {
    engine::Image image = frame();
    if (image.isEmpty()) {
        if (why) *why = "no frame";
        return false;
    }
    return engine::savePng(image, path, why);
}

// Saves the current frame without running a tick; a failure is logged with its reason as well as
// returned.
bool HeadlessHost::capture(const std::string& path) {
    std::string why;
    bool ok = saveFrame(path, &why);
    Event event("capture");
    event.set("by", "host").set("file", path).set("ok", ok);
    if (!ok) event.set("error", why);
    log_.record(event);
    return ok;
}

}  // namespace headless
