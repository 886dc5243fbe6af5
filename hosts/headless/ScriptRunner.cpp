#include "hosts/headless/ScriptRunner.h"

#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/SceneQuery.h"

namespace headless {

using engine::Vec2;

namespace {

Vec2 point(const Command& c, size_t first) {
    return {static_cast<float>(c.numbers[first]), static_cast<float>(c.numbers[first + 1])};
}

}  // namespace

void ScriptRunner::fail(const Command& cmd, const std::string& expected, const std::string& actual) {
    ++failures_;
    host_.events().record(Event("fail")
                              .setInteger("line", cmd.line)
                              .set("command", cmd.source)
                              .set("expected", expected)
                              .set("actual", actual));
}

void ScriptRunner::error(int line, const std::string& source, const std::string& message) {
    ++errors_;
    Event e("error");
    e.setInteger("line", line);
    if (!source.empty()) e.set("command", source);
    e.set("message", message);
    host_.events().record(std::move(e));
}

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
    if (!script.errors.empty()) return finish(static_cast<int>(script.commands.size()));
    for (size_t i = 0; i < script.commands.size(); ++i) {
        const Command& cmd = script.commands[i];
        if (host_.exitRequested() || !host_.isRunning()) return finish(static_cast<int>(script.commands.size() - i));
        if (!execute(cmd)) return finish(static_cast<int>(script.commands.size() - i - 1));
    }
    return finish(0);
}

bool ScriptRunner::execute(const Command& cmd) {
    auto scriptError = [&](const std::string& message) {
        error(cmd.line, cmd.source, message);
        return false;
    };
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
        if (!host_.tapNode(w[0])) return scriptError("no node '" + w[0] + "' in " + host_.sceneClass());
        return true;
    case Op::DragNode:
        for (const std::string& path : {w[0], w[1]})
            if (!host_.findNode(path)) return scriptError("no node '" + path + "' in " + host_.sceneClass());
        host_.dragNode(w[0], w[1], n[0]);
        return true;
    case Op::KeyBack: host_.keyBack(); return true;
    case Op::Message:
        if (!host_.sendMessage(cmd.text)) return scriptError("this host has no message entry");
        return true;
    case Op::Java:
        if (w[1] == "true" || w[1] == "false")
            host_.setJavaReturn(w[0], w[1] == "true");
        else
            host_.setJavaReturn(w[0], static_cast<int>(n[0]));
        return true;
    case Op::JavaMissing: host_.setJavaMissing(w[0]); return true;
    case Op::JavaSet: host_.javaWritesSetting(w[0], cmd.text); return true;
    case Op::Http:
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
        if (!host_.capture(w[0])) return scriptError("cannot write the frame to '" + w[0] + "'");
        return true;
    case Op::ExpectScene: {
        std::string actual = host_.sceneClass();
        if (actual != w[0]) fail(cmd, w[0], actual);
        return true;
    }
    case Op::ExpectSetting: {
        engine::UserStore& store = host_.store();
        std::string actual = store.hasKey(w[0]) ? store.getValueAsText(w[0]) : "<absent>";
        if (actual != cmd.text) fail(cmd, cmd.text, actual);
        return true;
    }
    case Op::ExpectNode: {
        engine::Node* node = host_.findNode(w[0]);
        if (!node) return scriptError("no node '" + w[0] + "' in " + host_.sceneClass());
        std::string actual = isShown(*node) ? "visible" : "hidden";
        if (actual != w[1]) fail(cmd, w[1], actual);
        return true;
    }
    case Op::UntilScene: {
        double timeout = n.empty() ? kDefaultUntilTimeout : n[0];
        if (!host_.advanceUntil([&] { return host_.sceneClass() == w[0]; }, timeout))
            fail(cmd, w[0], host_.sceneClass());
        return true;
    }
    case Op::Dump: {
        Event e("dump");
        e.set("class", host_.sceneClass());
        if (engine::Scene* scene = host_.runningScene())
            e.setJson("tree", nodeTree(*scene));
        host_.events().record(std::move(e));
        return true;
    }
    }
    return scriptError("command not handled");
}

}  // namespace headless
