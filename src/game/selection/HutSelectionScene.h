#pragma once
// The hut selection of an area: the village with five huts. A hut tap asks for
// an interstitial, flashes the hut's light and, 0.66 s later, stores the hut
// under "level" and leaves for the hut's scene:
//
//     hut 0  reception, treatment mode      hut 3  eating
//     hut 1  reception, fracture care mode  hut 4  dress-up
//     hut 2  playing
//
// One class serves the four areas; what differs by area is a row of
// kHutSelectionAreas (HutSelectionScene.cpp), and the scene classes
// GamePlaySceneSelection to GamePlaySceneSelection4 only name their area.
//
// Taps. The home button works from the stage entry on; the huts answer from
// the intro's last step (1.6 s after the intro starts). A hut tap neither
// closes the touch gate nor sets the busy flag: every hit (every hut whose hit
// area holds the point, all five tested) asks for its own interstitial and
// schedules its own hand-over. The first hand-over to run leaves, and the
// leave stops this layer's actions, so later ones never run: the first tapped
// hut wins, and within one tap the lowest hut number.
#include <array>

#include "engine/base/Ref.h"
#include "framework/AreaScene.h"
#include "screens/SceneFrame.h"

namespace engine {
class Node;
class Timeline;
}  // namespace engine

/// A character of the village: its animation file and the animation it loops.
struct VillageCharacter {
    const char* file;
    const char* animation;
};

/// What differs between the hut selections of the four areas (their layout
/// file and button places are the frame's row).
struct HutSelectionArea {
    const char* hitAreaPrefix;  // "hut_": own hit areas; "level_": the hut pictures themselves
    bool village;               // characters, bird and "blink" (areas 2 to 4)
    std::array<VillageCharacter, 3> characters;  // nodes "animal_0" to "animal_2"
};

/// The row of `area` (1 to 4; anything else logs one line and gives area 1's).
const HutSelectionArea& hutSelectionArea(int area);

class HutSelectionScene : public SceneFrame {
public:
    ~HutSelectionScene() override;

    static constexpr int kHuts = 5;
    static constexpr int kDecorativeLights = 4;
    static constexpr int kCharacters = 3;
    /// The intro: a lead before "inComing", then the wait until the huts
    /// answer (1.6 s from the intro's start in all).
    static constexpr float kIntroLead = 0.1f;
    static constexpr float kIntroWait = 1.5f;
    /// Seconds from a hut hit to its hand-over.
    static constexpr float kHandOverDelay = 0.66f;
    /// Each half of the hut light's flash.
    static constexpr float kLightFade = 0.3f;
    /// The bird's lap, in the space of "bg": a wait, a jump to the start, a
    /// straight flight, a wait at the end.
    static constexpr float kBirdWait = 1.5f;
    static constexpr engine::Vec2 kBirdStart{-514, 119};
    static constexpr engine::Vec2 kBirdEnd{1240, 583};
    static constexpr float kBirdFlight = 12.0f;
    static constexpr float kBirdRest = 0.5f;

    int area() const { return area_; }
    /// The hut picture "level_" + i, its light, and its hit area ("hut_" + i;
    /// the picture itself in area 1). Null when the layout lacks them.
    engine::Node* hutNode(int hut) const;
    engine::Node* hutLight(int hut) const;
    engine::Node* hutHitArea(int hut) const;
    engine::Node* decorativeLight(int index) const;
    engine::Timeline* decorativeLightTimeline(int index) const;
    /// Areas 2 to 4 only (null in area 1).
    engine::Node* bird() const { return bird_; }
    engine::Timeline* birdTimeline() const { return birdTimeline_.get(); }
    engine::Timeline* characterTimeline(int index) const;

protected:
    explicit HutSelectionScene(int area) : area_(area) {}

    const SceneRow& frameRow() const override { return sceneRow(SceneKind::HutSelection, area_); }
    bool buildOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;

private:
    const HutSelectionArea& areaRow() const { return hutSelectionArea(area_); }
    void hutHit(int hut);
    void handOver(int hut);
    void startBirdFlight();

    struct Hut {
        engine::Node* picture = nullptr;
        engine::Node* light = nullptr;
        engine::Node* hitArea = nullptr;
    };

    int area_;
    std::array<Hut, kHuts> huts_{};
    std::array<engine::Node*, kDecorativeLights> lights_{};
    std::array<engine::RefPtr<engine::Timeline>, kDecorativeLights> lightTimelines_{};
    std::array<engine::RefPtr<engine::Timeline>, kCharacters> characterTimelines_{};
    engine::Node* bird_ = nullptr;
    engine::RefPtr<engine::Timeline> birdTimeline_;
};

/// The class of one area: `Self` names itself and its area.
template <class Self, int Area>
using HutSelectionOf = AreaSceneOf<Self, HutSelectionScene, Area>;
