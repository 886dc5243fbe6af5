/*
 * Turns parsed layout data into live node trees and timelines, and looks nodes up by name
 * afterwards. buildLayout and buildNode call each other: a layout builds its children, and a child
 * that names another layout goes back through buildLayout. A per-thread stack of the files being
 * built detects cycles and limits depth, and two per-thread budgets, refilled when an outermost
 * layout starts, cap nodes and particles over the whole build. Bad layout files are logged and
 * leave an empty root or timeline, and failed lookups also go to the current context's audit.
 */
#include "engine/timeline/LayoutLoader.h"

#include <algorithm>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutData.h"
#include "engine/timeline/Timeline.h"

namespace engine {
namespace {

// Files being built on this thread, outermost first: a cycle and the include
// depth are read from it.
thread_local std::vector<std::string> tBuilding;
// Nodes the outermost layout being built may still make (kMaxLayoutNodes in all).
thread_local int tNodesLeft = 0;
// Set by the first refused node so that one build logs the cut once; buildLayout clears it when
// the next outermost layout starts.
thread_local bool tCutLogged = false;
// Particles its systems may still hold (kMaxSceneParticles in all).
thread_local int tParticlesLeft = 0;

// Writes the include path from one stack entry to the innermost file, then the file asked for.
// With a, b and c being built and b asked for again, starting at b gives 'b' -> 'c' -> 'b'.
std::string chain(std::vector<std::string>::const_iterator from, const std::string& last) {
    std::string out;
    for (auto it = from; it != tBuilding.end(); ++it) out += "'" + *it + "' -> ";
    return out + "'" + last + "'";
}

// Takes one node from the budget; false (logged once) when it is spent.
bool takeNode() {
    if (tNodesLeft > 0) {
        --tNodesLeft;
        return true;
    }
    if (!tCutLogged) {
        tCutLogged = true;
        logf(LogPriority::Error, "engine", "layout '%s' builds more than %d nodes with its included files; the rest is left out",
             tBuilding.empty() ? "" : tBuilding.front().c_str(), kMaxLayoutNodes);
    }
    return false;
}

void applyCommon(Node* n, const LayoutNodeDesc& d) {
    n->setName(d.name);
    n->setPosition(d.position);
    // Size and anchor are set only when the file gives them; otherwise the node keeps what its own
    // creation chose.
    if (d.size) n->setContentSize(*d.size);
    if (d.anchor) n->setAnchorPoint(*d.anchor);
    n->setScale(d.scaleX, d.scaleY);
    n->setRotation(d.rotation);
    n->setOpacity(uint8_t(d.opacity));
    n->setColor(d.color);
    n->setVisible(d.visible);
    n->setTag(d.tag);
}

// A system of the layout being built; refused once the layout's systems
// would hold more than a scene's particles, before it emits anything.
ParticleSystem* buildParticles(const std::string& file) {
    // The callback returns an empty string to accept a system, taking its maximum off the budget,
    // or a message to refuse it. A refusal costs nothing, so a smaller system later may still fit.
    // tBuilding has an entry here because nodes are built only under buildLayout.
    return ParticleSystem::create(file, [](const ParticleDesc& d) -> std::string {
        if (d.maxParticles > tParticlesLeft)
            return "layout '" + tBuilding.front() + "' with its included files would hold more than " +
                   std::to_string(kMaxSceneParticles) + " particles";
        tParticlesLeft -= d.maxParticles;
        return {};
    });
}

LayoutNode* buildLayout(const std::string& file);

Node* buildNode(const LayoutNodeDesc& d) {
    Node* n = nullptr;
    switch (d.type) {
        case LayoutNodeType::Node: n = Node::create(); break;
        case LayoutNodeType::Sprite: {
            Sprite* s = d.picture.empty() ? Sprite::create() : Sprite::create(d.picture);
            if (s && d.rect) s->setTextureRect(*d.rect);
            if (s) {
                s->setFlippedX(d.flipX);
                s->setFlippedY(d.flipY);
            }
            n = s;
            break;
        }
        case LayoutNodeType::Particle: n = buildParticles(d.file); break;
        case LayoutNodeType::ProgressBar: n = ProgressBar::create(d.picture, d.percent); break;
        // The included root comes back with its own file's settings; applyCommon below overwrites
        // them with the including node's, except a size or anchor that node leaves out. Children
        // of the including node join those of the included root.
        case LayoutNodeType::Layout: n = buildLayout(d.file); break;
    }
    if (!n) return nullptr;
    applyCommon(n, d);
    // The budget is charged before the child is built, so a child that comes back null has still
    // used its place.
    for (const auto& c : d.children)
        if (takeNode())
            if (Node* child = buildNode(c)) n->addChild(child, c.z);
    return n;
}

LayoutNode* buildLayout(const std::string& file) {
    LayoutNode* root = LayoutNode::create(file);
    auto again = std::find(tBuilding.begin(), tBuilding.end(), file);
    if (again != tBuilding.end()) {
        // The last stack entry is the file whose children are being built, so a match there is a
        // direct self-include; an earlier match is a cycle through other files.
        if (again + 1 == tBuilding.end())
            logf(LogPriority::Error, "engine", "layout '%s' includes itself; left empty", file.c_str());
        else
            logf(LogPriority::Error, "engine", "layout '%s' is included in a cycle (%s); left empty", file.c_str(),
                 chain(again, file).c_str());
        return root;
    }
    // The stack holds the enclosing files without this one: with 8 of them this would be the
    // ninth, so it is refused.
    if (int(tBuilding.size()) >= kMaxLayoutIncludeDepth) {
        logf(LogPriority::Error, "engine", "layout '%s' nests includes deeper than %d files (%s); left empty",
             file.c_str(), kMaxLayoutIncludeDepth, chain(tBuilding.begin(), file).c_str());
        return root;
    }
    std::string error;
    auto data = findLayoutData(file, &error);
    if (!data) {
        logf(LogPriority::Error, "engine", "layout '%s' %s", file.c_str(), error.c_str());
        return root;
    }
    // Included layouts draw on what the outermost one has left. Their roots were already charged
    // by takeNode before buildNode ran; the outermost root has no such caller, so it is charged
    // here, leaving 4095.
    if (tBuilding.empty()) {
        tNodesLeft = kMaxLayoutNodes - 1;  // the root
        tCutLogged = false;
        tParticlesLeft = kMaxSceneParticles;
    }
    // The file stays on the stack while its children are built and comes off afterwards, so a
    // sibling may include the same file again without looking like a cycle.
    tBuilding.push_back(file);
    applyCommon(root, data->root);
    for (const auto& c : data->root.children)
        if (takeNode())
            if (Node* child = buildNode(c)) root->addChild(child, c.z);
    tBuilding.pop_back();
    return root;
}

}  // namespace

LayoutNode* LayoutNode::create(const std::string& file) {
    LayoutNode* root = makeAutoreleased<LayoutNode>();
    if (root) root->initWithFile(file);
    return root;
}

bool LayoutNode::initWithFile(const std::string& file) {
    file_ = file;
    return true;
}

LayoutNode* loadLayout(const std::string& file) { return buildLayout(file); }

Timeline* createTimeline(const std::string& file) {
    std::string error;
    auto data = findLayoutData(file, &error);
    if (!data) {
        logf(LogPriority::Error, "engine", "layout '%s' %s (timeline left empty)", file.c_str(), error.c_str());
        // An empty timeline still names its file in later log lines.
        auto empty = std::make_shared<LayoutData>();
        empty->file = file;
        data = std::move(empty);
    }
    return Timeline::create(std::move(data));
}

// The walk starts at the node itself, so inside an included layout the answer is the included
// file, not the one including it.
std::string layoutFileOf(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (auto* l = dynamic_cast<const LayoutNode*>(n)) return l->getFileName();
    return "";
}

Node* findNode(Node* root, const std::string& name) {
    if (!root) {
        logf(LogPriority::Error, "engine", "no node '%s': looked up in nothing", name.c_str());
        recordLayoutMiss("", name);
        return nullptr;
    }
    if (Node* n = root->findDescendant(name)) return n;
    std::string file = layoutFileOf(root);
    logf(LogPriority::Error, "engine", "layout '%s': no node '%s' under '%s'", file.c_str(), name.c_str(),
         root->getName().c_str());
    recordLayoutMiss(file, name);
    return nullptr;
}

// The audit entry has the same form as that of an absent node; only the log line tells the two
// apart.
void reportWrongType(Node* root, const std::string& name, const char* wanted) {
    logf(LogPriority::Error, "engine", "layout '%s': node '%s' is not a %s", layoutFileOf(root).c_str(), name.c_str(),
         wanted);
    recordLayoutMiss(layoutFileOf(root), name);
}

void LayoutAudit::recordMiss(const std::string& file, const std::string& name) {
    if (!enabled_) return;
    Miss m{file, name};
    if (std::find(misses_.begin(), misses_.end(), m) == misses_.end()) misses_.push_back(std::move(m));
}

void recordLayoutMiss(const std::string& file, const std::string& name) {
    if (Context* c = Context::current()) c->service<LayoutAudit>().recordMiss(file, name);
}

}  // namespace engine
