/*
 * Runs the scene frame against ProbeScene, a scene class that takes a table row chosen by the test
 * and notes hook calls, touches and applied items. A test starts a probe by class name, acts on it
 * through the fixture's world (stored keys, taps, time) and compares the outcome with the expected
 * values in kFrames or in a local case table. The tests go from build order and placement over the
 * hand-over value and touch routing to the leave sequence. A leave makes the next scene and fades
 * to it for half a second, so tests that ask which layer runs afterwards tick past that fade
 * first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Menu.h"
#include "engine/timeline/LayoutLoader.h"
#include "game/eating/GamePlaySceneEating3.h"
#include "game/fracture/GamePlaySceneFracture2.h"
#include "game/frame/FrameFixture.h"
#include "game/frame/FrameTable.h"
#include "game/frame/ProbeScene.h"
#include "game/treatment/GamePlaySceneTreatment2.h"
#include "screens/MainMenu.h"
#include "screens/exitMenu.h"

namespace {

using engine::Vec2;
using N = NextButtonState;

constexpr Vec2 kEmptySpot{480, 320};  // no frame button lies there in any kind

// An unknown class name records a failure but does not stop the test. The first row stands in for
// it, because a reference has to refer to something, so later failures of the same test may just
// be a consequence of the wrong name.
const SceneRow& rowOf(const char* className) {
    const SceneRow* row = findSceneRow(className);
    EXPECT_NE(row, nullptr) << className;
    return row ? *row : sceneRows()[0];
}

class SceneFrameTest : public FrameTest {
protected:
    ProbeScene* startProbe(const char* className) { return startProbe(rowOf(className)); }
    // The row travels through the static ProbeScene::nextRow, which the new scene copies into its
    // own pointer while it is constructed. The scene keeps that pointer and not a copy of the row,
    // so the row has to outlive the scene. The rows from findSceneRow and sceneRows serve here.
    ProbeScene* startProbe(const SceneRow& row) {
        world.start(ProbeScene::createWith(row));
        return world.layer<ProbeScene>();
    }
    /// The class of the running scene's layer ("" when it has none).
    std::string runningClass() const {
        engine::Node* layer = world.layer<engine::Node>();
        return layer ? layer->typeName() : "";
    }
    /// Ticks through the fade that a leave started.
    void finishFade() { world.advance(0.6); }
};

// ------------------------------------------------------------------ build

TEST_F(SceneFrameTest, BuildAndStageEntryRunTheirStepsInOrder) {
    ProbeScene* probe = startProbe("GamePlaySceneTreatment3");
    ASSERT_NE(probe, nullptr);
    // Particles, layout, buttons and photo frame come after the first members;
    // the home button and layout root are added in the stage entry, the exit
    // layer after the layout root and before the kind's own entry step.
    std::vector<std::string> expected = {"firstMembers:",           "buildOwn:plbf",    "enterBeforeFrame:plbf",
                                         "enterAfterLayout:plbfHL", "enterOwn:plbfHLX", "intro"};
    // The letters come from ProbeScene::state(). "firstMembers:" has none, so no frame part exists
    // at that point. "plbf" gains H and L once home button and layout root have a parent, and X
    // once the exit layer exists. "intro" is logged without a state, hence no colon.
    EXPECT_EQ(probe->calls, expected);
}

TEST_F(SceneFrameTest, EveryRowPlacesItsFrameParts) {
    // The loop below walks the expected table and not the rows, so a scene class without an entry
    // there would go unchecked. Comparing the sizes makes a newly added class fail until it gets
    // its entry.
    EXPECT_EQ(sceneRows().size(), std::size(kFrames)) << "every scene class has its frame here";
    for (const Frame& f : kFrames) {
        SCOPED_TRACE(f.className);
        const SceneRow& row = rowOf(f.className);
        ProbeScene* s = startProbe(row);
        ASSERT_NE(s, nullptr);
        // The kind is told by the class name's prefix. It decides two things below: whether the
        // capture button is visible at its own place, and whether the exit layer sits at z-order
        // 100 or 30.
        const bool dressUp = std::string(f.className).starts_with("GamePlaySceneDressUp");

        auto* root = dynamic_cast<engine::LayoutNode*>(s->layoutRoot());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getFileName(), f.layout);
        EXPECT_EQ(root->getParent(), s);
        EXPECT_EQ(root->getLocalZOrder(), 0);
        EXPECT_EQ(s->layoutTimeline()->getCurrentAnimation(), "ani");
        EXPECT_TRUE(s->layoutTimeline()->isLooping());
        // The second timeline drives the same root node as the first but has no animation playing
        // after the build. The empty name is what tells it apart from the first one, which loops
        // "ani".
        EXPECT_EQ(s->secondLayoutTimeline()->getCurrentAnimation(), "");
        EXPECT_EQ(s->layoutTimeline()->getOriginalTarget(), root);
        EXPECT_EQ(s->secondLayoutTimeline()->getOriginalTarget(), root);

        EXPECT_EQ(s->homeButton()->getPosition(), f.home);
        EXPECT_EQ(s->homeButton()->getLocalZOrder(), 1);
        EXPECT_TRUE(s->homeButton()->isVisible());

        // Outside dress-up the capture button still exists, hidden and at negative coordinates, so
        // code that asks for it gets a node in every kind.
        EXPECT_EQ(s->captureButton()->getPosition(), dressUp ? Vec2(220, 560) : Vec2(-60, -480));
        EXPECT_EQ(s->captureButton()->isVisible(), dressUp);
        EXPECT_EQ(s->captureButton()->getLocalZOrder(), 1);

        ASSERT_NE(s->getSoundMenu(), nullptr);
        EXPECT_EQ(s->getSoundMenu()->getParent(), s);
        EXPECT_EQ(s->getSoundButton()->getPosition(), f.sound);

        if (f.next == N::None) {
            EXPECT_EQ(s->nextButton(), nullptr);
        } else {
            ASSERT_NE(s->nextButton(), nullptr);
            EXPECT_EQ(s->nextButton()->getParent(), s);
            EXPECT_EQ(s->nextButton()->getLocalZOrder(), 1);
            EXPECT_EQ(s->nextButton()->getPosition(), f.nextPlace);
            // Scale and visibility are separate. ScaleZero is visible at scale 0, HiddenScaleZero
            // is hidden at scale 0, Shown is visible at full scale, and what remains is hidden at
            // full scale.
            bool shrunk = f.next == N::ScaleZero || f.next == N::HiddenScaleZero;
            bool shown = f.next == N::ScaleZero || f.next == N::Shown;
            EXPECT_EQ(s->nextButton()->getScale(), shrunk ? 0.0f : 1.0f);
            EXPECT_EQ(s->nextButton()->isVisible(), shown);
        }

        // Parked in the set's order, at z-order 6, stopped.
        uint64_t lastArrival = 0;
        for (const auto& park : f.particles->parking) {
            SCOPED_TRACE(park.name);
            engine::ParticleSystem* p = s->frameParticle(park.name);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->getParent(), s);
            EXPECT_EQ(p->getLocalZOrder(), 6);
            EXPECT_EQ(p->getPosition(), park.place);
            EXPECT_FALSE(p->isActive());
            // The particles share z-order 6, so their order of arrival decides which one is drawn
            // over which. Starting from 0, each one parked has to have arrived later than the one
            // before it in the table.
            EXPECT_GT(p->getOrderOfArrival(), lastArrival);
            lastArrival = p->getOrderOfArrival();
        }
        // Made from the set's files, in its build order.
        const ParticleSet& set = particleSet(kindRow(row.kind).particles);
        // Must hold before the loop, which reads both lists with one index. Names and files are
        // compared as text, since the two tables hold different pointers.
        ASSERT_EQ(set.files.size(), f.particles->files.size());
        for (size_t i = 0; i < set.files.size(); ++i) {
            EXPECT_STREQ(set.files[i].name, f.particles->files[i].name) << i;
            EXPECT_STREQ(set.files[i].file, f.particles->files[i].file) << i;
        }
        // The parking loop above sees the parked particles. This one asks that each file of the
        // set became a particle that can be found by name.
        for (const FrameParticleFile& file : f.particles->files)
            EXPECT_NE(s->frameParticle(file.name), nullptr) << file.name;

        ASSERT_NE(s->photoFrame().node, nullptr);
        EXPECT_EQ(s->photoFrame().node->getParent(), s);
        EXPECT_EQ(s->photoFrame().node->getLocalZOrder(), 3);
        EXPECT_NE(s->photoFrame().picture, nullptr);

        engine::Sprite* band = s->blackBand();
        EXPECT_EQ(band->getLocalZOrder(), 20);
        EXPECT_EQ(band->getAnchorPoint(), Vec2(0, 0));
        // With the anchor in its lower left corner the band begins at y 640 and reaches upwards
        // from there. Its z-order 20 puts it over the photo frame (3) and the particles (6) but
        // under the exit layer (30 or 100).
        EXPECT_EQ(band->getPosition(), Vec2(0, 640));
        EXPECT_FLOAT_EQ(band->getScaleX(), 9.8f);
        EXPECT_FLOAT_EQ(band->getScaleY(), 10.0f);

        ASSERT_NE(s->exitLayer(), nullptr);
        EXPECT_EQ(s->exitLayer()->getParent(), s);
        EXPECT_EQ(s->exitLayer()->getLocalZOrder(), dressUp ? 100 : 30);
        EXPECT_EQ(s->exitLayer()->getGlobalZOrder(), 10);
    }
}

// The same stored number can end differently by kind: 4 becomes 1 in GamePlaySceneTreatment4 but 0
// in GamePlaySceneEating4, and a stored 3 stays 3 in GamePlaySceneEating2 but reads as 0 in a
// selection scene.
TEST_F(SceneFrameTest, HandOverValueIsBroughtIntoRange) {
    struct Case {
        const char* className;
        std::optional<int> stored;  // nullopt: never written
        int expected;
    };
    const Case cases[] = {
        // Treatment and fracture index their patients 1..3.
        {"GamePlaySceneTreatment", std::nullopt, 1},
        {"GamePlaySceneTreatment2", 0, 1},
        {"GamePlaySceneTreatment3", 3, 3},
        {"GamePlaySceneTreatment4", 4, 1},
        {"GamePlaySceneFracture", -2, 1},
        {"GamePlaySceneFracture2", 2, 2},
        // Playing, eating and dress-up also accept 0, no choice yet, and take
        // anything else as 0.
        {"GamePlayScenePlaying", std::nullopt, 0},
        {"GamePlayScenePlaying3", 0, 0},
        {"GamePlaySceneEating2", 3, 3},
        {"GamePlaySceneEating4", 4, 0},
        {"GamePlaySceneDressUp2", -1, 0},
        {"GamePlaySceneDressUp4", 1000, 0},
        // Reception keeps "level" as stored: it only tells 0 from the rest.
        {"GamePlaySceneReception", 1, 1},
        {"GamePlaySceneReception2", std::nullopt, 0},
        // Kinds that read nothing.
        {"GamePlaySceneSelection", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const SceneRow& row = rowOf(c.className);
        // Reception takes its value from another key than the other kinds, so the case has to be
        // written where that kind looks, and before the scene is started.
        const char* key = row.kind == SceneKind::Reception ? keys::level : keys::charS;
        if (c.stored) world.store.setIntegerForKey(key, *c.stored);
        ProbeScene* s = startProbe(row);
        EXPECT_EQ(s->handOver(), c.expected);
        // Both keys go back to 0 so that the value of one case does not reach the next, whichever
        // key that one uses.
        world.store.setIntegerForKey(keys::level, 0);
        world.store.setIntegerForKey(keys::charS, 0);
    }
}

// ---------------------------------------------------------------- touches

TEST_F(SceneFrameTest, RefusedTouchesGetNoMovedOrEndedEvents) {
    struct Case {
        bool gateOpen;
        bool busy;
    };
    // All four combinations of gate and busy flag are tried. Just the first, gate open and not
    // busy, lets a touch through, so either refusal is enough by itself.
    for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "gate " << c.gateOpen << " busy " << c.busy);
        ProbeScene* s = startProbe("GamePlaySceneEating2");
        // Busy flag and gate are set after the start, because a scene's stage entry opens the gate
        // again. A gate closed before startProbe would be open by the time of the press.
        s->setBusy(c.busy);
        world.store.setBoolForKey(keys::touchState, c.gateOpen);
        bool accepted = c.gateOpen && !c.busy;

        world.press(kEmptySpot);
        world.move({500, 330});
        world.release({500, 330});
        // The probe claims its touches by default, so an accepted press is followed by exactly one
        // moved and one ended event. After a refused press the move and the release must not
        // arrive either, although they come from the same finger.
        EXPECT_EQ(s->began.size(), accepted ? 1u : 0u);
        EXPECT_EQ(s->moved.size(), accepted ? 1u : 0u);
        EXPECT_EQ(s->ended.size(), accepted ? 1u : 0u);

        // Not even the home button works through a refusal.
        world.tap(frameOf(s->typeName()).home);
        // The same tap that leaves the scene in the accepted case has to do nothing in the three
        // others. The gate is opened again afterwards, and the ticks let a started fade end before
        // the next case.
        EXPECT_EQ(world.director.isInTransition(), accepted);
        world.store.setBoolForKey(keys::touchState, true);
        finishFade();
    }
}

// The ended hook gets the place of the cancel, (510, 300), and not that of the press at (480,
// 320). World and layer x agree because the layer is not shifted.
TEST_F(SceneFrameTest, CancelledTouchActsAsAnEndedOne) {
    ProbeScene* s = startProbe("GamePlayScenePlaying");
    world.press(kEmptySpot);
    world.cancel({510, 300});
    ASSERT_EQ(s->ended.size(), 1u);
    EXPECT_TRUE(s->moved.empty());
    EXPECT_NEAR(s->ended[0].world.x, 510, 1e-3);
    EXPECT_NEAR(s->ended[0].world.y, 300, 1e-3);
    EXPECT_NEAR(s->ended[0].layer.x, 510, 1e-3);
}

TEST_F(SceneFrameTest, FrameButtonsWorkWhateverTheReadyFlag) {
    struct Case {
        bool ready;
        bool next;
        const char* target;
    };
    const Case cases[] = {
        {false, false, "GamePlaySceneSelection"},
        {true, false, "GamePlaySceneSelection"},
        {false, true, "GamePlaySceneEating"},
        {true, true, "GamePlaySceneEating"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ready " << c.ready << " next " << c.next);
        ProbeScene* s = startProbe("GamePlayScenePlaying");
        s->setReady(c.ready);
        // In this scene (900, 560) is the next button and (60, 560) the home button. The ready
        // flag is a matter for the kind's own play and must not hold back either of them.
        world.tap(c.next ? Vec2(900, 560) : Vec2(60, 560));
        // A tap taken by a frame button is not passed on to the kind. The probe is asked before
        // the fade ends, since another scene's layer runs after it.
        EXPECT_TRUE(s->began.empty());
        finishFade();
        EXPECT_EQ(runningClass(), c.target);
    }
}

TEST_F(SceneFrameTest, HiddenAndShrunkButtonsTakeNoTaps) {
    enum class Grow { None, ScaleOnly, Show };
    struct Case {
        const char* className;
        Grow grow;
        bool leaves;
    };
    const Case cases[] = {
        // Hidden next buttons of kinds without a next, at (340, 540).
        {"GamePlaySceneSelectionCity", Grow::None, false},
        {"GamePlaySceneSelection3", Grow::None, false},
        {"GamePlaySceneReception4", Grow::None, false},
        // Next at scale 0 until the end sequence grows it.
        {"GamePlaySceneTreatment", Grow::None, false},
        {"GamePlaySceneTreatment2", Grow::None, false},
        {"GamePlaySceneTreatment2", Grow::Show, true},
        {"GamePlaySceneFracture3", Grow::None, false},
        // Area 1 fracture: hidden as well, so scale alone does not do.
        {"GamePlaySceneFracture", Grow::ScaleOnly, false},
        {"GamePlaySceneFracture", Grow::Show, true},
        // Shown from the start.
        {"GamePlaySceneEating3", Grow::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ProbeScene* s = startProbe(c.className);
        // Setting the scale alone leaves a hidden button hidden, while showNextButton deals with
        // both. GamePlaySceneFracture needs both, which is why it appears with each way of
        // growing.
        if (c.grow == Grow::ScaleOnly) s->nextButton()->setScale(1);
        if (c.grow == Grow::Show) s->showNextButton();
        world.tap(frameOf(c.className).nextPlace);
        EXPECT_EQ(world.director.isInTransition(), c.leaves);
        // A tap the frame does not take goes on to the kind.
        EXPECT_EQ(s->began.size(), c.leaves ? 0u : 1u);
        finishFade();
    }

    // A capture button hidden (as the capture flow leaves it) takes no taps.
    ProbeScene* dress = startProbe("GamePlaySceneDressUp");
    dress->captureButton()->setVisible(false);
    world.tap({220, 560});
    EXPECT_EQ(dress->began.size(), 1u);
    EXPECT_TRUE(world.store.getBoolForKey(keys::touchState, true));
}

// --------------------------------------------------------- leave sequence

TEST_F(SceneFrameTest, LeaveSequenceStopsTheSequencesOfEveryNodeBelowTheLayer) {
    // A tool's sequence that would start a looped sound and a call-back while
    // the fade runs, on nodes at several depths of the scene.
    for (const char* className : {"GamePlaySceneTreatment", "GamePlaySceneFracture3", "GamePlaySceneDressUp2"}) {
        SCOPED_TRACE(className);
        ProbeScene* s = startProbe(className);
        // A layout root without children stands in for its own child. It then gets the sequence
        // twice, which changes nothing in what is expected.
        engine::Node* deep = s->layoutRoot()->getChildren().empty() ? s->layoutRoot()
                                                                     : s->layoutRoot()->getChildren().front();
        int ran = 0;
        for (engine::Node* tool : {static_cast<engine::Node*>(s->homeButton()), s->layoutRoot(), deep})
            tool->runAction(engine::Sequence::create({engine::DelayTime::create(0.2f), engine::CallFunc::create([&, s] {
                                                          ++ran;
                                                          s->playEffect("x-ray.mp3", true);
                                                      })}));
        // The sequences wait 0.2 seconds and the test runs on for 0.6, so one that survived the
        // leave would have fired and counted in ran. The action counts are read before any tick,
        // which shows that the leave itself removes the actions.
        world.audio.clearEvents();
        s->leaveHome();
        for (engine::Node* n : {static_cast<engine::Node*>(s->homeButton()), s->layoutRoot(), deep})
            EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        world.advance(0.6);
        EXPECT_EQ(ran, 0);
        EXPECT_FALSE(world.audio.isPlaying("x-ray.mp3"));
        finishFade();
    }
}

TEST_F(SceneFrameTest, LeaveSequenceClearsTheOldSceneBeforeMakingTheNewOne) {
    ProbeScene* s = startProbe("GamePlaySceneTreatment3");
    engine::TouchListener* oldListener = s->touchListener();
    s->playEffect("CryingK1.mp3", true);
    // A hand-over still pending on the layer when the player leaves.
    bool handOverRan = false;
    // Left alone, this sequence would ask for GamePlaySceneEating3 0.2 seconds later, in the
    // middle of the fade. The leave has to remove it together with the layer's other actions.
    s->runAction(engine::Sequence::create({engine::DelayTime::create(0.2f), engine::CallFunc::create([&] {
                                               handOverRan = true;
                                               s->leaveTo(&GamePlaySceneEating3::createScene);
                                           })}));
    EXPECT_GT(s->getNumberOfRunningActions(), 0u);
    world.audio.clearEvents();

    // The press alone has to start the leave. The checks up to the release look at the old layer
    // after it was cleared, with no tick in between.
    world.press({60, 560});
    EXPECT_FALSE(oldListener->isRegistered());
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(world.audio.isPlaying("CryingK1.mp3"));
    // Effects stopped, then the selection sound, once; nothing else played.
    std::vector<std::string> requests;
    for (const engine::AudioEvent& e : world.audio.events()) {
        if (e.kind == engine::AudioEvent::Kind::StopAllEffects) requests.push_back("stop all");
        if (e.kind == engine::AudioEvent::Kind::PlayEffect) requests.push_back(e.file + (e.loop ? " looped" : ""));
    }
    // The order matters: stopping all effects after the selection sound had started would cut that
    // sound off. A looped effect would show up here with the word added.
    EXPECT_EQ(requests, (std::vector<std::string>{"stop all", "sounds/selection.mp3"}));
    EXPECT_EQ(world.java.callCount("ShowInterstitialAd"), 0);

    // The new scene's own listener, registered by its build step, survives.
    world.release({60, 560});
    // The new layer can be fetched while the fade still runs. Its listener is registered during
    // its build, so clearing the listeners after that build would leave the new scene deaf to
    // touches.
    auto* next = world.layer<SceneFrame>();
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->typeName(), "GamePlaySceneSelection3");
    EXPECT_TRUE(next->touchListener()->isRegistered());
    EXPECT_TRUE(world.director.isInTransition());
    world.advance(0.5);
    EXPECT_FALSE(world.director.isInTransition());
    // Together with the half second above, this runs far past the 0.2 seconds at which the pending
    // hand-over was due.
    world.advance(1.0);
    EXPECT_FALSE(handOverRan);
    EXPECT_EQ(runningClass(), "GamePlaySceneSelection3");

    // ...and takes taps: its home button leads on.
    world.tap({410, 60});
    finishFade();
    EXPECT_EQ(runningClass(), "GamePlaySceneSelectionCity");
}

TEST_F(SceneFrameTest, NextButtonsAskForAnInterstitialAfterTheSelectionSound) {
    for (const SceneRow& row : sceneRows()) {
        const Frame& f = frameOf(row.className);
        if (!f.nextLeadsTo) continue;
        SCOPED_TRACE(row.className);
        ProbeScene* s = startProbe(row);
        // Some next buttons start hidden or at scale 0 and would ignore the tap. The Java log is
        // cleared after the start because building the scene makes Java calls of its own.
        s->showNextButton();
        world.java.clearLog();
        std::string soundAtCall;
        // The observer runs at the moment of the call, so the last effect played by then tells
        // whether the selection sound came first. Counting the calls afterwards could not show the
        // order.
        world.java.setObserver([&](const engine::InProcessJavaSide::Call& call) {
            if (call.method == "ShowInterstitialAd") soundAtCall = world.audio.playedFiles().back();
        });
        world.tap(f.nextPlace);
        // The observer holds a reference to soundAtCall, which ends with this round of the loop,
        // so it has to be taken off before then.
        world.java.setObserver(nullptr);
        // Every next button there is leads from treatment, fracture, playing or eating: each asks.
        EXPECT_EQ(world.java.callCount("ShowInterstitialAd"), 1);
        EXPECT_EQ(soundAtCall, "sounds/selection.mp3");
        finishFade();
        auto* next = world.layer<SceneFrame>();
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->typeName(), f.nextLeadsTo);

        // Home never asks.
        world.java.clearLog();
        world.tap(frameOf(next->typeName()).home);
        EXPECT_EQ(world.java.callCount("ShowInterstitialAd"), 0);
        finishFade();
    }
}

TEST_F(SceneFrameTest, HomeLeadsUpTheRoadOfItsArea) {
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        startProbe(row);
        const Frame& f = frameOf(row.className);
        world.tap(f.home);
        finishFade();
        if (std::string(f.homeLeadsTo) == "MainMenu") {
            EXPECT_NE(world.layer<MainMenu>(), nullptr);
            // The title is not a SceneFrame and has no class name to compare, so finding the layer
            // settles the case.
            continue;
        }
        auto* up = world.layer<SceneFrame>();
        ASSERT_NE(up, nullptr);
        EXPECT_STREQ(up->typeName(), f.homeLeadsTo);
    }
}

TEST_F(SceneFrameTest, OnlyTheFirstLeaveOfASceneTakesEffect) {
    ProbeScene* s = startProbe("GamePlaySceneReception2");
    // Both leaves happen within one callback, before any tick. The first target wins, and the
    // single selection sound shows that the second call stopped before it could play one.
    s->runAction(engine::CallFunc::create([s] {
        s->leaveTo(&GamePlaySceneTreatment2::createScene);
        s->leaveTo(&GamePlaySceneFracture2::createScene);
    }));
    world.tick();
    EXPECT_TRUE(s->isLeaving());
    finishFade();
    EXPECT_EQ(runningClass(), "GamePlaySceneTreatment2");
    EXPECT_EQ(world.audio.playedFiles(), std::vector<std::string>{"sounds/selection.mp3"});
}

TEST_F(SceneFrameTest, BannerRoutineRunsEveryHalfSecondUntilTheLeave) {
    ProbeScene* s = startProbe("GamePlaySceneSelection4");
    EXPECT_EQ(world.java.callCount("BannerLoadStatus"), 1);
    // One call comes with the start and one every half second after it, so two seconds add four
    // and make five.
    world.advance(2.0);
    EXPECT_EQ(world.java.callCount("BannerLoadStatus"), 5);
    // Without a running action here the count of 0 after the press would prove nothing.
    ASSERT_GT(s->getNumberOfRunningActions(), 0u);
    world.press({60, 60});
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

}  // namespace
