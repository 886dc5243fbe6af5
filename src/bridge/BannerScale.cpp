/*
 * Turns a banner height in pixels into the vertical scene scale that leaves room for it, logging
 * the numbers used.
 */
#include "bridge/BannerScale.h"

#include "core/GameLog.h"
#include "engine/scene/Director.h"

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
    // bannerFits has ruled out a zero divisor by now. For example, 120 pixels on a 960 pixel high
    // screen give 1 - 120 / 960 = 0.875.
    scale = 1.0f - static_cast<float>(bannerPixels) / static_cast<float>(deviceHeight);
    gameLog("scale of scene %f", scale);
    return true;
}
