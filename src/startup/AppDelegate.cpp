#include "startup/AppDelegate.h"

#include "bridge/AdHelper.h"
#include "bridge/NDKHelper.h"
#include "core/GameLog.h"
#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "framework/loadBanner.h"
#include "screens/Policy.h"

engine::Size ResolutionSize;
float Device_Resosultion_Height = 0;

namespace {

constexpr const char* kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};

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

    director->runWithScene(boot);
    return true;
}

void AppDelegate::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

void AppDelegate::GetBannerHeight(engine::Node* layer) {
    if (!layer) return;
    if (AdHelper::ISBannerLoaded() && !AdHelper::BannerAdVisibility()) AdHelper::ShowBannerAd();
    if (layer->getScaleY() >= 1.0f && AdHelper::BannerAdVisibility()) {
        float banner = static_cast<float>(AdHelper::Get_Banner_Height());
        if (bannerFits(banner, Device_Resosultion_Height)) {
            layer->setAnchorPoint({0.5f, 1.0f});
            layer->setPositionY(0);
            layer->setScaleY(layer->getScaleY() - banner / Device_Resosultion_Height);
        } else {
            gameLog("banner of %.0f pixels on a screen %.0f pixels high: scene not squeezed", banner,
                    Device_Resosultion_Height);
        }
    }
    if (!AdHelper::BannerAdVisibility()) {
        layer->setAnchorPoint({0.5f, 0.0f});
        layer->setPositionY(0);
        layer->setScaleY(1.0f);
    }
}

void runBannerRoutine(engine::Node* layer) {
    if (!layer) return;
    AppDelegate::GetBannerHeight(layer);
    layer->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::CallFunc::create([layer] { AppDelegate::GetBannerHeight(layer); })})));
}
