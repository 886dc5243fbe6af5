/*
 * Plays a running HeadlessHost with random touches, drags, back keys and waits until the time is
 * up or the game looks stuck or keeps growing. Each round of run() opens a new visit if the scene
 * changed, sends one random action, looks at the scene again and then judges the state. The
 * choices are drawn from one generator seeded by the options, which is why the seed is printed
 * with every result. The recent events are kept in a short history that both the fault report and
 * the crash handler print.
 */
#include "hosts/headless/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string_view>

#include "engine/base/Context.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/WriteAll.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/SceneQuery.h"

#ifdef CLINIC_HOST_WITH_GAME
#include "screens/MainMenu.h"
#include "screens/SceneFrame.h"
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
// The feature test sits in its own nested #if because a compiler without __has_feature could not
// parse the call in a combined condition.
#define MONKEY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MONKEY_SANITIZED 1
#endif
#ifdef MONKEY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

#ifdef MONKEY_SANITIZED
// An undefined-behaviour report ends in abort() rather than a quiet exit, so the
// monkey's handler can print its seed and events after it (UBSAN_OPTIONS still
// overrides this).
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }
#endif

namespace headless {
namespace {

constexpr double kSettleSeconds = 3;     // a scene's node count is taken this long after it starts
constexpr double kSampleSeconds = 5;     // nodes and memory are sampled this often
constexpr double kBaselineSeconds = 20;  // memory is measured against this moment of the run
// Added on top of the growth factor so that small scenes are not failed over a few nodes: with 10
// settled nodes and a factor of 3, the limit is 3 * 10 + 200 = 230.
constexpr size_t kNodeSlack = 200;

// The monkey whose seed and events a dying process prints (one runs at a time).
Monkey* gDying = nullptr;
uint64_t gDyingSeed = 0;

void toStderr(std::string_view s) { engine::writeAll(STDERR_FILENO, s.data(), s.size()); }

// Runs on the way out of a crash, once: only writes of text already made.
void printDying() {
    // Under a sanitizer both the death callback and the SIGABRT handler can arrive here for one
    // crash; the flag lets only the first print.
    static bool printed = false;
    if (!gDying || printed) return;
    printed = true;
    char line[96];
    std::snprintf(line, sizeof line, "\nmonkey: crashed (seed %" PRIu64 "); its last events:\n", gDyingSeed);
    toStderr(line);
    for (const std::string& e : gDying->history()) {  // no allocation in a signal handler
        toStderr("  ");
        toStderr(e);
        toStderr("\n");
    }
}

void onSignal(int sig) {
    printDying();
    // The default action must be back before the signal is raised again. The process then dies of
    // the same signal, which its parent can see, instead of entering this handler once more.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The signals of a crash that no sanitizer reports (under one, it reports the
// others and then calls printDying itself).
#ifdef MONKEY_SANITIZED
constexpr int kCrashSignals[] = {SIGABRT};
#else
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#endif

// Reads the resident set, the second number of statm, in pages: 25600 pages of 4096 bytes are 100
// MB. Where the file cannot be read the result is 0, which leaves the baseline at 0 and so the
// memory check off.
double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts the node itself and everything below it, hidden nodes included, so the result is at least
// 1. check() relies on that to use 0 for "not counted yet".
size_t countNodes(const engine::Node* n) {
    size_t count = 1;
    for (const engine::Node* c : n->getChildren()) count += countNodes(c);
    return count;
}

// The node's box in world coordinates (the axis-aligned box of its corners).
engine::Rect worldBox(const engine::Node& node) {
    engine::Size s = node.getContentSize();
    engine::Affine m = node.getNodeToWorldTransform();
    // All four corners are needed once a node is rotated. For a 100 x 100 node turned by 45
    // degrees, two opposite corners land on one line and would give a box of no width, while the
    // four give about 141 x 141.
    const engine::Vec2 corners[4] = {m.apply({0, 0}), m.apply({s.width, 0}), m.apply({0, s.height}),
                                     m.apply({s.width, s.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const engine::Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string point(engine::Vec2 p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f,%.0f", p.x, p.y);
    return buf;
}

// A null layer, a layer of another class and a build without the game all count as not busy, so
// the busy check cannot fail there.
bool busy(engine::Node* layer) {
#ifdef CLINIC_HOST_WITH_GAME
    if (auto* frame = dynamic_cast<SceneFrame*>(layer)) return frame->isBusy();
    if (auto* title = dynamic_cast<MainMenu*>(layer)) return title->isBusy();
#endif
    return false;
}

// Whether a touch can reach the running scene at all: an enabled touch
// listener bound to one of its nodes, or one of fixed priority.
bool hasTouchListener(engine::Context& context, engine::Scene* scene) {
    for (engine::EventListener* l : context.service<engine::EventDispatcher>().getListeners()) {
        if (l->getType() != engine::EventListener::Type::TouchOneByOne || !l->isEnabled()) continue;
        engine::Node* n = l->getAssociatedNode();
        if (!n || n->getScene() == scene) return true;
    }
    return false;
}

}  // namespace

// The seed is read from options_ because the parameter has been moved from; this needs options_ to
// be declared before random_ in the class.
Monkey::Monkey(HeadlessHost& host, MonkeyOptions options)
    : host_(host), options_(std::move(options)), random_(options_.seed) {}

// Covers an exception leaving run(), which would otherwise leave the crash handler pointing at a
// destroyed history.
Monkey::~Monkey() {
    if (gDying == this) gDying = nullptr;
}

double Monkey::uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }

// Makes lines such as "12.40 tap 480,320 'menu/play' in Title" and drops the oldest beyond
// options_.history. The actions call it before they touch the host, so a crash inside an action
// still shows that action last.
void Monkey::note(const std::string& what) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.2f ", host_.time());
    history_.push_back(stamp + what + (sceneClass_.empty() ? "" : " in " + sceneClass_));
    while (history_.size() > options_.history) history_.pop_front();
}

// Closes the current visit for the longest-stay record. It must run before sceneSince_ and
// sceneClass_ are overwritten; a null sceneId_ means no visit is open.
void Monkey::noteStay() {
    if (sceneId_ && host_.time() - sceneSince_ > longestStay_) {
        longestStay_ = host_.time() - sceneSince_;
        longestStayScene_ = sceneClass_;
    }
}

void Monkey::noteScene() {
    engine::Scene* scene = host_.runningScene();
    // Scenes are told apart by address, not class, so a new scene object of the same class starts
    // a new visit.
    if (scene == sceneId_) return;
    noteStay();
    sceneId_ = scene;
    sceneClass_ = host_.sceneClass();
    sceneSince_ = host_.time();
    touched_.clear();
    settledNodes_ = 0;
    // -1 means the timer is not running. The gate's timer is left alone, so a gate that stays
    // closed across a scene change goes on counting.
    busySince_ = noListenerSince_ = -1;
    scenes_.insert(sceneClass_);
    note("scene starts");
}

std::vector<Monkey::Target> Monkey::targets() const {
    std::vector<Target> out;
    engine::Node* layer = sceneLayer(host_.runningScene());
    if (!layer) return out;
    const engine::Size design = host_.context().director().getWinSize();
    const engine::Rect screen(0, 0, design.width, design.height);
    // Breadth first, with the path of names that leads to each node.
    std::vector<std::pair<engine::Node*, std::string>> queue{{layer, ""}};
    for (size_t i = 0; i < queue.size(); ++i) {
        // The pair is copied, not referenced, because the push_back below can move the queue's
        // elements while this one is in use.
        auto [node, path] = queue[i];
        // The children are not queued either, so a hidden node hides its whole subtree.
        if (!node->isVisible()) continue;
        int index = 0;
        for (engine::Node* c : node->getChildren()) {
            // The index counts named siblings too: "#2" is the third child whatever the first two
            // are called.
            std::string name = c->getName().empty() ? std::string("#").append(std::to_string(index)) : c->getName();
            queue.push_back({c, path.empty() ? name : path + "/" + name});
            ++index;
        }
        if (node == layer) continue;
        engine::Rect box = worldBox(*node);
        // The sizes are tested in this negated form so that NaN is dropped along with boxes that
        // are too small.
        if (!(box.size.width >= 2) || !(box.size.height >= 2) || !box.intersectsRect(screen)) continue;
        // Only the part on the screen can be touched.
        float x0 = std::max(box.minX(), 0.0f), y0 = std::max(box.minY(), 0.0f);
        float x1 = std::min(box.maxX(), design.width), y1 = std::min(box.maxY(), design.height);
        // A box starting at x = 959.5 on a 960 wide screen shows only half a unit and is left out.
        if (x1 - x0 < 1 || y1 - y0 < 1) continue;
        out.push_back({node, path, {x0, y0, x1 - x0, y1 - y0}});
    }
    return out;
}

const Monkey::Target* Monkey::pickTarget(const std::vector<Target>& targets) {
    if (targets.empty()) return nullptr;
    // Nodes not touched yet in this visit weigh most; nodes that cover most of
    // the screen (backgrounds) least.
    const engine::Size design = host_.context().director().getWinSize();
    std::vector<double> weights;
    for (const Target& t : targets) {
        auto it = touched_.find(t.path);
        // The weight falls from 1 to 1/3 to 1/5 after one and two picks, and never reaches 0, so
        // every target stays possible. Counts go by path, so siblings of the same name share one.
        double w = 1.0 / (1.0 + 2.0 * (it == touched_.end() ? 0 : it->second));
        if (t.box.size.width * t.box.size.height > 0.5 * design.width * design.height) w *= 0.1;
        weights.push_back(w);
    }
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    // The returned pointer leads into the caller's vector and lasts only as long as that vector is
    // unchanged.
    const Target& t = targets[pick(random_)];
    ++touched_[t.path];
    return &t;
}

engine::Vec2 Monkey::pointIn(const engine::Rect& box) {
    // Mostly near the middle, where a player aims; sometimes anywhere on it.
    if (uniform(0, 1) < 0.6) {
        // A box 100 wide starting at 0 gives x between 30 and 70 here.
        return {box.midX() + float(uniform(-0.2, 0.2)) * box.size.width,
                box.midY() + float(uniform(-0.2, 0.2)) * box.size.height};
    }
    return {box.minX() + float(uniform(0, 1)) * box.size.width, box.minY() + float(uniform(0, 1)) * box.size.height};
}

engine::Vec2 Monkey::anywhere() {
    const engine::Size design = host_.context().director().getWinSize();
    // Braces evaluate left to right, so x is drawn before y with any compiler, which keeps the
    // sequence of draws fixed for a seed.
    return {float(uniform(0, design.width)), float(uniform(0, design.height))};
}

void Monkey::act() {
    // Taken once, before anything is sent. The frames that follow may destroy these nodes, so from
    // here on only the stored box and path are used, not the node pointer.
    const std::vector<Target> all = targets();
    auto at = [&](const Target* t) { return t ? pointIn(t->box) : anywhere(); };
    auto named = [](const Target* t) { return t ? " '" + t->path + "'" : std::string(); };
    const double roll = uniform(0, 1);
    ++actions_;
    // The thresholds add up, so the shares are 55% taps on a target, 12% drags, 8% holds, 7%
    // cancelled presses, 4% back keys, 8% taps anywhere and 6% waits. With no targets, the touches
    // fall back to random points.
    if (roll < 0.55) {
        const Target* t = pickTarget(all);
        engine::Vec2 p = at(t);
        note("tap " + point(p) + named(t));
        host_.tap(p);
    } else if (roll < 0.67) {
        const Target* from = pickTarget(all);
        engine::Vec2 a = at(from);
        // One drag in five ends at a random point instead of on a node.
        const Target* to = uniform(0, 1) < 0.8 ? pickTarget(all) : nullptr;
        engine::Vec2 b = at(to);
        double seconds = uniform(0.2, 1.2);
        note("drag " + point(a) + named(from) + " to " + point(b) + named(to));
        host_.drag(a, b, seconds);
    } else if (roll < 0.75) {
        const Target* t = pickTarget(all);
        engine::Vec2 p = at(t);
        note("hold " + point(p) + named(t));
        host_.press(p);
        // Sends 0 to 29 moves of one frame each. Every offset is taken from the first point, so
        // the finger trembles within 3 units and does not drift away.
        for (int i = int(uniform(0, 30)); i > 0; --i) host_.move(p + engine::Vec2{float(uniform(-3, 3)), float(uniform(-3, 3))});
        host_.release(p);
    } else if (roll < 0.82) {
        const Target* t = pickTarget(all);
        engine::Vec2 p = at(t);
        note("press and cancel " + point(p) + named(t));
        host_.press(p);
        host_.advance(uniform(0, 0.5));
        host_.cancel(p);
    } else if (roll < 0.86) {
        note("back key");
        host_.keyBack();
    } else if (roll < 0.94) {
        engine::Vec2 p = anywhere();
        note("tap " + point(p));
        host_.tap(p);
    } else {
        double seconds = uniform(1, 5);
        char text[32];
        std::snprintf(text, sizeof text, "wait %.1f s", seconds);
        note(text);
        host_.advance(seconds);
    }
    // Gives the game time to react before the state is judged, and moves the run time on after
    // every kind of action.
    host_.advance(uniform(0.05, 0.8));
}

// Returns false in every case, so that a caller can record the fault and leave in one expression.
bool Monkey::fail(const std::string& fault) {
    fault_ = fault;
    return false;
}

bool Monkey::check() {
    const double now = host_.time();
    // Measures how long a condition has held without a break at the checks: `since` is when it was
    // first seen, and one check without it resets the timer. With stuckSeconds at 60, a gate first
    // seen closed at 100 s fails at the first check from 160 s on.
    auto held = [&](double& since, bool holds) {
        if (!holds) since = -1;
        else if (since < 0) since = now;
        return holds && now - since >= options_.stuckSeconds;
    };
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f s", options_.stuckSeconds);
    engine::Scene* scene = host_.runningScene();
    const bool changing = host_.context().director().isInTransition();
    if (held(gateClosedSince_, !host_.gateOpen()))
        return fail(std::string("the touch gate (\"") + HeadlessHost::kGateKey + "\") stayed closed for " + seconds);
    // A running transition counts as not busy, so it restarts this timer and the listener timer
    // below; otherwise a scene change would add to the time.
    if (held(busySince_, !changing && busy(sceneLayer(scene))))
        return fail(std::string("the scene stayed busy for ") + seconds);
    if (held(noListenerSince_, !changing && scene && !hasTouchListener(host_.context(), scene)))
        return fail(std::string("the scene had no touch listener for ") + seconds);

    // Counting nodes and reading memory cost more than the checks above, so they wait for the next
    // sample.
    if (now < nextSample_) return true;
    nextSample_ = now + kSampleSeconds;
    host_.events().clear();  // the monkey reads none of them; a long run would hoard them
    if (scene) {
        const size_t nodes = countNodes(scene);
        // The reference count is taken at the first sample at least kSettleSeconds into the visit,
        // so nodes added while the scene builds itself are not taken for growth.
        if (settledNodes_ == 0 && now - sceneSince_ >= kSettleSeconds) settledNodes_ = nodes;
        if (nodes > options_.maxNodes)
            return fail("the scene holds " + std::to_string(nodes) + " nodes (more than " +
                        std::to_string(options_.maxNodes) + ")");
        if (settledNodes_ && double(nodes) > options_.nodeGrowth * double(settledNodes_) + double(kNodeSlack))
            return fail("the scene's nodes grew from " + std::to_string(settledNodes_) + " to " +
                        std::to_string(nodes));
    }
    const double mb = residentMB();
    // The first sample at or after kBaselineSeconds sets the reference, so memory taken before it
    // does not count as growth.
    if (baselineMB_ == 0 && now >= kBaselineSeconds) baselineMB_ = mb;
    if (baselineMB_ > 0 && mb > baselineMB_ + options_.memoryGrowthMB) {
        char text[96];
        std::snprintf(text, sizeof text, "memory grew from %.0f MB to %.0f MB", baselineMB_, mb);
        return fail(text);
    }
    return true;
}

void Monkey::printFault() const {
    if (!options_.out) return;
    std::fprintf(options_.out, "monkey: FAULT at %.2f s of game time (seed %" PRIu64 "): %s\n", host_.time(),
                 options_.seed, fault_.c_str());
    std::fprintf(options_.out, "monkey: its last %zu events:\n", history_.size());
    for (const std::string& e : history_) std::fprintf(options_.out, "  %s\n", e.c_str());
    std::fflush(options_.out);
}

int Monkey::run() {
    gDying = this;
    gDyingSeed = options_.seed;
#ifdef MONKEY_SANITIZED
    __sanitizer_set_death_callback(printDying);
#endif
    for (int sig : kCrashSignals) std::signal(sig, onSignal);
    const double end = host_.time() + options_.seconds;
    // A host that was never booted has no context, so the loop must not be entered; it ends as a
    // fault.
    bool ok = host_.isRunning() || fail("the app is not running");
    while (ok && host_.time() < end) {
        // Tested before acting because the host no longer ticks after an exit request: the run
        // time would stand still and the loop would not end.
        if (host_.exitRequested()) {
            note("the app asked to end: launched again");
            ++relaunches_;
            noteStay();
            // A scene of the new launch may sit at the old one's address; null makes noteScene()
            // open a new visit all the same.
            sceneId_ = nullptr;
            if (!host_.relaunch()) ok = fail("the app did not start again");
            continue;
        }
        noteScene();
        act();
        // The action may have changed the scene. Without this second look, check() would judge the
        // new scene by the old one's timers and node count.
        noteScene();
        ok = check();
    }
    // Puts back the default actions, not handlers set before the run. A sanitizer's death callback
    // stays registered, but prints nothing once gDying is null.
    for (int sig : kCrashSignals) std::signal(sig, SIG_DFL);
    gDying = nullptr;
    // The last visit was not closed by a scene change, so it is counted here, before the summary.
    noteStay();
    if (!ok) {
        printFault();
        // The result is 1 on a fault and 0 otherwise, even when no output file is set and nothing
        // is printed.
        return 1;
    }
    if (options_.out) {
        std::string names;
        for (const std::string& s : scenes_) names += " " + s;
        std::fprintf(options_.out,
                     "monkey: seed %" PRIu64 ", %.1f s of game time, %zu actions, %zu relaunches, no fault; "
                     "%zu scenes:%s; longest stay %.0f s in %s\n",
                     options_.seed, options_.seconds, actions_, relaunches_, scenes_.size(), names.c_str(),
                     longestStay_, longestStayScene_.c_str());
        std::fflush(options_.out);
    }
    return 0;
}

int runMonkey(HeadlessHost& host, const MonkeyOptions& options) { return Monkey(host, options).run(); }

}  // namespace headless
