#pragma once
// The desktop host in process, on SDL's dummy video driver (a window in
// memory, drawn by the software renderer), driven frame by frame with events
// pushed into SDL's queue as the window system would deliver them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/SceneQuery.h"
#include "TempDir.h"

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { host.reset(); }

    /// Options for the host's test scene, silent, with the store in `dir`.
    desktop::DesktopOptions testOptions() const {
        desktop::DesktopOptions o;
        o.mute = true;
        o.hidden = true;
        o.banner = false;
        o.storePath = dir + "UserStore.sqlite";
        o.makeApp = headless::makeTestSceneApp;
        return o;
    }
    void open(desktop::DesktopOptions o) {
        host.reset();  // one host at a time
        host = std::make_unique<desktop::DesktopHost>(std::move(o));
        ASSERT_TRUE(host->open());
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) host->frame();
    }
    /// Frames until the running scene is `sceneClass`, at most `limit`.
    bool framesUntilScene(const std::string& sceneClass, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (host->sceneClass() == sceneClass) return true;
            if (!host->frame()) return false;
        }
        return host->sceneClass() == sceneClass;
    }

    engine::Node* node(const std::string& path) const {
        return headless::findNodeByPath(host->context()->director().getRunningScene(), path);
    }
    /// Window coordinates of a design point, through the view and the
    /// window's pixels-per-coordinate.
    SDL_Point windowPoint(engine::Vec2 design) const {
        engine::Vec2 px = host->context()->director().getOpenGLView()->convertToView(design);
        int w = 0, h = 0;
        SDL_GetWindowSize(host->window(), &w, &h);
        float sx = float(w) / host->pixelSize().width, sy = float(h) / host->pixelSize().height;
        return {int(std::lround(px.x * sx)), int(std::lround(px.y * sy))};
    }
    SDL_Point centreOf(const std::string& path) const {
        engine::Node* n = node(path);
        EXPECT_NE(n, nullptr) << path;
        return n ? windowPoint(headless::nodeCentre(*n)) : SDL_Point{-1, -1};
    }

    // ---- what the window system delivers ----
    void button(Uint32 type, SDL_Point p, Uint8 which = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(host->window());
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = p.x;
        e.button.y = p.y;
        SDL_PushEvent(&e);
    }
    void press(SDL_Point p) { button(SDL_MOUSEBUTTONDOWN, p); }
    void release(SDL_Point p) { button(SDL_MOUSEBUTTONUP, p); }
    void motion(SDL_Point p) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(host->window());
        e.motion.x = p.x;
        e.motion.y = p.y;
        SDL_PushEvent(&e);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(host->window());
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(host->window());
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    void quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

    /// The setting as text ("" when absent).
    std::string setting(const std::string& key) const {
        return host->context()->service<engine::UserStore>().getValueAsText(key);
    }

    TempDir folder;
    const std::string& dir = folder.path;
    std::unique_ptr<desktop::DesktopHost> host;
};
