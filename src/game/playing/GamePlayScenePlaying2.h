#pragma once
// The playroom of area 2 (unicorn, llama, panda) and its six toys:
//
//   0 ball: comes up to (431, 87); a tap throws it (the panda runs after it),
//     it is kicked away and comes back with "tryAgain" 4.1 s after the tap
//   1 second ball: the same with the llama, back 4.0 s after the tap
//   2 rope: held down, it swings and praises every 3.0 s
//   3 piano: five keys, each a note; keys 1, 3 and 5 add a music sound
//   4 drum: the stick held over the drum drums (loop sound, shake, dance)
//   5 colouring: the pen rubbed over the picture colours it, 2 opacity a
//     move; the 111th rubbing move finishes it
//
// A thrown ball that is still off screen 4.0 s after its throw comes back,
// whatever stage is open (the pending steps die with every toy-bar tap), so
// no ball stays lost. Each throw turns the ball by 30 degrees more.
#include <array>

#include "game/playing/Playroom.h"

class GamePlayScenePlaying2 final : public PlayroomOf<GamePlayScenePlaying2, 2> {
public:
    enum Toy { Ball, SecondBall, Rope, Piano, Drum, Colouring };

    static constexpr engine::Vec2 kBallStart{431, 87};
    static constexpr engine::Vec2 kBallParked{431, -413};
    static constexpr float kThrowTurn = 30.0f;
    static constexpr float kOffScreenY = -100.0f;
    static constexpr int kColourDone = 220;  // reached: the next move finishes

    bool isPenHeld() const { return penHeld_; }

protected:
    void buildToys() override;
    void resetPlay() override;
    void setUpStage(int toy) override;
    void toysBegan(const TouchPoint& point) override;
    void toysMoved(const TouchPoint& point) override;
    void toysEnded(const TouchPoint& point) override;
    void keyPlayed(int j) override;

private:
    void ballUp(engine::Node* ball, float scale);
    void throwBall();
    void throwSecondBall();
    /// The first steps of both throws: a new praise text, the gate closed.
    void startThrow(engine::Node* ball);
    /// The patient that ran after the ball is happy and kicks it away
    /// (kick-away place `r`), while it grows back to `scale`.
    void kickAway(engine::Node* ball, int patient, int r, float scale);
    void tryAgain(engine::Node* ball, float scale);
    void colour(const TouchPoint& point);

    engine::Node* ball_ = nullptr;
    engine::Node* ball2_ = nullptr;
    engine::Node* tryAgain_ = nullptr;
    KeysToy piano_;
    engine::Node* zoomInShape_ = nullptr;
    engine::Node* shape_ = nullptr;
    engine::Node* dummyShape_ = nullptr;
    engine::Node* pen_ = nullptr;
    bool penHeld_ = false;
};
