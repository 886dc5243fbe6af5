// The window host driven frame by frame: the mouse as the finger, keys as the
// back key, resizing, closing, the game's exit, the session script and the
// simulated banner.
#include <fstream>
#include <sstream>
#include <vector>

#include "DesktopFixture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Image.h"
#include "hosts/desktop/SimulatedBanner.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

// One thing the window system does, as the cases below script it.
struct Step {
    // Frame is the one kind that runs the host. The others only queue an SDL event, so several of
    // them before a Frame arrive together in that frame.
    enum Kind { Press, RightPress, Move, Release, RightRelease, MoveOutside, Leave, FocusLost, Frame } kind;
    const char* node = nullptr;  // where (a hut), for the mouse steps
};

}  // namespace

// Each case plays its steps on a fresh host and then reads back what the test scene wrote into its
// store. A cancelled touch must leave "cancelled" set and "released" unwritten, even though the
// button does come up over the hut afterwards.
TEST_F(DesktopTest, TheLeftButtonIsTheOneFingerAndLeavingTheWindowCancelsIt) {
    const Step F{Step::Frame};
    const struct {
        const char* name;
        std::vector<Step> steps;
        // Expected setting texts, where an empty string means the scene never wrote the key. Two
        // moves with a frame after each give moves "2"; three moves queued before one frame give
        // "1".
        const char *pressed, *released, *moves, *cancelled;
    } cases[] = {
        {"tap", {{Step::Press, "hut_0"}, F, {Step::Release, "hut_0"}, F}, "0", "0", "0", ""},
        {"drag over frames",
         {{Step::Press, "hut_0"}, F, {Step::Move, "hut_2"}, F, {Step::Move, "hut_1"}, F, {Step::Release, "hut_1"}, F},
         "0", "1", "2", ""},
        {"moves in one frame collapse to the last",
         {{Step::Press, "hut_0"}, F, {Step::Move, "hut_2"}, {Step::Move, "hut_0"}, {Step::Move, "hut_1"}, F,
          {Step::Release, "hut_1"}, F},
         "0", "1", "1", ""},
        {"held outside the window", {{Step::Press, "hut_0"}, F, {Step::MoveOutside}, F, {Step::Release, "hut_0"}, F},
         "0", "", "", "true"},
        {"leaving the window", {{Step::Press, "hut_0"}, F, {Step::Leave}, F, {Step::Release, "hut_0"}, F}, "0", "", "",
         "true"},
        {"losing focus", {{Step::Press, "hut_1"}, F, {Step::FocusLost}, F, {Step::Release, "hut_1"}, F}, "1", "", "",
         "true"},
        {"moves without a press", {{Step::Move, "hut_0"}, F, {Step::Release, "hut_0"}, F}, "", "", "", ""},
        {"the right button", {{Step::RightPress, "hut_0"}, F, {Step::RightRelease, "hut_0"}, F}, "", "", "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop::DesktopOptions o = testOptions();
        // A store file per case (case0, case1 and so on) keeps a value written by one case from
        // satisfying the checks of the next.
        o.storePath = dir + "case" + std::to_string(n++) + ".sqlite";
        open(o);
        for (const Step& s : c.steps) {
            // The hut is looked up again at every step, so the point matches the scene and view as
            // they are then. Steps without a node get 0,0, which their branches ignore.
            SDL_Point p = s.node ? centreOf(s.node) : SDL_Point{0, 0};
            switch (s.kind) {
            case Step::Press: press(p); break;
            case Step::RightPress: button(SDL_MOUSEBUTTONDOWN, p, SDL_BUTTON_RIGHT); break;
            case Step::Move: motion(p); break;
            case Step::Release: release(p); break;
            case Step::RightRelease: button(SDL_MOUSEBUTTONUP, p, SDL_BUTTON_RIGHT); break;
            // A negative x lies left of the window, as SDL can report while a held button is
            // dragged out.
            case Step::MoveOutside: motion({-5, 40}); break;
            case Step::Leave: windowEvent(SDL_WINDOWEVENT_LEAVE); break;
            case Step::FocusLost: windowEvent(SDL_WINDOWEVENT_FOCUS_LOST); break;
            case Step::Frame: host->frame(); break;
            }
        }
        EXPECT_EQ(setting("pressed"), c.pressed);
        EXPECT_EQ(setting("released"), c.released);
        EXPECT_EQ(setting("moves"), c.moves);
        EXPECT_EQ(setting("cancelled"), c.cancelled);
    }
}

// Both events are in the queue before the first frame runs. The host must hand over the press
// alone and keep the release back, so that the game sees the finger down for a frame.
TEST_F(DesktopTest, APressAndReleaseInOneFrameReachTheGameOnTwoFrames) {
    open(testOptions());
    SDL_Point hut = centreOf("hut_0");
    press(hut);
    release(hut);
    host->frame();
    EXPECT_EQ(setting("pressed"), "0");
    EXPECT_EQ(setting("released"), "") << "the release waits for the next frame";
    host->frame();
    EXPECT_EQ(setting("released"), "0");
}

// Checks that the three things depending on the window size agree after a resize: the view's frame
// size, the mapping from mouse to design coordinates, and the drawn picture.
TEST_F(DesktopTest, ResizingMovesTheMappingAndTheDrawingWithTheWindow) {
    open(testOptions());
    host->frame();
    SDL_SetWindowSize(host->window(), 480, 320);
    // The resize takes effect when the host handles its events, so a frame must run before the
    // sizes are compared.
    host->frame();
    EXPECT_EQ(host->pixelSize(), engine::Size(480, 320));
    EXPECT_EQ(host->context()->director().getOpenGLView()->getFrameSize(), engine::Size(480, 320));

    SDL_Point hut = centreOf("hut_1");  // through the resized view
    EXPECT_LT(hut.x, 480);
    press(hut);
    host->frame();
    release(hut);
    host->frame();
    EXPECT_EQ(setting("pressed"), "1");
    EXPECT_EQ(setting("released"), "1");

    engine::Image picture = host->windowPixels();
    ASSERT_EQ(picture.width, 480);
    ASSERT_EQ(picture.height, 320);
    // Samples the very point that was pressed. Stale scaling in either the drawing or the hit
    // mapping would put another colour here or make the press miss.
    engine::Color4B c = picture.at(hut.x, hut.y);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{40, 200, 40})) << "hut 1 is drawn where it is hit";
}

// Escape and the Android-style back key both arrive as Back, while Backspace keeps its own code.
// Auto-repeated key downs and keys outside the mapping deliver nothing.
TEST_F(DesktopTest, EscapeAndBackspaceAreTheBackKeyPressedAndReleasedInOneFrame) {
    const struct {
        SDL_Keycode sym;
        bool repeat;
        // The pressed list is compared with it as well. Since one frame runs per key and no key up
        // is ever queued, the host has to make the release itself.
        std::vector<engine::KeyCode> delivered;  // released, in order
    } cases[] = {
        {SDLK_ESCAPE, false, {engine::KeyCode::Back}},
        {SDLK_AC_BACK, false, {engine::KeyCode::Back}},
        {SDLK_BACKSPACE, false, {engine::KeyCode::Backspace}},
        {SDLK_ESCAPE, true, {}},
        {SDLK_a, false, {}},
    };
    open(testOptions());
    std::vector<engine::KeyCode> pressed, released;
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [&](engine::KeyCode k, engine::Event*) { pressed.push_back(k); };
    keys->onKeyReleased = [&](engine::KeyCode k, engine::Event*) { released.push_back(k); };
    host->context()->service<engine::EventDispatcher>().addEventListenerWithFixedPriority(keys, -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sym);
        pressed.clear();
        released.clear();
        key(c.sym, c.repeat);
        host->frame();
        EXPECT_EQ(released, c.delivered);
        EXPECT_EQ(pressed, c.delivered);
    }
    // Of the five cases, Escape and the back key count, giving 2; Backspace, the repeated Escape
    // and the letter do not.
    EXPECT_EQ(setting("backs"), "2") << "the game's own listener saw both back presses";
}

// The close request is seen before any drawing, so the count stays at the three frames already
// run. Further calls to frame() keep returning false instead of starting the run again.
TEST_F(DesktopTest, ClosingTheWindowEndsTheRunWithoutAnotherFrameAndTheNextLaunchIsASecondOne) {
    open(testOptions());
    frames(3);
    quit();
    EXPECT_FALSE(host->frame());
    EXPECT_TRUE(host->isOver());
    EXPECT_EQ(host->frames(), 3u);
    EXPECT_FALSE(host->frame());
    host->close();
    EXPECT_EQ(host->context(), nullptr);

    // testOptions() names the same store file both times, so the launch counter carries over from
    // the closed host and reads 2.
    open(testOptions());
    EXPECT_EQ(setting("launches"), "2");
}

TEST_F(DesktopTest, TheGamesExitRequestEndsTheRunAfterItsFrame) {
    open(testOptions());
    // Releasing on hut 2 makes the test scene change to HostTestNext, which is where the exit box
    // is.
    SDL_Point door = centreOf("hut_2");
    press(door);
    host->frame();
    release(door);
    host->frame();
    ASSERT_TRUE(framesUntilScene("HostTestNext", 30));
    // framesUntilScene returns as soon as the new scene is the running one, which may be before
    // its transition has finished.
    frames(20);  // the fade is over
    SDL_Point exitBox = windowPoint({50, 50});
    press(exitBox);
    EXPECT_TRUE(host->frame());
    release(exitBox);
    // The release triggers the exit request inside this frame. The frame still completes and
    // counts, but frame() already reports the end; the call after it must leave the count
    // unchanged.
    EXPECT_FALSE(host->frame()) << "the frame that asked to exit is the last";
    uint64_t last = host->frames();
    EXPECT_FALSE(host->frame());
    EXPECT_EQ(host->frames(), last);
    EXPECT_EQ(host->events().events("exit").size(), 1u);
}

TEST_F(DesktopTest, MinimisingSendsTheAppToTheBackgroundAndRestoringBringsItBack) {
    open(testOptions());
    engine::Director& d = host->context()->director();
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    host->frame();
    EXPECT_FALSE(d.isAnimating());
    // A second minimise while already in the background must not be reported again: the two
    // minimise events and one restore give one "background" and one "foreground" event.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    host->frame();
    EXPECT_TRUE(d.isAnimating());
    EXPECT_EQ(host->events().events("background").size(), 1u);
    EXPECT_EQ(host->events().events("foreground").size(), 1u);
}

// Records a session in the window host, plays the script on the headless host, and compares both
// the settings the scene wrote and a screenshot. Timing matters as much as the events, so the
// session deliberately mixes a held-back release, collapsed moves, a key and a trip to the
// background.
TEST_F(DesktopTest, ARecordedSessionReplaysOnTheHeadlessHostToTheSamePixels) {
    desktop::DesktopOptions o = testOptions();
    o.recordPath = dir + "session.scenario";
    o.screenshotPath = dir + "window.png";
    o.screenshotAfter = 1.0;
    // The run ends by itself after the screenshot is due at 1.0 s. Nothing below sends a quit, so
    // this limit is what ends the loop over frame().
    o.seconds = 1.2;
    open(o);
    frames(4);
    SDL_Point from = centreOf("hut_0"), to = centreOf("hut_1");
    press(from);
    release(from);  // reaches the game a frame later
    host->frame();
    host->frame();
    press(from);
    host->frame();
    // Everything from here to the minimise is queued for one frame. The midpoint is replaced by
    // the later move to hut 1, and the script has to reproduce that outcome.
    motion({(from.x + to.x) / 2, (from.y + to.y) / 2});
    motion(to);
    release(to);
    key(SDLK_ESCAPE);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    host->frame();
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    while (host->frame()) {
    }
    const char* keysSeen[] = {"pressed", "released", "moves", "draw", "backs"};
    std::vector<std::string> window;
    for (const char* k : keysSeen) window.push_back(setting(k));
    // Index 3 is "draw" in keysSeen. Without this check the comparison below could pass with the
    // value empty on both sides, proving nothing about the drag.
    EXPECT_EQ(window[3].empty(), false) << "the drag ended on hut 1, which draws a number";
    host.reset();

    headless::HostOptions h;
    h.makeApp = headless::makeTestSceneApp;
    // The replay starts from its own store, so no setting can be left over from the window run and
    // match by accident.
    h.storePath = dir + "replay/UserStore.sqlite";
    headless::HeadlessHost replay(h);
    ASSERT_TRUE(replay.boot());
    std::ifstream script(dir + "session.scenario");
    headless::Script parsed = headless::parseScript(script);
    // The message is built only when the assertion fails, so errors[0] is not read from an empty
    // list.
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    EXPECT_EQ(headless::ScriptRunner(replay).run(parsed), 0);
    std::vector<std::string> replayed;
    for (const char* k : keysSeen) replayed.push_back(replay.store().getValueAsText(k));
    EXPECT_EQ(replayed, window);

    engine::Image a, b;
    ASSERT_TRUE(engine::loadImage(dir + "window.png", a));
    // The replay takes its own screenshot as the script runs; headlessCapturePath gives the name
    // it was saved under, derived from the window's file.
    ASSERT_TRUE(engine::loadImage(desktop::headlessCapturePath(dir + "window.png"), b));
    EXPECT_EQ(engine::countDifferentPixels(a, b, 0), 0u) << "the same renderer draws the same frame";
}

// With the banner the title layer shrinks vertically to 1 - 100/640 = 0.84375, leaving the bottom
// 100 of 640 units for the strip. Without it the scale stays 1.
TEST_F(DesktopTest, TheSimulatedBannerSqueezesTheTitleAndItsStripShowsUnderIt) {
    if (!headless::hostHasGame()) GTEST_SKIP() << "built without the game";
    const struct {
        bool banner;
        float scaleY;
    } cases[] = {{true, 1.0f - 100.0f / 640.0f}, {false, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banner ? "banner" : "no banner");
        desktop::DesktopOptions o = testOptions();
        o.makeApp = nullptr;  // the game
        o.banner = c.banner;
        o.storePath = dir + (c.banner ? "banner.sqlite" : "plain.sqlite");
        open(o);
        ASSERT_TRUE(framesUntilScene("MainMenu", 400));
        frames(30);
        engine::Node* layer = headless::sceneLayer(host->context()->director().getRunningScene());
        ASSERT_NE(layer, nullptr);
        EXPECT_NEAR(layer->getScaleY(), c.scaleY, 1e-4);
        // The pointer is tested first so that a host without a banner object counts as not
        // visible.
        EXPECT_EQ(host->banner() && host->banner()->isVisible(), c.banner);

        engine::Image picture = host->windowPixels();
        // In a 640-row picture the strip covers rows 540 to 639, so row 635 falls inside it and
        // row 500 above it.
        engine::Color4B strip = picture.at(480, 635), above = picture.at(480, 500);
        bool stripShown = strip.r == 48 && strip.g == 52 && strip.b == 60;
        EXPECT_EQ(stripShown, c.banner);
        EXPECT_FALSE(above.r == 48 && above.g == 52 && above.b == 60);
    }
}

TEST_F(DesktopTest, TheBannerStripShowsAPictureThatSaysItStandsForAnAd) {
    if (!headless::hostHasGame()) GTEST_SKIP() << "built without the game";
    engine::Image red;
    red.width = 20, red.height = 10;
    // Four bytes per pixel in RGBA order: 20 by 10 pixels make 800 bytes.
    for (int i = 0; i < red.width * red.height; ++i) red.rgba.insert(red.rgba.end(), {200, 30, 30, 255});
    ASSERT_TRUE(engine::savePng(red, dir + "red.png"));
    const struct {
        const char* name;
        std::string picture;
        // Both flags are false for the shipped picture: its middle is neither the strip's
        // background colour nor the red of the test picture. An unreadable file falls back to the
        // plain strip.
        bool plain, red;  // what the middle of the strip shows
    } cases[] = {
        {"the shipped picture", "", false, false},
        {"another picture", dir + "red.png", false, true},
        {"a picture that cannot be read", dir + "missing.png", true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop::DesktopOptions o = testOptions();
        o.makeApp = nullptr;  // the game
        o.banner = true;
        o.bannerPicture = c.picture;
        o.storePath = dir + "ad" + std::to_string(n++) + ".sqlite";
        open(o);
        ASSERT_TRUE(framesUntilScene("MainMenu", 400));
        frames(30);
        ASSERT_TRUE(host->banner()->isVisible());
        engine::Image window = host->windowPixels();
        // Row 590 is halfway down the strip, where the picture goes; row 635 is near its lower
        // edge, which the picture must leave uncovered.
        engine::Color4B middle = window.at(480, 590), edge = window.at(480, 635);
        EXPECT_EQ(middle.r == 48 && middle.g == 52 && middle.b == 60, c.plain);
        EXPECT_EQ(middle.r == 200 && middle.g == 30 && middle.b == 30, c.red);
        EXPECT_TRUE(edge.r == 48 && edge.g == 52 && edge.b == 60) << "the strip's own edge stays";
    }
}
