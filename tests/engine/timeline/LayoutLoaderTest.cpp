/*
 * Writes small JSON layout files, loads them into node trees and checks the trees together with
 * the log lines. Valid files must yield the right node types and properties without a log line,
 * while faulty ones must yield an empty but usable node and one line naming file and fault.
 * Further tests cover the limits on node count, include depth and particles, cycles between files,
 * and lookup by name. Since many checks count log lines exactly, the log is cleared just before
 * the step being measured.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/particle/ParticleSystem.h"
#include "engine/render/SceneFixture.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutData.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

using namespace engine;

namespace {

using LayoutLoaderTest = enginetest::SceneFixture;

TEST_F(LayoutLoaderTest, BuildsEveryNodeTypeWithItsProperties) {
    // Included by all.csb below as "rigA". Its own root name, "partRoot", is expected to give way
    // to the name in the including file.
    write("part.csb", R"({ "root": { "name": "partRoot", "children": [ { "name": "inner" } ] } })");
    write("all.csb", R"({
      "root": { "name": "top", "position": [3, 4], "size": [960, 640], "children": [
        { "name": "plain", "position": [10, 20], "anchor": [0.25, 0.75], "scale": [2, 3], "rotation": 30,
          "opacity": 128, "visible": false, "z": 5, "tag": 77, "size": [40, 50], "color": [255, 0, 10] },
        { "name": "pic", "type": "sprite", "picture": "home.png", "rect": [10, 10, 20, 30], "flipX": true },
        { "name": "bar", "type": "progressBar", "picture": "loading_bar.png", "percent": 250 },
        { "name": "fx", "type": "particle", "file": "particles/click.plist" },
        { "name": "rigA", "type": "layout", "file": "part.csb", "position": [7, 8] }
      ] } })");
    LayoutNode* root = loadLayout("all.csb");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(logs.empty()) << logs.front();
    EXPECT_EQ(root->getFileName(), "all.csb");
    EXPECT_EQ(root->getName(), "top");
    EXPECT_EQ(root->getPosition(), Vec2(3, 4));
    EXPECT_EQ(root->getContentSize(), Size(960, 640));

    Node* plain = root->getChildByName("plain");
    // ASSERT rather than EXPECT, because the lines below would go through a null pointer if the
    // child were missing.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPosition(), Vec2(10, 20));
    EXPECT_EQ(plain->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(plain->getScaleX(), 2);
    EXPECT_EQ(plain->getScaleY(), 3);
    EXPECT_EQ(plain->getRotation(), 30);
    EXPECT_EQ(plain->getOpacity(), 128);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(plain->getLocalZOrder(), 5);
    EXPECT_EQ(plain->getTag(), 77);
    EXPECT_EQ(plain->getContentSize(), Size(40, 50));
    EXPECT_EQ(plain->getColor(), (Color3B{255, 0, 10}));

    // The cast gives null both for a missing child and for one of the wrong type, so the single
    // ASSERT below covers both.
    auto* pic = dynamic_cast<Sprite*>(root->getChildByName("pic"));
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(pic->getTexture(), nullptr);
    EXPECT_EQ(pic->getTextureRect(), Rect(10, 10, 20, 30));
    // The file gives this sprite no "size"; 20 x 30 comes from the last two numbers of its "rect".
    EXPECT_EQ(pic->getContentSize(), Size(20, 30));
    EXPECT_EQ(pic->getAnchorPoint(), Vec2(0.5f, 0.5f));  // the sprite default stays
    EXPECT_TRUE(pic->isFlippedX());

    auto* bar = dynamic_cast<ProgressBar*>(root->getChildByName("bar"));
    ASSERT_NE(bar, nullptr);
    // The file asks for 250, which is brought down to the top of the range instead of being
    // treated as a fault.
    EXPECT_EQ(bar->getPercent(), 100);  // clamped on load too
    EXPECT_NE(bar->getTexture(), nullptr);

    auto* fx = dynamic_cast<ParticleSystem*>(root->getChildByName("fx"));
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->isValid());

    auto* rig = dynamic_cast<LayoutNode*>(root->getChildByName("rigA"));
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->getFileName(), "part.csb");
    EXPECT_EQ(rig->getName(), "rigA");  // the parent file names and places the nested root
    EXPECT_EQ(rig->getPosition(), Vec2(7, 8));
    // The children of the included file hang directly under the node that includes it, with no
    // extra root between them.
    EXPECT_NE(rig->getChildByName("inner"), nullptr);
}

TEST_F(LayoutLoaderTest, AMissingOrDamagedFileLogsOneLineAndYieldsAnEmptyNode) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        // A piece of text that the log line must contain, next to the file name.
        const char* fault;
    };
    // Several rows sit right at a rule's edge. Two keys on frame 5 are refused, so frames must
    // strictly grow; an animation [10, 5] ends before it starts; a position key [0, 1] has a frame
    // and one coordinate but lacks the second. The float rows use numbers such as 1e39 that fit a
    // double but exceed the largest float, about 3.4e38.
    const Case cases[] = {
        {"none.csb", nullptr, "no such file"},
        {"empty.csb", "", "line 1"},
        {"cut.csb", R"({ "root": { "name": "x" )", "line 1"},
        {"list.csb", "[1, 2]", "top level"},
        {"noroot.csb", R"({ "fps": 60 })", "'root'"},
        {"type.csb", R"({ "root": { "children": [ { "name": "a", "type": "button" } ] } })", "unknown type 'button'"},
        {"pos.csb", R"({ "root": { "children": [ { "name": "a", "position": [1] } ] } })", "node 'a': 'position'"},
        {"opacity.csb", R"({ "root": { "opacity": 300 } })", "opacity"},
        {"nofile.csb", R"({ "root": { "children": [ { "name": "p", "type": "particle" } ] } })", "'file'"},
        {"fps.csb", R"({ "fps": 0, "root": {} })", "fps"},
        {"order.csb", R"({ "root": {}, "tracks": [ { "node": "a", "property": "opacity", "keys": [[5, 1], [5, 2]] } ] })",
         "frames must grow"},
        {"key.csb", R"({ "root": {}, "tracks": [ { "node": "a", "property": "position", "keys": [[0, 1]] } ] })",
         "position key"},
        {"prop.csb", R"({ "root": {}, "tracks": [ { "node": "a", "property": "skew", "keys": [[0, 1]] } ] })",
         "unknown property"},
        {"range.csb", R"({ "root": {}, "animations": { "ani": [10, 5] } })", "animation 'ani'"},
        // Numbers that a float cannot hold, wherever they stand, with their line.
        {"far.csb", "{ \"root\": {\n  \"children\": [\n { \"name\": \"a\", \"position\": [1e308, 0] } ] } }",
         "line 3: 1e308 is outside the float range"},
        {"size.csb", R"({ "root": { "size": [10, -1e308] } })", "line 1: -1e308 is outside"},
        {"anchor.csb", R"({ "root": { "anchor": [3.5e38, 0] } })", "3.5e38 is outside"},
        {"scale.csb", "{ \"root\": {\n\"scale\": 1E39 } }", "line 2: 1E39 is outside"},
        {"key1e308.csb", R"({ "root": {}, "tracks": [ { "node": "a", "property": "rotation", "keys": [[0, 1e308]] } ] })",
         "1e308 is outside"},
        {"scalexy.csb", R"({ "root": { "scale": [1, -1e39] } })", "line 1: -1e39 is outside"},
        {"rect.csb", R"({ "root": { "type": "sprite", "rect": [0, 0, 4e38, 1] } })", "4e38 is outside"},
        {"color.csb", "{ \"root\": {\n\"color\": [1e300, 0, 0] } }", "line 2: 1e300 is outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) write(c.name, c.text);
        logs.clear();
        LayoutNode* root = loadLayout(c.name);
        ASSERT_NE(root, nullptr);
        // A fault in one child empties the whole tree: no half-built layout is handed out. The
        // node still carries the file name, so later messages can name it.
        EXPECT_EQ(root->getChildrenCount(), 0u);
        EXPECT_EQ(root->getFileName(), c.name);
        // ASSERT, since logs[0] is read next.
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(c.name), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find(c.fault), std::string::npos) << logs[0];

        logs.clear();
        // The timeline reports the same fault on its own account, so the log is cleared first and
        // one new line is expected. The object must be usable even though its file was not.
        Timeline* t = createTimeline(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(logs.size(), 1u);
        t->play("intro", true);  // nothing to play; one more line, no crash
        // The log now holds two lines, the load fault and the failed play. Searching for both
        // words picks out the second.
        EXPECT_EQ(logsWith({c.name, "intro"}), 1u);
        EXPECT_FALSE(t->isPlaying());
    }
}

// Counts all descendants but not `n` itself, so a tree that just fills the limit of 4096 gives
// 4095.
size_t nodesUnder(const Node* n) {
    size_t total = 0;
    for (const Node* c : n->getChildren()) total += 1 + nodesUnder(c);
    return total;
}

// The deepest chain of nested layouts under `n`, `n` counted when it is one.
int layoutDepth(const Node* n) {
    int deepest = 0;
    for (const Node* c : n->getChildren()) deepest = std::max(deepest, layoutDepth(c));
    // A plain node passes on the depth found below it, and a layout adds one. Layout, plain node,
    // layout therefore gives 2.
    return deepest + (dynamic_cast<const LayoutNode*>(n) ? 1 : 0);
}

// A file whose root has `count` children, each the layout `include` (or a
// plain node when it is empty).
std::string fanOut(int count, const std::string& include) {
    std::string kids;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each child except the first, because JSON allows none after the
        // last.
        if (i) kids += ",";
        // The first raw string ends with an open quote and the last one starts with the closing
        // quote, so the file name lands between them.
        kids += include.empty() ? R"({ "name": "n" })" : R"({ "name": "n", "type": "layout", "file": ")" + include + R"(" })";
    }
    return R"({ "root": { "children": [ )" + kids + " ] } }";
}

// However the files are made, one layout costs a bounded build.
TEST_F(LayoutLoaderTest, ATreeIsBoundedInNodesAndIncludeDepth) {
    // The limit counts the root: 4096 nodes in one file build, 4097 are refused.
    write("wide.csb", fanOut(kMaxLayoutNodes - 1, ""));
    EXPECT_EQ(nodesUnder(loadLayout("wide.csb")), size_t(kMaxLayoutNodes - 1));
    write("wider.csb", fanOut(kMaxLayoutNodes, ""));
    logs.clear();
    // A single file over the limit is refused whole, unlike the includes below, which are built
    // until the budget runs out.
    EXPECT_EQ(loadLayout("wider.csb")->getChildrenCount(), 0u);
    EXPECT_EQ(logsWith({"wider.csb", "more than 4096 nodes"}), 1u);

    // 20^4 nodes through includes: cut at the limit, said once.
    write("fan3.csb", fanOut(20, ""));
    // fan2 includes fan3, fan1 includes fan2 and fan0 includes fan1, 20 times each. The levels
    // under the root would hold 20, 400, 8000 and 160000 nodes.
    for (int i = 2; i >= 0; --i) write("fan" + std::to_string(i) + ".csb", fanOut(20, "fan" + std::to_string(i + 1) + ".csb"));
    logs.clear();
    LayoutNode* fan = loadLayout("fan0.csb");
    // Building stops exactly at the limit and keeps what is already there: 4095 nodes and the
    // root.
    EXPECT_EQ(nodesUnder(fan), size_t(kMaxLayoutNodes - 1));
    EXPECT_EQ(logsWith({"fan0.csb", "more than 4096 nodes"}), 1u);
    EXPECT_EQ(logs.size(), 1u);
    // The budget is each layout's own: the next one builds whole again.
    EXPECT_EQ(nodesUnder(loadLayout("wide.csb")), size_t(kMaxLayoutNodes - 1));

    // A chain of 30 files: the ones past the depth limit are left empty.
    for (int i = 0; i < 30; ++i)
        write("chain" + std::to_string(i) + ".csb", fanOut(1, i < 29 ? "chain" + std::to_string(i + 1) + ".csb" : ""));
    logs.clear();
    LayoutNode* chain = loadLayout("chain0.csb");
    // chain0 to chain7 are the eight files allowed. chain8 is still present as an empty layout
    // node, so the depth counted is 9.
    EXPECT_EQ(layoutDepth(chain), kMaxLayoutIncludeDepth + 1);  // the last one empty
    EXPECT_EQ(logsWith({"chain8.csb", "deeper than 8 files", "'chain0.csb' -> 'chain1.csb'"}), 1u);
    EXPECT_EQ(logs.size(), 1u);
}

// The systems of one layout (its included files too) hold at most a scene's
// 10000 particles: past them a system is refused as it is built, before it
// could take its memory on a stage.
TEST_F(LayoutLoaderTest, ALayoutsParticleSystemsHoldAtMostTenThousandParticles) {
    // With no steady emission and a burst equal to the maximum, the size of each system is plainly
    // 4000.
    write("fx4000.plist", R"({ "maxParticles": 4000, "emissionRate": 0, "burst": 4000, "startSize": 1 })");
    const std::string fx = R"({ "name": "fx", "type": "particle", "file": "fx4000.plist" })";
    write("twoFx.csb", R"({ "root": { "children": [ )" + fx + "," + fx + " ] } }");
    // One system here and two in the included file ask for 12000 in all, so the budget has to be
    // shared across files to catch it.
    write("fxs.csb", R"({ "root": { "children": [ )" + fx +
                         R"(, { "name": "inner", "type": "layout", "file": "twoFx.csb" } ] } })");
    // Walks the tree with its own stack and visits later children first. The order differs from
    // that of the file, so the test counts systems instead of picking one by position.
    auto systems = [](Node* root) {
        std::vector<ParticleSystem*> out;
        std::vector<Node*> open{root};
        while (!open.empty()) {
            Node* n = open.back();
            open.pop_back();
            if (auto* ps = dynamic_cast<ParticleSystem*>(n)) out.push_back(ps);
            for (Node* c : n->getChildren()) open.push_back(c);
        }
        return out;
    };
    for (int round = 0; round < 2; ++round) {  // each layout has its own budget
        SCOPED_TRACE(round);
        logs.clear();
        std::vector<ParticleSystem*> all = systems(loadLayout("fxs.csb"));
        ASSERT_EQ(all.size(), 3u);
        size_t valid = 0, held = 0;
        // Adding the bool counts the valid systems; the comma joins both sums into one statement.
        for (ParticleSystem* ps : all) valid += ps->isValid(), held += ps->getParticleCount();
        // Two systems take 4000 + 4000 = 8000. A third would make 12000, so it stays in the tree
        // as an invalid node with no particles.
        EXPECT_EQ(valid, 2u);
        EXPECT_EQ(held, 8000u) << "the refused one keeps none";
        // The line names the particle file and the outermost layout, whose budget was used up.
        EXPECT_EQ(logsWith({"fx4000.plist", "refused", "'fxs.csb'", "10000 particles"}), 1u)
            << (logs.empty() ? "" : logs[0]);
    }
}

TEST_F(LayoutLoaderTest, ACycleOfLayoutsIsNamedAsOne) {
    write("ping.csb", fanOut(1, "pong.csb"));
    write("pong.csb", fanOut(1, "ping.csb"));
    logs.clear();
    loadLayout("ping.csb");
    ASSERT_EQ(logs.size(), 1u);
    // The chain is printed from the first file to the one that closes the cycle, so the repeated
    // name stands at both ends.
    EXPECT_NE(logs[0].find("in a cycle ('ping.csb' -> 'pong.csb' -> 'ping.csb')"), std::string::npos) << logs[0];
}

TEST_F(LayoutLoaderTest, ALayoutThatIncludesItselfIsCutOff) {
    write("loop.csb", R"({ "root": { "children": [ { "name": "again", "type": "layout", "file": "loop.csb" } ] } })");
    LayoutNode* root = loadLayout("loop.csb");
    Node* again = root->getChildByName("again");
    // The refused include still leaves its named node in the tree, just without children.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getChildrenCount(), 0u);
    EXPECT_EQ(logsWith({"loop.csb", "includes itself"}), 1u);
}

TEST_F(LayoutLoaderTest, FindNodeSearchesBreadthFirstAndNamesTheFileOfAMiss) {
    write("part.csb", R"({ "root": { "children": [ { "name": "deep" } ] } })");
    write("tree.csb", R"({ "root": { "children": [
        { "name": "a", "tag": 1, "children": [ { "name": "twin", "tag": 2 } ] },
        { "name": "twin", "tag": 3 },
        { "name": "rig", "type": "layout", "file": "part.csb" } ] } })");
    LayoutNode* root = loadLayout("tree.csb");
    auto& audit = context.service<LayoutAudit>();
    // Switched on before the lookups, so that the misses below are recorded as well as logged.
    audit.setEnabled(true);

    Node* twin = findNode(root, "twin");
    ASSERT_NE(twin, nullptr);
    // The twin with tag 2 lies one level deeper, under "a". A depth-first search would meet it
    // first, because "a" precedes the other twin in the file.
    EXPECT_EQ(twin->getTag(), 3);  // the shallower one wins
    EXPECT_NE(findNode(root, "deep"), nullptr);
    EXPECT_TRUE(logs.empty());

    EXPECT_EQ(findNode(root, "absent"), nullptr);
    // The search starts inside the included layout, so the miss is charged to part.csb and not to
    // the outer tree.csb.
    EXPECT_EQ(findNode(root->getChildByName("rig"), "gone"), nullptr);
    EXPECT_EQ(findNodeAs<Sprite>(root, "twin"), nullptr);  // there, but not a sprite
    EXPECT_EQ(logsWith({"tree.csb", "absent"}), 1u);
    EXPECT_EQ(logsWith({"part.csb", "gone"}), 1u);
    EXPECT_EQ(logsWith({"tree.csb", "twin"}), 1u);
    // Misses are kept in the order they happened, and a node of the wrong type counts as one.
    EXPECT_EQ(audit.misses(), (std::vector<LayoutAudit::Miss>{
                                  {"tree.csb", "absent"}, {"part.csb", "gone"}, {"tree.csb", "twin"}}));
}

TEST_F(LayoutLoaderTest, TheShippedLayoutsHaveWhatTheScenesLookUp) {
    // Nothing is written in this test, so the names below are checked against layouts that already
    // exist. Renaming a node or an animation in those files would break it.
    LayoutNode* loading = loadLayout("loadingSc.csb");
    auto* bar = findNodeAs<ProgressBar>(loading, "LoadingBar_0");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 0);

    LayoutNode* snap = loadLayout("snapShot.csb");
    // getChildByName is used step by step here, so "pic" must be a direct child of "frame".
    Node* frame = snap->getChildByName("frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<Sprite*>(frame->getChildByName("pic")), nullptr);
    Timeline* t = createTimeline("snapShot.csb");
    EXPECT_TRUE(t->hasAnimation("snap"));
    EXPECT_TRUE(t->hasAnimation("snapOut"));
    EXPECT_TRUE(logs.empty()) << logs.front();
}

}  // namespace
