// The monkey on small apps of its own, each with one fault it must find (or
// none): what it reports, that the report carries the seed and its last
// events, and that a seed plays the same game again.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/Monkey.h"
#include "hosts/headless/TestScene.h"

namespace {

using headless::TestBox;

// A scene of four boxes; `onTouch` (when set) is its swallowing touch listener.
class BoxScene : public engine::Layer {
public:
    // The listener looks this up at each touch, not when it is registered, so an empty one still
    // leaves a scene that takes touches and does nothing with them.
    std::function<void(BoxScene&)> onTouch;
    // Read once, in onEnter, so it must be set before the scene runs; a later change has no
    // effect.
    bool listens = true;

    void onEnter() override {
        Layer::onEnter();
        // The boxes get x = 100, 300, 500 and 700, each 120 wide, so they stay 80 apart and inside
        // the 960 wide design.
        for (int i = 0; i < 4; ++i)
            addChild(TestBox::create("box_" + std::to_string(i), {100.0f + 200 * i, 200, 120, 120}, {90, 90, 200, 255}));
        if (!listens) return;
        auto* touch = engine::TouchListener::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            if (onTouch) onTouch(*this);
            return true;
        };
        engine::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(touch, this);
    }
};

class BoxApp : public engine::Application {
public:
    explicit BoxApp(std::function<void(BoxScene&)> setUp) : setUp_(std::move(setUp)) {}
    bool applicationDidFinishLaunching() override {
        auto* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("monkey"));
        director->getOpenGLView()->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ExactFit);
        auto* layer = engine::makeAutoreleased<BoxScene>();
        // The set-up must come before runWithScene: the layer is not yet in a running scene, so
        // its onEnter will see the chosen `listens`.
        setUp_(*layer);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::function<void(BoxScene&)> setUp_;
};

// What a play leaves behind, copied out because the monkey and its host end with play().
struct Played {
    int status;
    std::string fault, printed;
    size_t history;
    std::string lastEvent;
};

// Plays `seconds` with `seed` on the app `setUp` makes; `afterBoot` may touch
// the host first.
Played play(std::function<void(BoxScene&)> setUp, double seconds, uint64_t seed,
            std::function<void(headless::HeadlessHost&)> afterBoot = nullptr) {
    headless::HostOptions options;
    options.draw = false;
    options.makeApp = [setUp] { return std::make_shared<BoxApp>(setUp); };
    headless::HeadlessHost host(options);
    // Not ASSERT_TRUE, which GoogleTest allows only in functions returning void.
    EXPECT_TRUE(host.boot());
    if (afterBoot) afterBoot(host);
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    headless::MonkeyOptions m;
    m.seconds = seconds;
    m.seed = seed;
    m.out = out;
    headless::Monkey monkey(host, m);
    // Braced initialisers are evaluated left to right, so run() has finished before the fault and
    // the history are read. `printed` starts empty because the stream is still open.
    Played p{monkey.run(), monkey.fault(), "", monkey.history().size(),
             monkey.history().empty() ? "" : monkey.history().back()};
    // open_memstream guarantees `text` and `size` only after a flush or close, so the close must
    // come before the copy. The buffer is then the caller's to free.
    std::fclose(out);
    p.printed = text ? text : "";
    std::free(text);
    return p;
}

TEST(Monkey, FindsAStuckOrLeakingSceneAndReportsTheSeedAndItsLastEvents) {
    struct Case {
        const char* what;
        std::function<void(BoxScene&)> setUp;
        // Runs on the booted host, for a fault that is set in its store rather than in the scene.
        std::function<void(headless::HeadlessHost&)> afterBoot;
        const char* fault;  // part of the fault; null: none
    };
    const Case cases[] = {
        {"a sound scene", [](BoxScene&) {}, nullptr, nullptr},
        {"the touch gate held closed", [](BoxScene&) {},
         [](headless::HeadlessHost& h) { h.store().setBoolForKey("touchState", false); }, "touch gate"},
        {"the gate closed by a touch, never opened",
         [](BoxScene& s) { s.onTouch = [](BoxScene&) { engine::UserStore::getInstance()->setBoolForKey("touchState", false); }; },
         nullptr, "touch gate"},
        {"no touch listener", [](BoxScene& s) { s.listens = false; }, nullptr, "no touch listener"},
        {"nodes added at every touch",
         [](BoxScene& s) { s.onTouch = [](BoxScene& self) { for (int i = 0; i < 5; ++i) self.addChild(engine::Node::create()); }; },
         nullptr, "nodes grew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Played p = play(c.setUp, 150, 7, c.afterBoot);
        if (!c.fault) {
            EXPECT_EQ(p.status, 0) << p.printed;
            EXPECT_NE(p.printed.find("monkey: seed 7, 150.0 s of game time"), std::string::npos) << p.printed;
            continue;
        }
        EXPECT_EQ(p.status, 1);
        EXPECT_NE(p.fault.find(c.fault), std::string::npos) << p.fault;
        EXPECT_NE(p.printed.find("(seed 7)"), std::string::npos) << p.printed;
        // Every faulty case must end with exactly 50 events kept. This also keeps the next check
        // meaningful, as an empty last event would be found in any text.
        EXPECT_EQ(p.history, 50u);
        EXPECT_NE(p.printed.find(p.lastEvent), std::string::npos) << "the last event is printed";
    }
}

TEST(Monkey, ASeedPlaysTheSameGameAgainAndAnotherSeedAnotherGame) {
    // One node a touch, against five in the test above, so the play gets 400 s instead of 150.
    auto leak = [](BoxScene& s) { s.onTouch = [](BoxScene& self) { self.addChild(engine::Node::create()); }; };
    Played a = play(leak, 400, 11), b = play(leak, 400, 11), c = play(leak, 400, 12);
    ASSERT_EQ(a.status, 1);
    // The whole text is compared, so nothing from the first play may carry over into the second,
    // though both run in one process.
    EXPECT_EQ(a.printed, b.printed);
    EXPECT_NE(a.printed, c.printed);
}

TEST(MonkeyDeathTest, ACrashPrintsTheSeedAndTheLastEvents) {
    // This style runs the test binary again for the child instead of only forking, so the child
    // does not inherit a process in which other tests have played.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto crash = [](BoxScene& s) {
        s.onTouch = [](BoxScene& self) {
            // The first touch finds the four boxes, 4 > 4 is false, and a fifth child is added;
            // the next finds 5 and aborts.
            if (self.getChildrenCount() > 4) std::abort();  // the second touch
            self.addChild(engine::Node::create());
        };
    };
    // The pattern is matched against the child's stderr, so the crash report must go there and not
    // to the memory stream play() passes as `out`. The scene's start must be the first event
    // listed.
    EXPECT_DEATH(play(crash, 100, 5), "monkey: crashed \\(seed 5\\); its last events:\n  [0-9.]+ scene starts");
}

}  // namespace
