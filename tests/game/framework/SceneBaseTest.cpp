/*
 * Checks the base layer that the scenes derive from, using two small layers of its own: one that
 * builds and one that refuses to. The tests cover creation by the factory, the touch gate, sound,
 * node animations, child rectangles and the fade to a new scene. Gate and sound switch live in the
 * store of a GameContext, so layers in the same context share them. Tests that need actions to run
 * put the layer on stage through the director, the others use it unattached.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/SettingsKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/SceneFactory.h"
#include "framework/loadAd.h"
#include "game/startup/GameBoot.h"
#include "screens/exitMenu.h"

namespace {

// A scene class as the game writes them, with members left to the factory's zero-fill.
class Probe : public loadAd {
public:
    static Probe* create() { return createLayer<Probe>(); }
    static engine::Scene* createScene() { return createSceneWith<Probe>(); }
    bool init() override {
        // Read before the base's init, so a gate that is open here was opened by construction and
        // not by the build.
        builtWithGate = isSceneTouchEnable();
        return loadAd::init();
    }
    // Left without initial values on purpose: an initializer would hide whether the factory clears
    // the memory first.
    int counter;
    engine::Node* pointer;
    bool flag;
    bool builtWithGate;
};

class FailingProbe : public loadAd {
public:
    static FailingProbe* create() { return createLayer<FailingProbe>(); }
    bool init() override { return false; }
};

// A probe layer on stage, so that its actions run.
class OnStage : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene* scene = Probe::createScene();
        game.director.runWithScene(scene);
        layer = game.runningLayer<Probe>();
        // A failure here makes the test body be skipped, so the tests can use layer without
        // checking it.
        ASSERT_NE(layer, nullptr);
    }
    GameContext game;
    Probe* layer = nullptr;
};

}  // namespace

TEST(SceneFactory, ZeroFillsConstructsTheBasesThenBuilds) {
    struct Case {
        std::optional<bool> touch, sound;  // stored before; nullopt: absent
        bool soundOn;
        float musicVolume;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, 0.0f},  // absent sound reads as off
        {false, true, true, 1.0f},                   // a closed gate opens at construction
        {true, false, false, 0.0f},
    };
    // Each case gets a context of its own, which is what makes an absent key really absent and not
    // left over from the case before.
    for (const Case& c : cases) {
        GameContext game;
        if (c.touch) game.store.setBoolForKey(keys::touchState, *c.touch);
        if (c.sound) game.store.setBoolForKey(keys::soundState, *c.sound);
        Probe* probe = Probe::create();
        ASSERT_NE(probe, nullptr);
        EXPECT_TRUE(probe->builtWithGate);
        EXPECT_TRUE(game.store.getBoolForKey(keys::touchState));
        EXPECT_EQ(probe->isSoundOn(), c.soundOn);
        EXPECT_EQ(game.audio.musicVolume(), c.musicVolume);
        EXPECT_EQ(probe->counter, 0);
        EXPECT_EQ(probe->pointer, nullptr);
        EXPECT_FALSE(probe->flag);
        // Members of the base classes start empty too. The sound button exists once addSoundButton
        // is called.
        EXPECT_EQ(probe->getSoundButton(), nullptr);
        EXPECT_EQ(probe->getBannerLayer(), nullptr);
    }
}

TEST(SceneFactory, AFailedBuildYieldsNullAndASceneWithoutALayer) {
    GameContext game;
    EXPECT_EQ(FailingProbe::create(), nullptr);
    // The scene itself is still made when its layer fails to build, so a caller gets an empty
    // stage and not a null pointer.
    engine::Scene* scene = createSceneWith<FailingProbe>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST(TouchGate, AbsentReadsOpenAndEveryDerivedLayerOpensIt) {
    GameContext game;
    Probe* probe = Probe::create();
    // Closed after the probe was made, since making it opens the gate. The exit menu is a layer of
    // its own, yet the probe sees the gate open again, because both read the same store.
    game.store.setBoolForKey(keys::touchState, false);
    EXPECT_FALSE(probe->isSceneTouchEnable());
    exitMenu::createExitMenu(nullptr, probe);  // what a scene's stage entry does
    EXPECT_TRUE(probe->isSceneTouchEnable());

    GameContext empty;
    EXPECT_TRUE(Probe::create()->isSceneTouchEnable());
}

// ---- sound ----

TEST_F(OnStage, SoundButtonPulsesAlwaysAndSwitchesOnlyWithTheGateOpen) {
    struct Case {
        bool gateOpen;
        bool soundAfter;
        float volumeAfter;
        const char* pictureAfter;
    };
    for (const Case& c : {Case{false, true, 1.0f, "soundOn.png"}, Case{true, false, 0.0f, "soundOff.png"}}) {
        SCOPED_TRACE(c.gateOpen ? "gate open" : "gate closed");
        // Hides the fixture's game for the rest of the loop. The fixture's layer belongs to the
        // outer context and is not used here.
        GameContext game;
        engine::FileUtils::getInstance()->addSearchPath("misc");
        game.store.setBoolForKey(keys::soundState, true);
        game.director.runWithScene(Probe::createScene());
        Probe* probe = game.runningLayer<Probe>();
        probe->addSoundButton(140, 60, probe);
        engine::MenuItemImage* button = probe->getSoundButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(probe->getSoundMenu()->getParent(), probe);
        EXPECT_EQ(probe->getSoundMenu()->getLocalZOrder(), 2);
        EXPECT_EQ(button->getPosition(), engine::Vec2(140, 60));

        game.store.setBoolForKey(keys::touchState, c.gateOpen);
        // Calls the button's callback without a touch. With the gate closed the pulse still runs,
        // to 0.8 and back to 1 in 0.2 seconds each, but the sound stays on. With the gate open the
        // same press stores the sound as off, turns the music volume to 0 and changes both
        // pictures.
        button->activate();
        EXPECT_EQ(button->getNumberOfRunningActions(), 1u);
        game.advance(0.2);
        EXPECT_FLOAT_EQ(button->getScale(), 0.8f);
        game.advance(0.2);
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);

        EXPECT_EQ(game.store.getBoolForKey(keys::soundState), c.soundAfter);
        EXPECT_EQ(probe->isSoundOn(), c.soundAfter);
        EXPECT_EQ(game.audio.musicVolume(), c.volumeAfter);
        ASSERT_NE(button->getNormalImage(), nullptr);
        ASSERT_NE(button->getSelectedImage(), nullptr);
        EXPECT_NE(button->getNormalImage()->getFileName().find(c.pictureAfter), std::string::npos);
        EXPECT_NE(button->getSelectedImage()->getFileName().find(c.pictureAfter), std::string::npos);
    }
}

TEST_F(OnStage, SoundCallbackFromAnotherSenderAndButtonsThatDoNotExistDoNothing) {
    game.store.setBoolForKey(keys::soundState, true);
    // There is no sound button yet, so hiding and showing must cope with empty members.
    layer->hideSoundBtn();
    layer->showSoundBtn();
    layer->addSoundButton({60, 560}, layer);
    // The sender is the layer and not the button, so the stored switch must not flip.
    layer->menuSoundCallback(layer);
    EXPECT_TRUE(game.store.getBoolForKey(keys::soundState));

    layer->hideSoundBtn();
    EXPECT_FALSE(layer->getSoundMenu()->isVisible());
    EXPECT_FALSE(layer->getSoundMenu()->isEnabled());
    layer->showSoundBtn();
    EXPECT_TRUE(layer->getSoundMenu()->isVisible());
    EXPECT_TRUE(layer->getSoundMenu()->isEnabled());
}

TEST(Sound, SwitchGovernsMusicOnlyEffectsAlwaysPlay) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        GameContext game;
        game.store.setBoolForKey(keys::soundState, on);
        Probe* probe = Probe::create();
        probe->playbackGroundMusic("bg.mp3");
        // With the sound off the music is not even started, so there is no file name to report.
        // The effects further down play in both cases.
        EXPECT_EQ(game.audio.musicFile(), on ? "bg.mp3" : "");
        if (on) {
            EXPECT_TRUE(game.audio.musicLoops());
        }

        probe->playEffect("sounds/selection.mp3", false);
        probe->playEffect("cry.mp3", true);
        EXPECT_EQ(game.audio.playedFiles(), (std::vector<std::string>{"sounds/selection.mp3", "cry.mp3"}));
        EXPECT_TRUE(game.audio.isPlaying("cry.mp3"));
        probe->stopAllEffect();
        EXPECT_FALSE(game.audio.isPlaying("cry.mp3"));
    }
}

// ---- node animations ----

TEST_F(OnStage, PlayAnimationShowsTheNumberedFramesInOrderOrReversed) {
    TempDir frames;
    for (int i = 0; i < 3; ++i) {
        engine::Image picture;
        // The width tells the pictures apart: f0.png is 1 pixel wide, f1.png 2 and f2.png 3.
        picture.width = i + 1;
        picture.height = 1;
        picture.rgba.assign(static_cast<size_t>(picture.width) * 4, 255);
        ASSERT_TRUE(engine::savePng(picture, frames.file(std::string("f").append(std::to_string(i)) + ".png")));
    }
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reversed" : "forward");
        engine::Sprite* sprite = engine::Sprite::create();
        layer->addChild(sprite);
        layer->playAnimation(sprite, 3, frames.file("f"), 0.1f, 1, reverse);
        std::vector<float> widths;  // each frame's picture has its own width
        // Twelve ticks are 0.4 seconds, enough for three frames of 0.1. A width is noted when it
        // changes, so a picture shown for several ticks counts once.
        for (int i = 0; i < 12; ++i) {
            game.tick();
            float w = sprite->getTextureRect().size.width;
            if (widths.empty() || widths.back() != w) widths.push_back(w);
        }
        EXPECT_EQ(widths, reverse ? (std::vector<float>{3, 2, 1}) : (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(OnStage, DegenerateAnimationsNeitherRunNorHang) {
    engine::Sprite* sprite = engine::Sprite::create();
    layer->addChild(sprite);
    // With no frame to show, or a negative count, no action may be started, even when asked to
    // repeat without end.
    layer->playAnimation(sprite, 0, "mainDog/", 0.1f, -1, false);
    layer->playAnimation(sprite, -3, "mainDog/", 0.1f, -1, true);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    // Zero-length cycles repeated (practically) forever: each frame still ends.
    layer->playAnimation(sprite, 2, "missing/", 0.0f, -1, false);
    layer->scaleUpDown(sprite, 0.0f, 1.1f, 1.0f);
    layer->shakeNode(sprite, 5, 5, 0.0f);
    layer->shakeNodeEase(sprite, 5, 5, 0.0f);
    // Coming back from these ticks is the real check, since repeating a cycle of no length could
    // keep one tick busy without end. The four actions still running are the animation, the pulse
    // and the two shakes.
    game.tick(3);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 4u);
}

TEST_F(OnStage, ShakesMoveByAndBack) {
    engine::Node* once = engine::Node::create();
    engine::Node* forever = engine::Node::create();
    engine::Node* eased = engine::Node::create();
    for (engine::Node* n : {once, forever, eased}) {
        n->setPosition(100, 100);
        layer->addChild(n);
    }
    layer->shakeNodeOnce(once, 10, -5, 0.2f);
    layer->shakeNode(forever, 10, -5, 0.2f);
    layer->shakeNodeEase(eased, 10, -5, 0.2f);
    game.advance(0.2);
    // The shake moves by an offset, not to a place: (100, 100) plus (10, -5) gives (110, 95), and
    // the second 0.2 seconds lead back.
    EXPECT_EQ(once->getPosition(), engine::Vec2(110, 95));
    game.advance(0.2);
    EXPECT_EQ(once->getPosition(), engine::Vec2(100, 100));
    EXPECT_EQ(once->getNumberOfRunningActions(), 0u);

    // By now 10.4 seconds have passed, which is 26 whole cycles of 0.4, so the endless shake is at
    // its starting place again. The tolerance takes up the rounding of the many steps.
    game.advance(10);
    EXPECT_EQ(forever->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(eased->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(forever->getPositionX(), 100, 1e-3);
    // The endless shake has no end of its own, so a caller has to stop it through the node.
    forever->stopAllActions();
    EXPECT_EQ(forever->getNumberOfRunningActions(), 0u);
}

TEST_F(OnStage, ScaleUpDownPulsesBetweenTheTwoScales) {
    engine::Node* button = engine::Node::create();
    layer->addChild(button);
    layer->scaleUpDown(button, 0.3f, 1.1f, 1.0f);
    float lowest = 10, highest = 0;
    for (int i = 0; i < 36; ++i) {  // one 1.2 s cycle
        game.tick();
        lowest = std::min(lowest, button->getScale());
        highest = std::max(highest, button->getScale());
    }
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // The peak is sampled at ticks, so a small rounding error below 1.1 is allowed.
    EXPECT_GE(highest, 1.1f - 1e-4f);
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u);
}

TEST(ChildRect, OriginThroughTheParentsTransformSizeUnscaled) {
    GameContext game;
    Probe* probe = Probe::create();
    engine::Node* parent = engine::Node::create();
    parent->setPosition(50, 50);
    parent->setScale(2);
    engine::Node* child = engine::Node::create();
    child->setContentSize({20, 10});
    child->setPosition(10, 10);
    parent->addChild(child);
    // The origin is scaled and shifted by the parent, 50 + 2 * 10 = 70 on both axes, while the
    // size stays the child's own 20 by 10.
    EXPECT_EQ(probe->getChildRect(parent, child), engine::Rect(70, 70, 20, 10));
    EXPECT_EQ(probe->getChildRect(nullptr, child), engine::Rect());
}

TEST(RunScene, FadesToTheNewSceneOverHalfASecond) {
    GameContext game;
    game.director.runWithScene(Probe::createScene());
    Probe* probe = game.runningLayer<Probe>();
    engine::Scene* next = Probe::createScene();
    probe->runScene(next);
    game.tick();
    // The new scene counts as the running one from the first tick, while the fade is still going
    // on.
    EXPECT_EQ(game.director.getRunningScene(), next);
    EXPECT_TRUE(game.director.isInTransition());
    game.advance(0.5);
    EXPECT_FALSE(game.director.isInTransition());
    // The first probe belonged to the scene that was replaced, so the layer is fetched again
    // before it is used.
    probe = game.runningLayer<Probe>();
    // A null scene is ignored and the current one stays on stage.
    probe->runScene(nullptr);
    game.tick();
    EXPECT_EQ(game.director.getRunningScene(), next);
}
