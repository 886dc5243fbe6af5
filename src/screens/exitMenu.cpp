/*
 * Runs the base build step, then keeps and scales the scene layer.
 */
#include "screens/exitMenu.h"

bool exitMenu::init(engine::Menu* menu, engine::Layer* layer) {
    if (!loadAd::init()) return false;
    sceneLayer_ = layer;
    menu_ = menu;
    setSceneScale(layer);
    return true;
}
