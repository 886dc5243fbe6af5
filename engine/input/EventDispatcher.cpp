/*
 * Moves host input onto the engine thread and delivers it to listeners in priority order. The host
 * entry points post a closure that later calls the matching dispatch method. A began or a key
 * takes a sorted snapshot from ordered(), and canReceive() is asked just before each handler, so
 * removals made by handlers count at once. The touch in progress is touch_, and the listeners that
 * claimed it are in claimed_, which its later events use instead of sorting again. Snapshots hold
 * references, so a listener removed by a handler stays alive until the loop ends.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

EventDispatcher::EventDispatcher() : context_(Context::current()) {
    // The id stays 0 without a context, which the destructor reads as nothing to unregister.
    if (context_)
        nodeObserver_ = context_->addNodeDestroyedObserver([this](Node* node) { removeEventListenersForTarget(node); });
}

EventDispatcher::~EventDispatcher() {
    // Unregisters first: the observer captures this, and releasing the listeners below may destroy
    // nodes their call-backs hold.
    if (context_ && nodeObserver_) context_->removeNodeDestroyedObserver(nodeObserver_);
    claimed_.clear();
    touch_.reset();
    removeAllEventListeners();
}

EventDispatcher* EventDispatcher::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<EventDispatcher>() : nullptr;
}

// ---- registration ----

bool EventDispatcher::add(EventListener* listener, Node* node, int fixedPriority) {
    // The flag lives on the listener, so a duplicate is found without a search, and a listener can
    // be in only one dispatcher at a time.
    const char* refusal = !listener               ? "listener is null"
                          : listener->registered_ ? "listener is already registered"
                                                  : nullptr;
    if (refusal) {
        logf(LogPriority::Error, "input", "%s; not added", refusal);
        return false;
    }
    // A non-null node is what marks a scene-graph listener; ordered() and canReceive() test it,
    // not the priority.
    listener->node_ = node;
    listener->fixedPriority_ = fixedPriority;
    listener->registered_ = true;
    // Numbers are not reused, so a listener that is removed and added again goes behind its
    // equals.
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        logLine(LogPriority::Error, "input", "scene-graph listener without a node; not added");
        return;
    }
    add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (fixedPriority == 0) {
        logLine(LogPriority::Error, "input", "fixed priority 0 is reserved for the scene graph; listener not added");
        return;
    }
    add(listener, nullptr, fixedPriority);
}

void EventDispatcher::removeWhere(const std::function<bool(const EventListener&)>& match) {
    // The removed listeners are released at the end of this call, once the list
    // is consistent again: releasing one may destroy what its call-backs
    // captured, and that may call back in here.
    std::vector<RefPtr<EventListener>> removed;
    for (size_t i = 0; i < listeners_.size();) {
        if (match(*listeners_[i])) {
            // Clearing the flag also silences the listener in a dispatch already under way,
            // because canReceive() tests it. Clearing node_ leaves no pointer to a node that is
            // being destroyed.
            listeners_[i]->registered_ = false;
            listeners_[i]->node_ = nullptr;
            removed.push_back(std::move(listeners_[i]));
            // The next element slides into slot i, so i must not advance here.
            listeners_.erase(listeners_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    removeWhere([listener](const EventListener& l) { return &l == listener; });
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (node) removeWhere([node](const EventListener& l) { return l.node_ == node; });
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    removeWhere([type](const EventListener& l) { return l.type_ == type; });
}

void EventDispatcher::removeAllEventListeners() {
    removeWhere([](const EventListener&) { return true; });
}

// The pointers carry no reference: each is valid only while its listener stays registered or is
// retained elsewhere.
std::vector<EventListener*> EventDispatcher::getListeners() const {
    std::vector<EventListener*> out;
    for (auto& l : listeners_) out.push_back(l.get());
    return out;
}

// ---- order ----

std::vector<RefPtr<EventListener>> EventDispatcher::ordered(EventListener::Type type) const {
    // Priorities 5, -1 and -3 plus one node listener come out as -3, -1, node, 5.
    std::vector<EventListener*> before, graph, after;
    for (auto& l : listeners_) {
        if (l->type_ != type) continue;
        if (l->node_) graph.push_back(l.get());
        else if (l->fixedPriority_ < 0) before.push_back(l.get());
        else after.push_back(l.get());
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    std::vector<RefPtr<EventListener>> out;
    out.reserve(before.size() + graph.size() + after.size());
    for (auto* l : before) out.emplace_back(l);
    // Without a context there is no running scene to rank by, so node listeners are left out.
    if (!graph.empty() && context_) {
        std::unordered_map<const Node*, size_t> rank;  // higher = drawn later = on top
        std::vector<Node*> drawn = collectDrawOrder(context_->director().getRunningScene());
        for (size_t i = 0; i < drawn.size(); ++i) rank[drawn[i]] = i;
        std::vector<std::pair<size_t, EventListener*>> ranked;
        for (auto* l : graph) {
            auto it = rank.find(l->node_);
            // A node missing from the draw order has no rank, and its listener is skipped for this
            // event.
            if (it != rank.end()) ranked.emplace_back(it->second, l);
        }
        // With a parent at rank 0 and its child at rank 1, the child's listener comes first.
        // Listeners on one node share a rank, so order_ decides.
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first > b.first;
            return a.second->order_ < b.second->order_;
        });
        for (auto& [r, l] : ranked) out.emplace_back(l);
    }
    for (auto* l : after) out.emplace_back(l);
    return out;
}

// Asked right before each handler because an earlier one may have removed, disabled or paused
// something since the order was taken. Claimed listeners do not pass through ordered() again, so
// this is their only check on later touch events.
bool EventDispatcher::canReceive(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    Node* node = l->node_;
    // Fixed-priority listeners have no node, so scene state does not hold them back.
    if (!node) return true;
    if (!node->isRunning() || node->isPaused()) return false;
    Scene* scene = node->getScene();
    return !(scene && scene->isLeaving());
}

// ---- host entry points ----

namespace {
// Without a context the event is delivered at once on the calling thread. Otherwise the closure
// looks the dispatcher up when it runs instead of capturing self, so an event that outlives this
// dispatcher goes to its replacement, or is dropped if there is none.
template <class F>
void postTo(Context* context, EventDispatcher* self, F&& deliver) {
    if (!context) {
        deliver(*self);
        return;
    }
    context->post([context, deliver = std::forward<F>(deliver)]() {
        if (auto* d = context->findService<EventDispatcher>()) deliver(*d);
    });
}
}  // namespace

void EventDispatcher::touchBegan(int id, Vec2 p) {
    postTo(context_, this, [id, p](EventDispatcher& d) { d.dispatchTouchBegan(id, p); });
}
void EventDispatcher::touchMoved(int id, Vec2 p) {
    postTo(context_, this, [id, p](EventDispatcher& d) { d.dispatchTouchMoved(id, p); });
}
void EventDispatcher::touchEnded(int id, Vec2 p) {
    postTo(context_, this, [id, p](EventDispatcher& d) { d.dispatchTouchEnded(id, p); });
}
void EventDispatcher::touchCancelled(int id, Vec2 p) {
    postTo(context_, this, [id, p](EventDispatcher& d) { d.dispatchTouchCancelled(id, p); });
}
void EventDispatcher::keyPressed(KeyCode code) {
    postTo(context_, this, [code](EventDispatcher& d) { d.dispatchKeyPressed(code); });
}
void EventDispatcher::keyReleased(KeyCode code) {
    postTo(context_, this, [code](EventDispatcher& d) { d.dispatchKeyReleased(code); });
}

// ---- delivery ----

void EventDispatcher::dispatchTouchBegan(int id, Vec2 viewPoint) {
    if (touch_) {
        if (touch_->getId() != id) return;  // a second finger
        // The cancel carries the old touch's last position, not the new point.
        dispatchTouchFollowUp(id, touch_->getLocationInView(), Phase::Cancelled);
    }
    Touch* raw = new Touch();
    raw->setTouchInfo(id, viewPoint);
    RefPtr<Touch> touch(raw);
    // The object starts with one reference and RefPtr adds a second; dropping the creator's leaves
    // RefPtr as the owner.
    raw->release();
    // The local reference keeps this touch alive if a handler ends it, and its address tells it
    // apart from a restarted touch with the same id.
    touch_ = touch;
    claimed_.clear();

    for (auto& l : ordered(EventListener::Type::TouchOneByOne)) {
        if (touch_.get() != touch.get()) break;  // a handler ended or restarted the touch
        if (!canReceive(l.get())) continue;
        auto* tl = static_cast<TouchListener*>(l.get());
        auto began = tl->onTouchBegan;  // a copy: the handler may replace its own member
        if (!began) continue;
        // A fresh event for each listener keeps target and stop state from carrying over. It lives
        // on the stack, so handlers must not keep its address.
        Event event(Event::Type::Touch);
        event.setCurrentTarget(tl->node_);
        bool claims = began(touch.get(), &event);
        // A listener removed by its own began gets nothing more of this touch.
        if (claims && tl->registered_ && touch_.get() == touch.get()) claimed_.emplace_back(tl);
        // A claim without swallowing lets the search go on: if A claims, then B claims and
        // swallows, both follow the touch and nobody after B is asked. A stopped event ends the
        // search even without a claim.
        if ((claims && tl->isSwallowTouches()) || event.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 p) { dispatchTouchFollowUp(id, p, Phase::Moved); }
void EventDispatcher::dispatchTouchEnded(int id, Vec2 p) { dispatchTouchFollowUp(id, p, Phase::Ended); }
void EventDispatcher::dispatchTouchCancelled(int id, Vec2 p) { dispatchTouchFollowUp(id, p, Phase::Cancelled); }

void EventDispatcher::dispatchTouchFollowUp(int id, Vec2 viewPoint, Phase phase) {
    if (!touch_ || touch_->getId() != id) return;
    RefPtr<Touch> touch = touch_;
    touch->moveTo(viewPoint);
    // Loops over a copy, since a handler may begin a new touch, which clears and refills claimed_.
    std::vector<RefPtr<TouchListener>> receivers = claimed_;
    if (phase != Phase::Moved) {
        // The finger is up before the handlers run, so one may start a new touch.
        touch_.reset();
        claimed_.clear();
    }
    for (auto& tl : receivers) {
        if (!canReceive(tl.get())) continue;
        Event event(Event::Type::Touch);
        event.setCurrentTarget(tl->node_);
        auto handler = phase == Phase::Moved ? tl->onTouchMoved
                              : phase == Phase::Ended ? tl->onTouchEnded
                                                      : tl->onTouchCancelled;
        if (handler) handler(touch.get(), &event);
        // Stopping affects this event alone: later claimants miss it, but after a move they keep
        // their claim.
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchKeyPressed(KeyCode code) { dispatchKey(code, true); }
void EventDispatcher::dispatchKeyReleased(KeyCode code) { dispatchKey(code, false); }

// Keys have no claims: each press and release is ordered and offered afresh, so a release may
// reach a listener that never saw the press.
void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    for (auto& l : ordered(EventListener::Type::Keyboard)) {
        if (!canReceive(l.get())) continue;
        auto* kl = static_cast<KeyboardListener*>(l.get());
        auto handler = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (!handler) continue;
        Event event(Event::Type::Keyboard);
        event.setCurrentTarget(kl->node_);
        handler(code, &event);
        if (event.isStopped()) break;
    }
}

}  // namespace engine
