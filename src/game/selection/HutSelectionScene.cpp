/*
 * Builds the village, plays its intro and turns hut taps into delayed scene changes. The area's
 * row decides whether characters and a bird exist and which nodes take the touches; the remaining
 * steps are shared. Character timelines are attached in the build step but start only in the
 * intro's last step, just before the huts begin to answer. From a hit on, control passes through
 * hutHit(), a delay and handOver(), which alone writes the setting and leaves.
 */
#include "game/selection/HutSelectionScene.h"

#include <string>

#include "bridge/AdHelper.h"
#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

namespace {

// Area 1's empty character list holds null file and animation names, so each use of it has to stay
// behind the village flag.
constexpr HutSelectionArea kHutSelectionAreas[] = {
    {"level_", false, {}},
    {"hut_", true, {{{"char_Unicorn.csb", "unicornAni"}, {"char_LLma.csb", "llmaAni"}, {"char_panda.csb", "pandaAni"}}}},
    {"hut_", true, {{{"char_lion.csb", "lionAni"}, {"char_monkey.csb", "monkeyAni"}, {"char_hippo.csb", "hippoAni"}}}},
    {"hut_", true, {{{"char_cow.csb", "cowAni"}, {"char_pig.csb", "pigAni"}, {"char_sheep.csb", "sheepAni"}}}},
};

/// The kind of scene each hut leads to, the same in every area; the class of
/// the area is the registry's row.
constexpr SceneKind kHutKinds[HutSelectionScene::kHuts] = {
    SceneKind::Reception, SceneKind::Reception, SceneKind::Playing, SceneKind::Eating, SceneKind::DressUp,
};

std::string numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

const HutSelectionArea& hutSelectionArea(int area) { return areaRowOf(kHutSelectionAreas, area, "hut selection"); }

// Defaulted here, where Timeline is a complete type, because the RefPtr members release timelines.
HutSelectionScene::~HutSelectionScene() = default;

// ------------------------------------------------------------------ build step

bool HutSelectionScene::buildOwn() {
    const HutSelectionArea& area = areaRow();
    engine::Node* bg = engine::findNode(layoutRoot(), "bg");

    if (area.village) {
        for (int i = 0; i < kCharacters; ++i) characterTimelines_[i] = engine::createTimeline(area.characters[i].file);
        bird_ = engine::findNode(bg, "bird");
        birdTimeline_ = engine::createTimeline("birdAni.csb");
        if (bird_) bird_->runAction(birdTimeline_.get());
        birdTimeline_->gotoFrameAndPause(0);
        birdTimeline_->play("birdAni", true);
    }

    for (int i = 0; i < kHuts; ++i) {
        Hut& hut = huts_[i];
        hut.picture = engine::findNode(bg, numbered("level_", i));
        // Searched under the hut's own picture, since all huts use the same name "light".
        hut.light = engine::findNode(hut.picture, "light");
        // In area 1 the prefix makes this the same node as the picture; in area 2, hut 3 is
        // touched through "hut_3" instead.
        hut.hitArea = engine::findNode(bg, numbered(area.hitAreaPrefix, i));
        // There are four of these lights for five huts, so the last pass skips this block. Light i
        // plays its own animation from the shared file, "ani_2" for light 2.
        if (i < kDecorativeLights) {
            lights_[i] = engine::findNode(bg, numbered("light_", i));
            lightTimelines_[i] = engine::createTimeline("sLight.csb");
            if (lights_[i]) lights_[i]->runAction(lightTimelines_[i].get());
            lightTimelines_[i]->play(numbered("ani_", i), true);
        }
        if (area.village && i < kCharacters) {
            // Still until the intro plays its animation.
            if (engine::Node* character = engine::findNode(bg, numbered("animal_", i)))
                character->runAction(characterTimelines_[i].get());
        }
    }
    return true;
}

// ----------------------------------------------------------------------- intro

void HutSelectionScene::introSequence() {
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kIntroLead),
        engine::CallFunc::create([this] { layoutTimeline()->play("inComing", false); }),
        engine::DelayTime::create(kIntroWait),
        engine::CallFunc::create([this] {
            if (areaRow().village) {
                for (int i = 0; i < kCharacters; ++i)
                    characterTimelines_[i]->play(areaRow().characters[i].animation, true);
                // Uses the same layout timeline as "inComing", so it has to wait until that
                // animation has had its 1.5 s.
                layoutTimeline()->play("blink", true);
            }
            setReady(true);
        }),
    }));
    // The bird is looked up only in village areas, so this test also keeps area 1 out.
    if (bird_) startBirdFlight();
}

// One lap takes 14 s: 1.5 waiting, 12 flying and 0.5 resting, with the jump taking no time. The
// first wait happens at the layout's own position; later ones happen at the far end, 2 s in all
// before the jump back.
void HutSelectionScene::startBirdFlight() {
    bird_->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(kBirdWait),
        engine::Place::create(kBirdStart),
        engine::MoveTo::create(kBirdFlight, kBirdEnd),
        engine::DelayTime::create(kBirdRest),
    })));
}

// --------------------------------------------------------------------- touches

bool HutSelectionScene::touchBeganOwn(const TouchPoint& point) {
    if (!isReady()) return true;
    // Every hut is tested, even after a hit: overlapping hit areas all react.
    for (int i = 0; i < kHuts; ++i) {
        engine::Node* hitArea = huts_[i].hitArea;
        if (!hitArea) continue;
        // The point is converted to the space of the hit area's parent, where its bounding box is
        // measured.
        if (hitArea->getBoundingBox().containsPoint(inParentOf(hitArea, point.world))) hutHit(i);
    }
    return true;
}

void HutSelectionScene::hutHit(int hut) {
    // Asked for at every hit, also one whose hand-over an earlier one cancels.
    AdHelper::ShowInterstitialAd();
    // The flash lasts 0.3 + 0.3 = 0.6 s and so ends just before the 0.66 s hand-over. A longer
    // fade would be cut off by the scene change.
    if (engine::Node* light = huts_[hut].light)
        light->runAction(engine::Sequence::create(
            {engine::FadeIn::create(kLightFade), engine::FadeOut::create(kLightFade)}));
    // Runs on the scene rather than on the light, so a hut without a light still leads on. The hut
    // number is captured by value because the callback runs after this method has returned.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kHandOverDelay),
        engine::CallFunc::create([this, hut] { handOver(hut); }),
    }));
}

void HutSelectionScene::handOver(int hut) {
    // Covers a leave that began during the delay, for instance by another route than a hut: the
    // stored level then stays as it was.
    if (isLeaving()) return;
    // Stored before leaving because huts 0 and 1 lead to the same reception class, and only this
    // number tells their modes apart.
    engine::UserStore::getInstance()->setIntegerForKey(keys::level, hut);
    leaveTo(sceneRow(kHutKinds[hut], area_).create);
}

// -------------------------------------------------------------------- members

engine::Node* HutSelectionScene::hutNode(int hut) const {
    return hut >= 0 && hut < kHuts ? huts_[hut].picture : nullptr;
}

engine::Node* HutSelectionScene::hutLight(int hut) const {
    return hut >= 0 && hut < kHuts ? huts_[hut].light : nullptr;
}

engine::Node* HutSelectionScene::hutHitArea(int hut) const {
    return hut >= 0 && hut < kHuts ? huts_[hut].hitArea : nullptr;
}

engine::Node* HutSelectionScene::decorativeLight(int index) const {
    // Valid indices are 0 to 3, one fewer than for the huts.
    return index >= 0 && index < kDecorativeLights ? lights_[index] : nullptr;
}

engine::Timeline* HutSelectionScene::decorativeLightTimeline(int index) const {
    // Exists after the build step even where the light's node is missing, so it can be non-null
    // while decorativeLight() gives null.
    return index >= 0 && index < kDecorativeLights ? lightTimelines_[index].get() : nullptr;
}

engine::Timeline* HutSelectionScene::characterTimeline(int index) const {
    // In area 1 these are never created, so a valid index gives null there too.
    return index >= 0 && index < kCharacters ? characterTimelines_[index].get() : nullptr;
}
