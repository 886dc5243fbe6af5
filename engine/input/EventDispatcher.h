#pragma once
// The event dispatcher (a Context service): routes touches and keys from the
// host to the registered listeners, on the engine thread.
//
// Order. Each event goes first to fixed-priority listeners with a priority
// below 0 (lowest first), then to scene-graph listeners, then to fixed-priority
// listeners above 0 (lowest first); equal fixed priorities keep the order of
// registration. Scene-graph listeners are asked in reverse draw order of the
// running scene (engine::collectDrawOrder reversed): the node drawn on top goes
// first, so global z-order counts (a layer at global z 10 is above everything
// at 0) and a child drawn over its parent goes before it. Several listeners of
// one node keep the order of registration.
//
// Who gets nothing: a listener that is disabled, whose node is not in the
// running scene's draw order (not running, invisible or under an invisible
// parent, or in the scene being faded out), whose node is paused, or whose
// scene is leaving.
//
// Touches. One finger at a time: while a touch is down, a touch with another id
// is ignored from its began to its end. A touch's began goes down the order
// until a swallowing listener claims it (onTouchBegan returns true); its moved,
// ended and cancelled events go only to the listeners that claimed it, in the
// order they claimed it, and only while they are still registered.
//
// Changes during dispatch. Listeners may be added and removed from inside any
// call-back, removeAllEventListeners() included. A removed listener gets no
// further call, not even later in the same dispatch; a listener added during a
// dispatch is first asked with the next event.
//
// Life time. A scene-graph listener is removed when its node is destroyed. The
// dispatcher retains every registered listener until it is removed.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"

namespace engine {

class Context;
class Node;

class EventDispatcher {
public:
    /// Binds to the current context (the engine thread's).
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// The dispatcher of the current context (created on first use).
    static EventDispatcher* getInstance();

    // ---- registration (engine thread) ----
    /// Registers `listener` bound to `node`, ordered by the node's place in the
    /// draw order. A null argument or a listener that is already registered is
    /// an error: logged, nothing happens.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers `listener` with a fixed priority: below 0 before the scene
    /// graph, above 0 after it. Priority 0 is reserved for the scene graph: it
    /// is an error (logged, nothing happens), as are a null or an already
    /// registered listener.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Removes and releases `listener`; an unregistered one is ignored.
    void removeEventListener(EventListener* listener);
    /// Removes every listener bound to `node` (not its children's).
    void removeEventListenersForTarget(Node* node);
    void removeEventListenersForType(EventListener::Type type);
    /// Removes every listener, fixed-priority ones included.
    void removeAllEventListeners();
    /// Registered listeners, in order of registration.
    std::vector<EventListener*> getListeners() const;

    // ---- host entry points (any thread) ----
    // Each queues the event with Context::post; it is delivered on the engine
    // thread at the start of the next Director::tick (step 2 of the loop).
    // Points are in view pixels, origin top left.
    void touchBegan(int id, Vec2 viewPoint);
    void touchMoved(int id, Vec2 viewPoint);
    void touchEnded(int id, Vec2 viewPoint);
    void touchCancelled(int id, Vec2 viewPoint);
    void keyPressed(KeyCode code);
    void keyReleased(KeyCode code);

    // ---- immediate delivery (engine thread; what the queued events run) ----
    /// A began for the id that is already down restarts it: the old touch is
    /// cancelled first (a host that lost an end cannot lock the screen).
    void dispatchTouchBegan(int id, Vec2 viewPoint);
    /// Moves, ends and cancels of an id that is not down are ignored.
    void dispatchTouchMoved(int id, Vec2 viewPoint);
    void dispatchTouchEnded(int id, Vec2 viewPoint);
    void dispatchTouchCancelled(int id, Vec2 viewPoint);
    void dispatchKeyPressed(KeyCode code);
    void dispatchKeyReleased(KeyCode code);

    /// True while a touch is down (between its began and its end).
    bool isTouchDown() const { return touch_.get() != nullptr; }

    /// Accelerometer switch (no host has a sensor; only remembered).
    void setAccelerometerEnabled(bool on) { accelerometer_ = on; }
    bool isAccelerometerEnabled() const { return accelerometer_; }

private:
    enum class Phase { Moved, Ended, Cancelled };
    bool add(EventListener* listener, Node* node, int fixedPriority);
    void removeWhere(const std::function<bool(const EventListener&)>& match);
    std::vector<RefPtr<EventListener>> ordered(EventListener::Type type) const;
    bool canReceive(const EventListener* listener) const;
    void dispatchTouchFollowUp(int id, Vec2 viewPoint, Phase phase);
    void dispatchKey(KeyCode code, bool pressed);

    Context* context_;
    int nodeObserver_ = 0;
    std::vector<RefPtr<EventListener>> listeners_;
    unsigned long long nextOrder_ = 1;
    RefPtr<Touch> touch_;
    std::vector<RefPtr<TouchListener>> claimed_;
    bool accelerometer_ = false;
};

}  // namespace engine
