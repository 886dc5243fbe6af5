#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    action->retain();
    target->retain();
    action->startWithTarget(target);
    entries_.push_back({action, target, true});
}

void ActionManager::kill(Entry& e) {
    if (!e.alive) return;
    e.alive = false;
    // Release after the entry is marked, so re-entrant calls see it dead.
    Action* a = e.action;
    Node* t = e.target;
    if (a->getTarget()) a->stop();
    a->release();
    t->release();
}

void ActionManager::compact() {
    // A release inside a loop over the entries can free a node whose destructor
    // removes its actions; the list is only shortened once no loop runs.
    if (updating_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.alive; }),
                   entries_.end());
}

void ActionManager::removeAction(Action* action) {
    ++updating_;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].alive && entries_[i].action == action) { kill(entries_[i]); break; }
    --updating_;
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    ++updating_;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].alive && entries_[i].target == target) kill(entries_[i]);
    --updating_;
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    ++updating_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.alive && e.target == target && e.action->getTag() == tag) { kill(e); break; }
    }
    --updating_;
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    ++updating_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.alive && e.target == target && e.action->getTag() == tag) kill(e);
    }
    --updating_;
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_)
        if (e.alive && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (e.alive && e.target == target) ++n;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (e.alive) ++n;
    return n;
}

void ActionManager::update(float dt) {
    ++updating_;
    const size_t count = entries_.size();  // actions added now wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        if (!entries_[i].alive) continue;
        Node* target = entries_[i].target;
        if (!target->isRunning() || target->isPaused()) continue;
        Action* action = entries_[i].action;
        action->retain();
        action->step(dt);
        // The entry may have been killed by the step (a call-back stopping it);
        // the vector may also have grown, so index again.
        if (entries_[i].alive && entries_[i].action == action && action->isDone()) kill(entries_[i]);
        action->release();
    }
    --updating_;
    compact();
}

void ActionManager::removeAllActions() {
    ++updating_;
    for (size_t i = 0; i < entries_.size(); ++i) kill(entries_[i]);
    --updating_;
    compact();
}

}  // namespace engine
