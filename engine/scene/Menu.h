#pragma once
// Buttons made of pictures, and the menu that takes their touches.
//
// A Menu holds MenuItems as children and claims the touches that begin on one
// of its enabled, visible items (a swallowing one-by-one listener registered
// with the menu's scene-graph priority, so a menu drawn above its layer is asked
// before the layer's own listener). The item under the finger shows its
// selected picture; the item's call-back runs when the touch ends inside it.
#include <functional>
#include <string>
#include <vector>

#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace engine {

/// An item is anchored at its centre by default, like a sprite.
class MenuItem : public Node {
public:
    /// Gets the item that was activated.
    using Callback = std::function<void(Ref* sender)>;

    bool init() override;
    /// Replaces the call-back (nullptr: none).
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    /// Runs the call-back now (when enabled).
    virtual void activate();
    /// Shows the item as pressed / not pressed.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    /// A disabled item takes no touches and its call-back does not run. Default on.
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// True when `world` (a world point) lies inside the item's content
    /// rectangle, through its transform (rotation and scale included).
    bool containsWorldPoint(Vec2 world) const;
    const char* typeName() const override { return "MenuItem"; }

protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

/// An item showing a normal picture, and a pressed one while selected (the normal
/// one when it has none).
class MenuItemImage : public MenuItem {
public:
    /// Pictures by file (search paths apply; "" for none). The content size is
    /// the normal picture's size. A picture that cannot be loaded logs one line;
    /// the item is still made (never null).
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback callback);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Callback callback);
    bool init() override;

    /// Replace the pictures (the item takes ownership as a child; null removes).
    /// The content size follows the normal picture.
    void setNormalImage(Sprite* image);
    void setSelectedImage(Sprite* image);
    void setDisabledImage(Sprite* image);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selected_img_; }
    Sprite* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    const char* typeName() const override { return "MenuItemImage"; }

public:
    MenuItemImage() = default;

private:
    void replace(Sprite*& slot, Sprite* image, int z);
    void updateImages();
    Sprite* normal_ = nullptr;        // children
    Sprite* selected_img_ = nullptr;
    Sprite* disabled_ = nullptr;
};

/// A full-screen layer of items, placed with its origin at the centre of the
/// visible area (an item at (0, 0) shows at the centre).
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool init() override;
    ~Menu() override;

    void addItem(MenuItem* item) { addChild(item); }
    /// A disabled menu takes no touches (its items keep their own switch). Default on.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    /// Touch handling, in world (design) coordinates. Also called by the menu's
    /// own touch listener. Began returns true (claiming the touch) when it starts
    /// on an enabled item of a running, enabled, visible menu (items tested
    /// topmost first); moved selects the item under the finger (or none); ended
    /// activates the item still selected; cancelled unselects without activating.
    bool onTouchBegan(Vec2 world);
    void onTouchMoved(Vec2 world);
    void onTouchEnded(Vec2 world);
    void onTouchCancelled();
    /// True while a touch claimed by this menu is down.
    bool isTracking() const { return tracking_; }

    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "Menu"; }

public:
    Menu() = default;

private:
    MenuItem* itemAt(Vec2 world) const;
    bool reachable() const;
    void registerListener();
    void unregisterListener();

    bool enabled_ = true;
    bool tracking_ = false;
    RefPtr<MenuItem> selectedItem_;
    RefPtr<TouchListener> listener_;  // registered while the menu runs
};

}  // namespace engine
