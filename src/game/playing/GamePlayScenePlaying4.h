#pragma once
// The playroom of area 4 (cow, pig, sheep) and its six toys:
//
//   0 digging: the digger rubbed over the mud fades the pile and brings out a
//     house (one of three), 2 opacity a move; the 121st move finishes it
//   1 bubble machine: a bubble every 1.5 s into one of 20 slots; a tap pops it
//   2 rope: held down, it swings and praises every 3.0 s
//   3 egg: the hammer on the egg cracks it; the 36th move breaks it and four
//     birds fly out
//   4 drum: the stick held over the drum drums
//   5 watermelon: the second hammer splits it on its 36th move
//
// The digger and both hammers wait below the screen, come up to (136, 104)
// with their stage, go back there when let go early and leave when their work
// is done. A popped bubble is hidden and takes no more taps; its praise shows
// for a second. Bubbles and birds leave the scene at the end of their flight,
// and a bubble's slot is cleared with it.
#include <array>

#include "game/playing/Playroom.h"

namespace engine {
class Sprite;
}

class GamePlayScenePlaying4 final : public PlayroomOf<GamePlayScenePlaying4, 4> {
public:
    enum Toy { Digging, Bubbles, Rope, Egg, Drum, Watermelon };

    static constexpr int kBubbleSlots = 20;
    static constexpr float kBubbleInterval = 1.5f;
    static constexpr float kBubbleFlight = 8.0f;
    static constexpr int kBirds = 4;
    static constexpr engine::Vec2 kToolWorks{136, 104};
    static constexpr engine::Vec2 kToolAway{136, -196};

    /// The sprite in bubble slot `i`, null when empty.
    engine::Sprite* bubbleSlot(int i) const { return i >= 0 && i < kBubbleSlots ? bubbles_[size_t(i)] : nullptr; }
    int bubbleCounter() const { return bubbleCounter_; }
    /// Birds of the last broken egg still flying.
    int birdsFlying() const { return birdsFlying_; }
    bool isToolHeld(int toy) const;

    /// Blows one bubble and schedules the next.
    void makeBubble();

protected:
    void buildToys() override;
    void resetPlay() override;
    void setUpStage(int toy) override;
    void toysBegan(const TouchPoint& point) override;
    void toysMoved(const TouchPoint& point) override;
    void toysEnded(const TouchPoint& point) override;

private:
    void dig();
    void crack();
    void split();
    void popBubbles(const TouchPoint& point);
    void birdsFlyOut();
    void releaseHammer(HeldTool& t, engine::ParticleSystem* burst);

    // Each rubbed on its target until a hidden counter is full.
    HeldTool digger_, hammer_, melonHammer_;
    engine::Node* mud_ = nullptr;
    engine::Node* mudPile_ = nullptr;
    engine::Sprite* house_ = nullptr;
    engine::ParticleSystem* spark_ = nullptr;
    engine::Node* machine_ = nullptr;
    engine::Node* bubbleStart_ = nullptr;
    engine::ParticleSystem* blast_ = nullptr;
    engine::Node* praiseCarrier_ = nullptr;  // "swingBtn"
    engine::Sprite* egg_ = nullptr;
    engine::Sprite* crack1_ = nullptr;
    engine::Sprite* crack2_ = nullptr;
    engine::Node* birdStart_ = nullptr;
    engine::ParticleSystem* eggBurst_ = nullptr;
    engine::Node* melon_ = nullptr;
    std::array<engine::Node*, 4> melonParts_{};
    engine::ParticleSystem* melonBurst_ = nullptr;

    std::array<engine::Sprite*, kBubbleSlots> bubbles_{};  // the scene layer owns them
    int bubbleCounter_ = 0;
    int birdsFlying_ = 0;
};
