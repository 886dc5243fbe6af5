#pragma once
// The playroom of area 3 (hippo, lion, monkey) and its six toys:
//
//   0 watering can: poured over the mud it grows the plant by 0.01 a move;
//     the 102nd pouring move finishes it and sends the can away
//   1 swing and 2 rope: held down, they swing and praise every 3.0 s
//   3 guitar: five strings, each a random note; strings 1, 3 and 5 add the
//     Celebration (which cuts the note)
//   4 drum with two sticks, each with its own loop sound
//   5 woollen roll: each tap winds 0.1 more thread (turning the roll by 90
//     degrees) until 0.75, then unwinds it; the gate stays closed 1.3 s a tap
//
// A second hint hand ("indication2") points at the second stick.
#include "game/playing/Playroom.h"

class GamePlayScenePlaying3 final : public PlayroomOf<GamePlayScenePlaying3, 3> {
public:
    enum Toy { WateringCan, Swing, Rope, Guitar, Drum, WoollenRoll };

    static constexpr engine::Vec2 kCanRest{136, 104};
    static constexpr engine::Vec2 kCanGone{136, -196};
    static constexpr float kCanTilt = -70.0f;
    static constexpr float kRollTurn = 90.0f;
    static constexpr float kRollLock = 1.3f;  // the gate closed after a tap on the roll

    bool isCanHeld() const { return can_.held; }
    bool isUnwinding() const { return unwinding_; }
    bool isSwingPulled() const { return swing_.pulled; }
    const HintHand& secondHintHand() const { return hint2_; }

protected:
    void buildToys() override;
    void resetPlay() override;
    void setUpStage(int toy) override;
    void toysBegan(const TouchPoint& point) override;
    void toysMoved(const TouchPoint& point) override;
    void toysEnded(const TouchPoint& point) override;
    void keyPlayed(int j) override;
    void stickPicked(int stick) override;

private:
    void pour(const TouchPoint& point);
    void canBack();
    void windRoll();

    HintHand hint2_;
    engine::Node* mud_ = nullptr;
    engine::Node* plant_ = nullptr;
    HeldTool can_;  // the watering can, over "dummyPlant"
    engine::ParticleSystem* canParticle_ = nullptr;
    engine::ParticleSystem* spark_ = nullptr;
    PullToy swing_;
    KeysToy guitar_;
    engine::Node* roll_ = nullptr;
    engine::Node* thread_ = nullptr;
    bool unwinding_ = false;
};
