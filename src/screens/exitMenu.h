#pragma once
// The exit layer that a scene's stage entry adds over the scene. It shows
// nothing and registers no listener; making it opens the touch gate (scene
// base construction) and applies the scene squeeze to the scene layer.
#include "framework/SceneFactory.h"
#include "framework/loadAd.h"

namespace engine {
class Layer;
class Menu;
}  // namespace engine

class exitMenu : public loadAd {
public:
    /// create(menu, layer).
    static exitMenu* createExitMenu(engine::Menu* menu, engine::Layer* layer) { return create(menu, layer); }
    /// A new exit layer over the scene layer `layer` (`menu` is kept, callers
    /// pass null); null when the build step fails. The caller adds it.
    static exitMenu* create(engine::Menu* menu, engine::Layer* layer) { return createLayer<exitMenu>(menu, layer); }

    using loadAd::init;
    /// Build step: keeps `menu` and `layer`, then setSceneScale(layer), which
    /// also makes `layer` this object's banner layer.
    virtual bool init(engine::Menu* menu, engine::Layer* layer);

    engine::Layer* getSceneLayer() const { return sceneLayer_; }
    engine::Menu* getMenu() const { return menu_; }

private:
    engine::Layer* sceneLayer_ = nullptr;  // not owned
    engine::Menu* menu_ = nullptr;
};
