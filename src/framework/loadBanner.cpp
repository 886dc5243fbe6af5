/*
 * Makes room for a banner in two separate ways. setSceneScale works once per call from stored
 * settings, scaling about the bottom left corner, and loadBannerAd leads to it; bannerRoutine
 * follows the live banner state through AdHelper, and runBannerRoutine repeats it. Both write the
 * layer's anchor and vertical scale, so on one layer the later call decides.
 */
#include "framework/loadBanner.h"

#include "bridge/AdHelper.h"
#include "bridge/NDKHelper.h"
#include "core/GameLog.h"
#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/storage/UserStore.h"

float Device_Resosultion_Height = 0;

namespace {

enum class SqueezeDecision { Nothing, Squeeze, Request };

// What the scene squeeze decided last in this run (a context service): every
// scene runs it, and its request line says something only when that changes.
struct LastSqueezeDecision {
    // Starting at Nothing, a first call that decides Request counts as a change, while a first
    // call that decides Nothing does not.
    SqueezeDecision value = SqueezeDecision::Nothing;
};

/// Records `now` as the latest decision; whether it differs from the one before.
bool decisionChanged(SqueezeDecision now) {
    engine::Context* context = engine::Context::current();
    // Without a context nothing can be remembered, so each call reports a change.
    if (!context) return true;
    SqueezeDecision& last = context->service<LastSqueezeDecision>().value;
    bool changed = last != now;
    last = now;
    return changed;
}

}  // namespace

loadBanner::~loadBanner() = default;

void loadBanner::setSceneScale(engine::Node* layer) {
    bannerLayer_ = layer;
    engine::UserStore& store = *engine::UserStore::getInstance();
    bool squeeze = store.getBoolForKey(keys::scaleY, false);
    bool allowed = store.getBoolForKey(keys::bannerAllowed, false);
    // Squeeze is recorded too, although only Request logs, so that Request, Squeeze, Request logs
    // the second request again.
    bool changed = decisionChanged(squeeze   ? SqueezeDecision::Squeeze
                                   : allowed ? SqueezeDecision::Request
                                             : SqueezeDecision::Nothing);
    if (squeeze) {
        // Sent before the null test below, so it goes out even when there is no layer to scale.
        SendMessageWithParams("showAd", nullptr);
        float scale = 1.0f;
        bannerSceneScale(store.getIntegerForKey(keys::adData), scale);
        if (!layer) return;
        layer->setAnchorPoint({0, 0});
        layer->setScaleY(scale);
    } else if (allowed) {
        if (changed) gameLog("banner allowed, no banner height yet: asking for a banner");
        engine::ValueMap params{{"bundleid", "loadADMob"}};
        SendMessageWithParams("loadAdMobBanner", &params);
    }
}

void loadBanner::loadBannerAd(engine::Node* layer) {
    if (engine::UserStore::getInstance()->getBoolForKey(keys::scaleY, false)) {
        setSceneScale(layer);
        return;
    }
    engine::ValueMap params{{"bundleid", "loadADMob"}};
    SendMessageWithParams("loadAdMobBanner", &params);
}

void bannerRoutine(engine::Node* layer) {
    if (!layer) return;
    if (AdHelper::ISBannerLoaded() && !AdHelper::BannerAdVisibility()) AdHelper::ShowBannerAd();
    // The scale test stops the squeeze from adding up at each run: a 100 pixel banner on a 1000
    // pixel screen takes 1.0 to 0.9, and the next run skips 0.9.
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
    // Holds at each run without a visible banner, so a scale given by setSceneScale is also put
    // back to 1.0.
    if (!AdHelper::BannerAdVisibility()) {
        layer->setAnchorPoint({0.5f, 0.0f});
        layer->setPositionY(0);
        layer->setScaleY(1.0f);
    }
}

void runBannerRoutine(engine::Node* layer) {
    if (!layer) return;
    bannerRoutine(layer);
    // The repeat waits first, hence the direct call above. A second call for the same layer would
    // add a second repeat.
    layer->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::CallFunc::create([layer] { bannerRoutine(layer); })})));
}
