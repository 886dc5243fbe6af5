/*
 * Plays the game in an SDL window and can record the session as a script for the headless host.
 * open() brings up SDL, the engine context, its services and the app in that order; run() then
 * calls frame() at the engine's pace until it returns false, and close() takes everything down.
 * Within a frame, window events become queued inputs, one input is delivered, the director ticks
 * and the picture is presented. The counters frames_ and time_ advance once per tick and place
 * each recorded command and log event. Failure at any step of open() goes through the same
 * close(), which copes with a half-built host.
 */
#include "hosts/desktop/DesktopHost.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "hosts/desktop/SimulatedBanner.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/HostServices.h"
#include "hosts/headless/SceneQuery.h"

namespace desktop {

namespace fs = std::filesystem;
using headless::Event;

namespace {
constexpr const char* kTag = "desktop";
// The mouse plays a single finger, so every touch carries this one id.
constexpr int kFinger = 0;
constexpr int kMinWidth = 240, kMinHeight = 160;

// Design coordinates as a script writes them: short, and exact for whole pixels.
std::string number(float v) {
    char text[32];
    // Six significant digits without trailing zeros: 240.0 gives "240" and 123.45678 gives
    // "123.457".
    std::snprintf(text, sizeof text, "%.6g", double(v));
    return text;
}

std::string point(engine::Vec2 p) { return number(p.x) + " " + number(p.y); }

const char* keyName(engine::KeyCode key) { return key == engine::KeyCode::Backspace ? "backspace" : "back"; }
}  // namespace

std::string headlessCapturePath(const std::string& path) {
    const std::string ext = ".png";
    // "shot.png" becomes "shot-headless.png", and "shot" gives the same name. The match is case
    // sensitive, and a path that is only ".png" counts as having no extension, so both just get
    // the suffix appended.
    if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
        return path.substr(0, path.size() - ext.size()) + "-headless.png";
    return path + "-headless.png";
}

DesktopHost::DesktopHost(DesktopOptions options) : options_(std::move(options)) {
    if (options_.assetDir.empty()) options_.assetDir = headless::HostOptions::defaultAssetDir();
    log_.setOutput(options_.output);
}

DesktopHost::~DesktopHost() { close(); }

double DesktopHost::frameInterval() const { return headless::frameIntervalOf(context_.get()); }

// Returns false without touching anything when the host is already open. noDisplay_ separates the
// two kinds of failure: it is set when SDL or the window fails, and stays false when the app
// itself does not start.
bool DesktopHost::open() {
    if (context_) return false;
    over_ = exitAsked_ = noDisplay_ = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        noDisplay_ = true;
        engine::logf(engine::LogPriority::Error, kTag, "no display to open a window on (%s)", SDL_GetError());
        return false;
    }
    videoInit_ = true;
    // Without a display SDL falls back to drivers that show nothing; a window
    // there would play unseen and never be closed. Only a test asks for them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // With the "dummy" driver, opening fails unless SDL_VIDEODRIVER names "dummy" too, in any
    // letter case.
    if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        noDisplay_ = true;
        engine::logf(engine::LogPriority::Error, kTag, "no display to open a window on (only SDL's '%s' driver)",
                     driver);
        close();
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    // The requested size is rounded and then raised to the minimum, so 100x100 opens as 240x160.
    int w = std::max(kMinWidth, int(std::lround(options_.window.width)));
    int h = std::max(kMinHeight, int(std::lround(options_.window.height)));
    window_ = SDL_CreateWindow("Clinic", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_) {
        SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        // Machines without an accelerated driver still get a window through SDL's software
        // renderer.
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!window_ || !sdl_) {
        noDisplay_ = true;
        engine::logf(engine::LogPriority::Error, kTag, "the window cannot be opened (%s)", SDL_GetError());
        close();
        return false;
    }
    int ow = w, oh = h;
    // On a high-density display the output has more pixels than the window has units: a 480x320
    // window may give 960x640. The window size stays in place as the fallback if the query fails.
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    pixels_ = {float(ow), float(oh)};
    // Kept for the whole session while pixels_ follows each resize; drawBannerStrip() scales the
    // banner by the ratio of the two.
    launchHeight_ = pixels_.height;

    context_ = std::make_unique<engine::Context>();
    installServices();
    startApp();
    // startApp() returns nothing; an empty app_ is how it reports a failed launch, which it has
    // already logged.
    if (!app_) {
        close();
        return false;
    }
    return true;
}

void DesktopHost::installServices() {
    engine::Context& c = *context_;
    headless::LaunchSetup setup;
    setup.assetDir = options_.assetDir;
    if (!options_.storePath.empty()) {
        // The writable folder is the one holding the store, so a store at /tmp/run/s.sqlite makes
        // /tmp/run writable.
        setup.storePath = headless::absoluteStorePath(options_.storePath);
        setup.writablePath = fs::path(setup.storePath).parent_path().string();
    }  // else in the user's data folder
    if (!options_.mute) setup.makeSound = [] { return engine::MixerAudioBackend::open(); };
    headless::LaunchServices s = headless::installLaunchServices(c, std::move(setup));
    // A back end that records its calls makes no sound, so its absence means the mixer is really
    // playing.
    hasSound_ = s.sound.recording() == nullptr;
    // Read back from the store because, with no path in the options, the location is chosen
    // outside this class.
    std::string storePath = s.store.getPath();

    if (options_.banner) {
        banner_ = std::make_unique<SimulatedBanner>(s.java, options_.bannerLoadAfter, options_.bannerHeight);
        // The observer reaches banner_ through this host, so close() removes it before the banner
        // is destroyed.
        s.java.setObserver([this](const engine::InProcessJavaSide::Call& call) { banner_->onCall(call); });
    }

    // An exit request only sets a flag. The frame in progress still finishes and is presented, and
    // frame() ends the session after that.
    headless::reportLaunchRequests(
        c, log_, [this] { exitAsked_ = true; },
        [](const std::string& url) {
            engine::logf(engine::LogPriority::Info, kTag, "store pages are not opened here: '%s'", url.c_str());
        });

    engine::Director& d = c.director();
    d.setScreenSize(pixels_);
    renderer_ = std::make_unique<engine::SoftwareRenderer>(sdl_, pixels_);
    d.setRenderer(renderer_.get());

    // Zeroed first, so a failed query leaves the name null and the log shows "?".
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl_, &info);
    log_.record(Event("launch")
                    .set("store", storePath)
                    .setInteger("width", (long long)pixels_.width)
                    .setInteger("height", (long long)pixels_.height)
                    .set("renderer", info.name ? info.name : "?")
                    .set("audio", hasSound_ ? "mixer" : "silent")
                    .set("banner", options_.banner));
}

void DesktopHost::startApp() {
    headless::AppLaunch launch = headless::launchApp(options_.makeApp);
    if (!launch.started) {
        engine::logLine(engine::LogPriority::Error, kTag, launch.error);
        return;
    }
    app_ = std::move(launch.app);
    engine::Director& d = context_->director();
    // An app may have made its own view while launching; one is supplied only when it did not.
    if (!d.getOpenGLView()) d.setOpenGLView(engine::GLView::createWithFrameSize("desktop", pixels_));

    // Recording starts only after a successful launch. The header carries the launch size because
    // a replay needs the same screen for its coordinates to land in the same places.
    if (!options_.recordPath.empty()) {
        char header[256];
        std::snprintf(header, sizeof header,
                      "A window session of %dx%d pixels, frame by frame.\n"
                      "Replay: clinic-headless --screen %dx%d --script FILE",
                      int(pixels_.width), int(pixels_.height), int(pixels_.width), int(pixels_.height));
        recorder_.open(options_.recordPath, frameInterval(), header);
    }
}

std::string DesktopHost::sceneClass() const {
    return context_ ? headless::sceneClass(context_->director().getRunningScene()) : "";
}

// Here ticksBefore is the number of ticks already done when the command takes effect. Inputs pass
// frames_ before it is raised, so they belong ahead of the coming tick.
void DesktopHost::record(uint64_t ticksBefore, const std::string& command, bool input) {
    recorder_.at(ticksBefore, command, input);
}

// ---- one frame ----

bool DesktopHost::frame() {
    if (over_ || !context_) return false;
    // Events handled before the tick are logged at the time the previous frame reached.
    log_.setTime(time_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // A closed window ends the session at once, without another tick.
    if (over_) return false;

    if (banner_) {
        // Answers of the simulated banner go into the script as "java" commands, with a boolean
        // written as true or false and anything else as a number.
        for (const SimulatedBanner::Answer& a : banner_->update(time_)) {
            std::string value = a.isBool ? (a.value ? "true" : "false") : std::to_string(a.value);
            record(frames_, "java " + a.method + " " + value, false);
        }
        if (banner_->isLoaded() && !bannerLoadedSeen_) {
            bannerLoadedSeen_ = true;
            log_.record(Event("banner").set("do", "loaded").setInteger("height", banner_->height()));
        }
        if (banner_->isVisible() && !bannerVisibleSeen_) {
            bannerVisibleSeen_ = true;
            log_.record(Event("banner").set("do", "visible"));
        }
    }
    // One input per frame, so a press and release caught in the same poll reach the game in two
    // successive ticks instead of collapsing into one. queue() merges moves to keep this from
    // building up a long backlog.
    if (!inputs_.empty()) {
        Input next = inputs_.front();
        inputs_.pop_front();
        deliver(next);
    }

    engine::Director& d = context_->director();
    double dt = frameInterval();
    // Game time grows by the nominal interval and not by the clock, so a slow machine plays slower
    // but passes through the same steps.
    time_ += dt;
    ++frames_;
    log_.setTime(time_);
    d.tick(float(dt));

    bool drawn = d.isAnimating();
    if (drawn) drawBannerStrip();
    // time_ is a sum of rounded steps and can end a hair below the round figure; the tolerance
    // stops that from costing an extra frame. The picture is taken before presenting, since SDL
    // does not promise the back buffer's contents afterwards.
    if (!screenshotDone_ && !options_.screenshotPath.empty() && time_ >= options_.screenshotAfter - 1e-6)
        takeScreenshot();
    if (drawn) SDL_RenderPresent(sdl_);

    if (exitAsked_) over_ = true;
    // A limit of zero or less means the session runs until it is closed.
    if (options_.seconds > 0 && time_ >= options_.seconds - 1e-6) over_ = true;
    return !over_;
}

// Each deadline is derived from the previous one and not from the current time, so rounding in
// SDL_Delay does not add up. With a counter of 1,000,000 per second and 30 frames a second, a step
// is about 33,333; being 20,000 early waits 20 ms. A frame late by less than one step skips the
// wait and catches up, while a longer delay moves the deadline to now.
int DesktopHost::run() {
    const double freq = double(SDL_GetPerformanceFrequency());
    double next = double(SDL_GetPerformanceCounter());
    while (frame()) {
        double step = frameInterval() * freq;
        next += step;
        double now = double(SDL_GetPerformanceCounter());
        if (now < next)
            SDL_Delay(Uint32((next - now) * 1000.0 / freq));
        else if (now - next > step)
            next = now;  // behind: go on from here rather than rush frames to catch up
    }
    close();
    return 0;
}

// Order matters here. The recorder and the launch are finished while the context still lives, and
// the director and the Java side drop their pointers into this host before the context goes. The
// app and the banner follow it. Every handle is tested and then cleared, so the method also serves
// a failed open() and can be called twice, as happens when the destructor follows run().
void DesktopHost::close() {
    if (context_) {
        recorder_.finish(frames_);
        headless::endLaunch(*context_);
        context_->director().setRenderer(nullptr);
        if (auto* java = context_->findService<engine::JavaSide>())
            static_cast<engine::InProcessJavaSide*>(java)->setObserver(nullptr);
        log_.record(Event("end").setInteger("frames", (long long)frames_));
        context_.reset();
        app_.reset();
        banner_.reset();
    }
    renderer_.reset();
    // The texture belongs to the SDL renderer, so it goes first, then the renderer, then the
    // window it draws to.
    if (bannerAd_) SDL_DestroyTexture(bannerAd_);
    bannerAd_ = nullptr;
    // Forgetting the earlier read lets a later open() make the picture again for its new renderer.
    bannerAdRead_ = false;
    if (sdl_) SDL_DestroyRenderer(sdl_);
    sdl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL counts subsystem starts, so this is called only to match a start that succeeded.
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
    inputs_.clear();
    fingerDown_ = false;
}

// ---- window events ----

engine::Vec2 DesktopHost::toPixels(int x, int y) const {
    // Mouse positions come in window units, while the engine works in output pixels. In a window
    // 480 units wide with 960 pixels, x = 100 becomes 200. A window reported as zero wide or high
    // uses a scale of 1 and avoids the division.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    float sx = w > 0 ? pixels_.width / float(w) : 1.0f;
    float sy = h > 0 ? pixels_.height / float(h) : 1.0f;
    return {float(x) * sx, float(y) * sy};
}

void DesktopHost::handle(const SDL_Event& e) {
    auto inside = [this](engine::Vec2 p) {
        // The far edges are outside: with a width of 960, x = 959 is in and x = 960 is not.
        return p.x >= 0 && p.y >= 0 && p.x < pixels_.width && p.y < pixels_.height;
    };
    // Ends a held touch at its last point inside the window. Clearing fingerDown_ makes later
    // moves and the button release do nothing, so the game gets exactly one ending for each press.
    auto cancelFinger = [this] {
        if (!fingerDown_) return;
        fingerDown_ = false;
        queue({Input::Cancelled, lastFinger_});
    };
    switch (e.type) {
    case SDL_QUIT:
        over_ = true;
        log_.record(Event("close"));
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: resize(e.window.data1, e.window.data2); break;
        case SDL_WINDOWEVENT_MINIMIZED: background(true); break;
        case SDL_WINDOWEVENT_RESTORED: background(false); break;
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_LOST: cancelFinger(); break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Other buttons and a second press during a touch are dropped, as there is only one
        // finger.
        if (e.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
        lastFinger_ = toPixels(e.button.x, e.button.y);
        fingerDown_ = true;
        queue({Input::Began, lastFinger_});
        break;
    case SDL_MOUSEMOTION: {
        if (!fingerDown_) break;
        engine::Vec2 p = toPixels(e.motion.x, e.motion.y);
        if (!inside(p)) {
            cancelFinger();  // the mouse is held outside the window
            break;
        }
        lastFinger_ = p;
        queue({Input::Moved, p});
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || !fingerDown_) break;
        engine::Vec2 p = toPixels(e.button.x, e.button.y);
        if (!inside(p)) {
            cancelFinger();
            break;
        }
        fingerDown_ = false;
        queue({Input::Ended, p});
        break;
    }
    case SDL_KEYDOWN:
        // Holding a key counts as one press; the system's repeats are ignored.
        if (e.key.repeat) break;
        switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: queue({Input::Key, {}, engine::KeyCode::Back}); break;
        case SDLK_BACKSPACE: queue({Input::Key, {}, engine::KeyCode::Backspace}); break;
        default: break;
        }
        break;
    default: break;
    }
}

void DesktopHost::queue(Input input) {
    // Only neighbouring moves merge, so order is kept: began, move A, move B, ended is stored as
    // began, move B, ended.
    if (input.kind == Input::Moved && !inputs_.empty() && inputs_.back().kind == Input::Moved) {
        inputs_.back() = input;
        return;
    }
    inputs_.push_back(input);
}

void DesktopHost::deliver(const Input& in) {
    auto& input = context_->service<engine::EventDispatcher>();
    engine::GLView* view = context_->director().getOpenGLView();
    // The engine takes the touch in view pixels, while the script and log get design coordinates,
    // which do not depend on the window's size.
    engine::Vec2 design = view ? view->convertToGL(in.view) : in.view;
    const char* verb = nullptr;
    const char* what = nullptr;
    switch (in.kind) {
    case Input::Began: input.touchBegan(kFinger, in.view); verb = "press"; what = "began"; break;
    case Input::Moved: input.touchMoved(kFinger, in.view); verb = "move"; break;
    case Input::Ended: input.touchEnded(kFinger, in.view); verb = "release"; what = "ended"; break;
    case Input::Cancelled: input.touchCancelled(kFinger, in.view); verb = "cancel"; what = "cancelled"; break;
    case Input::Key:
        // A button of the device: pressed and released in one frame.
        input.keyPressed(in.key);
        input.keyReleased(in.key);
        record(frames_, "key back", true);
        log_.record(Event("key").set("key", keyName(in.key)));
        return;
    }
    record(frames_, std::string(verb) + " " + point(design), true);
    // what stays null for a move, so moves go to the script but are kept out of the event log.
    if (what)
        log_.record(Event("touch").set("do", what).set("x", double(design.x)).set("y", double(design.y)));
}

// The event's own size is in window units and is ignored in favour of the output size in pixels. A
// failed query, an empty size or an unchanged one leaves everything as it was.
void DesktopHost::resize(int, int) {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(sdl_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    engine::Size pixels{float(ow), float(oh)};
    if (pixels.width == pixels_.width && pixels.height == pixels_.height) return;
    pixels_ = pixels;
    engine::Director& d = context_->director();
    d.setScreenSize(pixels_);
    if (engine::GLView* view = d.getOpenGLView()) view->setFrameSize(pixels_);
    // The renderer maps design units onto its pixel size, so it is made anew.
    d.setRenderer(nullptr);
    // The assignment destroys the old renderer, which is why the director was given null just
    // before.
    renderer_ = std::make_unique<engine::SoftwareRenderer>(sdl_, pixels_);
    d.setRenderer(renderer_.get());
    // The leading '#' makes this a remark in the script, since a replay keeps one screen size.
    record(frames_, "# the window was resized to " + std::to_string(ow) + "x" + std::to_string(oh) +
                        " (not replayed)", false);
    log_.record(Event("resize").setInteger("width", ow).setInteger("height", oh));
}

void DesktopHost::background(bool toBackground) {
    // Repeated events for the same state are dropped, so the app sees background and foreground
    // strictly in turn.
    if (!app_ || toBackground == inBackground_) return;
    inBackground_ = toBackground;
    record(frames_, toBackground ? "background" : "foreground", false);
    log_.record(Event(toBackground ? "background" : "foreground"));
    if (toBackground)
        app_->applicationDidEnterBackground();
    else
        app_->applicationWillEnterForeground();
}

// ---- pictures ----

void DesktopHost::drawBannerStrip() {
    // A banner 100 high on a launch screen of 640 is drawn 100 pixels high, and 50 once the window
    // has shrunk to 320.
    if (!banner_ || !banner_->isVisible() || launchHeight_ <= 0) return;
    // The banner's share of the launch screen, as the game squeezes its
    // scenes by it, drawn across the bottom where the squeeze leaves room.
    int h = int(std::lround(pixels_.height * float(banner_->height()) / launchHeight_));
    h = std::clamp(h, 0, int(pixels_.height));
    if (h == 0) return;
    int w = int(pixels_.width), top = int(pixels_.height) - h;
    SDL_Rect strip{0, top, w, h};
    SDL_SetRenderDrawColor(sdl_, 48, 52, 60, 255);
    SDL_RenderFillRect(sdl_, &strip);
    // The margin is an eighth of the strip but at least 2: a strip of 50 gets 6, one of 8 gets 2.
    // A strip of 4 has no room left for a panel and stays plain.
    int inset = std::max(2, h / 8);
    SDL_Rect panel{inset, top + inset, w - 2 * inset, h - 2 * inset};
    if (panel.w <= 0 || panel.h <= 0) return;
    SDL_SetRenderDrawColor(sdl_, 92, 98, 112, 255);
    SDL_RenderDrawRect(sdl_, &panel);
    // The ad itself: its picture, as large as the panel holds it, centred.
    SDL_Texture* ad = bannerAd();
    int adW = 0, adH = 0;
    if (!ad || SDL_QueryTexture(ad, nullptr, nullptr, &adW, &adH) != 0 || adW <= 0 || adH <= 0) return;
    // The 2 pixels taken off keep the picture within the panel's outline, and the smaller ratio
    // keeps its proportions. A 320x100 picture in a 322x52 panel scales by 0.5 to 160x50.
    float fit = std::min(float(panel.w - 2) / float(adW), float(panel.h - 2) / float(adH));
    if (fit <= 0) return;
    SDL_Rect place{0, 0, int(float(adW) * fit), int(float(adH) * fit)};
    place.x = panel.x + (panel.w - place.w) / 2;
    place.y = panel.y + (panel.h - place.h) / 2;
    SDL_RenderCopy(sdl_, ad, nullptr, &place);
}

SDL_Texture* DesktopHost::bannerAd() {
    if (bannerAdRead_) return bannerAd_;
    // Set before the attempt, so a missing or bad picture is logged once and not on every frame;
    // later calls just return null.
    bannerAdRead_ = true;
    std::string path = options_.bannerPicture;
    if (path.empty()) path = (fs::path(options_.assetDir) / "misc" / "banner_ad.png").string();
    engine::Image picture;
    if (!engine::loadImage(path, picture) || picture.isEmpty()) {
        engine::logf(engine::LogPriority::Error, kTag, "the banner picture '%s' cannot be read: the strip stays plain",
                     path.c_str());
        return nullptr;
    }
    bannerAd_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture.width,
                                  picture.height);
    // The last argument is the length of a row in bytes, four for each RGBA pixel.
    if (bannerAd_ && SDL_UpdateTexture(bannerAd_, nullptr, picture.rgba.data(), picture.width * 4) != 0) {
        SDL_DestroyTexture(bannerAd_);
        bannerAd_ = nullptr;
    }
    if (!bannerAd_) {
        engine::logf(engine::LogPriority::Error, kTag, "the banner picture '%s' cannot be shown (%s)", path.c_str(),
                     SDL_GetError());
        return nullptr;
    }
    // Without blending, transparent parts of the picture would cover the panel instead of letting
    // it show.
    SDL_SetTextureBlendMode(bannerAd_, SDL_BLENDMODE_BLEND);
    return bannerAd_;
}

// Gives an empty image when no renderer exists, which takeScreenshot() treats as a failure.
engine::Image DesktopHost::windowPixels() const { return renderer_ ? renderer_->readPixels() : engine::Image(); }

void DesktopHost::takeScreenshot() {
    // Marked done whatever the outcome, so a path that cannot be written is tried once and logged
    // as not ok.
    screenshotDone_ = true;
    engine::Image picture = windowPixels();
    bool ok = !picture.isEmpty() && engine::savePng(picture, options_.screenshotPath);
    log_.record(Event("screenshot").set("file", options_.screenshotPath).set("ok", ok));
    // frames_ already includes this frame's tick, so a replay captures the same moment, under
    // another name that leaves this screenshot in place for comparison.
    record(frames_, "capture " + headlessCapturePath(options_.screenshotPath), false);
}

}  // namespace desktop
