#pragma once
// The area-4 treatment on stage, and a finger that plays its steps the way a
// player does: picks a tool where it lies, moves it onto its target, lets go.
// Frames are not drawn (nothing here looks at pictures), so a whole chain
// runs quickly; time moves only by the harness's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/SettingsKeys.h"
#include "engine/scene/Node.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "game/treatment/GamePlaySceneTreatment4.h"
#include "support/ChainPlay.h"
#include "support/StagedScene.h"

class Treatment4Play : public ::testing::Test {
protected:
    using Step = GamePlaySceneTreatment4::Step;

    /// Boots, stores "charS" = `patient` and stages the scene; t0 is when its
    /// intro started.
    GamePlaySceneTreatment4* stage(int patient) {
        game.boot();
        game.store().setIntegerForKey(keys::charS, patient);
        scene = stageScene<GamePlaySceneTreatment4>(game, GamePlaySceneTreatment4::createScene());
        t0 = game.time();
        return scene;
    }

    /// A node of the layout by name (any depth, the first found).
    engine::Node* node(const std::string& name) const { return layoutNode(scene, name); }
    engine::Node* under(const std::string& parent, const std::string& name) const {
        return layoutNode(scene, parent + "/" + name);
    }
    /// A node of the chosen patient's rig.
    engine::Node* rig(const std::string& name) const {
        return engine::findNode(scene->characterNode(scene->patient()), name);
    }

    // ---- the finger ----
    void press(engine::Vec2 p) {
        finger = p;
        game.press(p);
    }
    void press(const engine::Node* n) { press(centreOf(n)); }
    /// `count` move events onto `target`'s centre.
    void moveOnto(const engine::Node* target, int count = 1) {
        finger = centreOf(target);
        for (int i = 0; i < count; ++i) game.move(finger);
    }
    void lift() { game.release(finger); }
    void tap(const engine::Node* n) { tapCentre(game, n); }

    /// Runs until `step` is armed (a test failure after `timeout` seconds),
    /// then until the tools coming in with it have arrived (0.5 s moves).
    bool waitArmed(Step step, double timeout = 20) {
        if (scene->isArmed(step)) return true;
        bool ok = game.advanceUntil([&] { return scene->isArmed(step); }, timeout);
        if (!ok) ADD_FAILURE() << "step " << int(step) << " was not armed within " << timeout << " s";
        game.advance(kArrival);
        return ok;
    }
    static constexpr double kArrival = 0.6;

    /// A rub from the tool onto its target: the step stays armed through
    /// `moves` - 1 passing move events and is done at the `moves`th.
    void rub(Step step, const std::string& tool, engine::Node* target, int moves) {
        SCOPED_TRACE(tool);
        ASSERT_TRUE(waitArmed(step));
        press(node(tool));
        ASSERT_TRUE(scene->isHeld(step)) << "the pick missed the tool";
        moveOnto(target, moves - 1);
        EXPECT_TRUE(scene->isArmed(step)) << "done before move " << moves;
        moveOnto(target);
        EXPECT_FALSE(scene->isArmed(step)) << "not done at move " << moves;
        lift();
    }

    /// A drop: pick, one move onto the target, lift.
    void drop(Step step, const std::string& tool, engine::Node* target) {
        SCOPED_TRACE(tool);
        ASSERT_TRUE(waitArmed(step));
        press(node(tool));
        ASSERT_TRUE(scene->isHeld(step)) << "the pick missed the tool";
        moveOnto(target);
        EXPECT_FALSE(scene->isArmed(step));
        lift();
    }

    // ---- the steps, in chain order ----
    void playSplinters() {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("splinter " + std::to_string(k + 1));
            ASSERT_TRUE(waitArmed(Step::Splinters));
            press(node("picker"));
            moveOnto(node("dummyWood" + std::to_string(k + 1)));
            game.advance(0.2);  // the picker takes the splinter
            ASSERT_TRUE(scene->pickerLoaded());
            moveOnto(node("basket"));
            lift();
        }
    }
    void playCotton() {
        for (int k = 0; k < 3; ++k)
            rub(Step::Cotton, "cotton", node("dummyWood" + std::to_string(k + 1)), 102);
    }
    void playDotTube() { rub(Step::DotTube, "tubeS2", node("dummyDotB"), 102); }
    void playPlaster(int icon = 0) {
        ASSERT_TRUE(waitArmed(Step::Plaster));
        tap(under("gridSunnyPlast", std::to_string(icon)));
        tap(under("gridSunnyPlast", "tickBtn2"));
        ASSERT_FALSE(scene->isArmed(Step::Plaster));
    }
    void playStethoscope() { rub(Step::Stethoscope, "stethoTool", node("dummyTummy"), 113); }
    void playThermometer() { drop(Step::Thermometer, "thermometer", node("thermoDummy")); }
    void playScanner() { rub(Step::Scanner, "scanner", node("dummyScanner"), 202); }
    void playTube() { rub(Step::Tube, "tube", node("dummyCream"), 102); }
    void playRedRemover() { rub(Step::RedRemover, "redRemover", node("dummyCream"), 102); }
    void playFootCleaner() { rub(Step::FootCleaner, "footCleaner", node("dummyFoot"), 102); }
    void playCloth() { rub(Step::Cloth, "cloth", node("dummyFoot"), 102); }
    void playPours() {
        for (int k = 0; k < 3; ++k) rub(Step::Bottle, "bottle", node("dummyStove"), 102);
    }
    void playStove() {
        ASSERT_TRUE(waitArmed(Step::Stove));
        tap(under("zoomInStove", "stoveBtn"));
        ASSERT_FALSE(scene->isArmed(Step::Stove));
    }
    void playStirring() { rub(Step::Stirring, "spoon2", node("dummyStove"), 126); }
    void playSyrup() { rub(Step::Syrup, "syrup", node("spoon"), 102); }
    void playSpoon() { drop(Step::Spoon, "spoon", node("dummyMouth")); }
    void playMask() { drop(Step::Mask, "mask", node("dummyMouth")); }

    /// Plays every step before `step`, so that `step` is the next one armed.
    void playUntil(Step step) {
        for (int s = Step::Splinters; s < int(step); ++s) {
            play(Step(s));
            if (HasFatalFailure()) return;
        }
        waitArmed(step);
    }
    void play(Step step) {
        switch (step) {
            case Step::Splinters: return playSplinters();
            case Step::Cotton: return playCotton();
            case Step::DotTube: return playDotTube();
            case Step::Plaster: return playPlaster();
            case Step::Stethoscope: return playStethoscope();
            case Step::Thermometer: return playThermometer();
            case Step::Scanner: return playScanner();
            case Step::Tube: return playTube();
            case Step::RedRemover: return playRedRemover();
            case Step::FootCleaner: return playFootCleaner();
            case Step::Cloth: return playCloth();
            case Step::Bottle: return playPours();
            case Step::Stove: return playStove();
            case Step::Stirring: return playStirring();
            case Step::Syrup: return playSyrup();
            case Step::Spoon: return playSpoon();
            case Step::Mask: return playMask();
        }
    }

    int count(const std::string& file) const { return plays(game, file); }

    GameHarness game{undrawnHost()};
    GamePlaySceneTreatment4* scene = nullptr;
    double t0 = 0;
    engine::Vec2 finger{};
};
