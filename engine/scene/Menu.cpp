/*
 * Turns touches into button presses. While the menu runs, its listener hands each touch to the
 * onTouch methods; they look up the item under the finger, mark it as pressed and activate it on
 * release. An item reports its state through selected, unselected and setEnabled, and a picture
 * item answers by changing which child sprite is visible. The menu follows one touch at a time,
 * and the tracking flag and the retained selected item hold that state between calls.
 */
#include "engine/scene/Menu.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"

namespace engine {

// ---- MenuItem ----

bool MenuItem::init() {
    setAnchorPoint({0.5f, 0.5f});
    return Node::init();
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The call-back may remove the item (a scene change); keep it alive while it runs.
    RefPtr<MenuItem> keep(this);
    // Run a copy: the call-back may call setCallback on this item, which would destroy the
    // function object while it is executing.
    Callback cb = callback_;
    cb(this);
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }

// The point is taken into the item's own space, so the rectangle starts at (0, 0) even for a
// rotated item. A 100x40 item at (0, 0) in a menu at (480, 320) has its corner at world (430,
// 300): the world point (440, 310) becomes (10, 10) and hits, while (420, 310) becomes (-10, 10)
// and misses.
bool MenuItem::containsWorldPoint(Vec2 world) const {
    Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(convertToNodeSpace(world));
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback callback) {
    return create(normal, selected, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    MenuItemImage* item = makeAutoreleased<MenuItemImage>();
    if (!item) return nullptr;
    if (!normal.empty()) item->setNormalImage(Sprite::create(normal));
    if (!selected.empty()) item->setSelectedImage(Sprite::create(selected));
    if (!disabled.empty()) item->setDisabledImage(Sprite::create(disabled));
    item->setCallback(std::move(callback));
    return item;
}

bool MenuItemImage::init() { return MenuItem::init(); }

// The slot is a reference to one of the three picture members. They are plain pointers kept alive
// by the child list, so the slot is cleared as soon as its old sprite is removed.
void MenuItemImage::replace(Sprite*& slot, Sprite* image, int z) {
    if (slot == image) return;
    if (slot) removeChild(slot);
    slot = nullptr;
    if (image) {
        if (image->getParent()) image->removeFromParent();
        // With its lower left corner on the item's origin, the picture covers the same area as the
        // content rectangle used for hit tests.
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image, z);
        slot = image;
    }
    updateImages();
}

// Only the normal picture sets the size, so a larger pressed or disabled picture does not widen
// the touch area.
void MenuItemImage::setNormalImage(Sprite* image) {
    replace(normal_, image, 0);
    setContentSize(normal_ ? normal_->getContentSize() : Size());
}
void MenuItemImage::setSelectedImage(Sprite* image) { replace(selected_img_, image, 0); }
void MenuItemImage::setDisabledImage(Sprite* image) { replace(disabled_, image, 0); }

void MenuItemImage::updateImages() {
    // One picture shows at a time: disabled, else pressed, else normal (the
    // normal one stands in for a missing state picture).
    Sprite* shown = normal_;
    // A disabled item without a disabled picture falls through to the normal one even if it is
    // still marked as selected, because the pressed picture also requires the item to be enabled.
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selected_img_) shown = selected_img_;
    for (Sprite* s : {normal_, selected_img_, disabled_})
        if (s) s->setVisible(s == shown);
}

// The base class changes the flag first, since updateImages reads it to choose the picture;
// unselected and setEnabled keep the same order.
void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

// ---- Menu ----

Menu* Menu::create() { return makeAutoreleased<Menu>(); }

Menu* Menu::createWithItem(MenuItem* item) { return createWithItems({item}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    if (!m) return nullptr;
    for (MenuItem* i : items)
        if (i) m->addItem(i);
    return m;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    Director* d = Director::getInstance();
    Size win = d ? d->getWinSize() : Size(960, 640);
    // Placed so that its origin is the centre of the screen.
    setIgnoreAnchorPointForPosition(true);
    // For a 960x640 design area this is (480, 320), so item positions count from the middle and
    // may be negative.
    setPosition(win.width / 2, win.height / 2);
    return true;
}

// The listener's functions hold a plain pointer to this menu, so it must be unregistered before
// the menu is gone.
Menu::~Menu() { unregisterListener(); }

// An invisible ancestor hides the menu without changing the menu's own flag, hence the walk up to
// the root.
bool Menu::reachable() const {
    if (!enabled_ || !isRunning()) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Goes through the draw order backwards, so the topmost item wins where two overlap. Disabled and
// hidden items are passed over, which lets an enabled item beneath them take the touch. Only
// direct children are looked at.
MenuItem* Menu::itemAt(Vec2 world) const {
    auto kids = sortedChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Vec2 world) {
    // A second finger is refused while the first is still tracked.
    if (tracking_ || !reachable()) return false;
    MenuItem* item = itemAt(world);
    if (!item) return false;
    tracking_ = true;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Vec2 world) {
    if (!tracking_) return;
    MenuItem* item = itemAt(world);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Vec2 world) {
    if (!tracking_) return;
    // The release point may differ from the last move, so it is treated as one more move: lifting
    // the finger outside the items leaves nothing selected and nothing is activated.
    onTouchMoved(world);
    tracking_ = false;
    // The touch state is cleared before activating, because the call-back may take this menu off
    // the stage or start other work on it. The local reference keeps the item alive until both
    // calls are done.
    RefPtr<MenuItem> item = selectedItem_;
    selectedItem_ = nullptr;
    if (item) {
        item->unselected();
        item->activate();
    }
}

// Also runs from onExit when no touch is down; with no selected item it only resets the state.
void Menu::onTouchCancelled() {
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void Menu::onEnter() {
    Layer::onEnter();
    registerListener();
}

void Menu::onExit() {
    onTouchCancelled();
    unregisterListener();
    Layer::onExit();
}

void Menu::registerListener() {
    // Entering again with a live registration must not add a second listener, or one touch would
    // be reported twice.
    if (listener_ && listener_->isRegistered()) return;
    EventDispatcher* d = EventDispatcher::getInstance();
    if (!d) return;
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t->getLocation()); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t->getLocation()); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t->getLocation()); };
    listener_->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    d->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void Menu::unregisterListener() {
    if (!listener_) return;
    if (listener_->isRegistered())
        if (EventDispatcher* d = EventDispatcher::getInstance()) d->removeEventListener(listener_.get());
    listener_ = nullptr;
}

}  // namespace engine
