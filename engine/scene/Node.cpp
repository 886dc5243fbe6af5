/*
 * Implements the scene tree: ownership of children, life-cycle calls, transforms and draw order.
 * Adding a child to a running node makes it enter at once, and removing it makes it exit, so the
 * running flag follows the tree. Actions and scheduled call-backs are not stored in the node but
 * passed to the managers of the current context, with the node as their target; without a context
 * these calls do nothing or report empty results. Transforms and sorted child lists are computed
 * anew on each call, so setters only store values.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/action/Scheduler.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// One counter for the whole program: a child that is removed and added again gets a higher number
// and moves above siblings with the same local z-order.
uint64_t gArrival = 0;

ActionManager* actionsOf() {
    Context* c = Context::current();
    return c ? &c->actions() : nullptr;
}
Scheduler* schedulerOf() {
    Context* c = Context::current();
    return c ? &c->scheduler() : nullptr;
}
}  // namespace

Node::Node() = default;

Node* Node::create() { return makeAutoreleased<Node>(); }

bool Node::init() { return true; }

// The managers refer to this node by address, so its entries go first. Children may outlive it
// when something else retains them, so their parent pointer is cleared before the release.
Node::~Node() {
    if (ActionManager* am = actionsOf()) am->removeAllActionsFromTarget(this);
    if (Scheduler* s = schedulerOf()) s->unscheduleAllForTarget(this);
    if (Context* c = Context::current()) c->notifyNodeDestroyed(this);
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
}

// Keeps the z-order the child already has; a null child is passed on so that the other overload
// logs it.
void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZ) {
    if (!child) {
        logLine(LogPriority::Error, "engine", "addChild: null child");
        return;
    }
    if (child->parent_) {
        logf(LogPriority::Error, "engine", "addChild: node '%s' already has a parent", child->name_.c_str());
        return;
    }
    if (child == this) return;
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = ++gArrival;
    children_.push_back(child);
    // If this node is not running yet, the child enters later, through this node's own onEnter.
    if (running_) {
        child->onEnter();
        // A child joining a node whose transition has finished joins finished too.
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZ, int tag) {
    if (child) child->tag_ = tag;
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZ);
}

// The order matters. The child leaves the list first, so lookups made from its exit call-backs no
// longer find it, while its parent pointer stays set until exit and cleanup are done. The release
// comes last because it may destroy the child.
void Node::detachChild(size_t index, bool cleanupChild) {
    Node* child = children_[index];
    children_.erase(children_.begin() + static_cast<long>(index));
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanupChild) {
    auto it = std::find(children_.begin(), children_.end(), child);
    // A null pointer or a node that is not a direct child ends here with no effect.
    if (it == children_.end()) return;
    detachChild(static_cast<size_t>(it - children_.begin()), cleanupChild);
}

void Node::removeFromParent(bool cleanupChild) {
    if (parent_) parent_->removeChild(this, cleanupChild);
}

// Takes children from the back, so no others have to shift. The list is tested anew each round, so
// a child added by an exit call-back is removed as well.
void Node::removeAllChildren(bool cleanupChild) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanupChild);
}

// When names repeat, the child added first is returned, whatever its z-order.
Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

// The queue holds nodes whose children are still to be checked, so a match nearer to this node is
// found before a deeper one. This node's own name is not compared.
Node* Node::findDescendant(const std::string& name) const {
    std::deque<const Node*> queue{this};
    while (!queue.empty()) {
        const Node* n = queue.front();
        queue.pop_front();
        for (Node* c : n->children_) {
            if (c->name_ == name) return c;
            queue.push_back(c);
        }
    }
    return nullptr;
}

// Climbs to the topmost ancestor, which may be this node itself; the result is null when that is
// not a scene, as in a detached subtree.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// Sorts a copy, so the stored list stays in the order of adding. Children with (z, arrival) of (1,
// 5), (0, 6) and (1, 7) come out as 6, 5, 7.
std::vector<Node*> Node::sortedChildren() const {
    std::vector<Node*> v = children_;
    std::stable_sort(v.begin(), v.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->arrival_ < b->arrival_;
    });
    return v;
}

void Node::onEnter() {
    // Set before the children are visited: a child added from a sibling's onEnter then enters
    // through addChild, and the running test below keeps it from entering twice.
    running_ = true;
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    transitionFinished_ = false;
    // The copied references keep each child alive through the loop, and the parent test skips
    // those that a sibling's call-back has removed.
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

// Children leave before this node's flag is cleared, the reverse of onEnter, so they still see a
// running parent in their own onExit.
void Node::onExit() {
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
    running_ = false;
    transitionFinished_ = false;
}

// Does not depend on the running state, so a subtree that never entered is cleared too.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids) c->cleanup();
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    if (ActionManager* am = actionsOf()) am->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* am = actionsOf()) am->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (ActionManager* am = actionsOf()) am->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* am = actionsOf()) am->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (ActionManager* am = actionsOf()) am->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    ActionManager* am = actionsOf();
    return am ? am->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    ActionManager* am = actionsOf();
    return am ? am->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::schedule(ScheduleCallback callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    if (Scheduler* s = schedulerOf()) s->schedule(std::move(callback), this, key, interval, repeat, delay);
}

void Node::scheduleOnce(ScheduleCallback callback, float delay, const std::string& key) {
    // Once: due after `delay`, no extra interval.
    schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = schedulerOf()) s->unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (Scheduler* s = schedulerOf()) s->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    Scheduler* s = schedulerOf();
    return s && s->isScheduled(this, key);
}

// Sets the flag of this node only; children keep their own.
void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

Affine Node::getNodeToParentTransform() const {
    const float rad = rotation_ * 3.14159265358979323846f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    Vec2 ap = getAnchorPointInPoints();
    Affine t;
    // Clockwise rotation with y up.
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    Vec2 origin = ignoreAnchor_ ? position_ + ap : position_;
    // The translation makes the anchor land on the chosen origin. For a 40x20 node at (100, 50)
    // with a centred anchor and scale 2, the anchor is (20, 10) and the translation is (60, 30).
    // When the anchor is ignored for position, the origin is (120, 60) and the translation is (80,
    // 40).
    t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
    t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each parent is multiplied on the left, so a point passes through the node's own transform
    // first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::draw(Renderer&, const Affine&, uint8_t) {}

namespace {
struct Collected {
    Node* node;
    float globalZ;
    size_t seq;
};
// Depth first. A node whose children have local z -1, 0 and 2 yields the subtree at -1, then
// itself, then those at 0 and 2. An invisible node returns before its children are looked at.
void collect(Node* n, std::vector<Collected>& out) {
    if (!n->isVisible()) return;
    std::vector<Node*> kids = n->sortedChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], out);
    out.push_back({n, n->getGlobalZOrder(), out.size()});
    for (; i < kids.size(); ++i) collect(kids[i], out);
}
}  // namespace

std::vector<Node*> collectDrawOrder(Node* root) {
    std::vector<Collected> items;
    if (root) collect(root, items);
    // The sort has to be stable: nodes with equal global z keep the tree order built above. Global
    // z is not inherited, so a child left at 0 under a parent at 5 is drawn before that parent.
    std::stable_sort(items.begin(), items.end(),
                     [](const Collected& a, const Collected& b) { return a.globalZ < b.globalZ; });
    std::vector<Node*> out;
    out.reserve(items.size());
    for (auto& c : items) out.push_back(c.node);
    return out;
}

}  // namespace engine
