/*
 * Adds two kitchen chains and a napkin grid to the eating base scene. A bar button goes through
 * bringOwn, which clears the table with resetFood and slides in the pieces; the touch handlers
 * then act on whichever step is armed. A finished step clears its flags and runs a timed sequence
 * whose last callback arms the next one. Pours and the grinder share one progress value, stored in
 * the X scale of the sugar bar. Pending sequences live on the scene under a tag or on the piece
 * they move, and resetFood has to stop both kinds so that no old chain arms a step later.
 */
#include "game/eating/GamePlaySceneEating3.h"

#include <algorithm>
#include <string>

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"

namespace {

using engine::Vec2;
using Scene = GamePlaySceneEating3;

// Layout positions for pieces that slide in and out; the In values are where a piece is used, the
// Parked and Away values where it waits or leaves to.
constexpr Vec2 kToolAway{232, -222};     // where a finished tool leaves to
constexpr Vec2 kToolParked{201, -289};   // where resetFood parks the tools
constexpr Vec2 kGroupParked{409, -472};  // the juicer and bowl groups after resetFood
constexpr Vec2 kGroupAway{409, -372};    // where a finished chain sends its group
constexpr Vec2 kGlassIn{116, 102};       // in the juicer group
constexpr Vec2 kGlassAway{116, -598};
constexpr Vec2 kGridIn{496, 20};
constexpr Vec2 kGridParked{496, -380};
constexpr Vec2 kPlate2Parked{641, -438};
constexpr Vec2 kPlate3Parked{325, -426};
constexpr Vec2 kDrinkIn{470, 108};
constexpr Vec2 kCerealBowlIn{485, 113};
// This and the two hints below are offsets added to a node's position, not positions themselves.
constexpr Vec2 kPickHint{-18, -60};
constexpr Vec2 kGrinderHint{90, 50};
constexpr Vec2 kJugTapHint{-18, -80};
// Seconds for one slide. Sequences that start a slide on another node wait this long too, so a
// step is armed once its piece has arrived.
constexpr float kSlide = 0.5f;
constexpr float kNapkinScale = 0.36f;
constexpr float kChosenScale = 0.46f;

// Makes a new action on each call. The callbacks call it when they fire, because one action object
// cannot be run on several nodes.
engine::ActionInterval* slideTo(Vec2 to) { return steps::eased<engine::EaseBackInOut>(steps::moveTo(kSlide, to)); }

}  // namespace

/// One pour step: its tool, target, pose, particle, loop and what fills.
struct GamePlaySceneEating3::PourRow {
    // The flag slot of the step, which is also the key pourOf searches by.
    int step;
    const char* tool;
    const char* target;
    float tilt;
    bool lid;              // the jug's lid opens while pouring
    const char* particle;  // a child of the tool
    const char* sound;
    const char* content;   // null: nothing fills
};

namespace {
// In the order the touch-moved handler drags them (the fruit plate drops, it
// does not pour, and comes first).
constexpr Scene::PourRow kPours[] = {
    {Scene::kMilkJug, "milk2", "dummyJug", -75, true, "milkParticle", "sounds/pouring-liquid.mp3", "milkJug"},
    {Scene::kSugarJug, "sugar", "dummyJug", 75, true, "sugarParticle", "sounds/seed-pouring.mp3", nullptr},
    {Scene::kCerealBox, "cerelac", "dummyBowl", -75, false, "cerelacParticle", "sounds/seed-pouring.mp3",
     "cerelacBowl"},
    {Scene::kMilkBowl, "milk2", "dummyBowl", -75, true, "milkParticle", "sounds/pouring-liquid.mp3", "milkBowl"},
    {Scene::kSugarBowl, "sugar", "dummyBowl", 75, false, "sugarParticle", "sounds/seed-pouring.mp3", nullptr},
};
}  // namespace

// Relies on pours_ being filled in the order of kPours, so the index of the matching row is also
// the index of its nodes. The grinder, the fruit plate and the jug tap have no row and give null.
const EatingScene::Pour* GamePlaySceneEating3::pourOf(int step) const {
    for (size_t k = 0; k < std::size(kPours); ++k)
        if (kPours[k].step == step) return &pours_[k];
    return nullptr;
}

// Two steps can share one node: "milk2" serves both kMilkJug and kMilkBowl, and "sugar" both sugar
// steps. The armed and held flags, not the node, tell which chain is running.
engine::Node* GamePlaySceneEating3::tool(int step) const {
    if (step == kFruitPlate) return part("plateFruit");
    if (step == kGrinder) return juicer_;
    if (step == kJugTap) return part("dummyJug");
    const Pour* p = pourOf(step);
    return p ? p->tool : nullptr;
}

// The grinder is held in place and not dragged anywhere, so it falls through to pourOf and gives
// null.
engine::Node* GamePlaySceneEating3::target(int step) const {
    if (step == kFruitPlate || step == kJugTap) return part("dummyJug");
    const Pour* p = pourOf(step);
    return p ? p->target : nullptr;
}

// Slot 0 of the array stays unused so that the index matches the number in the node's name.
engine::Node* GamePlaySceneEating3::napkin(int i) const { return i >= 1 && i <= 5 ? naps_[size_t(i)] : nullptr; }

// The bar is the only store of the value, so scaling it elsewhere changes the progress; without a
// bar the progress reads 0.
float GamePlaySceneEating3::progress() const { return sugarFill() ? sugarFill()->getScaleX() : 0; }
void GamePlaySceneEating3::setProgress(float value) {
    if (sugarFill()) sugarFill()->setScaleX(value);
}

// ------------------------------------------------------------------ build step

void GamePlaySceneEating3::buildMore() {
    // The order of the lookups matters: the juicer is searched for inside its group, and the cap
    // and juice particle inside the juicer.
    juicerGroup_ = part("zoomInShake");
    juicer_ = juicerGroup_ ? engine::findNode(juicerGroup_, "juicer") : nullptr;
    // Has to be read before the first shake, since stopShaking puts the juicer back exactly here.
    if (juicer_) juicerRest_ = juicer_->getPosition();
    glass_ = juicerGroup_ ? engine::findNode(juicerGroup_, "glass") : nullptr;
    cap_ = juicer_ ? engine::findNode(juicer_, "cap") : nullptr;
    juiceParticle_ = juicer_ ? engine::findNodeAs<engine::ParticleSystem>(juicer_, "juiceParticle") : nullptr;
    juiceJug_ = part("juicejug");
    milkJug_ = part("milkJug");
    fruit_ = part("fruit_0");
    click_ = frameParticle("click");
    // The header fixes the size of pours_, so adding a row to kPours without widening the array
    // stops the build.
    static_assert(std::size(kPours) == std::tuple_size_v<decltype(pours_)>);
    // Resolves each table row to nodes once, so the move handler needs no searches by name. The
    // lid needs cap_, which must already be found above.
    for (size_t k = 0; k < std::size(kPours); ++k) {
        const PourRow& row = kPours[k];
        engine::Node* t = part(row.tool);
        pours_[k] = {.tool = t,
                     .target = part(row.target),
                     .particle = t ? engine::findNodeAs<engine::ParticleSystem>(t, row.particle) : nullptr,
                     .content = row.content ? part(row.content) : nullptr,
                     .lid = row.lid ? cap_ : nullptr,
                     .tilt = row.tilt,
                     .sound = row.sound};
    }
    gridNap_ = part("gridNap");
    for (int i = 1; i <= 5; ++i) {
        naps_[size_t(i)] = gridNap_ ? engine::findNode(gridNap_, "nap" + std::to_string(i)) : nullptr;
        steps::visibleNow(naps_[size_t(i)], true);
    }
    // Finds the napkin each patient wears; chooseNapkin later swaps the texture of these sprites.
    for (int k = 1; k <= 3; ++k) {
        engine::Node* patient = part("char_" + std::to_string(k));
        worn_[size_t(k)] = patient ? engine::findNode(patient, "nap2") : nullptr;
        steps::visibleNow(worn_[size_t(k)], true);
    }
    if (engine::Node* cereal = food(7) ? engine::findNode(food(7), "cereLacEat") : nullptr) cereal->setOpacity(255);
    // Keeps the emitters quiet until a pour or the grinder starts them.
    for (const char* p : {"milkParticle", "cerelacParticle", "juiceParticle", "juiceFall"})
        if (auto* system = engine::findNodeAs<engine::ParticleSystem>(layoutRoot(), p)) system->stopSystem();
}

// ------------------------------------------------------------------ the table

void GamePlaySceneEating3::resetFood() {
    // The base clears its own foods first, then clearFlags drops the scene's step flags, so
    // nothing stays armed while pieces move back.
    EatingScene::resetFood();
    clearFlags();
    if (engine::Node* n = part("plate2")) n->setPosition(kPlate2Parked);
    if (engine::Node* n = part("plate3")) n->setPosition(kPlate3Parked);
    if (gridNap_) gridNap_->setPosition(kGridParked);
    if (engine::Node* cereal = food(7) ? engine::findNode(food(7), "cereLacEat") : nullptr) {
        cereal->stopAllActions();
        cereal->setOpacity(255);
    }

    // The kitchen: every chain back to idle, nothing pending arms a piece.
    stopAllActionsByTag(kKitchenTag);
    // Stops by tag, because stopping every action on the scene would also end routines that have
    // nothing to do with the kitchen.
    stopAllActionsByTag(kGrinderTag);
    for (const char* name : {"milkJug", "juicejug", "cerelacBowl", "milkBowl"})
        if (engine::Node* n = part(name)) n->setOpacity(0);
    // The grinder fades the fruit to opacity 0, so the opacity is restored here while the fruit is
    // hidden through its visible flag.
    if (engine::Node* fruit = part("fruit_0")) {
        fruit->setOpacity(255);
        fruit->setVisible(false);
    }
    if (auto* p = engine::findNodeAs<engine::ParticleSystem>(layoutRoot(), "juiceParticle")) p->stopSystem();
    stopShaking();
    // The glass runs its own sequence after grinding, which ends by arming kJugTap; left running,
    // it would arm that step on a cleared table.
    steps::stopAll(glass_);
    // endPour and releaseTool run their sequences on the tool itself, out of reach of the scene
    // tags, so the tools are stopped one by one. The rotation is cleared because a pour may have
    // been cut off while tilted.
    for (const char* name : {"milk2", "plateFruit", "cerelac"}) {
        engine::Node* t = part(name);
        steps::stopAll(t);
        if (t) {
            t->setPosition(kToolParked);
            t->setRotation(0);
        }
    }
    for (const char* name : {"zoomInShake", "zoomInCereLac"}) {
        engine::Node* g = part(name);
        steps::stopAll(g);
        if (g) g->setPosition(kGroupParked);
    }
    // Rewinds the layout timeline, which dropFruit and tapJug play, so that the next chain starts
    // from its first frame.
    if (engine::Timeline* layout = layoutTimeline()) layout->gotoFrameAndPause(0);
}

// Every sequence started here carries kKitchenTag, which is what lets resetFood cancel it in one
// call.
void GamePlaySceneEating3::kitchenSequence(std::initializer_list<engine::FiniteTimeAction*> parts) {
    steps::runTagged(this, kKitchenTag, parts);
}

// The usual last callback of a chain sequence: it lets touches through again, opens the step and
// draws the eye to a node.
void GamePlaySceneEating3::armAndPulse(int step, engine::Node* pulsing) {
    enableSceneTouch();
    arm(step);
    pulse(pulsing);
}

// Returns true for the buttons this scene handles itself and false for the rest. Button 0 arms no
// step, because chooseNapkin tests the grid's visibility instead of a flag.
bool GamePlaySceneEating3::bringOwn(int button) {
    switch (button) {
        case 0:
            resetFood();
            if (gridNap_) gridNap_->setPosition(kGridIn);
            enableSceneTouch();
            return true;
        case 1:
            bringKitchen("zoomInShake", kFruitPlate, "milk2");
            return true;
        case 2:
            bringKitchen("zoomInCereLac", kCerealBox, "cerelac");
            return true;
        case 6:
            // The juicer at the sugar step of the juice chain.
            resetFood();
            // Skips the fruit and milk steps: the juicer and sugar slide in together after 0.1 s,
            // and kSugarJug is armed 0.5 s later.
            kitchenSequence({steps::wait(0.1f), steps::call([this] {
                                 steps::start(part("zoomInShake"), slideTo(kWorkSpot));
                                 steps::start(sugar(), slideTo(kToolSpot));
                             }),
                             steps::wait(kSlide), steps::call([this] { armAndPulse(kSugarJug, sugar()); })});
            return true;
        default:
            return false;
    }
}

// Slides in the group, then the first tool, then arms the step: with kSlide at 0.5 that is 1 s
// after the button. resetFood comes first, since it would otherwise cancel the new sequence and
// park the pieces again.
void GamePlaySceneEating3::bringKitchen(const char* group, int arms, const char* pulsing) {
    resetFood();
    engine::Node* g = part(group);
    engine::Node* first = tool(arms);
    engine::Node* pulsed = part(pulsing);
    kitchenSequence({steps::call([g] { steps::start(g, slideTo(kWorkSpot)); }), steps::wait(kSlide),
                     steps::call([first] { steps::start(first, slideTo(kToolSpot)); }), steps::wait(kSlide),
                     steps::call([this, arms, pulsed] { armAndPulse(arms, pulsed); })});
}

// --------------------------------------------------------------------- touches

void GamePlaySceneEating3::touchBeganMore(const TouchPoint& point) {
    // Each call returns at once unless its step is armed, so listing the steps of both chains here
    // is harmless.
    for (int step : {kFruitPlate, kMilkJug, kSugarJug}) pickTool(step, point);
    startGrinding(point);
    tapJug(point);
    for (int step : {kCerealBox, kMilkBowl, kSugarBowl}) pickTool(step, point);
    chooseNapkin(point);
}

// A touch counts when the step is armed and the finger is in the tool's box. The step stays armed
// while held, so a tool let go too early can be picked up again.
void GamePlaySceneEating3::pickTool(int step, const TouchPoint& point) {
    if (!isArmed(step)) return;
    engine::Node* t = tool(step);
    if (!boxHolds(t, pointIn(t, point))) return;
    playEffect("pick.mp3", false);
    // Ends the pulse or the slide back from releaseTool, which would otherwise fight the drag.
    t->stopAllActions();
    hold(step);
    if (engine::Node* aim = target(step)) hint_.showAt(aim->getPosition() + kPickHint);
}

void GamePlaySceneEating3::touchMovedMore(const TouchPoint& point) {
    if (click_) click_->stopSystem();
    // The fruit plate drops as soon as its box meets the jug's, without waiting for the finger to
    // lift.
    if (isHeld(kFruitPlate)) {
        engine::Node* plate = tool(kFruitPlate);
        plate->setPosition(pointIn(plate, point));
        if (boxesMeet(plate, target(kFruitPlate))) dropFruit();
    }
    // A true result from pourMove ends the pour; until then the held tool goes on with the next
    // move event.
    for (size_t k = 0; k < std::size(kPours); ++k) {
        const PourRow& row = kPours[k];
        if (!isHeld(row.step) || !pourMove(pours_[k], point)) continue;
        // Both flags are cleared before endPour starts its sequence. Otherwise further moves of
        // the same touch would pour again, and lifting the finger would make releaseTool send the
        // tool back.
        arm(row.step, false);
        hold(row.step, false);
        endPour(row, pours_[k].tool);
    }
}

// Plays the drop and passes the chain on to the milk: the reward comes at 0.3 + 1.2 = 1.5 s, the
// milk slides in next, and kMilkJug is armed at 2.0 s.
void GamePlaySceneEating3::dropFruit() {
    // With the held flag gone, lifting the finger no longer makes releaseTool move the plate.
    arm(kFruitPlate, false);
    hold(kFruitPlate, false);
    hint_.hide();
    if (engine::Timeline* layout = layoutTimeline()) layout->play("putFruit", false);
    engine::Node* milk = part("milk2");
    kitchenSequence({steps::wait(0.3f), steps::call([this] { playEffect("sounds/drag.mp3", false); }),
                     steps::wait(1.2f), steps::call([this] { stepReward(); }),
                     steps::call([milk] { steps::start(milk, slideTo(kToolSpot)); }), steps::wait(kSlide),
                     steps::call([this] { armAndPulse(kMilkJug, sugar()); })});
}

// Sends the tool back, rewards the player, moves the tool away and then runs the part that belongs
// to the step. The shared head lasts 0.2 + 0.5 + 0.5 + 0.5 = 1.7 s, and the sequence runs on the
// tool itself.
void GamePlaySceneEating3::endPour(const PourRow& row, engine::Node* t) {
    engine::Node* milk = part("milk2");
    engine::Node* s = sugar();
    auto slideOn = [](engine::Node* n, Vec2 to) { return steps::call([n, to] { steps::start(n, slideTo(to)); }); };
    // Builds a new action each time, because the sugar bowl step needs a second reward in the same
    // sequence.
    auto reward = [this] { return steps::call([this] { stepReward(); }); };
    engine::FiniteTimeAction* head[] = {steps::moveTo(0.2f, kToolSpot), steps::wait(0.5f), reward(), steps::wait(0.5f),
                                        steps::moveTo(0.5f, kToolAway)};
    // Joins the head and the step's own actions into one sequence. The head's actions exist once,
    // so this may be called for one case per endPour.
    auto run = [t, &head](std::initializer_list<engine::FiniteTimeAction*> rest) {
        std::vector<engine::FiniteTimeAction*> all(std::begin(head), std::end(head));
        all.insert(all.end(), rest.begin(), rest.end());
        if (t) t->runAction(engine::Sequence::create(all));
    };
    switch (row.step) {
        case kMilkJug:
            run({steps::wait(0.1f), slideOn(s, kToolSpot), steps::wait(kSlide),
                 steps::call([this, s] { armAndPulse(kSugarJug, s); })});
            break;
        // The last pour of the juice chain opens the grinder 1.7 + 0.1 + 0.5 = 2.3 s after the
        // pour ends, with the hint placed beside the juicer.
        case kSugarJug:
            run({steps::wait(0.1f), steps::wait(0.5f), steps::call([this] {
                     if (juicer_) hint_.showAt(juicer_->getPosition() + kGrinderHint);
                     arm(kGrinder);
                 })});
            break;
        // Brings in the same "milk2" node as the juice chain, but arms kMilkBowl, so its next pour
        // aims at the bowl.
        case kCerealBox:
            run({steps::wait(1.0f), slideOn(milk, kToolSpot), steps::wait(kSlide),
                 steps::call([this, milk] { armAndPulse(kMilkBowl, milk); })});
            break;
        case kMilkBowl:
            run({steps::wait(0.1f), slideOn(s, kToolSpot), steps::wait(kSlide),
                 steps::call([this, s] { armAndPulse(kSugarBowl, s); })});
            break;
        // Ends the cereal chain: the kitchen group leaves 1.7 + 1.6 = 3.3 s after the pour, the
        // finished bowl follows 0.1 s later, and food slot 7 is armed once it has arrived, at 3.9
        // s.
        case kSugarBowl:
            run({steps::wait(1.0f), steps::wait(0.3f), reward(), steps::wait(0.3f),
                 slideOn(part("zoomInCereLac"), kGroupAway), steps::wait(0.1f), slideOn(food(7), kCerealBowlIn),
                 steps::wait(kSlide), steps::call([this] {
                     enableSceneTouch();
                     arm(7);
                 })});
            break;
        default:
            break;
    }
}

// ------------------------------------------------------------- the grinder

void GamePlaySceneEating3::startGrinding(const TouchPoint& point) {
    // The held test keeps a second touch from starting another tick and sound loop beside the
    // running one.
    if (!isArmed(kGrinder) || isHeld(kGrinder) || !boxHolds(juicer_, pointIn(juicer_, point))) return;
    playEffect("pick.mp3", false);
    hint_.hide();
    hold(kGrinder);
    shakeNode(juicer_, 0, 1, 0.1f);
    if (juiceParticle_) juiceParticle_->resetSystem();
    playEffect("grander.mp3", true);
    // The tick waits before it acts, so the first gain comes kGrindTick after the press and a
    // shorter tap adds nothing.
    engine::Action* tick =
        runAction(steps::forever(steps::seq({steps::wait(kGrindTick), steps::call([this] { grindTick(); })})));
    if (tick) tick->setTag(kGrinderTag);
}

// Adds 0.02 every 0.1 s, so a full grind takes about 50 ticks, or five seconds of holding. The
// closing part runs on the tick after the bar has reached 1.
void GamePlaySceneEating3::grindTick() {
    if (progress() < 1.0f) {
        steps::visibleNow(sugarBar(), true);
        setProgress(float(double(progress()) + kGrindStep));
        // One value drives the whole cross-fade: at 51 the juice has opacity 51 and the fruit 204,
        // while milk already at 0 stays at 0.
        uint8_t done = fillOpacity(progress());
        if (juiceJug_) juiceJug_->setOpacity(done);
        // Only milk that was poured thins out: on the way in at the sugar step the jug holds none.
        if (milkJug_) milkJug_->setOpacity(std::min(milkJug_->getOpacity(), uint8_t(255 - done)));
        if (fruit_) fruit_->setOpacity(uint8_t(255 - done));
        return;
    }
    // Only the tick ends: the banner routine and the patient turns go on.
    stopAllActionsByTag(kGrinderTag);
    hint_.hide();
    // The finger is usually still down here. Clearing both flags keeps its release from reaching
    // stopGrinding, which would show the grinder hint again.
    arm(kGrinder, false);
    hold(kGrinder, false);
    if (juiceParticle_) juiceParticle_->stopSystem();
    // Sets the exact end values, so the look does not depend on where the last fading tick
    // stopped.
    if (milkJug_) milkJug_->setOpacity(0);
    if (juiceJug_) juiceJug_->setOpacity(255);
    if (fruit_) fruit_->setOpacity(0);
    stopShaking();
    Celebration(false);
    // Empties and hides the shared bar, so the next step that fills it starts from zero.
    setProgress(0);
    steps::visibleNow(sugarBar(), false);
    // The glass waits 1 s, slides for 0.5 s and rests for 0.5 s, so the jug can be tapped 2 s
    // after the grind ends.
    steps::run(glass_, {steps::wait(1.0f), slideTo(kGlassIn), steps::wait(kSlide), steps::call([this] {
                            if (engine::Node* jug = part("dummyJug")) hint_.showAt(jug->getPosition() + kJugTapHint);
                            arm(kJugTap);
                        })});
}

// Pauses the grind when the finger lifts. The step stays armed and the bar keeps its value, so the
// next press carries on from there.
void GamePlaySceneEating3::stopGrinding() {
    stopAllEffect();
    hold(kGrinder, false);
    pouring_ = false;
    stopShaking();
    if (juicer_) hint_.showAt(juicer_->getPosition() + kGrinderHint);
    if (juiceParticle_) juiceParticle_->stopSystem();
    stopAllActionsByTag(kGrinderTag);
}

// A shake is a pair of moves by an offset: cut between the two it would leave
// the juicer off its place, a little further each time.
void GamePlaySceneEating3::stopShaking() {
    if (!juicer_) return;
    // Stopping comes before the position is restored, or a running move would shift the juicer off
    // its place again.
    juicer_->stopAllActions();
    juicer_->setPosition(juicerRest_);
}

// Pours the glass and clears the kitchen. Counted from the tap, the stream runs from 0.5 to 2.1 s,
// the reward comes at 2.4 s, the group and glass leave at 4.3 s, the drink slides in at 4.4 s, and
// it is armed at 4.9 s.
void GamePlaySceneEating3::tapJug(const TouchPoint& point) {
    engine::Node* jug = part("dummyJug");
    if (!isArmed(kJugTap) || !jug || !jug->getBoundingBox().containsPoint(pointIn(jug, point))) return;
    arm(kJugTap, false);  // one pour per juice
    playEffect("pick.mp3", false);
    hint_.hide();
    if (engine::Timeline* layout = layoutTimeline()) layout->play("pourJuice", false);
    auto* fall = engine::findNodeAs<engine::ParticleSystem>(layoutRoot(), "juiceFall");
    engine::Node* group = juicerGroup_;
    engine::Node* glass = glass_;
    engine::Node* drink = food(kBowl);
    kitchenSequence({steps::wait(0.5f), steps::call([this, fall] {
                         playEffect("sounds/pouring-liquid.mp3", false);
                         if (fall) fall->resetSystem();
                     }),
                     steps::wait(1.6f), steps::call([fall] {
                         if (fall) fall->stopSystem();
                     }),
                     steps::wait(0.3f), steps::call([this] { stepReward(); }), steps::wait(1.9f),
                     steps::call([group, glass] {
                         steps::start(group, slideTo(kGroupAway));
                         steps::start(glass, slideTo(kGlassAway));
                     }),
                     steps::wait(0.1f), steps::call([drink] { steps::start(drink, slideTo(kDrinkIn)); }),
                     steps::wait(kSlide), steps::call([this] {
                         enableSceneTouch();
                         arm(kBowl);
                     })});
}

// ---------------------------------------------------------------- releases

void GamePlaySceneEating3::touchEndedMore(const TouchPoint&) {
    // The held flags pick out the tool to return, so a step that finished during the drag is
    // passed over here.
    for (int step : {kSugarJug, kFruitPlate, kMilkJug}) releaseTool(step);
    if (isHeld(kGrinder)) stopGrinding();
    for (int step : {kCerealBox, kMilkBowl, kSugarBowl}) releaseTool(step);
}

// Handles a tool let go before its step was done: it returns to kToolSpot and then pulses. The
// armed flag and the bar are left alone, so a half-finished pour keeps what it has gained.
void GamePlaySceneEating3::releaseTool(int step) {
    if (!isHeld(step)) return;
    engine::Node* t = tool(step);
    if (!t) return;
    stopAllEffect();
    hold(step, false);
    pouring_ = false;
    hint_.hide();
    bool plate = step == kFruitPlate;
    // The plate is never tilted and has no pour particle, so this clean-up is for pouring tools.
    if (!plate) {
        t->setRotation(0);
        if (const Pour* p = pourOf(step); p && p->particle) p->particle->stopSystem();
    }
    steps::run(t, {steps::moveTo(0.2f, kToolSpot), steps::wait(0.4f), steps::call([this, t, plate] {
                       if (plate)
                           scaleUpDown(t, 0.4f, 0.87f, 0.8f);
                       else
                           pulse(t);
                   })});
}

// ------------------------------------------------------------------ napkins

void GamePlaySceneEating3::chooseNapkin(const TouchPoint& point) {
    // The visible flag of the grid stands in for an armed step, so the player can change napkins
    // as often as they like.
    if (!gridNap_ || !gridNap_->isVisible()) return;
    for (int i = 1; i <= 5; ++i) {
        engine::Node* nap = naps_[size_t(i)];
        if (!boxHolds(nap, pointIn(nap, point))) continue;
        playEffect("completion.mp3", false);
        restartExplosion();
        auto* chosen = dynamic_cast<engine::Sprite*>(nap);
        // Dresses all three patients by sharing the chosen sprite's texture; a node that is
        // missing or not a sprite is passed over.
        for (int k = 1; k <= 3; ++k)
            if (auto* worn = dynamic_cast<engine::Sprite*>(worn_[size_t(k)]); worn && chosen)
                worn->setTexture(chosen->getTexture());
        // Shrinks all five first, so that the napkin chosen earlier goes back to 0.36 before the
        // new one grows to 0.46.
        for (int n = 1; n <= 5; ++n)
            if (naps_[size_t(n)]) naps_[size_t(n)]->setScale(kNapkinScale);
        nap->setScale(kChosenScale);
        return;
    }
}
