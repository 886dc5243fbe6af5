/*
 * Puts the stored settings back to fixed starting values while the scene is built and, once its
 * entry transition has finished, waits briefly and moves on to the loading scene.
 */
#include "screens/Policy.h"

#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/render/Texture.h"
#include "engine/storage/UserStore.h"
#include "screens/Splash.h"

bool Policy::init() {
    if (!loadAd::init()) return false;
    engine::Context::current()->service<engine::TextureCache>().removeAllTextures();
    engine::UserStore& store = *engine::UserStore::getInstance();
    store.setBoolForKey(keys::scaleY, false);
    store.setIntegerForKey(keys::adData, 0);
    // Both sound settings go back to on whenever this step runs, whatever was stored before.
    store.setBoolForKey(keys::soundState, true);
    store.setBoolForKey(keys::effectState, true);
    store.setBoolForKey(keys::firstStart, true);
    store.setBoolForKey(keys::touchState, true);
    store.setBoolForKey(keys::bannerAllowed, false);
    store.setIntegerForKey(keys::useCase, 2);
    store.setIntegerForKey(keys::load, 5);
    store.setIntegerForKey(keys::show, 1);
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // Splash is created inside the callback, when the delay ends, so its build step runs after the
    // defaults have been written.
    runAction(engine::Sequence::create({engine::DelayTime::create(kBootDelay),
                                        engine::CallFunc::create([this] { runScene(Splash::createScene()); })}));
}
