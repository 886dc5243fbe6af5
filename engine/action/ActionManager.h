#pragma once
// Runs the actions of every node, once a frame, in the order they were started.
//
// Each running action holds a reference to itself and to its target, so a
// call-back may remove nodes, stop actions or change the scene in the middle of
// a frame without anything touching freed memory. An action removed during a
// frame is never stepped again, not even later in the same frame. Actions
// started during a frame are first stepped in the next frame.
#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts `action` on `target` (both retained until the action ends).
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    /// Steps every action whose target is running and not paused.
    void update(float dt);
    /// Drops every action (used when the context ends).
    void removeAllActions();

private:
    struct Entry {
        Action* action;
        Node* target;
        bool alive;
    };
    void kill(Entry& e);
    void compact();

    std::vector<Entry> entries_;
    int updating_ = 0;
};

}  // namespace engine
