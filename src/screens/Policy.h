#pragma once
// The boot scene: rewrites the boot defaults of the settings at every launch
// and hands over to the loading scene 0.4 s after it has entered.
#include "engine/scene/Scene.h"
#include "framework/SceneFactory.h"
#include "framework/loadAd.h"

class Policy : public loadAd {
public:
    static Policy* create() { return createLayer<Policy>(); }
    static engine::Scene* createScene() { return createSceneWith<Policy>(); }

    /// Empties the texture cache and writes the boot defaults, in this order:
    /// "scaleY" false, "adData" 0, "soundState" true, "effectState" true,
    /// "firstStart" true, "touchState" true, "bannerAllowed" false,
    /// "useCase" 2, "load" 5, "show" 1. No listener, no banner routine.
    bool init() override;
    /// After 0.4 s (an action of this layer), the loading scene through
    /// Animations::runScene.
    void onEnterTransitionDidFinish() override;

    static constexpr float kBootDelay = 0.4f;
};
