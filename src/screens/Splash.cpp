/*
 * Runs the loading screen as a chain of timed steps on one layer. init() resets stored promotion
 * state and calls showLoading(), which builds the layout and must have set the bar before it calls
 * makeLoad(). makeLoad() then reschedules itself until the bar is full and changes scene.
 */
#include "screens/Splash.h"

#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/input/EventDispatcher.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/ProgressBar.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/loadBanner.h"
#include "screens/MainMenu.h"

bool Splash::init() {
    if (!loadAd::init()) return false;
    engine::Context::current()->service<engine::TextureCache>().removeAllTextures();

    engine::UserStore& store = *engine::UserStore::getInstance();
    // Overwrites whatever an earlier run stored, so each pass through this scene starts from the
    // same values.
    for (const char* key : {keys::rulesMetaResponce, keys::rulesExitMetaResponce, keys::exitImagePath,
                            keys::adImagePath, keys::newImagePath})
        store.setStringForKey(key, keys::kNoData);
    store.setBoolForKey(keys::laodingImages, true);
    store.setBoolForKey(keys::downloadAdImageComplete, false);
    store.setBoolForKey(keys::downloadExitImageComplete, false);
    store.setBoolForKey(keys::downloadThumbImageComplete, false);

    runBannerRoutine(this);
    setTag(kTag);
    showLoading();
    return true;
}

void Splash::showLoading() {
    disableSceneTouch();
    setSceneScale(this);
    loading_ = engine::loadLayout("loadingSc.csb");
    addChild(loading_, 20);
    bar_ = engine::findNodeAs<engine::ProgressBar>(loading_, "LoadingBar_0");
    if (!bar_) {
        // The loader has named the missing bar; an unseen one still paces the
        // loading, so the title scene comes.
        bar_ = engine::ProgressBar::create();
        loading_->addChild(bar_);
    }
    title_ = engine::ParticleSystem::create("Adloading/title.plist");
    title_->setPosition(480, 426);
    loading_->addChild(title_, 2);
    title_->resetSystem();
    makeLoad();
}

void Splash::makeLoad() {
    bar_->setPercent(bar_->getPercent() + kStep);
    // The exact comparison relies on the bar's clamp: from 0, 66 steps of 1.5 give 99, and the
    // 67th would give 100.5 but is held at 100, about 6.6 s after the first.
    if (bar_->getPercent() == 100) {
        enableSceneTouch();
        // Must come before createScene(), or listeners the new scene registers while being built
        // would be removed too.
        engine::EventDispatcher::getInstance()->removeAllEventListeners();
        runScene(MainMenu::createScene());
        return;
    }
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kStepDelay), engine::CallFunc::create([this] { makeLoad(); })}));
}
