/*
 * Loads particle systems from small JSON files and checks how many particles live, what is drawn
 * and which files or systems are refused. Each test writes its text to a file, creates the system
 * from it, puts it on the running scene and then advances time by ticks or a direct update. Limits
 * are tested at three points: when a file loads, when a system joins a scene and when it is drawn.
 * A refused system remains a usable object but stays empty, and the captured logs name its file.
 */
#include <gtest/gtest.h>

#include "engine/particle/ParticleSystem.h"
#include "engine/render/SceneFixture.h"
#include "engine/timeline/LayoutLoader.h"

using namespace engine;

namespace {

// Ten particles a second for 1 s, each living 0.5 s; no burst.
const char* kSteady = R"({ "maxParticles": 50, "emissionRate": 10, "duration": 1, "life": 0.5,
    "speed": 100, "angle": 0, "seed": 3 })";

class ParticleTest : public enginetest::SceneFixture {
protected:
    ParticleSystem* make(const std::string& name, const std::string& text) {
        // The file has to exist before create reads it. The result is added to the scene even when
        // it is invalid, so a limit that applies on joining can also refuse it here.
        write(name, text);
        ParticleSystem* ps = ParticleSystem::create(name);
        scene->addChild(ps);
        return ps;
    }
    // Runs while the fixture is constructed, after its base, so a scene is already running when a
    // test body starts.
    Scene* scene = runScene();
};

TEST_F(ParticleTest, EmitsOnTheEngineClockUntilItsDurationEnds) {
    ParticleSystem* ps = make("steady.plist", kSteady);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0u);
    tick(0.1f, 3);  // 3 emitted, none old enough to die
    EXPECT_EQ(ps->getParticleCount(), 3u);
    // Ten were emitted over the second, and those older than 0.5 s are gone, which leaves 5.
    // Emission being over is not the same as finished: that needs the count to reach 0 as well.
    tick(0.1f, 7);  // at 1 s: emission over, the last half second of it alive
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 5u);
    tick(0.1f, 5);  // the last one lives out its 0.5 s
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_TRUE(ps->isFinished());
}

TEST_F(ParticleTest, StopKeepsTheLivingParticlesUntilTheyDieAndResetStartsAgain) {
    ParticleSystem* ps = make("burst.plist", R"({ "emissionRate": 20, "burst": 8, "duration": -1, "life": 0.6 })");
    EXPECT_EQ(ps->getParticleCount(), 8u);  // the burst is out at once
    tick(0.1f, 2);
    size_t living = ps->getParticleCount();
    // The burst of 8 plus 20 a second for 0.2 s gives 8 + 4 = 12, and none has reached its 0.6 s.
    EXPECT_EQ(living, 12u);

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    tick(0.1f, 1);
    EXPECT_LT(ps->getParticleCount(), living + 1);  // no new ones
    EXPECT_GT(ps->getParticleCount(), 0u);          // the living ones go on
    // This reaches 0.9 s, past the 0.8 s at which a particle emitted just before the stop would
    // die.
    tick(0.1f, 6);
    EXPECT_EQ(ps->getParticleCount(), 0u);

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 8u);
    ps->resetSystem();  // a restart clears what was alive
    // Were the old particles kept, a second burst would make this 16.
    EXPECT_EQ(ps->getParticleCount(), 8u);
}

TEST_F(ParticleTest, APausedOrDetachedSystemDoesNotAdvance) {
    ParticleSystem* ps = make("steady.plist", kSteady);
    ps->pause();
    tick(0.1f, 3);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    ps->resume();
    // Emission continues from where it was: the paused 0.3 s is not made up for, so the count is 3
    // and not 6.
    tick(0.1f, 3);
    EXPECT_EQ(ps->getParticleCount(), 3u);
    // Keeps the system alive while no parent holds it, so it can be added again below.
    RefPtr<ParticleSystem> keep(ps);
    ps->removeFromParent();
    tick(0.1f, 3);
    EXPECT_EQ(ps->getParticleCount(), 3u);
    scene->addChild(ps);  // scheduled again when it joins a running tree
    tick(0.1f, 1);
    // The 0.3 s spent off the scene added nothing; the single new tick emits one more.
    EXPECT_EQ(ps->getParticleCount(), 4u);
}

TEST_F(ParticleTest, AMissingOrDamagedFileYieldsAnInertSystemAndOneLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* fault;
    };
    // The number cases separate two limits: 1e300 and -4e38 do not fit a float, while 3e38 does
    // and is refused for its area instead. The line number in a message counts the newlines in the
    // text. For the area, the variance is added to the size: 600 particles of 32 + 1 give 600 x 33
    // x 33 = 653400, above 960 x 640 = 614400. The end size counts as well: 1000 x 26 x 26 =
    // 676000 although the start size is 1.
    const Case cases[] = {
        {"none.plist", nullptr, "no such file"},
        {"cut.plist", R"({ "life": )", "line 1"},
        {"max.plist", R"({ "maxParticles": 0 })", "maxParticles"},
        {"life.plist", R"({ "life": 0 })", "life"},
        {"type.plist", R"({ "positionType": "relative" })", "positionType"},
        {"quiet.plist", R"({ "emissionRate": 0 })", "emits"},
        {"colour.plist", R"({ "startColor": [1, 1, 1] })", "startColor"},
        {"gravity.plist", R"({ "gravity": "down" })", "gravity"},
        {"speed.plist", "{ \"life\": 1,\n  \"speed\": 1e300 }", "line 2: 1e300 is outside the float range"},
        {"spin.plist", R"({ "endSpin": -4e38 })", "line 1: -4e38 is outside"},
        {"tint.plist", "{ \"life\": 1,\n\n  \"endColor\": [0, 0, 1e300, 1] }", "line 3: 1e300 is outside"},
        // All particles at their largest may cover the screen once a frame, no more.
        {"fill.plist", R"({ "maxParticles": 10000, "startSize": 3000 })", "square units"},
        {"giant.plist", R"({ "maxParticles": 1, "startSize": 3e38 })", "size up to 3e+38"},
        {"fill-var.plist", R"({ "maxParticles": 600, "startSize": 32, "startSizeVar": 1 })", "square units"},
        {"fill-end.plist", R"({ "maxParticles": 1000, "startSize": 1, "endSize": 25, "endSizeVar": 1 })", "square units"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        // A null text means that no file is written at all. Even then create returns an object, so
        // callers get an inert system and not a null pointer.
        ParticleSystem* ps = c.text ? make(c.name, c.text) : ParticleSystem::create(c.name);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(c.name), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find(c.fault), std::string::npos) << logs[0];
        EXPECT_FALSE(ps->isValid());
        // Neither a restart nor passing time may bring a refused system to life.
        ps->resetSystem();
        EXPECT_FALSE(ps->isActive());
        ps->update(1.0f);
        EXPECT_EQ(ps->getParticleCount(), 0u);
    }
}

TEST_F(ParticleTest, AFileAtTheFillBoundLoads) {
    // The largest size is 30 + 2 = 32, and 600 x 32 x 32 = 614400 is exactly one screen, so the
    // bound itself is allowed.
    ParticleSystem* ps = make("full.plist", R"({ "maxParticles": 600, "startSize": 30, "startSizeVar": 2, "endSize": 0 })");
    EXPECT_TRUE(ps->isValid()) << (logs.empty() ? "" : logs[0]);
}

// 600 particles of size 16 cover 153600 square units: a quarter of the
// 960 x 640 a system may draw, so twice the size (four times the area) is the
// bound itself. Grouped particles are drawn with their node's scale (its
// parents' included), free ones unscaled.
TEST_F(ParticleTest, ASystemDrawnPastTheFillBoundIsRefused) {
    // Used as a printf format, so the only percent sign in the JSON has to be the one for the
    // position type.
    const char* quarter = R"({ "maxParticles": 600, "emissionRate": 0, "burst": 600, "life": 5, "speed": 0,
        "startSize": 16, "positionType": "%s" })";
    struct Row {
        const char* name;
        const char* type;
        float parentScale;  // when the system joins the stage
        float ownScale;
        Vec2 drawnScale;  // its own, set after it joined
        bool refused;
    };
    // At 2.01 the area is 600 x 32.16 x 32.16, about 620560 and so above 614400. A scale of 8 by
    // 0.5 multiplies the area by 4, just as 2 by 2 does, and lands on the bound.
    const Row rows[] = {
        {"grouped at twice the size", "grouped", 1, 2, {2, 2}, false},
        {"grouped under a parent past it", "grouped", 2.01f, 1, {1, 1}, true},
        {"grouped scaled past it on the stage", "grouped", 1, 1, {2.01f, 2.01f}, true},
        {"grouped: the area counts, not the longer axis", "grouped", 1, 1, {8, 0.5f}, false},
        {"free at ten times the size", "free", 10, 10, {10, 10}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        logs.clear();
        // The row's index comes from its address, which works only because the loop takes rows by
        // reference. A file name of its own lets the log check below count this row's refusal
        // alone.
        std::string file = "quarter_" + std::to_string(&r - rows) + ".plist";
        char text[256];
        std::snprintf(text, sizeof text, quarter, r.type);
        write(file, text);
        Node* parent = Node::create();
        parent->setScale(r.parentScale);
        // Systems of earlier rows stay on the scene and count towards its shared limits; five rows
        // of 600 make at most 3000 of the 10000 particles.
        scene->addChild(parent);
        ParticleSystem* ps = ParticleSystem::create(file);
        ps->setScale(r.ownScale);
        parent->addChild(ps);
        // Set after joining, so the check on joining saw only the parent's scale and the system's
        // own earlier one. A size passed only by this scale has to be caught in draw.
        ps->setScale(r.drawnScale.x, r.drawnScale.y);
        enginetest::RecordingRenderer renderer;
        renderer.beginFrame();
        ps->draw(renderer, ps->getNodeToWorldTransform(), 255);

        EXPECT_EQ(ps->isValid(), !r.refused);
        // Each particle is one draw call; a refused system makes none, not even for some of its
        // particles.
        EXPECT_EQ(renderer.calls.size(), r.refused ? 0u : 600u);
        EXPECT_EQ(logsWith({file, "refused", "square units"}), r.refused ? 1u : 0u) << (logs.empty() ? "" : logs[0]);
        EXPECT_EQ(ps->getParticleCount(), r.refused ? 0u : 600u);
    }
}

// Every system on one scene's stage counts its maxParticles against the
// scene's 10000; one that would go past is refused as it joins, and one that
// leaves gives its share back.
TEST_F(ParticleTest, TheSystemsOfASceneHoldAtMostTenThousandParticlesTogether) {
    auto system = [&](const std::string& name, int particles) {
        return make(name, R"({ "emissionRate": 0, "burst": 10, "startSize": 1, "maxParticles": )" +
                              std::to_string(particles) + " }");
    };
    // The running total is 4000, then 8000. Another 4000 would make 12000 and is refused without
    // taking a share, so 2000 still fits to reach 10000 and a single particle more does not.
    ParticleSystem* first = system("a.plist", 4000);
    EXPECT_TRUE(system("b.plist", 4000)->isValid());
    ParticleSystem* over = system("over.plist", 4000);
    EXPECT_FALSE(over->isValid());
    EXPECT_EQ(logsWith({"over.plist", "refused", "10000 particles"}), 1u) << (logs.empty() ? "" : logs[0]);
    EXPECT_EQ(over->getParticleCount(), 0u);
    EXPECT_TRUE(system("rest.plist", 2000)->isValid()) << "the bound itself";
    EXPECT_FALSE(system("one.plist", 1)->isValid());

    // Keeps the system alive, so its share comes back because it left the scene and not because it
    // was destroyed. That frees 4000 of the 10000 for the next one.
    RefPtr<ParticleSystem> keep(first);
    first->removeFromParent();
    logs.clear();
    EXPECT_TRUE(system("c.plist", 4000)->isValid());
    // The streamed message is evaluated only on failure, so the first line is read only when there
    // is one.
    EXPECT_TRUE(logs.empty()) << logs[0];
    tick(0.1f, 1);
    EXPECT_EQ(over->getParticleCount(), 0u) << "a refused system stays inert";
}

// One particle of size 640 covers 409600 square units; the systems of a scene
// may draw eight screens (4915200) together, so twelve such fit. A grouped one
// drawn larger takes more of the scene's share, and is refused past it.
TEST_F(ParticleTest, TheSystemsOfASceneDrawAtMostEightScreensTogether) {
    const char* big = R"({ "maxParticles": 1, "emissionRate": 0, "burst": 1, "life": 5, "speed": 0,
        "startSize": 640, "positionType": "%s" })";
    auto system = [&](const std::string& name, const char* type) {
        char text[256];
        std::snprintf(text, sizeof text, big, type);
        return make(name, text);
    };
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(system("free_" + std::to_string(i) + ".plist", "free")->isValid()) << i;
    ParticleSystem* grouped = system("grouped.plist", "grouped");
    EXPECT_TRUE(grouped->isValid()) << "the bound itself";
    EXPECT_TRUE(logs.empty()) << logs[0];
    EXPECT_FALSE(system("over.plist", "free")->isValid());
    EXPECT_EQ(logsWith({"over.plist", "refused", "square units"}), 1u);

    // The area grows by 1.1 x 1.1 to 495616, still below one screen, so the system's own limit is
    // not what refuses it. With the eleven free ones the scene would hold 4505600 + 495616 =
    // 5001216, above 4915200.
    grouped->setScale(1.1f);
    enginetest::RecordingRenderer renderer;
    renderer.beginFrame();
    grouped->draw(renderer, grouped->getNodeToWorldTransform(), 255);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_FALSE(grouped->isValid());
    EXPECT_EQ(logsWith({"grouped.plist", "refused", "square units"}), 1u);
    // The eleven free systems and this one make twelve again, so the share of the refused one has
    // been returned.
    EXPECT_TRUE(system("after.plist", "free")->isValid()) << "a refused system holds nothing";
}

TEST_F(ParticleTest, TheSameFileGivesTheSameParticlesWhateverTheGameRandomSourceDoes) {
    const char* spray = R"({ "emissionRate": 30, "life": 2, "speed": 100, "speedVar": 50, "angleVar": 180,
        "positionVar": [20, 20] })";
    auto drawn = [&](ParticleSystem* ps) {
        enginetest::RecordingRenderer r;
        r.beginFrame();
        ps->draw(r, ps->getNodeToWorldTransform(), 255);
        std::vector<float> xs;
        for (auto& c : r.calls) xs.push_back(c.world.tx);
        return xs;
    };
    ParticleSystem* a = make("spray.plist", spray);
    // Seeded differently before each run, so particles that drew on rand() would end up in
    // different places.
    srand(1);
    tick(0.1f, 5);
    auto first = drawn(a);
    a->removeFromParent();
    ParticleSystem* b = make("spray.plist", spray);
    srand(99);
    tick(0.1f, 5);
    // Compared exactly, without a tolerance, since both runs take the same steps from the same
    // file.
    EXPECT_EQ(drawn(b), first);
    ASSERT_EQ(first.size(), 15u);
    EXPECT_NE(first.front(), first.back());  // the variances do vary
}

TEST_F(ParticleTest, FreeParticlesStayBehindWhenTheSystemMovesGroupedOnesFollow) {
    const char* one = R"({ "emissionRate": 0, "burst": 1, "life": 5, "speed": 0, "startSize": 10, "positionType": "%s" })";
    for (const char* type : {"free", "grouped"}) {
        SCOPED_TRACE(type);
        char text[256];
        std::snprintf(text, sizeof text, one, type);
        ParticleSystem* ps = make(std::string(type) + ".plist", text);
        ps->setPosition(100, 100);
        // The first burst came out before the system was moved. Restarting emits the particle
        // again at (100, 100), so the next move shows whether it is carried along.
        ps->resetSystem();
        ps->setPosition(300, 100);
        enginetest::RecordingRenderer r;
        r.beginFrame();
        ps->draw(r, ps->getNodeToWorldTransform(), 255);
        ASSERT_EQ(r.calls.size(), 1u);
        // The particle's centre, in world space.
        Vec2 centre = r.calls[0].world.apply({5, 5});
        EXPECT_FLOAT_EQ(centre.x, std::string(type) == "free" ? 100 : 300);
        EXPECT_FLOAT_EQ(centre.y, 100);
    }
}

TEST_F(ParticleTest, ColourSizeAndFadeFollowTheParticlesLife) {
    ParticleSystem* ps = make("fade.plist", R"({ "emissionRate": 0, "burst": 1, "life": 1, "speed": 0,
        "startSize": 20, "endSize": 10, "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0] })");
    // Half of the 1 s life: the size is midway between 20 and 10, and each colour channel midway
    // between its ends, where 127.5 is rounded to 128.
    ps->update(0.5f);
    enginetest::RecordingRenderer r;
    r.beginFrame();
    ps->draw(r, ps->getNodeToWorldTransform(), 255);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].texture, nullptr);  // no picture: a filled square
    EXPECT_FLOAT_EQ(r.calls[0].size.width, 15);
    EXPECT_EQ(r.calls[0].color, (Color4B{128, 0, 128, 128}));
    r.beginFrame();
    // The particle's own alpha of 128 times 128/255 is about 64. A new frame has to be begun
    // first, or the first entry in calls would still be the earlier draw.
    ps->draw(r, ps->getNodeToWorldTransform(), 128);  // cascaded opacity multiplies
    EXPECT_EQ(r.calls[0].color.a, 64);
}

TEST_F(ParticleTest, EveryShippedParticleFileLoads) {
    for (const char* f : {"particles/click.plist", "particles/littleExp.plist", "particles/moveParticle.plist",
                          "particles/endScene.plist", "particles/scenEndMini.plist", "particles/sceneEndMini.plist",
                          "particles/steamBlower.plist", "particles/confetti_0.plist", "particles/confetti_1.plist",
                          "particles/heartFall.plist", "particles/change.plist", "particles/endMiniExplosion.plist",
                          "particles/endExplosion.plist", "Adloading/title.plist"}) {
        SCOPED_TRACE(f);
        ParticleSystem* ps = ParticleSystem::create(f);
        EXPECT_TRUE(ps->isValid());
        // All the files join one scene, so together they must also fit its particle and area
        // limits; a refusal would appear in the logs checked at the end.
        scene->addChild(ps);
    }
    tick(1.0f / 30, 10);
    EXPECT_TRUE(logs.empty()) << logs.front();
}

}  // namespace
