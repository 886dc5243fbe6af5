/*
 * Builds and tears down the world the frame tests run in, and turns design coordinates into
 * touches. The four touch calls all go through send, which converts the point to view coordinates,
 * hands the event to the dispatcher and ticks once, so the event has been delivered when the call
 * returns.
 */
#include "game/frame/FrameFixture.h"

#include "engine/action/ActionManager.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "startup/AppDelegate.h"

namespace {

// The search folders the application adds at start-up.
constexpr const char* kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};

}  // namespace

FrameWorld::FrameWorld() : GameContext({960, 640}) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable_.path());
    for (const char* path : kSearchPaths) files->addSearchPath(path);

    engine::GLView* view = engine::GLView::createWithFrameSize("frame-test", {960, 640});
    // The frame and the design area have the same size, so ExactFit scales both axes by 1.
    view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ExactFit);
    director.setOpenGLView(view);
    ResolutionSize = {960, 640};
    Device_Resosultion_Height = 640;
}

FrameWorld::~FrameWorld() {
    director.end();
    // The director was given only a raw pointer, and renderer_ is destroyed once this body ends,
    // so the pointer has to be cleared here.
    director.setRenderer(nullptr);
    // A node freed while the action manager drops everything can make it skip
    // entries; drop until none is left, so no node outlives the context's
    // action manager.
    while (context.actions().getNumberOfRunningActions() > 0) context.actions().removeAllActions();
    Device_Resosultion_Height = 0;
    ResolutionSize = {};
}

void FrameWorld::useRenderer(engine::Size pixels) {
    renderer_ = std::make_unique<engine::SoftwareRenderer>(pixels);
    director.setRenderer(renderer_.get());
}

engine::Vec2 FrameWorld::toView(engine::Vec2 design) const { return director.getOpenGLView()->convertToView(design); }

// The touch id is 1 for every event, so a press and the release after it belong to the same
// finger.
void FrameWorld::send(void (engine::EventDispatcher::*entry)(int, engine::Vec2), engine::Vec2 design) {
    (engine::EventDispatcher::getInstance()->*entry)(1, toView(design));
    tick();
}

void FrameWorld::press(engine::Vec2 design) { send(&engine::EventDispatcher::touchBegan, design); }
void FrameWorld::move(engine::Vec2 design) { send(&engine::EventDispatcher::touchMoved, design); }
void FrameWorld::release(engine::Vec2 design) { send(&engine::EventDispatcher::touchEnded, design); }
void FrameWorld::cancel(engine::Vec2 design) { send(&engine::EventDispatcher::touchCancelled, design); }

void FrameWorld::tap(engine::Vec2 design) {
    press(design);
    release(design);
}
