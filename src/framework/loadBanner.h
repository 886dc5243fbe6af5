#pragma once
// The base layer of every scene: squeezes a scene layer vertically so that a
// banner ad leaves the design area visible.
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

/// The vertical scale that leaves a strip of `bannerPixels` screen pixels free
/// on the current view, as setSceneScale applies it, with its log lines ("ad
/// size form java %f", "device scene height %d", "scale of scene %f"). A
/// height that is 0 or less or not below the device height squeezes nothing:
/// `scale` becomes 1.0, one line says why, and the result is false.
bool bannerSceneScale(int bannerPixels, float& scale);

/// Whether a banner of `bannerPixels` can squeeze a screen `screenPixels`
/// high: more than 0 and less than the screen.
inline bool bannerFits(float bannerPixels, float screenPixels) {
    return bannerPixels > 0 && bannerPixels < screenPixels;
}
