/*
 * Brings the waiting room to life and turns a tap on a patient into a stored choice and a scene
 * change. The mode has to be set before the build step, which picks the patients' looped animation
 * by it; sneeze() and choose() read the same value later. The build step finds the layout's nodes,
 * attaches timelines to them and keeps both for the touch code and the accessors. The intro then
 * opens the scene to touches and starts the repeating sneeze, which goes on independently of them.
 */
#include "game/reception/ReceptionScene.h"

#include <string>

#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/platform/Random.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

namespace {

// Rows stand in area order, and patient p takes entry p - 1 of its row: in area 3, patient 2 is
// the lion. Reordering the patients also changes which number is stored for each.
constexpr ReceptionArea kReceptionAreas[] = {
    // Every patient sneezes aloud, the cat too.
    {true,
     {{{"char_rabbit.csb", "rabbitEff.mp3"}, {"char_dog.csb", "dogW.mp3"}, {"char_cat.csb", "catEff.mp3"}}},
     "CryingK.mp3"},
    {false,
     {{{"char_Unicorn_R.csb", "animalSounds/unicorn.mp3"},
       {"char_LLma_R.csb", "animalSounds/llma.mp3"},
       {"char_panda_R.csb", "animalSounds/panda.mp3"}}},
     "CryingK1.mp3"},
    {false,
     {{{"char_hippo_R.csb", "animalSounds/hippo.mp3"},
       {"char_lion_R.csb", "animalSounds/lion.mp3"},
       {"char_monkey_R.csb", "animalSounds/monkey.mp3"}}},
     "CryingK1.mp3"},
    {false,
     {{{"char_cow_R_0.csb", "animalSounds/cow.mp3"},
       {"char_pig_R_0.csb", "animalSounds/pig.mp3"},
       {"char_sheep_R_0.csb", "animalSounds/sheep.mp3"}}},
     "CryingK1.mp3"},
};

constexpr const char* kDoctorRig = "char_doctor.csb";
constexpr const char* kDuckFile = "duck.csb";

// For example, numbered("char_", 2) gives "char_2".
std::string numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

const ReceptionArea& receptionArea(int area) { return areaRowOf(kReceptionAreas, area, "reception"); }

// Defined here because the header only forward-declares Timeline, while releasing the RefPtr
// members needs the complete type.
ReceptionScene::~ReceptionScene() = default;

// ------------------------------------------------------------------ build step

void ReceptionScene::buildFirstMembers() { mode_ = handOver(); }

bool ReceptionScene::buildOwn() {
    engine::Node* bg = engine::findNode(layoutRoot(), "bg");

    duck_ = engine::findNode(bg, "duck");
    // A timeline is created from its file and drives a node only once that node runs it. When the
    // layout lacks the node, just the attachment is skipped.
    duckTimeline_ = engine::createTimeline(kDuckFile);
    if (duck_) duck_->runAction(duckTimeline_.get());
    duckTimeline_->play("duckWalk", true);

    findCharacters(bg);

    doctorTimeline_ = engine::createTimeline(kDoctorRig);
    if (characters_[0]) characters_[0]->runAction(doctorTimeline_.get());
    doctorTimeline_->play("mainAni", true);

    for (int p = 1; p <= kPatients; ++p) {
        Patient& patient = patients_[p];
        const char* rig = areaRow().patients[p - 1].rig;
        // Two timelines come from the same rig, so sneeze() can pause the loop while the other one
        // plays on the same node.
        patient.loop = engine::createTimeline(rig);
        patient.sneeze = engine::createTimeline(rig);
        if (engine::Node* node = characters_[p]) {
            node->runAction(patient.loop.get());
            node->runAction(patient.sneeze.get());
        }
        patient.loop->play("ill", true);
    }
    // Replaces the "ill" loop started above. A mode such as 2 fails this test and keeps "ill".
    if (mode_ == kFractureMode)
        for (int p = 1; p <= kPatients; ++p) patients_[p].loop->play("breathHeavy", true);
    return true;
}

void ReceptionScene::findCharacters(engine::Node* bg) {
    // Index 0 is the doctor, who gets a rig but no hit area, so a tap never picks him. Outside
    // area 1 the two names are offset by one: patient 1 is drawn by "char_1" and touched through
    // "animal_0".
    for (int i = 0; i <= kPatients; ++i) {
        engine::Node* holder = engine::findNode(bg, numbered("char_", i));
        if (areaRow().rigInHolder) {
            characters_[i] = engine::findNode(holder, "char");
            if (i > 0) patients_[i].hitArea = holder;
        } else {
            characters_[i] = holder;
            if (i > 0) patients_[i].hitArea = engine::findNode(bg, numbered("animal_", i - 1));
        }
    }
}

// ----------------------------------------------------------------- stage entry

void ReceptionScene::enterOwn() { playEffect(areaRow().cryingSound, true); }

// ----------------------------------------------------------------------- intro

void ReceptionScene::introSequence() {
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kIntroLead),
        engine::CallFunc::create([this] { layoutTimeline()->play("inComing", false); }),
        engine::DelayTime::create(kIntroWait),
        engine::CallFunc::create([this] { setReady(true); }),
    }));
    // Runs beside the sequence above and does not wait for it: the first sneeze comes 3.0 s after
    // the intro starts, 1.4 s after touches open.
    runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(kSneezeEvery),
        engine::CallFunc::create([this] { sneeze(); }),
    })));
}

void ReceptionScene::sneeze() {
    // The repeating action still ticks in this mode; each tick simply ends here.
    if (mode_ == kFractureMode) return;
    // The remainder is 0 to 2 and the added 1 makes it a patient number: a draw of 7 gives 1, so
    // patient 2.
    int p = static_cast<int>(engine::Random::getInstance()->lrand48() % kPatients) + 1;
    engine::Timeline* loop = patients_[p].loop.get();
    loop->pause();
    patients_[p].sneeze->play("sneez", false);
    if (const char* sound = areaRow().patients[p - 1].sneezeSound) playEffect(sound, false);
    // The callback holds a plain pointer, which stays valid because patients_ owns the timeline
    // and this scene runs the action. The loop resumes after 0.1 s, whatever the length of the
    // sneeze.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kSneezePause),
        engine::CallFunc::create([loop] { loop->resume(); }),
    }));
}

// --------------------------------------------------------------------- touches

bool ReceptionScene::touchBeganOwn(const TouchPoint& point) {
    if (!isReady()) return true;
    for (int p = 1; p <= kPatients; ++p) {
        engine::Node* hit = patients_[p].hitArea;
        // A bounding box is expressed in the space of the node's parent, so the world point is
        // converted to that space first.
        if (hit && hit->getBoundingBox().containsPoint(inParentOf(hit, point.world))) {
            // The first patient hit decides; the others in the same spot are not asked.
            choose(p);
            break;
        }
    }
    return true;
}

void ReceptionScene::choose(int patient) {
    // Without this, a second tap during the scene change would overwrite the stored patient.
    if (isLeaving()) return;
    // The target's build step reads it, so it is stored first.
    engine::UserStore::getInstance()->setIntegerForKey(keys::charS, patient);
    leaveTo(sceneRow(mode_ == 0 ? SceneKind::Treatment : SceneKind::Fracture, area_).create);
}

// -------------------------------------------------------------------- members

engine::Node* ReceptionScene::characterNode(int index) const {
    // Both ends are valid, as the array has kPatients + 1 entries. Null can also mean that the
    // layout lacks the node.
    return index >= 0 && index <= kPatients ? characters_[index] : nullptr;
}

engine::Node* ReceptionScene::hitArea(int patient) const {
    // Index 0 is refused although the array has that slot, since it belongs to no patient.
    return patient >= 1 && patient <= kPatients ? patients_[patient].hitArea : nullptr;
}

engine::Timeline* ReceptionScene::loopTimeline(int patient) const {
    return patient >= 1 && patient <= kPatients ? patients_[patient].loop.get() : nullptr;
}

engine::Timeline* ReceptionScene::sneezeTimeline(int patient) const {
    return patient >= 1 && patient <= kPatients ? patients_[patient].sneeze.get() : nullptr;
}
