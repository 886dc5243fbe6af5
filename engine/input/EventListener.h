#pragma once
// Event listeners: what a node (or a fixed-priority handler) registers with the
// EventDispatcher to receive touches, keys and tilt.
//
// A listener is reference counted. create() hands it to the auto-release pool;
// the dispatcher retains it from registration until removal, so a listener is
// never freed while one of its call-backs runs. A listener is registered at most
// once; its call-backs are plain std::function members that may be left empty.
#include <functional>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

class Node;
class Touch;

/// Passed to every call-back: the node the listener is bound to and a way to
/// stop the event from reaching listeners further down.
class Event {
public:
    enum class Type { Touch, Keyboard, Acceleration };
    explicit Event(Type type) : type_(type) {}

    Type getType() const { return type_; }
    /// The node of the listener being called; null for fixed-priority listeners.
    Node* getCurrentTarget() const { return target_; }
    /// No listener after the current one gets this event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

    void setCurrentTarget(Node* node) { target_ = node; }

private:
    Type type_;
    Node* target_ = nullptr;
    bool stopped_ = false;
};

/// Key codes the hosts report. The device's Back key arrives as Escape (Back
/// is the same value).
enum class KeyCode {
    None = 0,
    Escape,
    Back = Escape,
    Backspace,
    Enter,
    Space,
    Tab,
    Menu,
    Left,
    Right,
    Up,
    Down,
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Acceleration };

    Type getType() const { return type_; }
    /// A disabled listener stays registered but gets no events. Default: enabled.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// True from registration until removal.
    bool isRegistered() const { return registered_; }
    /// The node a scene-graph listener is bound to (null for fixed priority or
    /// before registration).
    Node* getAssociatedNode() const { return node_; }
    /// The fixed priority (0 for scene-graph listeners).
    int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long order_ = 0;  // order of registration
};

/// Single-touch listener. onTouchBegan decides whether the listener claims the
/// touch (returns true); only a claimed touch's moved, ended and cancelled
/// events reach the listener. With swallowing on, a claimed touch is not
/// offered to the listeners below; a touch the listener does not claim always
/// goes on to them.
class TouchListener : public EventListener {
public:
    static TouchListener* create();
    bool init() { return true; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    /// Default: false.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    TouchListener() : EventListener(Type::TouchOneByOne) {}

private:
    bool swallow_ = false;
};

/// Key listener. Every registered listener gets every key, in dispatch order,
/// until one calls Event::stopPropagation().
class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();
    bool init() { return true; }

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    KeyboardListener() : EventListener(Type::Keyboard) {}
};

/// One reading of the accelerometer, in g, with its time in seconds.
struct Acceleration {
    double x = 0, y = 0, z = 0, timestamp = 0;
};

/// Tilt listener. No host here has an accelerometer: it can be registered and
/// removed like the others but never receives an event.
class AccelerationListener : public EventListener {
public:
    static AccelerationListener* create(std::function<void(Acceleration*, Event*)> callback);
    bool init(std::function<void(Acceleration*, Event*)> callback) {
        onAcceleration = std::move(callback);
        return true;
    }

    std::function<void(Acceleration*, Event*)> onAcceleration;

    AccelerationListener() : EventListener(Type::Acceleration) {}
};

}  // namespace engine
