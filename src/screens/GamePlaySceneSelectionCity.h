#pragma once
// The area selection: four area tiles on two pages (areas 1 and 2, then 3 and
// 4), two arrows that slide the pages, and the home button back to the title
// scene. A tile tap pulses the tile and, 0.5 s later, writes "city" and leaves
// for that area's hut selection; of several tiles tapped in that time the
// first hand-over wins (the leave stops the others).
//
// Arrows and tiles are hit with the touch point taken into their parent's
// space. The arrows work from the stage entry on, each taking one tap per
// 0.5 s; the tiles take taps once the intro has set the ready flag (1.6 s).
#include <array>

#include "engine/base/Geometry.h"
#include "screens/SceneFrame.h"

class GamePlaySceneSelectionCity final : public SceneClass<GamePlaySceneSelectionCity> {
public:
    /// Which arrow slides the pages.
    enum class Arrow { Back, Next };

    /// The page shown: 0 (tiles 0 and 1) or 1 (tiles 2 and 3).
    int areaPage() const { return areaPage_; }
    /// True while the arrows take a tap.
    bool arrowsTakeTaps() const { return arrowFlag_; }
    engine::Node* tile(int i) const { return (i >= 0 && i < 4) ? tiles_[size_t(i)] : nullptr; }
    engine::Node* backArrow() const { return arrowBack_; }
    engine::Node* nextArrow() const { return arrowNext_; }

    /// Seconds of one slide, and of the arrows' rest after a tap.
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr float kArrowRest = 0.5f;
    /// Seconds from a tile tap to its hand-over.
    static constexpr float kHandOverDelay = 0.5f;

protected:
    const SceneRow& frameRow() const override { return sceneRow(SceneKind::AreaSelection, 0); }
    void buildFirstMembers() override;
    bool buildOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;

private:
    void slide(Arrow arrow);
    void tapTile(int i, const TouchPoint& point);
    void handOver(int i);

    std::array<engine::Node*, 4> tiles_{};
    engine::Node* arrowBack_ = nullptr;
    engine::Node* arrowNext_ = nullptr;
    int areaPage_ = 0;
    bool arrowFlag_ = true;
};
