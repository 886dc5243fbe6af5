#include "framework/loadBanner.h"

#include "bridge/NDKHelper.h"
#include "core/GameLog.h"
#include "core/SettingsKeys.h"
#include "engine/storage/UserStore.h"

loadBanner::~loadBanner() = default;

void loadBanner::setSceneScale(engine::Node* layer) {
    bannerLayer_ = layer;
    engine::UserStore& store = *engine::UserStore::getInstance();
    bool squeeze = store.getBoolForKey(keys::scaleY, false);
    bool allowed = store.getBoolForKey(keys::bannerAllowed, false);
    if (squeeze) {
        SendMessageWithParams("showAd", nullptr);
        float scale = 1.0f;
        bannerSceneScale(store.getIntegerForKey(keys::adData), scale);
        if (!layer) return;
        layer->setAnchorPoint({0, 0});
        layer->setScaleY(scale);
    } else if (allowed) {
        gameLog("banner allowed, no banner height yet: asking for a banner");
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
