/*
 * Carries out a parsed script one command at a time on a host and turns the outcome into events
 * and an exit status. run hands each command to execute, which calls the host and returns false
 * only when the run has to stop. Failed expectations go through fail and script errors through
 * error; both raise a counter and record an event, and finish reads the two counters for the
 * closing event. The counters are not reset between runs, so a second run on the same runner adds
 * to them.
 */
#include "hosts/headless/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/SceneQuery.h"

namespace headless {

using engine::Vec2;

namespace {

// Takes two neighbouring numbers as x and y, so a drag reads its start at index 0 and its end at
// index 2. The index is not checked; the command must hold first + 2 numbers or more.
Vec2 point(const Command& c, size_t first) {
    return {static_cast<float>(c.numbers[first]), static_cast<float>(c.numbers[first + 1])};
}

// What `expect node ... opacity|scale` compares: the node's own opacity
// (whole numbers) and its X scale, equal within this.
constexpr double kScaleEqual = 1e-3;

// Only the comparisons that include equality use equalWithin; Less and Greater are strict. With
// 0.001, an actual 1.0005 against 1 passes Equal, LessOrEqual and GreaterOrEqual, and passes
// Greater as well.
bool compare(Compare op, double actual, double expected, double equalWithin) {
    switch (op) {
    case Compare::Equal: return std::fabs(actual - expected) <= equalWithin;
    case Compare::Less: return actual < expected;
    case Compare::Greater: return actual > expected;
    case Compare::LessOrEqual: return actual <= expected + equalWithin;
    case Compare::GreaterOrEqual: return actual >= expected - equalWithin;
    }
    return false;
}

// %g keeps six significant digits and drops trailing zeros, so 0.50 reads 0.5 in a report. Two
// values that differ further down can print alike.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Whether the game played `file`: its name as the game gave it, or, for a
// name without a folder, the last part of it.
bool heard(const std::set<std::string>& played, const std::string& file) {
    if (played.count(file)) return true;
    if (file.find('/') != std::string::npos) return false;
    for (const std::string& p : played) {
        // The whole last part must match: for sounds/tap.mp3 the slash is at 6 and the comparison
        // starts at 7, so tap.mp3 matches but ap.mp3 does not.
        size_t slash = p.rfind('/');
        if (slash != std::string::npos && p.compare(slash + 1, std::string::npos, file) == 0) return true;
    }
    return false;
}

}  // namespace

// Only counts and records; the caller goes on to return true so that the next command still runs.
// Expected and actual texts are cut to the quote limit because settings can be long.
void ScriptRunner::fail(const Command& cmd, const std::string& expected, const std::string& actual) {
    ++failures_;
    host_.events().record(Event("fail")
                              .setInteger("line", cmd.line)
                              .set("command", cmd.source)
                              .set("expected", quoted(expected))
                              .set("actual", quoted(actual)));
}

void ScriptRunner::error(int line, const std::string& source, const std::string& message) {
    ++errors_;
    Event e("error");
    e.setInteger("line", line);
    // An error that has no script line to show leaves the command field out instead of recording
    // it empty.
    if (!source.empty()) e.set("command", source);
    e.set("message", message);
    host_.events().record(std::move(e));
}

// The status is 1 as soon as either counter is above zero; skipped commands alone do not change
// it. The skipped field appears only when it is not zero.
int ScriptRunner::finish(int skipped) {
    int status = failures_ || errors_ ? 1 : 0;
    Event e("end");
    e.setInteger("failures", failures_).setInteger("errors", errors_);
    if (skipped) e.setInteger("skipped", skipped);
    e.setInteger("status", status);
    host_.events().record(std::move(e));
    return status;
}

int ScriptRunner::run(const Script& script) {
    for (const ScriptError& e : script.errors) error(e.line, e.source, e.message);
    // The loop above has already reported every parse error, so the commands that did parse all
    // count as skipped.
    if (!script.errors.empty()) return finish(static_cast<int>(script.commands.size()));
    for (size_t i = 0; i < script.commands.size(); ++i) {
        const Command& cmd = script.commands[i];
        // Tested before each command, so the current one counts as skipped too: stopping at index
        // 3 of 10 gives 7. When execute fails at that index the command was attempted, which gives
        // 6.
        if (host_.exitRequested() || !host_.isRunning()) return finish(static_cast<int>(script.commands.size() - i));
        if (!execute(cmd)) return finish(static_cast<int>(script.commands.size() - i - 1));
    }
    return finish(0);
}

// Indexes into numbers and words are used unchecked, so each command must come with the operands
// its op needs. Optional operands are told by the size of numbers. The lambdas below all return
// false, so a case can report and stop in one return.
bool ScriptRunner::execute(const Command& cmd) {
    auto scriptError = [&](const std::string& message) {
        error(cmd.line, cmd.source, message);
        return false;
    };
    auto noNode = [&](const std::string& path) {
        return scriptError("no node " + quotedWord(path) + " in " + host_.sceneClass());
    };
    auto noFinger = [&] { return scriptError("no finger is down (press or press-node first)"); };
    // Sound lines next to each other look at one stretch of play; the next
    // other command starts a new one.
    bool soundLine = cmd.op == Op::ExpectSound || cmd.op == Op::ExpectNoSound;
    // The clearing happens before the new command runs, so sounds it causes are kept. In expect
    // sound A, expect no sound B, wait 1, expect sound C, the first two read the same set, the
    // wait empties it, and C is checked only against what played from the wait on.
    if (!soundLine && soundChecked_) {
        host_.clearSoundsHeard();
        soundChecked_ = false;
    }
    soundChecked_ = soundChecked_ || soundLine;
    const auto& n = cmd.numbers;
    const auto& w = cmd.words;
    switch (cmd.op) {
    case Op::Wait: host_.advance(n[0]); return true;
    case Op::Tap: host_.tap(point(cmd, 0)); return true;
    case Op::Press: host_.press(point(cmd, 0)); return true;
    case Op::Move: host_.move(point(cmd, 0)); return true;
    case Op::Release: host_.release(point(cmd, 0)); return true;
    case Op::Cancel: host_.cancel(point(cmd, 0)); return true;
    case Op::Drag: host_.drag(point(cmd, 0), point(cmd, 2), n[4]); return true;
    case Op::TapNode:
        if (!host_.tapNode(w[0])) return noNode(w[0]);
        return true;
    case Op::DragNode:
        // Both paths are looked up before the drag begins, so a missing second node is reported by
        // name and no touch is sent.
        for (const std::string& path : {w[0], w[1]})
            if (!host_.findNode(path)) return noNode(path);
        host_.dragNode(w[0], w[1], n[0]);
        return true;
    case Op::KeyBack: host_.keyBack(); return true;
    case Op::Message:
        if (!host_.sendMessage(cmd.text)) return scriptError("this host has no message entry");
        return true;
    case Op::Java:
        // The words true and false set a boolean answer; for anything else the integer is read
        // from numbers.
        if (w[1] == "true" || w[1] == "false")
            host_.setJavaReturn(w[0], w[1] == "true");
        else
            host_.setJavaReturn(w[0], static_cast<int>(n[0]));
        return true;
    case Op::JavaMissing: host_.setJavaMissing(w[0]); return true;
    case Op::JavaSet: host_.javaWritesSetting(w[0], cmd.text); return true;
    case Op::Http:
        // A command without a number is http none, so an empty list has a meaning here.
        if (n.empty())
            host_.scriptHttpNone();
        else
            host_.scriptHttpStatus(static_cast<long>(n[0]));
        return true;
    case Op::Random: host_.scriptRandom({n.begin(), n.end()}); return true;
    case Op::Date:
        host_.setDate(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]));
        return true;
    case Op::Background: host_.background(); return true;
    case Op::Foreground: host_.foreground(); return true;
    case Op::Relaunch:
        if (!host_.relaunch()) return scriptError("the app did not start again");
        return true;
    case Op::Capture:
        if (!host_.capture(w[0])) return scriptError("cannot write the frame to " + quotedWord(w[0]));
        return true;
    case Op::ExpectScene: {
        std::string actual = host_.sceneClass();
        if (actual != w[0]) fail(cmd, w[0], actual);
        return true;
    }
    case Op::ExpectSetting: {
        engine::UserStore& store = host_.store();
        // A missing key reads as the text <absent>, so expecting that text passes for a key that
        // is not stored.
        std::string actual = store.hasKey(w[0]) ? store.getValueAsText(w[0]) : "<absent>";
        if (actual != cmd.text) fail(cmd, cmd.text, actual);
        return true;
    }
    case Op::ExpectNode: {
        engine::Node* node = host_.findNode(w[0]);
        // A missing node stops the run even when the line expects hidden; it is not treated as a
        // hidden node.
        if (!node) return noNode(w[0]);
        switch (cmd.check) {
        case NodeCheck::Visible:
        case NodeCheck::Hidden: {
            std::string actual = isShown(*node) ? "visible" : "hidden";
            if (actual != w[1]) fail(cmd, w[1], actual);
            break;
        }
        case NodeCheck::Opacity:
        case NodeCheck::Scale: {
            bool opacity = cmd.check == NodeCheck::Opacity;
            double actual = opacity ? node->getOpacity() : node->getScaleX();
            // Opacity is compared exactly, since it is a whole number; only the scale gets the
            // tolerance.
            if (!compare(cmd.compare, actual, n[0], opacity ? 0 : kScaleEqual))
                fail(cmd, w[1] + " " + w[2] + " " + number(n[0]), number(actual));
            break;
        }
        case NodeCheck::At: {
            Vec2 at = nodeCentre(*node);
            double tolerance = n.size() > 2 ? n[2] : kDefaultAtTolerance;
            // Each axis is judged alone and the limit itself passes: with tolerance 1 and an
            // expected x of 100, a centre at 101 is accepted and one at 101.5 is not.
            if (std::fabs(at.x - n[0]) > tolerance || std::fabs(at.y - n[1]) > tolerance)
                fail(cmd, "at " + number(n[0]) + " " + number(n[1]) + " within " + number(tolerance),
                     "at " + number(at.x) + " " + number(at.y));
            break;
        }
        }
        return true;
    }
    case Op::PressNode:
        // The finger is checked before the node, so a false result from pressNode can be reported
        // as a missing node.
        if (host_.fingerDown()) return scriptError("the finger is already down (release-here first)");
        if (!host_.pressNode(w[0])) return noNode(w[0]);
        return true;
    case Op::MoveNode: {
        if (!host_.fingerDown()) return noFinger();
        engine::Node* node = host_.findNode(w[0]);
        if (!node) return noNode(w[0]);
        // Without a duration the move is given one frame interval, which makes it a single step.
        host_.moveHeld(nodeCentre(*node), n.empty() ? host_.frameInterval() : n[0]);
        return true;
    }
    case Op::Rub:
        if (!host_.rubHeld(n[0], static_cast<float>(n.size() > 1 ? n[1] : kDefaultRubRadius))) return noFinger();
        return true;
    case Op::ReleaseHere:
        if (!host_.releaseHeld()) return noFinger();
        return true;
    case Op::ExpectSound:
    case Op::ExpectNoSound: {
        bool played = heard(host_.soundsHeard(), w[0]);
        bool wanted = cmd.op == Op::ExpectSound;
        // Both ops share this test: it fails when what was heard differs from what was wanted, in
        // either direction.
        if (played != wanted) fail(cmd, wanted ? "played" : "not played", played ? "played" : "not played");
        return true;
    }
    case Op::ExpectGate: {
        engine::UserStore& store = host_.store();
        // The key is looked up first because an absent value counts as open, while a stored false
        // means closed.
        bool open = !store.hasKey(kGateKey) || store.getBoolForKey(kGateKey);
        std::string actual = open ? "open" : "closed";
        if (actual != w[0]) fail(cmd, w[0], actual);
        return true;
    }
    case Op::UntilScene: {
        double timeout = n.empty() ? kDefaultUntilTimeout : n[0];
        // A timeout is a failed expectation, not a script error: it reports the class running at
        // that moment and the script goes on.
        if (!host_.advanceUntil([&] { return host_.sceneClass() == w[0]; }, timeout))
            fail(cmd, w[0], host_.sceneClass());
        return true;
    }
    case Op::Dump: {
        Event e("dump");
        e.set("class", host_.sceneClass());
        // With no running scene the event still carries the class, but has no tree.
        if (engine::Scene* scene = host_.runningScene())
            e.setJson("tree", nodeTree(*scene));
        host_.events().record(std::move(e));
        return true;
    }
    }
    // Every case above returns, so this is reached only by an op that has no case. A new Op needs
    // a case here, and leaving out a default label lets compilers warn about a forgotten one.
    return scriptError("command not handled");
}

}  // namespace headless
