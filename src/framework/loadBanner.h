#pragma once
// The base layer of every scene: squeezes a scene layer vertically so that a
// banner ad leaves the design area visible; and the banner routine the scenes
// run on their layers.
#include "bridge/BannerScale.h"
#include "engine/scene/Layer.h"

class loadBanner : public engine::Layer {
public:
    ~loadBanner() override;

    /// The scene squeeze, absolute: when "scaleY" is set, gives `layer`
    /// anchor (0, 0) and the vertical scale 1 - "adData" / device height, the
    /// device height being the view's vertical scale factor times the window
    /// height in pixels (the screen height under the exact-fit resolution). A
    /// banner height that is 0 or less, or not below the device height, leaves
    /// the scale at 1.0 (logged). Without "scaleY", with "bannerAllowed" set,
    /// it only asks for a banner, with one log line when the call before it in
    /// this run decided otherwise (or there was none). Remembers `layer` as
    /// this object's banner layer either way. Engine thread.
    void setSceneScale(engine::Node* layer);
    /// With "scaleY" set, setSceneScale(layer); otherwise nothing (the banner
    /// request it would send goes nowhere in this build).
    void loadBannerAd(engine::Node* layer);

    /// The layer last given to setSceneScale (null before).
    engine::Node* getBannerLayer() const { return bannerLayer_; }

private:
    engine::Node* bannerLayer_ = nullptr;  // not retained: the scene owns it
};

/// The screen height in pixels, set by the application object at start (the
/// height of its ResolutionSize). The banner routine divides by it (it never
/// does when it is 0 or less).
extern float Device_Resosultion_Height;

/// The banner routine, run on a scene layer at its build and then every
/// 0.5 s: shows a loaded banner that is hidden; squeezes an unsqueezed
/// `layer` about its top centre (anchor (0.5, 1), y 0) by the banner's
/// share of Device_Resosultion_Height while the banner is visible; and
/// restores scale 1.0 with anchor (0.5, 0) and y 0 once it is hidden. A
/// banner height that is 0 or less, or not below the screen height,
/// squeezes nothing (logged; tried again at the next run). Null `layer`:
/// nothing.
void bannerRoutine(engine::Node* layer);

/// What every scene that shows banners does at build time: runs the banner
/// routine on `layer` now, then every 0.5 s as an action of `layer` (it stops
/// with the layer's actions).
void runBannerRoutine(engine::Node* layer);
