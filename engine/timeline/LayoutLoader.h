#pragma once
// Loading layout files (".csb" names, JSON text) into node trees and timelines,
// and looking their nodes up.
//
// Missing or damaged files never crash a scene: the loader logs one line naming
// the file and the fault and hands back an empty node (or an empty timeline).
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Timeline;

/// The root node of a loaded layout: remembers its file so that lookups below
/// it can name the file when a node is missing.
class LayoutNode : public Node {
public:
    static LayoutNode* create(const std::string& file);
    bool initWithFile(const std::string& file);
    const std::string& getFileName() const { return file_; }
    const char* typeName() const override { return "LayoutNode"; }

public:
    LayoutNode() = default;

private:
    std::string file_;
};

/// Builds the node tree of `file` (a bare name goes through the search paths).
/// Returns an autoreleased root, never null: a missing or bad file logs one line
/// ("layout 'file': <fault>") and yields an empty LayoutNode. Child types:
/// plain node, sprite, particle system, progress bar, nested layout (the child
/// is the root of another file's tree, itself a LayoutNode). Pictures and
/// particle files that fail to load log their own line and leave an empty node
/// of the right type in place. The particle systems of one build (included
/// files too) hold at most kMaxSceneParticles together; those past it are
/// refused (ParticleSystem::refuse). The root keeps the position the file gives it.
LayoutNode* loadLayout(const std::string& file);

/// A new timeline of `file`, independent of every other (each call makes its
/// own). Autoreleased like every factory result: it lives past the current
/// frame only once a node runs it or someone retains it (RefPtr), so a timeline
/// made in one frame and attached in a later one must be retained. Never null: a missing or bad file logs one line and
/// yields a timeline without animations.
Timeline* createTimeline(const std::string& file);

/// The layout file that `node` belongs to: the file of the nearest LayoutNode
/// at or above it ("" when there is none).
std::string layoutFileOf(const Node* node);

/// The descendant of `root` named `name` (at any depth, breadth first, `root`
/// itself not included). A node that must exist: when it is missing, logs one
/// line naming the layout file and the node, records the miss in LayoutAudit,
/// and returns null.
Node* findNode(Node* root, const std::string& name);
/// Logs (and records in LayoutAudit) that node `name` under `root` is not of the
/// type a lookup wanted.
void reportWrongType(Node* root, const std::string& name, const char* wanted);
/// The same as findNode, cast to T; null (with the same log line) when missing or of
/// another type.
template <class T>
T* findNodeAs(Node* root, const std::string& name) {
    Node* n = findNode(root, name);
    T* t = dynamic_cast<T*>(n);
    if (n && !t) reportWrongType(root, name, typeid(T).name());
    return t;
}

/// Records the names looked up in layouts that were not there (a Context
/// service). Off by default; while off nothing is recorded (the log lines are
/// written either way). Scene checks switch it on, build every scene, and fail
/// on any miss.
class LayoutAudit {
public:
    struct Miss {
        std::string file;  // layout file ("" when unknown)
        std::string name;  // node or animation name
        bool operator==(const Miss&) const = default;
    };
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    /// Adds a miss while enabled; repeats of the same (file, name) are kept once.
    void recordMiss(const std::string& file, const std::string& name);
    const std::vector<Miss>& misses() const { return misses_; }
    void clear() { misses_.clear(); }

private:
    bool enabled_ = false;
    std::vector<Miss> misses_;
};

/// recordMiss on the current context's audit (nothing without a context).
void recordLayoutMiss(const std::string& file, const std::string& name);

}  // namespace engine
