// Builds every scene class with the layout audit on and fails on any node or
// animation the code looks up that the shipped files lack, and on any asset
// that fails to load on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Context.h"
#include "engine/timeline/LayoutLoader.h"
#include "game/frame/FrameFixture.h"
#include "screens/SceneFrame.h"

namespace {

/// Misses that are known and accepted, each with the reason.
struct Allowed {
    const char* file;
    const char* name;
    const char* why;
};
// None so far. An entry names the file and the node or animation, and says
// why the scene may look it up without the file having it.
const std::vector<Allowed> kAllowed = {};

bool allowed(const engine::LayoutAudit::Miss& miss) {
    for (const Allowed& a : kAllowed)
        if (miss.file == a.file && miss.name == a.name) return true;
    return false;
}

/// Animations the frame plays later, on demand, that a build never looks up.
constexpr const char* kPlayedLater[] = {"snap", "snapOut"};

TEST(SceneAssetAudit, EverySceneClassFindsEveryNodeAndAnimationItUses) {
    FrameWorld world;
    engine::LayoutAudit& audit = world.context.service<engine::LayoutAudit>();
    audit.setEnabled(true);
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        audit.clear();
        world.clearLog();
        world.start(row.create());
        world.advance(1.0);
        auto* s = world.layer<SceneFrame>();
        ASSERT_NE(s, nullptr);
        for (const char* name : kPlayedLater)
            if (!s->photoFrame().timeline->hasAnimation(name)) audit.recordMiss(PhotoFrame::kFile, name);

        for (const engine::LayoutAudit::Miss& miss : audit.misses())
            if (!allowed(miss)) ADD_FAILURE() << "'" << miss.file << "' lacks '" << miss.name << "'";
        for (const engine::LogRecord& r : world.logRecords())
            if (r.priority >= engine::LogPriority::Warn) ADD_FAILURE() << r.tag << ": " << r.line;
    }
}

}  // namespace
