#pragma once
// A small app of the host's own, for checking the host and its scripts
// without the game. Everything it does is visible as settings and events.
//
// Start-up: 1/30 s frames, design resolution 960 x 640 (exact fit), "launches"
// counted up, "day" = the local day of the year, music "music/theme.mp3", the
// Java query GetBannerHeight "()I" of "host/TestActivity" stored as "banner"
// (-1 when the lookup fails), then the scene HostTestScene:
//   bg              960 x 640 box
//   bg/hut_0..2     100 x 100 boxes at (100, 100), (400, 300), (800, 500)
//   bg/door         hidden box at (600, 50)
// A touch that begins on a hut stores "pressed" = its number and plays
// "sounds/tap.mp3"; its end stores "released" = the hut under the finger
// (-1: none) and "moves" = the moves seen; a cancel stores "cancelled" = true.
// Ending on hut 1 stores "draw" = one draw of the random source; a touch
// pressed and released on hut 2 fades (0.5 s) to HostTestNext. The back key
// counts "backs" up.
//
// HostTestNext: at its entry an HTTP request "http://host.test/ping" whose
// completion stores "http" = the status (-2: no response); a tap on
// "exit" (box at (0, 0)) asks to end the app, on "web" (box at (860, 540))
// opens "https://example.org/".
#include <memory>

#include "engine/base/Color.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

namespace headless {

/// A node that fills its content rectangle with one colour.
class TestBox : public engine::Node {
public:
    static TestBox* create(const std::string& name, engine::Rect rect, engine::Color4B color);
    void draw(engine::Renderer& renderer, const engine::Affine& world, uint8_t alpha) override;
    const char* typeName() const override { return "TestBox"; }

    engine::Color4B color;
};

class HostTestScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    bool init() override;
    void onEnter() override;

private:
    int hutAt(engine::Vec2 design) const;
    engine::Node* huts_[3] = {};
    int pressed_ = -1;
    int moves_ = 0;
};

class HostTestNext : public engine::Layer {
public:
    static engine::Scene* createScene();
    bool init() override;
    void onEnter() override;
};

class HostTestApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace headless
