/*
 * A small two-scene app that gives the host something to drive and leaves traces a script can
 * check. The first scene writes touches, back keys, a random draw and a Java answer to the user
 * store as settings, and moves to the second when hut 2 is both pressed and released. The second
 * sends an HTTP request on entering, stores its result, and has boxes that end the app or open a
 * URL. Since the results are settings, expect setting can read them without access to the scene's
 * fields.
 */
#include "hosts/headless/TestScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Clock.h"
#include "engine/platform/ExitRequest.h"
#include "engine/platform/JavaSide.h"
#include "engine/platform/Random.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/HeadlessHost.h"

namespace headless {

using engine::Vec2;

// The rectangle's origin becomes the position and its size the content size, both in the parent's
// coordinates. Returns null when the box cannot be made.
TestBox* TestBox::create(const std::string& name, engine::Rect rect, engine::Color4B color) {
    TestBox* box = engine::makeAutoreleased<TestBox>();
    if (!box) return nullptr;
    box->setName(name);
    box->setPosition(rect.origin);
    box->setContentSize(rect.size);
    box->color = color;
    return box;
}

void TestBox::draw(engine::Renderer& renderer, const engine::Affine& world, uint8_t alpha) {
    engine::Color4B c = color;
    // Scales the box's own alpha by the inherited one. The product is computed as int, so it does
    // not wrap before the division: 128 and 128 give 16384 / 255, cut to 64.
    c.a = static_cast<uint8_t>(c.a * alpha / 255);
    renderer.fillQuad(getContentSize(), world, c);
}

namespace {

// A null layer still yields a scene, only an empty one.
engine::Scene* wrap(engine::Layer* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

// The rectangle of `node` in world coordinates holds `p`.
bool hits(const engine::Node* node, Vec2 p) {
    const engine::Node* parent = node->getParent();
    // The bounding box is expressed in the parent's space, so the world point is converted there
    // first. A node without a parent is tested with the point as given.
    Vec2 local = parent ? parent->convertToNodeSpace(p) : p;
    return node->getBoundingBox().containsPoint(local);
}

engine::UserStore& settings() { return *engine::UserStore::getInstance(); }

}  // namespace

engine::Scene* HostTestScene::createScene() { return wrap(engine::makeAutoreleased<HostTestScene>()); }

bool HostTestScene::init() {
    if (!Layer::init()) return false;
    TestBox* bg = TestBox::create("bg", {0, 0, 960, 640}, {40, 40, 40, 255});
    addChild(bg);
    const Vec2 places[3] = {{100, 100}, {400, 300}, {800, 500}};
    const engine::Color4B colours[3] = {{220, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 220, 255}};
    for (int i = 0; i < 3; ++i) {
        // The array index is the hut's identity: hutAt returns it, and it is the number stored
        // under pressed and released.
        huts_[i] = TestBox::create("hut_" + std::to_string(i), {places[i], {100, 100}}, colours[i]);
        bg->addChild(huts_[i]);
    }
    TestBox* door = TestBox::create("door", {600, 50, 80, 120}, {200, 200, 0, 255});
    // The door starts hidden, and hutAt does not look at it, so a touch there counts as no hut.
    door->setVisible(false);
    bg->addChild(door);

    auto* touch = engine::TouchListener::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        // Remembers where the touch began for the end handler and restarts the move count. A press
        // outside the huts stores -1 and plays no sound.
        pressed_ = hutAt(t->getLocation());
        moves_ = 0;
        settings().setIntegerForKey("pressed", pressed_);
        if (pressed_ >= 0) engine::AudioEngine::getInstance()->playEffect("sounds/tap.mp3");
        return true;
    };
    touch->onTouchMoved = [this](engine::Touch*, engine::Event*) { ++moves_; };
    touch->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
        int released = hutAt(t->getLocation());
        settings().setIntegerForKey("released", released);
        settings().setIntegerForKey("moves", moves_);
        // Only a release on hut 1 takes a random draw, wherever the press was. A drag from (150,
        // 150) to (450, 350) stores pressed 0 and released 1, and writes draw.
        if (released == 1) settings().setIntegerForKey("draw", engine::Random::getInstance()->rand());
        // Both ends must be on hut 2, so dragging onto it from elsewhere does not change the
        // scene.
        if (released == 2 && pressed_ == 2)
            engine::Director::getInstance()->replaceScene(HostTestNext::createScene(), 0.5f);
    };
    // A cancelled touch writes just this flag; released and moves keep the values of an earlier
    // touch.
    touch->onTouchCancelled = [](engine::Touch*, engine::Event*) { settings().setBoolForKey("cancelled", true); };
    engine::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(touch, this);

    auto* keys = engine::KeyboardListener::create();
    keys->onKeyReleased = [](engine::KeyCode code, engine::Event*) {
        if (code == engine::KeyCode::Back) settings().setIntegerForKey("backs", settings().getIntegerForKey("backs") + 1);
    };
    engine::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void HostTestScene::onEnter() {
    Layer::onEnter();
    // Stays -1 when there is no Java side or the method lookup fails, so a script can tell a
    // missing method from a height of 0.
    int banner = -1;
    if (engine::JavaSide* java = engine::JavaSide::get()) {
        engine::MethodInfo info;
        if (java->getStaticMethodInfo(info, "host/TestActivity", "GetBannerHeight", "()I"))
            banner = java->callStaticInt(info);
    }
    settings().setIntegerForKey("banner", banner);
}

// Returns the first hut holding the point, or -1 for none; (450, 350) lies in the hut at (400,
// 300) and gives 1.
int HostTestScene::hutAt(Vec2 design) const {
    for (int i = 0; i < 3; ++i)
        if (hits(huts_[i], design)) return i;
    return -1;
}

engine::Scene* HostTestNext::createScene() { return wrap(engine::makeAutoreleased<HostTestNext>()); }

bool HostTestNext::init() {
    if (!Layer::init()) return false;
    TestBox* exitBox = TestBox::create("exit", {0, 0, 100, 100}, {250, 250, 250, 255});
    TestBox* web = TestBox::create("web", {860, 540, 100, 100}, {0, 160, 160, 255});
    addChild(exitBox);
    addChild(web);
    auto* touch = engine::TouchListener::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Only the release point decides; the press may have been anywhere. The boxes sit in opposite
    // corners, so one release cannot hit both.
    touch->onTouchEnded = [exitBox, web](engine::Touch* t, engine::Event*) {
        if (hits(exitBox, t->getLocation())) engine::requestExit();
        if (hits(web, t->getLocation())) engine::openURL("https://example.org/");
    };
    engine::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(touch, this);
    return true;
}

void HostTestNext::onEnter() {
    Layer::onEnter();
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl("http://host.test/ping");
    request->setOwner(this);
    request->setResponseCallback([](engine::HttpClient*, engine::HttpResponse* response) {
        // A null response is stored as -2, which keeps it apart from an HTTP status code.
        settings().setIntegerForKey("http", response ? static_cast<int>(response->getResponseCode()) : -2);
    });
    engine::HttpClient::getInstance()->send(request);
}

bool HostTestApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // An existing view is kept and one is created only when there is none; the design size set
    // below needs a view.
    if (!director->getOpenGLView()) director->setOpenGLView(engine::GLView::create("hostTest"));
    // At 30 frames a second, the two frames of a tap take about 0.067 seconds.
    director->setAnimationInterval(1.0 / 30);
    director->getOpenGLView()->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ExactFit);
    // Counts on from the stored value, so a relaunch on the same store raises it by one.
    settings().setIntegerForKey("launches", settings().getIntegerForKey("launches") + 1);
    // tm_yday counts from 0, so 1 January stores 0 and 1 February stores 31.
    settings().setIntegerForKey("day", engine::Clock::getInstance()->localTime().tm_yday);
    engine::AudioEngine::getInstance()->playBackgroundMusic("music/theme.mp3");
    director->runWithScene(HostTestScene::createScene());
    return true;
}

void HostTestApp::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }
void HostTestApp::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

std::shared_ptr<engine::Application> makeTestSceneApp() { return std::make_shared<HostTestApp>(); }

}  // namespace headless
