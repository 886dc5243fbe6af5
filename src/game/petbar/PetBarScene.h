#pragma once
// The two area-1 scenes with a bar of six buttons and the three pets: the pet
// playroom (toys) and the eating scene (foods). The player pulls an item out
// of the bar on the drag picture and carries it onto the pet it belongs to;
// as soon as the finger is inside that pet's box the pet plays or eats (its
// own animation and sound), the item comes back into the bar at 0.8 and the
// scene rewards the player. An item let go anywhere else flies back in 0.2 s;
// the flight is the picture's only: a finger that comes down meanwhile
// neither carries the item nor lets it go again, and its button takes no pick
// until it has landed.
// Free play: nothing is counted or stored. Each scene is one PetBarRow; the
// frame row (layout, buttons, where home and next lead) is its kind's in area 1.
//
// Characters: "char_0" (the doctor), "char_1" (rabbit), "char_2" (dog) and
// "char_3" (cat), each with a child "char" running two timelines of its rig:
// the first plays the actions, the second is the idle loop. The containers'
// boxes are the delivery targets.
//
// Touch-began, after the frame's buttons: while ready, the item buttons (the
// first in the bar whose box holds the point is picked and the touch goes no
// further; the eating scene's banana button, while the rabbit is free, starts
// the banana meal instead and the tests go on); then the bar toggle (quiet).
#include <array>

#include "engine/base/Ref.h"
#include "framework/SceneFactory.h"
#include "game/kit/BarItems.h"
#include "game/kit/BarToggle.h"
#include "game/kit/Rewards.h"
#include "screens/SceneFrame.h"

namespace engine {
class Timeline;
}

/// What giving one item to its pet plays; times from the delivery.
struct PetDelivery {
    int pet;                      // 1 rabbit, 2 dog, 3 cat
    const char* action;           // on the pet's action timeline, once
    float actionAt;               // when the action starts
    const char* prop;             // on the prop ("bannana"), once, at the delivery; null: none
    const char* sound;            // at the delivery
    bool soundLoops;
    float closesAt;               // the button is back, the pet idle again, the Celebration
    const char* closingSound;     // with the closing step; null: none
};

struct PetBarRow {
    SceneKind kind;
    const char* barFile;        // "playingBtn.csb"
    const char* picturePrefix;  // "playing/item_"
    std::array<PetDelivery, 6> deliveries;
    bool petsWait;              // a pet that eats takes nothing until it is done
    int bananaButton;           // the button a tap feeds the rabbit with; -1: none
};

class PetBarScene : public SceneFrame {
public:
    static constexpr int kItems = 6;
    static constexpr int kRabbit = 1;
    /// The banana meal: the rabbit starts eating, then the meal ends.
    static constexpr float kBananaEats = 3.33f;
    static constexpr float kBananaEnds = 6.99f;

    const PetBarRow& bar() const { return *row_; }
    const BarItems& drag() const { return drag_; }
    int barState() const { return toggle_.state(); }
    /// Whether pet `pet` (1..3) is busy eating (the eating scene only).
    bool isPetBusy(int pet) const { return pet >= 1 && pet <= 3 && busy_[size_t(pet - 1)]; }
    engine::Node* character(int i) const { return i >= 0 && i < 4 ? characters_[size_t(i)] : nullptr; }
    engine::Timeline* actionTimeline(int i) const;
    engine::Timeline* idleTimeline(int i) const;
    engine::Timeline* propTimeline() const { return prop_.get(); }
    engine::Timeline* barTimeline() const { return barTimeline_.get(); }
    const HintHand& hint() const { return hint_; }

protected:
    explicit PetBarScene(SceneKind kind);

    const SceneRow& frameRow() const override { return sceneRow(kind_, 1); }
    bool buildOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;
    void touchMovedOwn(const TouchPoint& point) override;
    void touchEndedOwn(const TouchPoint& point) override;

private:
    void deliver(int item);
    void bananaMeal();
    void closeDelivery(int item);

    SceneKind kind_;
    const PetBarRow* row_;
    BarItems drag_;
    BarToggle toggle_;
    PatientRewards rewards_;
    HintHand hint_;
    std::array<bool, 3> busy_{};
    engine::RefPtr<engine::Timeline> barTimeline_;
    engine::RefPtr<engine::Timeline> prop_;
    std::array<engine::Node*, 4> characters_{};
    std::array<engine::RefPtr<engine::Timeline>, 4> actions_{};
    std::array<engine::RefPtr<engine::Timeline>, 4> idles_{};
};

/// The class of one of the two scenes: `Self` names itself and its kind.
template <class Self, SceneKind Kind>
class PetBarSceneOf : public PetBarScene {
public:
    static Self* create() { return createLayer<Self>(); }
    static engine::Scene* createScene() { return createSceneWith<Self>(); }

protected:
    PetBarSceneOf() : PetBarScene(Kind) {}
};
