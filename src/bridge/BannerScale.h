#pragma once
// What a banner height the Java side reports means on this screen: the share
// of the screen height it takes, which the scene squeeze applies and the
// message bridge logs when a height comes in.

/// The vertical scale that leaves a strip of `bannerPixels` screen pixels free
/// on the current view, as loadBanner::setSceneScale applies it, with its log
/// lines ("ad size form java %f", "device scene height %d", "scale of scene
/// %f"). A height that is 0 or less or not below the device height squeezes nothing:
/// `scale` becomes 1.0, one line says why, and the result is false.
bool bannerSceneScale(int bannerPixels, float& scale);

/// Whether a banner of `bannerPixels` can squeeze a screen `screenPixels`
/// high: more than 0 and less than the screen.
inline bool bannerFits(float bannerPixels, float screenPixels) {
    return bannerPixels > 0 && bannerPixels < screenPixels;
}
