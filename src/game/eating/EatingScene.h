#pragma once
// The eating scene of areas 2 to 4, written once: a bar of eight food buttons
// brings foods onto the table, the player drags a food to the mouth of the
// patient that eats it, the patient eats (or drinks, or eats the topping) and
// every meal ends in a Celebration. The bowl of milk is first sweetened: the
// sugar is poured over it until a bar fills. Free play: nothing is counted or
// stored. An area is one EatingAreaRow (files, the table's places, what each
// button brings, what kind of meal each food is); its class only names it.
//
// Foods are numbered 1 to 12 in the layout ("food" + n, its target
// "dummyMouth" + n) and indexed 0 to 11 here. The flags have one slot per food
// and a thirteenth, kSugar, for the sugar; the area-3 kitchen uses the slots
// after it.
//
// Touch-began, after the frame's buttons: the bar toggle ("handle", also before
// the ready flag, and the tests go on); while ready, the food bar buttons, then
// the armed foods (the first hit is picked), then the armed sugar. Moves drag
// the held food until its box meets its target's box, and pour the held sugar
// while its box meets the bowl's. A release sends a held food back to its rest
// place in 0.2 s and the sugar back to its spot.
//
// Every sequence runs on the scene layer or on the piece it moves; the scene
// graph owns the nodes, the scene keeps plain pointers.
#include <array>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "framework/AreaScene.h"
#include "game/kit/AnimalTurn.h"
#include "game/kit/BarToggle.h"
#include "game/kit/Rewards.h"
#include "screens/SceneFrame.h"

namespace engine {
class ParticleSystem;
class Timeline;
}  // namespace engine

/// What eating a food looks like.
enum class MealKind {
    Solid,   // flies into the mouth and shrinks to nothing; stays there
    Drink,   // the bowl: lifted to the mouth, its "milk" fades, back to its rest place
    Grass,   // only the "grass" topping is eaten; the food comes back without it
    Fruit,   // only the "fruit" topping is eaten (with the music draw)
    Cereal,  // the cereal bowl: lifted, its "cereLacEat" fades, back to its rest place
};

/// A piece the bring sequence moves and where to.
struct BroughtPiece {
    const char* node = nullptr;  // "food4", "plate", "sugar"; null ends the row
    engine::Vec2 target{};
};

/// What one food bar button brings and arms.
struct FoodBarRow {
    std::array<BroughtPiece, 6> pieces{};
    std::array<int, 3> arms{};  // foods 1..12 armed at the end; 0 unused
    bool armsSugar = false;     // the sugar is armed and pulses
};

/// Where resetFood parks a piece below the screen, and its start scale there
/// (a negative scale leaves the scale alone).
struct Parking {
    engine::Vec2 position{};
    float scale = -1;
};

struct EatingAreaRow {
    int area;
    const char* barFile;                // "eatingBtn_2.csb"
    std::array<const char*, 4> rigs;    // the doctor, patients 1 to 3
    std::array<MealKind, 12> meals;
    std::array<engine::Vec2, 12> rest;  // where a food returns to
    std::array<Parking, 12> parked;
    engine::Vec2 plateParked;
    std::array<FoodBarRow, 8> bar;
    float drinkLift;                    // the bowl stops this far below the mouth
};

/// The patient (1 to 3) that eats food n (1 to 12); the same in every area.
int foodPatient(int food);

class EatingScene : public SceneFrame {
public:
    static constexpr int kFoods = 12;
    static constexpr int kSugar = 12;   // the sugar's flag slot
    static constexpr int kSlots = 20;   // foods, sugar and the area-3 kitchen steps
    static constexpr int kButtons = 8;
    static constexpr int kBowl = 8;     // food9, the bowl of milk
    static constexpr engine::Vec2 kSugarSpot{201, 111};
    static constexpr engine::Vec2 kSugarAway{201, -289};
    static constexpr float kSugarStep = 0.01f;
    static constexpr float kTilt = 75;

    /// Clears the table for the next food bar button: every piece below the
    /// screen at its start scale, the toppings back, the milk refilled, the
    /// sugar bar emptied and hidden, the sugar's sequences stopped. The armed
    /// flags stay (a food brought earlier stays armed, off screen).
    virtual void resetFood();

    const EatingAreaRow& area() const { return *area_; }
    bool isArmed(int slot) const { return slot >= 0 && slot < kSlots && armed_[size_t(slot)]; }
    bool isHeld(int slot) const { return slot >= 0 && slot < kSlots && held_[size_t(slot)]; }
    int currentFood() const { return currentFood_; }
    int currentPatient() const { return currentPatient_; }
    bool isPouring() const { return pouring_; }
    int barState() const { return toggle_.state(); }
    /// The patient whose turn sound plays next.
    int turn() const { return turns_.counter(); }

    /// Food index 0..11 ("food" + (index + 1)); null outside.
    engine::Node* food(int index) const;
    engine::Node* mouth(int index) const;
    /// The "grass" or "fruit" topping of food `index`, null for other foods.
    engine::Node* topping(int index) const;
    engine::Node* foodButton(int i) const;
    engine::Node* sugar() const { return sugar_; }
    engine::Node* sugarFill() const { return barFill_; }
    engine::Node* sugarBar() const { return barFrame_; }
    engine::ParticleSystem* sugarParticle() const { return sugarParticle_; }
    engine::Timeline* barTimeline() const { return barTimeline_.get(); }
    engine::Timeline* patientTimeline(int patient) const;
    engine::Timeline* doctorTimeline() const { return patientTimeline(0); }
    const HintHand& hint() const { return hint_; }

protected:
    explicit EatingScene(int area);

    const SceneRow& frameRow() const override;
    bool buildOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;
    void touchMovedOwn(const TouchPoint& point) override;
    void touchEndedOwn(const TouchPoint& point) override;

    // ---- what an area with more on its table adds ----
    /// Build: its own nodes (the common ones are found).
    virtual void buildMore() {}
    /// Button `i` was tapped (gate closed, jump and shake done): true when the
    /// area brings it itself, false for the row's bring sequence.
    virtual bool bringOwn(int) { return false; }
    /// Touch-began after the foods and the sugar; moved after the food and the
    /// sugar; ended after them.
    virtual void touchBeganMore(const TouchPoint&) {}
    virtual void touchMovedMore(const TouchPoint&) {}
    virtual void touchEndedMore(const TouchPoint&) {}
    /// Whether the sugar of this area is poured over the bowl (areas 2, 4).
    virtual bool sugarOverBowl() const { return true; }

    // ---- shared pieces ----
    /// The Celebration: all effects stop, one random explosion, the three
    /// praise sounds; with `music` a draw and, when even, a "exp/mu_" sound.
    void Celebration(bool music);
    /// The step reward: all effects stop, one random explosion, "sounds/completion.mp3".
    void stepReward();
    void restartExplosion();
    /// The pulse of an armed tool (0.3, 1.1, 1.0).
    void pulse(engine::Node* node);
    /// A tool poured over a target (the sugar over the bowl, the kitchen's
    /// jugs and boxes), its nodes found at build; any of them may be null.
    struct Pour {
        engine::Node* tool = nullptr;
        engine::Node* target = nullptr;
        engine::ParticleSystem* particle = nullptr;  // runs while pouring
        engine::Node* content = nullptr;             // fills with the bar (its opacity); null: nothing fills
        engine::Node* lid = nullptr;                 // opens while pouring; null: none
        float tilt = 0;
        const char* sound = nullptr;                 // looped from the first pouring move
    };
    /// A move of the finger holding `pour`'s tool: the tool follows it. While
    /// its box meets the target's, the hint hides, the bar shows, the particle
    /// runs, the first such move tilts the tool, opens the lid and loops the
    /// sound, and each move adds kSugarStep to the bar (the content's opacity
    /// follows it). True on the move that finds the bar full (or finds no
    /// bar): the pour is over (effects stopped, particle stopped, tool
    /// upright, lid shut, content full, bar emptied and hidden, pouring_
    /// cleared) and the caller ends its step.
    bool pourMove(const Pour& pour, const TouchPoint& point);
    /// The opacity of a content `progress` (0 to 1) full, truncated.
    static uint8_t fillOpacity(float progress) { return uint8_t(int(progress * 255)); }
    /// Looks `name` up under the layout root (logged when missing).
    engine::Node* part(const std::string& name) const;
    static engine::Vec2 pointIn(const engine::Node* node, const TouchPoint& point) {
        return inParentOf(node, point.world);
    }
    void arm(int slot, bool on = true) { armed_[size_t(slot)] = on; }
    void hold(int slot, bool on = true) { held_[size_t(slot)] = on; }
    void clearFlags();

    bool pouring_ = false;
    HintHand hint_;
    std::array<engine::ParticleSystem*, 3> explosions_{};

private:
    void buildCharacters();
    bool tapFoodBar(const TouchPoint& point);
    void bring(int button);
    bool pickFood(const TouchPoint& point);
    void pickSugar(const TouchPoint& point);
    void dragFood(const TouchPoint& point);
    void pourSugar(const TouchPoint& point);
    void endSugarStep();
    void eat(int index);
    void releaseFood();
    void releaseSugar();

    const EatingAreaRow* area_;
    std::array<bool, kSlots> armed_{};
    std::array<bool, kSlots> held_{};
    int currentFood_ = 0;
    int currentPatient_ = 1;
    AnimalTurn turns_;
    BarToggle toggle_;

    engine::Node* bar_ = nullptr;
    engine::RefPtr<engine::Timeline> barTimeline_;
    std::array<engine::Node*, kButtons> buttons_{};
    std::array<engine::Node*, kFoods> foods_{};
    std::array<engine::Node*, kFoods> mouths_{};
    std::array<engine::Node*, kFoods> toppings_{};
    engine::Node* milk_ = nullptr;
    engine::Node* plate_ = nullptr;
    engine::Node* sugar_ = nullptr;
    engine::ParticleSystem* sugarParticle_ = nullptr;
    Pour sugarPour_;
    engine::ParticleSystem* moveParticle_ = nullptr;
    engine::Node* barFrame_ = nullptr;
    engine::Node* barFill_ = nullptr;
    engine::RefPtr<engine::Timeline> bannanaTimeline_;
    std::array<engine::Node*, 4> characters_{};
    std::array<engine::RefPtr<engine::Timeline>, 4> characterTimelines_{};
};

/// The class of one area: `Self` names itself and its area.
template <class Self, int Area>
using EatingSceneOf = AreaSceneOf<Self, EatingScene, Area>;
