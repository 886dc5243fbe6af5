// The step mechanics, through a scene that drives them as a treatment scene
// does: picks, drags, drop tests, the progress rules, the release and the
// completion cue.
#include <algorithm>

#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/kit/toolstep/ChainFixture.h"

namespace {

using engine::Vec2;

struct RubCase {
    ToolStep* ChainScene::*step;
    double increment;
    int completingEvent;
};

int countOf(const std::vector<std::string>& files, const std::string& file) {
    return int(std::count(files.begin(), files.end(), file));
}

}  // namespace

// The test comes before the increment, in 32-bit float progress with a
// double sum: the event that completes is the one after the event that
// carried the bar to 1.0. The rubs run in the chain's own order, each armed by
// the completion of the one before.
TEST_F(ChainTest, EachRubCompletesOnTheMoveEventAfterTheOneThatFillsTheBar) {
    const RubCase cases[] = {{&ChainScene::rub, 0.01, 102}, {&ChainScene::scan, 0.004, 251}, {&ChainScene::listen, 0.009, 113}};
    ToolChain& chain = scene->chain();
    chain.arm(*scene->rub);
    for (const RubCase& c : cases) {
        ToolStep& step = *(scene->*c.step);
        SCOPED_TRACE(step.name);
        ASSERT_EQ(step.increment, c.increment);
        ASSERT_TRUE(advanceUntilArmed(step));

        EXPECT_EQ(rubUntilDone(step, c.completingEvent - 1), c.completingEvent - 1);
        EXPECT_TRUE(chain.isArmed(step));
        EXPECT_GE(chain.progress().value(), 1.0f);
        EXPECT_TRUE(chain.progress().bar()->isVisible());

        size_t mark = audioMark();
        game.move(centre(step.target));
        EXPECT_FALSE(chain.isArmed(step));
        EXPECT_FALSE(chain.isHeld(step));
        EXPECT_EQ(chain.progress().value(), 0.0f);
        EXPECT_FALSE(chain.progress().bar()->isVisible());
        EXPECT_FALSE(chain.loopSoundFlag());
        EXPECT_TRUE(effectsStoppedSince(mark));
        EXPECT_FALSE(game.audio().isPlaying(step.loopSound));
        ASSERT_FALSE(scene->done().empty());
        EXPECT_EQ(scene->done().back(), step.name);
        game.release(centre(step.target));
    }
}

TEST_F(ChainTest, RubOverlaysFollowTheProgressTruncatedAndKeptWithin0And255) {
    ToolStep& rub = *scene->rub;
    engine::Node* dirt = scene->node("dirt");   // fading
    engine::Node* shine = scene->node("shine");  // revealing
    scene->chain().arm(rub);
    game.tick();
    game.press(centre(rub.tool));
    game.move(centre(rub.target));
    // q = 0.01: 252.45 and 2.55, truncated.
    EXPECT_EQ(dirt->getOpacity(), 252);
    EXPECT_EQ(shine->getOpacity(), 2);
    for (int i = 2; i <= 101; ++i) game.move(centre(rub.target));
    // q is about 1.0099 now: neither wraps around.
    ASSERT_GT(scene->chain().progress().value(), 1.0f);
    EXPECT_EQ(dirt->getOpacity(), 0);
    EXPECT_EQ(shine->getOpacity(), 255);
    game.move(centre(rub.target));
    ASSERT_FALSE(scene->chain().isArmed(rub));
    EXPECT_EQ(dirt->getOpacity(), 0);
    EXPECT_EQ(shine->getOpacity(), 255);
}

TEST_F(ChainTest, AReleasedRubToolGoesHomeAndPulsesAgainWithItsProgressKept) {
    ToolChain& chain = scene->chain();
    ToolStep& rub = *scene->rub;
    auto* particle = rub.particles.front();
    chain.arm(rub);
    game.tick();

    game.press(centre(rub.tool));
    ASSERT_TRUE(chain.isHeld(rub));
    EXPECT_TRUE(chain.hint().isShown());
    EXPECT_EQ(chain.hint().node()->getPosition(), rub.target->getPosition() + Vec2(-10, -60));
    for (int i = 0; i < 40; ++i) game.move(centre(rub.target));
    EXPECT_FALSE(chain.hint().isShown());
    EXPECT_EQ(rub.tool->getRotation(), 180);
    const float kept = chain.progress().value();

    // Off the target the tool only follows the finger.
    game.move({480, 300});
    EXPECT_TRUE(game.audio().isPlaying("sounds/rub.mp3"));
    EXPECT_TRUE(particle->isActive());
    EXPECT_EQ(chain.progress().value(), kept);

    size_t mark = audioMark();
    game.release({480, 300});
    const double released = now();
    EXPECT_TRUE(effectsStoppedSince(mark));
    EXPECT_FALSE(game.audio().isPlaying("sounds/rub.mp3"));
    EXPECT_FALSE(particle->isActive());
    EXPECT_EQ(rub.tool->getRotation(), 0);
    EXPECT_FALSE(chain.isHeld(rub));
    EXPECT_TRUE(chain.isArmed(rub));
    EXPECT_TRUE(chain.progress().bar()->isVisible());
    EXPECT_EQ(chain.progress().value(), kept);

    // Home in 0.2 s from the touch (the frame that delivers it is the first
    // of the move)...
    game.advance(0.2 - 2 * kFrame);
    EXPECT_NE(rub.tool->getPosition(), rub.home);
    game.tick();
    EXPECT_EQ(rub.tool->getPosition(), rub.home);
    // ...0.4 s later the release pulse (0.3, 1.4, 1.0; the arming pulse goes
    // to 1.2) starts, and its first peak comes 0.6 s into it.
    ASSERT_TRUE(game.advanceUntil([&] { return rub.tool->getScale() > 1.4f - 1e-3f; }, 3));
    EXPECT_NEAR(now() - released, 0.2 + 0.4 + 0.6 - kFrame, 1.5 * kFrame);
    EXPECT_NEAR(rub.tool->getScale(), 1.4f, 1e-3);

    // Picked up again, it goes on from where it stopped; the loop sound starts once more.
    mark = audioMark();
    EXPECT_EQ(rubUntilDone(rub, 200), 102 - 40);
    EXPECT_EQ(countOf(effectsSince(mark), "sounds/rub.mp3"), 1);
}

// A scene that does not hide the hand on every touch end leaves it to the
// step: a release hides it unless the step keeps it shown.
TEST_F(ChainTest, AReleaseHidesTheHintHandUnlessTheStepKeepsIt) {
    ToolChain& chain = scene->chain();
    ToolStep& drop = *scene->drop;
    chain.arm(drop);
    for (bool keeps : {false, true}) {
        SCOPED_TRACE(keeps);
        drop.hintStaysOnRelease = keeps;
        game.advance(0.7);
        game.press(centre(drop.tool));
        ASSERT_TRUE(chain.hint().isShown());
        chain.ended(drop);
        EXPECT_FALSE(chain.isHeld(drop));
        EXPECT_EQ(chain.hint().isShown(), keeps);
        chain.hint().hide();
        game.release(centre(drop.tool));
    }
}

TEST_F(ChainTest, APickStopsTheToolWhereItIsWithTheScaleItHad) {
    ToolChain& chain = scene->chain();
    ToolStep& drop = *scene->drop;
    const Vec2 away{500, 300};
    chain.arm(drop);
    game.tick();

    // On its way home.
    game.press(centre(drop.tool));
    game.move(away);
    game.release(away);
    game.tick();
    game.tick();
    const Vec2 midway = drop.tool->getPosition();
    ASSERT_NE(midway, away);
    ASSERT_NE(midway, drop.home);
    game.press(centre(drop.tool));
    EXPECT_TRUE(chain.isHeld(drop));
    game.advance(0.5);
    EXPECT_EQ(drop.tool->getPosition(), midway);

    // In the middle of its pulse.
    game.release(midway);
    ASSERT_TRUE(game.advanceUntil([&] { return drop.tool->getScale() < 0.99f; }, 3));
    const float pulsed = drop.tool->getScale();
    game.press(centre(drop.tool));
    game.advance(1.0);
    EXPECT_EQ(drop.tool->getScale(), pulsed);
    // And from there it follows the finger.
    game.move(away);
    EXPECT_EQ(drop.tool->getPosition(), away);
}

TEST_F(ChainTest, TheTimedTapThenTheDropRunInChainOrder) {
    ToolChain& chain = scene->chain();
    ToolStep& weigh = *scene->weigh;
    ToolStep& drop = *scene->drop;

    // The intro arms the button 0.5 s after it starts.
    game.tap(centre(weigh.tool));
    EXPECT_TRUE(scene->done().empty());
    ASSERT_TRUE(advanceUntilArmed(weigh));
    EXPECT_NEAR(now() - scene->introTime(), 0.5, 1e-4);
    game.tap(centre(weigh.tool));
    game.tap(centre(weigh.tool));
    EXPECT_EQ(scene->done(), std::vector<std::string>{"weigh"});

    // Its sequence ends in the cue and arms the drop.
    ASSERT_TRUE(advanceUntilArmed(drop));
    game.press(centre(drop.tool));
    EXPECT_EQ(chain.hint().node()->getPosition(), drop.target->getPosition() + Vec2(-10, -60));
    game.move({600, 300});
    EXPECT_TRUE(chain.isHeld(drop));
    EXPECT_TRUE(chain.hint().isShown());

    size_t mark = audioMark();
    game.move(centre(drop.target));
    EXPECT_FALSE(chain.isArmed(drop));
    EXPECT_FALSE(chain.hint().isShown());
    EXPECT_EQ(effectsSince(mark), std::vector<std::string>{"sounds/drag.mp3"});
    EXPECT_EQ(scene->done().back(), "drop");
    game.move({600, 300});
    EXPECT_NE(drop.tool->getPosition(), Vec2(600, 300)) << "a finished tool no longer follows the finger";
    game.release({600, 300});
    EXPECT_TRUE(advanceUntilArmed(*scene->rub));
}

TEST_F(ChainTest, ACountedDropRepeatsFromWhereTheToolLiesUntilItsCountPassesTheLimit) {
    ToolChain& chain = scene->chain();
    ToolStep& picker = *scene->picker;
    chain.arm(picker);
    for (int drop = 1; drop <= 3; ++drop) {
        SCOPED_TRACE(drop);
        ASSERT_TRUE(advanceUntilArmed(picker));
        game.press(centre(picker.tool));
        game.move(centre(picker.target));
        EXPECT_FALSE(chain.isArmed(picker));
        EXPECT_EQ(scene->secondLayoutTimeline()->getCurrentAnimation(), "pick" + std::to_string(drop));
        game.release(centre(picker.target));
        const Vec2 lies = picker.tool->getPosition();
        game.advance(0.6);
        if (drop < 3) {
            EXPECT_TRUE(chain.isArmed(picker));
            EXPECT_EQ(picker.tool->getPosition(), lies);
            EXPECT_TRUE(scene->done().empty());
        }
    }
    EXPECT_FALSE(chain.isArmed(picker));
    EXPECT_EQ(picker.count, 3);
    EXPECT_EQ(scene->done(), std::vector<std::string>{"picker"});
}

// The targets sit in a panel away from the origin, so a test made with the
// layer point instead of the panel's would miss them.
TEST_F(ChainTest, EachTapTargetCountsOnceAndTheTouchGateClosesForAWhileAfterEachTap) {
    ToolChain& chain = scene->chain();
    ToolStep& germs = *scene->germs;
    engine::ParticleSystem* burst = germs.particles.front();
    chain.arm(germs);
    game.tick();

    size_t mark = audioMark();
    game.press(centre(germs.targets[0]));
    EXPECT_EQ(germs.count, 1);
    EXPECT_FALSE(scene->isSceneTouchEnable());
    EXPECT_EQ(burst->getPosition(), germs.targets[0]->getPosition());
    EXPECT_TRUE(burst->isActive());
    EXPECT_EQ(effectsSince(mark), std::vector<std::string>{"success_0.mp3"});
    game.release(centre(germs.targets[0]));
    // 0.4 s from the touch: the frame that delivered it was the first.
    game.advance(0.4 - 3 * kFrame);
    EXPECT_FALSE(scene->isSceneTouchEnable());
    game.tick();
    EXPECT_TRUE(scene->isSceneTouchEnable());
    EXPECT_EQ(germs.targets[0]->getScale(), 0.0f);

    game.tap(centre(germs.targets[0]));
    EXPECT_EQ(germs.count, 1) << "a shrunken target has an empty box";
    EXPECT_TRUE(scene->isSceneTouchEnable());

    game.tap(centre(germs.targets[1]));
    game.advance(0.4);
    EXPECT_TRUE(chain.isArmed(germs));
    game.tap(centre(germs.targets[2]));
    EXPECT_EQ(germs.count, 3);
    EXPECT_FALSE(chain.isArmed(germs));
    EXPECT_EQ(scene->done(), std::vector<std::string>{"germs"});
    // The completion sequence opens the gate again when it arms the next step.
    EXPECT_FALSE(scene->isSceneTouchEnable());
    ASSERT_TRUE(advanceUntilArmed(*scene->choice));
    EXPECT_TRUE(scene->isSceneTouchEnable());
}

TEST_F(ChainTest, AChoiceCanBeReplacedUntilTheTickButtonEndsIt) {
    ToolChain& chain = scene->chain();
    ToolStep& choice = *scene->choice;
    auto* copy = dynamic_cast<engine::Sprite*>(choice.tool);
    auto* display = choice.displays.front();
    auto textureOf = [](engine::Node* n) { return dynamic_cast<engine::Sprite*>(n)->getTexture(); };
    const Vec2 tick = centre(choice.tick);
    chain.arm(choice);
    game.tick();

    game.tap(tick);
    EXPECT_TRUE(chain.isArmed(choice)) << "the tick button answers only once shown";

    // A copy let go outside the zone is put away; nothing is chosen.
    auto* before = display->getTexture();
    game.press(centre(choice.targets[0]));
    EXPECT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->getTexture(), textureOf(choice.targets[0]));
    game.move({500, 300});
    game.release({500, 300});
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getPositionX(), -500);
    EXPECT_EQ(display->getTexture(), before);

    for (int icon : {0, 1}) {
        SCOPED_TRACE(icon);
        game.press(centre(choice.targets[size_t(icon)]));
        size_t mark = audioMark();
        game.move(centre(choice.target));
        EXPECT_TRUE(choice.tick->isVisible());
        EXPECT_EQ(display->getTexture(), textureOf(choice.targets[size_t(icon)]));
        EXPECT_FALSE(copy->isVisible());
        EXPECT_EQ(copy->getPositionX(), -500);
        EXPECT_EQ(effectsSince(mark), std::vector<std::string>{"sounds/completion.mp3"});
        EXPECT_FALSE(chain.isHeld(choice));
        EXPECT_TRUE(chain.isArmed(choice));
        game.release(centre(choice.target));
    }

    game.tap(tick);
    EXPECT_FALSE(chain.isArmed(choice));
    EXPECT_FALSE(choice.tick->isVisible());
    EXPECT_EQ(scene->done(), std::vector<std::string>{"choice"});
}

TEST_F(ChainTest, PartsGoIntoTheZoneInAnyOrderAndTheLastOneEndsTheStep) {
    ToolChain& chain = scene->chain();
    ToolStep& parts = *scene->parts;
    const Vec2 zone = centre(parts.target);
    chain.arm(parts);
    game.tick();

    game.press(centre(parts.parts[2].part));
    EXPECT_EQ(chain.partInHand(), 2);
    game.move(zone);
    EXPECT_FALSE(parts.parts[2].part->isVisible());
    EXPECT_TRUE(parts.parts[2].twin->isVisible());
    EXPECT_FALSE(chain.partArmed(2));
    game.release(zone);

    // Let go outside the zone, a part goes home in 0.2 s, in its row's space.
    game.press(centre(parts.parts[0].part));
    game.move({500, 300});
    game.release({500, 300});
    game.advance(0.2);
    EXPECT_EQ(parts.parts[0].part->getPosition(), parts.parts[0].home);
    EXPECT_TRUE(chain.partArmed(0));

    for (size_t k : {size_t(0), size_t(1)}) {
        game.press(centre(parts.parts[k].part));
        game.move(zone);
        game.release(zone);
    }
    EXPECT_EQ(parts.count, 3);
    EXPECT_FALSE(chain.isArmed(parts));
    EXPECT_EQ(scene->done(), std::vector<std::string>{"parts"});
}

TEST_F(ChainTest, TheCompletionCueStopsEffectsAndBurstsTheExplosionItDraws) {
    struct Case {
        long draw;
        int explosion;
    };
    const Case cases[] = {{6, 0}, {4, 1}, {11, 2}};
    ToolChain& chain = scene->chain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        for (int i = 0; i < 3; ++i) chain.explosion(i)->stopSystem();
        scene->playEffect("sounds/rub.mp3", true);
        game.scriptRandom({c.draw});
        size_t mark = audioMark();
        chain.completionCue();
        EXPECT_FALSE(game.audio().isPlaying("sounds/rub.mp3"));
        ASSERT_GT(game.audio().events().size(), mark + 1);
        EXPECT_EQ(game.audio().events()[mark].kind, engine::AudioEvent::Kind::StopAllEffects);
        EXPECT_EQ(effectsSince(mark), std::vector<std::string>{"sounds/completion.mp3"});
        for (int i = 0; i < 3; ++i) EXPECT_EQ(chain.explosion(i)->isActive(), i == c.explosion) << i;
    }
}
