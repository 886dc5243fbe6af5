#include "framework/loadBanner.h"

#include "bridge/NDKHelper.h"
#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "engine/storage/UserStore.h"
#include "framework/GameLog.h"
#include "framework/SettingsKeys.h"

namespace {

enum class SqueezeDecision { Nothing, Squeeze, Request };

// What the scene squeeze decided last in this run (a context service): every
// scene runs it, and its request line says something only when that changes.
struct LastSqueezeDecision {
    SqueezeDecision value = SqueezeDecision::Nothing;
};

/// Records `now` as the latest decision; whether it differs from the one before.
bool decisionChanged(SqueezeDecision now) {
    engine::Context* context = engine::Context::current();
    if (!context) return true;
    SqueezeDecision& last = context->service<LastSqueezeDecision>().value;
    bool changed = last != now;
    last = now;
    return changed;
}

}  // namespace

loadBanner::~loadBanner() = default;

bool bannerSceneScale(int bannerPixels, float& scale) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    float pixelsPerUnit = view ? view->getScaleY() : 1.0f;
    int deviceHeight = static_cast<int>(pixelsPerUnit * director->getWinSizeInPixels().height);
    gameLog("ad size form java %f", static_cast<float>(bannerPixels));
    gameLog("device scene height %d", deviceHeight);
    scale = 1.0f;
    if (!bannerFits(static_cast<float>(bannerPixels), static_cast<float>(deviceHeight))) {
        gameLog("banner of %d pixels on a screen %d pixels high: scene not squeezed", bannerPixels, deviceHeight);
        return false;
    }
    scale = 1.0f - static_cast<float>(bannerPixels) / static_cast<float>(deviceHeight);
    gameLog("scale of scene %f", scale);
    return true;
}

void loadBanner::setSceneScale(engine::Node* layer) {
    bannerLayer_ = layer;
    engine::UserStore& store = *engine::UserStore::getInstance();
    bool squeeze = store.getBoolForKey(keys::scaleY, false);
    bool allowed = store.getBoolForKey(keys::bannerAllowed, false);
    bool changed = decisionChanged(squeeze   ? SqueezeDecision::Squeeze
                                   : allowed ? SqueezeDecision::Request
                                             : SqueezeDecision::Nothing);
    if (squeeze) {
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
