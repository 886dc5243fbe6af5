/*
 * Brings the game up on the engine and stops or restarts its animation as the application goes to
 * the background and returns. The launch method does nearly all the work in one fixed order: view,
 * screen size, design resolution, search paths, message inbox, boot scene, settings, run. The
 * screen size ends up in the global ResolutionSize, and the settings go through the engine's
 * UserStore.
 */
#include "startup/AppDelegate.h"

#include "bridge/NDKHelper.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "framework/loadBanner.h"
#include "screens/Policy.h"

engine::Size ResolutionSize;

namespace {

constexpr const char* kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};

// Stores the time of the first launch; the IsOneTime flag makes later launches return at the top.
// tm_year counts from 1900 and tm_yday from 0, so a first run on 1 February 2000 puts 100 under
// FirstHour and 31 under FirstDate.
void recordFirstRun(engine::UserStore& store) {
    if (store.getBoolForKey(keys::IsOneTime)) return;
    store.setBoolForKey(keys::IsOneTime, true);
    std::tm local = engine::Clock::getInstance()->localTime();
    store.setIntegerForKey(keys::FirstHour, local.tm_year);
    store.setIntegerForKey(keys::FirstDate, local.tm_yday);
    store.setIntegerForKey(keys::FirstMail, 0);
    store.flush();
}

}  // namespace

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisamplingCount = 0;
    engine::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        view = engine::GLView::create("thisGame");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 30);

    ResolutionSize = director->getVisibleSize();
    Device_Resosultion_Height = ResolutionSize.height;
    // Exact fit scales each axis on its own: a 1280 by 720 screen stretches x by 1.333 and y by
    // 1.125.
    view->setDesignResolutionSize(kDesignSize.width, kDesignSize.height, engine::ResolutionPolicy::ExactFit);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const char* path : kSearchPaths) files->addSearchPath(path);

    // Java messages reach the game through this context from now on.
    MessageInbox::attach();

    // The boot scene's build step writes the boot defaults, before the
    // start-up settings below.
    engine::Scene* boot = Policy::createScene();
    engine::UserStore& store = *engine::UserStore::getInstance();
    store.setBoolForKey(keys::isAdLoaded, false);
    store.setBoolForKey(keys::unityAdLoaded, false);
    SendMessageWithParams("loadAdMobBanner", nullptr);
    recordFirstRun(store);

    // The scene was built earlier but runs only now, once the settings above are written.
    director->runWithScene(boot);
    return true;
}

void AppDelegate::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

void AppDelegate::GetBannerHeight(engine::Node* layer) { bannerRoutine(layer); }
