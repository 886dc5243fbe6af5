/*
 * Wraps the headless host's calls so that a failed one is reported through GoogleTest, and copies
 * its logs into plain string lists. ADD_FAILURE does not end the test, so the wrappers also return
 * the result and a caller that cannot go on must check it.
 */
#include "support/GameHarness.h"

#include "engine/scene/Node.h"
#include "hosts/headless/SceneQuery.h"

GameHarness::GameHarness(headless::HostOptions options) : HeadlessHost(std::move(options)) {}

bool GameHarness::boot() {
    // The qualified call is needed: a bare boot() would call this method again without end.
    bool ok = HeadlessHost::boot();
    if (!ok) ADD_FAILURE() << "the app did not start";
    return ok;
}

bool GameHarness::tapNode(const std::string& path) {
    bool ok = HeadlessHost::tapNode(path);
    if (!ok) ADD_FAILURE() << "no node '" << path << "' in " << sceneClass();
    return ok;
}

bool GameHarness::dragNode(const std::string& fromPath, const std::string& toPath, double seconds) {
    // Both ends are looked up before the drag starts, so a missing target leaves no half-made
    // gesture; if both are missing, only `fromPath` is reported.
    for (const std::string& p : {fromPath, toPath})
        if (!findNode(p)) {
            ADD_FAILURE() << "no node '" << p << "' in " << sceneClass();
            return false;
        }
    return HeadlessHost::dragNode(fromPath, toPath, seconds);
}

bool GameHarness::advanceUntilScene(const std::string& wanted, double timeout) {
    bool ok = advanceUntil([&] { return sceneClass() == wanted; }, timeout);
    if (!ok) ADD_FAILURE() << wanted << " did not run within " << timeout << " s; running: " << sceneClass();
    return ok;
}

bool GameHarness::isNodeShown(const std::string& path) const {
    engine::Node* n = findNode(path);
    // The null test comes first because isShown takes a reference.
    return n && headless::isShown(*n);
}

std::vector<std::string> GameHarness::sceneRoad() const {
    // A fresh list on each call: one kept by a test does not grow as the game runs on.
    std::vector<std::string> road;
    for (const headless::Event& e : events().events("scene")) road.push_back(e.text("class"));
    return road;
}

std::vector<std::string> GameHarness::javaMethodsCalled() const {
    std::vector<std::string> methods;
    for (const auto& call : java().calls()) methods.push_back(call.method);
    return methods;
}

std::vector<std::string> GameHarness::settingsWritten() const {
    std::vector<std::string> keys;
    for (const headless::Event& e : events().events("set")) keys.push_back(e.text("key"));
    return keys;
}
