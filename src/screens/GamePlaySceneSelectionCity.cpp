/*
 * Shows four area tiles on two pages of two, slides between the pages and opens the hut selection
 * of the tile tapped. Touches go to the arrows first and then to the tiles. An arrow starts a
 * slide read from kSlides, with arrowFlag_ holding off the next one; a tile plays its effects and
 * hands over after a delay. Tiles wait for the intro to set the scene ready, whereas the arrows
 * depend on arrowFlag_ alone.
 */
#include "screens/GamePlaySceneSelectionCity.h"

#include <string>

#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "screens/SceneKinds.h"

namespace {

using engine::Vec2;

/// One row of the slide table: where the tiles that come on screen start, and
/// where all four go.
struct SlideRow {
    // Needed because hidden tiles may be parked on the wrong side. After one "next", tiles 0 and 1
    // rest at 1203 and 1588; a second "next" first puts them at -597 and -212, and adding 900
    // brings them to 303 and 688.
    int incoming[2];   // tiles put at their starting places at once
    Vec2 start[2];
    Vec2 target[4];    // by tile
};

// By arrow (back, next) and page before the slide (0, 1).
constexpr SlideRow kSlides[2][2] = {
    {   // back: every tile moves leftwards
        {{2, 3}, {{1203, 243}, {1588, 243}}, {{-597, 243}, {-212, 223}, {303, 243}, {688, 243}}},
        {{0, 1}, {{1203, 243}, {1588, 243}}, {{303, 243}, {688, 223}, {-597, 243}, {-212, 243}}},
    },
    {   // next: every tile moves rightwards
        {{2, 3}, {{-597, 243}, {-212, 243}}, {{1203, 243}, {1588, 223}, {303, 243}, {688, 243}}},
        {{0, 1}, {{-597, 243}, {-212, 243}}, {{303, 243}, {688, 223}, {1203, 243}, {1588, 243}}},
    },
};

}  // namespace

void GamePlaySceneSelectionCity::buildFirstMembers() {
    areaPage_ = 0;
    arrowFlag_ = true;
}

bool GamePlaySceneSelectionCity::buildOwn() {
    engine::Node* bg = engine::findNode(layoutRoot(), "bg");
    if (!bg) return true;  // logged by the lookup; the scene keeps its frame buttons
    for (int i = 0; i < 4; ++i) tiles_[size_t(i)] = engine::findNode(bg, "level_" + std::to_string(i));
    arrowBack_ = engine::findNode(bg, "arrowBack");
    arrowNext_ = engine::findNode(bg, "arrowNext");
    return true;
}

// Tiles begin to answer after 0.1 + 1.5 = 1.6 seconds, once the incoming animation has had its
// time.
void GamePlaySceneSelectionCity::introSequence() {
    runAction(engine::Sequence::create({
        engine::DelayTime::create(0.1f),
        engine::CallFunc::create([this] { layoutTimeline()->play("inComing", false); }),
        engine::DelayTime::create(1.5f),
        engine::CallFunc::create([this] { layoutTimeline()->play("blink", true); }),
        engine::CallFunc::create([this] { setReady(true); }),
    }));
}

bool GamePlaySceneSelectionCity::touchBeganOwn(const TouchPoint& point) {
    const struct {
        engine::Node* node;
        Arrow arrow;
    } arrows[] = {{arrowBack_, Arrow::Back}, {arrowNext_, Arrow::Next}};
    for (const auto& a : arrows) {
        if (arrowFlag_ && boxHolds(a.node, inParentOf(a.node, point.world))) {
            slide(a.arrow);
            return false;
        }
    }
    for (int i = 0; i < 4; ++i) {
        engine::Node* t = tiles_[size_t(i)];
        if (isReady() && boxHolds(t, inParentOf(t, point.world))) tapTile(i, point);
    }
    return true;
}

void GamePlaySceneSelectionCity::slide(Arrow arrow) {
    playEffect("sounds/selection.mp3", false);
    arrowFlag_ = false;
    // Read before areaPage_ flips below, since the table is keyed by the page being left.
    const SlideRow& row = kSlides[arrow == Arrow::Back ? 0 : 1][areaPage_ == 0 ? 0 : 1];
    // Must precede the moves, which start from wherever a tile stands.
    for (int k = 0; k < 2; ++k)
        if (engine::Node* t = tiles_[size_t(row.incoming[k])]) t->setPosition(row.start[k]);
    for (int i = 0; i < 4; ++i)
        if (engine::Node* t = tiles_[size_t(i)]) t->runAction(engine::MoveTo::create(kSlideSeconds, row.target[i]));
    areaPage_ = areaPage_ == 0 ? 1 : 0;
    // Freeing the arrows before kSlideSeconds has passed would let a second slide reposition tiles
    // still in motion.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kArrowRest), engine::CallFunc::create([this] { arrowFlag_ = true; })}));
}

void GamePlaySceneSelectionCity::tapTile(int i, const TouchPoint& point) {
    if (engine::ParticleSystem* burst = frameParticle("littleExp")) {
        burst->setPosition(point.layer);
        burst->resetSystem();
    }
    scaleUpDown(tiles_[size_t(i)], 0.2f, 1.15f, 1.0f);
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kHandOverDelay), engine::CallFunc::create([this, i] { handOver(i); })}));
}

void GamePlaySceneSelectionCity::handOver(int i) {
    // Several taps within the delay each queue a call; those that come once the scene is leaving
    // are dropped.
    if (isLeaving()) return;
    // Stored from zero, while areas count from one: tile 2 stores 2 and opens area 3.
    engine::UserStore::getInstance()->setIntegerForKey(keys::city, i);
    // Tile i is area i + 1; its hut selection is the registry's row.
    leaveTo(sceneRow(SceneKind::HutSelection, i + 1).create);
}
