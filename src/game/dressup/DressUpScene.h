#pragma once
// The dress-up scene of every area, written once; an area is one row of
// DressUpArea (DressUpAreas.cpp). Three animals, one of them selected; each
// owns a run of item categories, whose buttons open the item grid (icons in
// pages, with two arrows that wrap round); a tapped icon flies its item onto
// the selected animal (the frame's item flight), where the apply callback
// dresses the category's slot (and a multi-part item's further slots), plays
// the area's sounds and lets the selected animal react. The capture button
// photographs the scene into the photo frame, whose save button keeps the
// photo as a new file of the album and whose close button dismisses it.
//
// Touch-began, after the frame's gate, home and capture tests: the click
// particle bursts at the touch and the trail moves there; then the photo
// frame's save and close buttons (only while a photo is shown); the choice
// buttons (only while the choice is ready); the selected animal's category
// buttons; the page arrows and the icons (only while the grid is shown).
// A touch that reaches the icon test is claimed: the trail follows the finger
// and the release stops it and the click particle. Hidden buttons, and those
// of the animals not selected, take no taps.
//
// Timing: a choice moves the animals for 0.5 s and refuses further choices
// until it is over; an item flies for 0.7 s with the gate closed, which opens
// 0.5 s after arrival; the animal's reaction plays until its idle loop comes
// back (the row's delay after the gate). The ambience loop, where the area has
// one, plays the selected animal's sound every 6.0 s from the intro on.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "framework/AreaScene.h"
#include "screens/SceneFrame.h"

namespace engine {
class Node;
class Sprite;
class Timeline;
}  // namespace engine

namespace dressup {

inline constexpr int kMaxCategories = 12;
inline constexpr int kMaxPages = 4;
inline constexpr int kPlaces = 3;

/// How the stage entry leaves a slot.
enum class SlotStart { Keep, Shown, Hidden };

/// A slot: a sprite below a rig, found one child name at a time along `path`
/// ("centreBone/seatBone/seat").
struct SlotRow {
    int category;
    int rig;  // 0..2
    const char* path;
    SlotStart start;
};

/// A further slot of a multi-part item: it takes `prefix` + item index +
/// `suffix` (prefix null: the item's own picture) whenever its category is
/// applied, and is shown.
struct PartRow {
    int category;
    int rig;
    const char* path;
    SlotStart start;
    const char* prefix;
    const char* suffix;
};

/// One node's move when an animal is chosen: a 0.5 s scale to `scale` and
/// move to `to` together.
struct ChoiceMove {
    const char* node;
    float scale;
    engine::Vec2 to;
};

/// A sound of the apply callback: `prefix` + (draw % count) + ".mp3"; with
/// `onEvenDraw`, only when a draw before it is even.
struct SoundFamily {
    const char* prefix;
    int count;
    bool onEvenDraw;
};

struct RigRow {
    const char* name;      // the rig node among the layout root's children
    const char* timeline;  // the rig's own file
};

struct CategoryLook {
    float iconScale;
    int column;  // 0 or 1: which column of places the icons stand in
};

struct DressUpArea {
    int area;
    std::array<RigRow, 3> rigs;
    const char* idle;  // the rigs' idle loop
    // The choice.
    std::array<const char*, 3> choiceButtons;
    bool showChoiceButtons;  // made visible in the build step
    std::array<std::span<const ChoiceMove>, 3> choiceMoves;
    bool placeRigsAtBuild;  // the rigs go to animal 1's places in the build step
    const char* buttonAnimation;  // played + (animal - 1), looped, on a choice; null: none
    // The category buttons and the grid.
    int categories;
    int pages;
    int categoriesPerAnimal;
    float buttonScale;  // of the selected animal's buttons; 0: left to the layout's timeline
    bool hideGridAtBuild;
    std::array<std::array<engine::Vec2, kPlaces>, 2> places;  // by column, in the grid's space
    std::array<CategoryLook, kMaxCategories> looks;
    const char* folder;       // + category + "/": the category's item folder
    int bodyCategories[3];    // categories whose picture is index + "/body.png" (-1: none)
    // What an item does.
    std::span<const SlotRow> slots;  // one per category, in category order
    std::span<const PartRow> parts;
    std::span<const SoundFamily> sounds;
    const char* reaction;  // played once on the selected rig...
    int reactionCount;     // ...+ (draw % count) when above 0
    float idleAfterGate;   // the idle loop comes back this long after the gate opens
    bool trailLingers;     // the trail stops with the arrival burst, not on arrival
    bool ambience;         // the selected animal's sound every 6.0 s
};

/// The row of `area` (1 to 4).
const DressUpArea& dressUpArea(int area);

}  // namespace dressup

class DressUpScene : public SceneFrame {
public:
    static constexpr float kChoiceSeconds = 0.5f;
    static constexpr float kGateAfterArrival = 0.5f;
    static constexpr const char* kAlbumFolder = "photos/";

    /// The animal on stage, 1 to 3.
    int selectedAnimal() const { return selected_; }
    bool isChoiceReady() const { return choiceReady_; }
    int currentCategory() const { return category_; }
    int currentPage() const { return page_; }
    /// Whether the photo frame holds a photo that save or close has not yet dismissed.
    bool isPhotoShown() const { return photoShown_; }
    /// The item last tapped ("" before the first).
    const std::string& itemPath() const { return itemPath_; }
    /// The path of the photo the last save kept ("" before, or when it failed).
    const std::string& lastSavedPhoto() const { return savedPhoto_; }

    engine::Node* grid() const { return grid_; }
    engine::Node* pageUp() const { return up_; }
    engine::Node* pageDown() const { return down_; }
    engine::Node* categoryButton(int index) const;
    engine::Node* choiceButton(int animal) const;  // 1..3
    engine::Node* rig(int animal) const;           // 1..3
    engine::Timeline* rigTimeline(int animal) const;
    engine::Sprite* icon(int category, int page, int place) const;
    engine::Sprite* slot(int category) const;
    /// The further slots of `category`'s multi-part item, in table order.
    std::vector<engine::Sprite*> partSlots(int category) const;
    engine::Node* saveButton() const { return save_; }
    engine::Node* closeButton() const { return cross_; }
    const dressup::DressUpArea& area() const { return *area_; }

    /// Hides every icon, then shows the current category's current page.
    void gridFun();
    /// Hides every icon and the grid.
    void gridFunOut();
    /// Keeps the capture file as a new file of the album (kAlbumFolder in the
    /// writable folder): the result is its path, "" when the capture file is
    /// missing or not a PNG or the copy could not be written whole (logged).
    static std::string keepPhoto();

protected:
    explicit DressUpScene(int area) : area_(&dressup::dressUpArea(area)) {}

    const SceneRow& frameRow() const override { return sceneRow(SceneKind::DressUp, area_->area); }
    bool buildOwn() override;
    void enterAfterLayout() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;
    void touchMovedOwn(const TouchPoint& point) override;
    void touchEndedOwn(const TouchPoint& point) override;
    void applyItem(const ItemFlight& flight) override;
    void setCaptureHidden(bool hidden) override;
    bool trailStopsOnArrival() const override { return !area_->trailLingers; }

private:
    void chooseAnimal(int animal);
    void showSelectedButtons();
    void openCategory(int index);
    void turnPage(int by);
    bool tapIcon(engine::Vec2 world);
    void save();
    void close();
    std::string pictureOf(int category, int item) const;
    engine::Timeline* selectedTimeline() const { return rigTimeline(selected_); }
    void stopParticle(const char* name) const;

    const dressup::DressUpArea* area_;
    int selected_ = 1;
    bool choiceReady_ = true;
    int category_ = 0;
    int page_ = 0;
    bool photoShown_ = false;
    std::string itemPath_;
    std::string savedPhoto_;

    std::array<engine::Node*, 3> rigs_{};
    std::array<engine::RefPtr<engine::Timeline>, 3> rigTimelines_{};
    std::array<engine::Node*, 3> choiceButtons_{};
    std::array<engine::Node*, dressup::kMaxCategories> buttons_{};
    engine::Node* grid_ = nullptr;
    engine::Node* up_ = nullptr;
    engine::Node* down_ = nullptr;
    engine::Node* save_ = nullptr;
    engine::Node* cross_ = nullptr;
    engine::Sprite* icons_[dressup::kMaxCategories][dressup::kMaxPages][dressup::kPlaces] = {};
    std::array<engine::Sprite*, dressup::kMaxCategories> slots_{};
    std::vector<engine::Sprite*> parts_;  // in the order of area().parts
};

/// The static factories of the dress-up class of `Area`.
template <class Self, int Area>
using DressUpSceneOf = AreaSceneOf<Self, DressUpScene, Area>;
