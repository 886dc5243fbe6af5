#pragma once
// Node: the element of the scene graph.
//
// Geometry: a node has a position in its parent's space, an anchor point (0..1
// of its content size; default (0, 0) for a plain node, (0.5, 0.5) for sprites),
// a scale per axis (32-bit floats, default 1), and a rotation in degrees,
// clockwise. Its node-to-parent transform is
//     translate(position) * rotate * scale * translate(-anchor * contentSize),
// except for nodes that ignore the anchor for position (layers and scenes),
// which are placed from their origin but still scale and rotate about the anchor:
//     translate(position + anchor * contentSize) * rotate * scale * translate(-anchor * contentSize).
//
// Ownership: a parent retains its children and releases them when they are
// removed or when it is destroyed. Order: children are drawn and hit-tested by
// global z-order, then local z-order, then the order in which they were added
// (later on top).
//
// Life cycle: a node is running while it is part of the running scene (or a
// scene in a transition). onEnter() runs when it joins, onExit() when it leaves;
// a scene that is brought in by a transition gets onEnterTransitionDidFinish()
// at the end of it. Actions and scheduled call-backs of a node advance only
// while it is running and not paused.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class Scene;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;
    /// Set-up run by create(); returns false when the node cannot be used.
    virtual bool init();

    // ---- geometry ----
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    /// The anchor in the node's own units (anchor * content size).
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    /// When true, the position places the node's origin, not its anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }

    /// Sets both axes.
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    /// The x scale (the uniform scale when both axes agree).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    /// Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    // ---- appearance ----
    /// 0 (transparent) .. 255 (opaque). Children's drawn opacity is multiplied
    /// by their parents' (opacity cascades).
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    /// Tint of the node's own picture (white = none); does not cascade.
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // ---- identity and order ----
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    /// Changes the order among siblings; ties keep the order of adding.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    /// Draw and hit order across the whole tree: a higher global z-order goes on
    /// top of everything with a lower one, whatever the hierarchy. Default 0.
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }
    uint64_t getOrderOfArrival() const { return arrival_; }

    // ---- children ----
    /// Adds `child` (retained) at the given local z-order; a child that already
    /// has a parent is an error (logged, nothing happens).
    void addChild(Node* child);
    void addChild(Node* child, int localZ);
    void addChild(Node* child, int localZ, int tag);
    void addChild(Node* child, int localZ, const std::string& name);
    /// Removes and releases `child`. With cleanup, its actions and scheduled
    /// call-backs (and its descendants') are stopped first.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    /// A direct child by name or tag; null when there is none.
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    /// Any descendant by name, breadth first; null when there is none.
    Node* findDescendant(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    /// The scene this node belongs to, or null.
    Scene* getScene() const;
    /// Children in draw order (local z, then order of adding).
    std::vector<Node*> sortedChildren() const;

    // ---- life cycle ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Stops all actions and scheduled call-backs of this node and its descendants.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    /// True while pause() holds (set by pause(), cleared by resume()).
    bool isPaused() const { return paused_; }

    // ---- actions ----
    /// Runs `action` on this node, alongside the actions already running. The
    /// node keeps it until it ends or is stopped; a stopped action's pending
    /// call-backs never run. Given to a node that is not running, it waits
    /// until the node runs. Returns the action.
    Action* runAction(Action* action);
    /// Stops every action of this node, cancelling their pending call-backs
    /// (also one due later in the current frame). Scheduled call-backs stay.
    void stopAllActions();
    void stopAction(Action* action);
    /// Stops the first action with this tag / every action with this tag.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- scheduled call-backs ----
    using ScheduleCallback = std::function<void(float)>;
    /// Calls `callback(elapsed)` every `interval` seconds (0: every frame),
    /// `repeat` + 1 times (kRepeatForever: until cancelled), the first time
    /// after `delay` + `interval`. A key that is already scheduled on this node
    /// is replaced. The call-backs stop with the node (cleanup, destruction).
    void schedule(ScheduleCallback callback, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    /// Calls `callback` once, `delay` seconds from now.
    void scheduleOnce(ScheduleCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    /// Pauses / resumes this node's actions and scheduled call-backs.
    void pause();
    void resume();

    // ---- transforms ----
    Affine getNodeToParentTransform() const;
    Affine getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
    /// The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
    Vec2 convertToWorldSpaceAR(Vec2 local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }
    /// The content rectangle (0, 0, width, height) through the node-to-parent
    /// transform: an axis-aligned rectangle in the parent's space.
    Rect getBoundingBox() const;

    // ---- drawing ----
    /// Draws this node's own content (not its children). `world` maps node
    /// space to world space; `alpha` is the cascaded opacity 0..255. The base
    /// node draws nothing.
    virtual void draw(class Renderer& renderer, const Affine& world, uint8_t alpha);

    /// Short class name for dumps and logs ("Node", "Sprite", ...).
    virtual const char* typeName() const { return "Node"; }

public:
    Node();

private:
    friend class Director;
    void detachChild(size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool transitionFinished_ = false;
    bool paused_ = false;
    int tag_ = -1;
    std::string name_;
    int localZ_ = 0;
    float globalZ_ = 0;
    uint64_t arrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
};

/// Every visible node under `root` (itself included) in draw order: in-order by
/// local z within each parent (children below 0 first, then the node, then the
/// rest), then stably by global z-order. An invisible node hides its subtree.
std::vector<Node*> collectDrawOrder(Node* root);

}  // namespace engine
