#pragma once
// The loading scene: resets the promotion cache, fills the loading bar of
// "loadingSc.csb" by 1.5 % every 0.1 s with the touch gate closed, then opens
// the gate and changes to the title scene.
#include "engine/scene/Scene.h"
#include "framework/SceneFactory.h"
#include "framework/loadAd.h"

namespace engine {
class Node;
class ParticleSystem;
class ProgressBar;
}  // namespace engine

class Splash : public loadAd {
public:
    static Splash* create() { return createLayer<Splash>(); }
    static engine::Scene* createScene() { return createSceneWith<Splash>(); }

    /// Empties the texture cache; resets the promotion cache ("NULL" texts,
    /// "laodingImages" true, the three download flags false); starts the
    /// banner routine; tags the layer 1000; showLoading().
    bool init() override;
    /// Closes the touch gate, applies the scene squeeze to this layer, adds the
    /// loading layout at z-order 20 with the title particles at (480, 426) on
    /// it (z-order 2), and takes the first bar step at once. A layout without
    /// the bar (logged by the loader) gets an invisible one starting at 0.
    void showLoading();
    /// One bar step: percentage + 1.5 (the bar clamps at 100). At exactly 100:
    /// opens the touch gate, removes every event listener and changes to the
    /// title scene; otherwise the next step follows in 0.1 s (an action of this
    /// layer, so it waits while the scene does not run).
    void makeLoad();

    engine::Node* getLoadingNode() const { return loading_; }
    engine::ProgressBar* getLoadingBar() const { return bar_; }
    engine::ParticleSystem* getTitleParticles() const { return title_; }

    static constexpr int kTag = 1000;
    static constexpr float kStep = 1.5f;
    static constexpr float kStepDelay = 0.1f;

private:
    engine::Node* loading_ = nullptr;  // owned by the scene graph
    engine::ProgressBar* bar_ = nullptr;
    engine::ParticleSystem* title_ = nullptr;
};
