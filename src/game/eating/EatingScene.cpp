/*
 * Runs the eating scene of one area from its row in a constant table. The build step looks up the
 * nodes and timelines once, and the touch handlers then work on those plain pointers. A bar tap
 * closes the touch gate, sweeps the table, moves the new pieces in and arms them. An armed slot
 * can be picked up and becomes held, and a held food whose box meets its mouth starts the meal,
 * which reopens the gate and celebrates. The armed and held flags are the shared state that ties
 * these steps together, so each step sets or clears them before its sequence starts or as it ends.
 */
#include "game/eating/EatingScene.h"

#include <string>

#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"
#include "game/kit/BarIntro.h"

namespace {

using engine::Vec2;
using M = MealKind;

// Who eats food 1 to 12.
constexpr int kFoodPatients[EatingScene::kFoods] = {1, 2, 3, 3, 2, 1, 2, 1, 3, 1, 3, 2};

constexpr Vec2 kPlate2{475, 92};
constexpr Vec2 kPlate4{471, 108};

// A food's rest place is normally the target its button brings it to, so a dropped food returns to
// where it landed. Parked places lie at negative y: food4 of area 2 waits at (473, -302) and rises
// 400 to (473, 98). Sequences keep references into these rows, which works because the table lives
// as long as the program.
const EatingAreaRow kAreas[] = {
    {.area = 2,
     .barFile = "eatingBtn_2.csb",
     .rigs = {"char_doctor.csb", "char_Unicorn_Eating.csb", "char_LLma_Eating.csb", "char_panda_Eating.csb"},
     .meals = {M::Solid, M::Solid, M::Solid, M::Solid, M::Solid, M::Solid, M::Solid, M::Solid, M::Drink, M::Solid,
               M::Solid, M::Solid},
     .rest = {{{722, 114}, {434, 106}, {159, 124}, {473, 98}, {473, 98}, {435, 125}, {478, 119}, {485, 113},
               {632, 132}, {262, 110}, {472, 118}, {682, 123}}},
     .parked = {{{{722, -286}, 0.7f}, {{434, -294}, 0.7f}, {{159, -276}, 0.7f}, {{473, -302}, 0.5f},
                 {{473, -302}, 0.5f}, {{435, -275}, 0.6f}, {{478, -281}, 0.5f}, {{485, -287}, 0.7f},
                 {{632, -268}, 0.6f}, {{262, -290}, 0.8f}, {{472, -282}, 0.8f}, {{682, -277}, 0.8f}}},
     .plateParked = {475, -308},
     .bar = {{
         {.pieces = {{{"food1", {722, 114}}, {"food2", {434, 106}}, {"food3", {159, 124}}}}, .arms = {1, 2, 3}},
         {.pieces = {{{"plate", kPlate2}, {"food4", {473, 98}}}}, .arms = {4}},
         {.pieces = {{{"plate", kPlate2}, {"food5", {473, 98}}}}, .arms = {5}},
         {.pieces = {{{"food6", {435, 125}}}}, .arms = {6}},
         {.pieces = {{{"plate", kPlate2}, {"food7", {478, 119}}}}, .arms = {7}},
         {.pieces = {{{"plate", kPlate2}, {"food8", {485, 113}}}}, .arms = {8}},
         {.pieces = {{{"sugar", EatingScene::kSugarSpot}, {"food9", {632, 132}}}}, .armsSugar = true},
         {.pieces = {{{"food10", {262, 110}}, {"food11", {472, 118}}, {"food12", {682, 123}}}}, .arms = {10, 11, 12}},
     }},
     .drinkLift = 60},
    // Area 3: no button brings foods 1 to 6 (their rest places are never read);
    // buttons 0 to 2 bring the napkins and the kitchen (GamePlaySceneEating3).
    {.area = 3,
     .barFile = "eatingBtn_3.csb",
     .rigs = {"char_doctor.csb", "char_hippo_Eating.csb", "char_lion_Eating.csb", "char_monkey_Eating.csb"},
     .meals = {M::Solid, M::Solid, M::Solid, M::Solid, M::Solid, M::Solid, M::Solid, M::Cereal, M::Drink, M::Solid,
               M::Solid, M::Solid},
     .rest = {{{}, {}, {}, {}, {}, {}, {478, 119}, {485, 113}, {470, 108}, {473, 121}, {644, 69}, {321, 80}}},
     .parked = {{{{722, -286}, 0.7f}, {{434, -294}, 0.7f}, {{159, -276}, 0.7f}, {{473, -302}, 0.5f},
                 {{473, -302}, 0.5f}, {{435, -275}, 0.6f}, {{478, -281}, 0.5f}, {{485, -287}, 0.7f},
                 {{470, -292}, 0.6f}, {{262, -290}, 0.5f}, {{472, -282}, 0.5f}, {{682, -277}, 0.5f}}},
     .plateParked = {476, -384},
     .bar = {{
         {},
         {},
         {},
         {.pieces = {{{"plate", {476, 116}}, {"plate2", {641, 62}}, {"plate3", {325, 74}}, {"food10", {473, 121}},
                      {"food11", {644, 69}}, {"food12", {321, 80}}}},
          .arms = {10, 11, 12}},
         {.pieces = {{{"plate", kPlate2}, {"food7", {478, 119}}}}, .arms = {7}},
         {.pieces = {{{"plate", kPlate2}, {"food8", {485, 113}}}}, .arms = {8}},
         {},
         {.pieces = {{{"food10", {262, 110}}, {"food11", {472, 118}}, {"food12", {682, 123}}}}, .arms = {10, 11, 12}},
     }},
     .drinkLift = 55},
    {.area = 4,
     .barFile = "eatingBtn_4.csb",
     .rigs = {"char_doctor.csb", "char_cow_Eating.csb", "char_pig_Eating.csb", "char_sheep_Eating.csb"},
     .meals = {M::Grass, M::Grass, M::Grass, M::Solid, M::Solid, M::Solid, M::Solid, M::Solid, M::Drink, M::Fruit,
               M::Fruit, M::Fruit},
     .rest = {{{747, 116}, {480, 116}, {213, 116}, {468, 138}, {473, 119}, {472, 121}, {475, 115}, {470, 116},
               {632, 132}, {254, 106}, {469, 106}, {684, 106}}},
     .parked = {{{{747, -286}, 0.5f}, {{480, -294}, 0.5f}, {{213, -276}, 0.5f}, {{473, -281}, 1.0f},
                 {{473, -281}, 1.0f}, {{472, -279}, 1.0f}, {{475, -285}, 1.0f}, {{470, -284}, 1.5f},
                 {{632, -268}, 0.5f}, {{254, -294}, 1.0f}, {{469, -294}, 1.0f}, {{684, -294}, 1.0f}}},
     .plateParked = {471, -292},
     .bar = {{
         {.pieces = {{{"food1", {747, 116}}, {"food2", {480, 116}}, {"food3", {213, 116}}}}, .arms = {1, 2, 3}},
         {.pieces = {{{"plate", kPlate4}, {"food4", {468, 138}}}}, .arms = {4}},
         {.pieces = {{{"plate", kPlate4}, {"food5", {473, 119}}}}, .arms = {5}},
         {.pieces = {{{"food6", {472, 121}}}}, .arms = {6}},
         {.pieces = {{{"plate", kPlate4}, {"food7", {475, 115}}}}, .arms = {7}},
         {.pieces = {{{"plate", kPlate4}, {"food8", {470, 116}}}}, .arms = {8}},
         {.pieces = {{{"sugar", EatingScene::kSugarSpot}, {"food9", {632, 132}}}}, .armsSugar = true},
         {.pieces = {{{"food10", {254, 106}}, {"food11", {469, 106}}, {"food12", {684, 106}}}}, .arms = {10, 11, 12}},
     }},
     .drinkLift = 60},
};

// Never returns null or a dangling row: an area without a row is logged and gets the first row,
// area 2. Callers read the number back from the row, so the rest of the scene then agrees on area
// 2.
const EatingAreaRow& areaRow(int area) {
    for (const EatingAreaRow& row : kAreas)
        if (row.area == area) return row;
    engine::logf(engine::LogPriority::Error, "main", "no eating scene in area %d", area);
    return kAreas[0];
}

// The toppings' start values, in their food's space.
constexpr Vec2 kGrassStart{114, 162};
constexpr float kGrassScale = 0.86f;
constexpr Vec2 kFruitStart{75, 62};
constexpr float kFruitScale = 1.0f;
constexpr Vec2 kToppingRise{5, 55};

// Sequence times.
constexpr float kBringDelay = 0.1f;
// Also the length of the wait that follows the move, so the pieces are armed just as they land.
constexpr float kBringMove = 0.5f;
constexpr float kFlyBack = 0.2f;
constexpr float kApproach = 0.4f;
// Shorter than kEatEnds, like kFade, so shrinking and fading are over before the food starts its
// way back.
constexpr float kShrink = 1.5f;
constexpr float kFade = 1.8f;
constexpr float kToppingRiseTime = 0.8f;
constexpr float kEatStarts = 0.3f;
constexpr float kEatEnds = 2.0f;  // from the hit
// Counted from the hit, like kEatEnds; the sequence waits for the differences between these times,
// not for the times themselves.
constexpr float kMealEnds = 2.2f;
constexpr float kReturn = 0.3f;

// Added to the mouth's position to place the hint hand; kSugarHintOffset does the same for the
// bowl.
constexpr Vec2 kHintOffset{-10, -50};
constexpr Vec2 kSugarHintOffset{-18, 0};

bool isTopping(MealKind kind) { return kind == MealKind::Grass || kind == MealKind::Fruit; }
// Callers take a remainder and use it as an index or file number, so the draw must not be
// negative: a negative remainder cast to size_t would index far outside explosions_.
long drawNumber() { return engine::Random::getInstance()->lrand48(); }
std::string numbered(const char* prefix, long i) { return prefix + std::to_string(i); }

}  // namespace

// Food numbers start at 1 here, unlike the indices used elsewhere: foodPatient(9) reads entry 8
// and gives patient 3. A number outside 1 to 12 gives patient 1.
int foodPatient(int food) { return food >= 1 && food <= EatingScene::kFoods ? kFoodPatients[food - 1] : 1; }

// area_ is declared before turns_ and so is initialized first; turns_ reads the row through it.
// Swapping the two members would read an unset pointer.
EatingScene::EatingScene(int area) : area_(&areaRow(area)), turns_(area_->area, 0) {}

const SceneRow& EatingScene::frameRow() const { return sceneRow(SceneKind::Eating, area_->area); }

engine::Node* EatingScene::food(int index) const {
    return index >= 0 && index < kFoods ? foods_[size_t(index)] : nullptr;
}
engine::Node* EatingScene::mouth(int index) const {
    return index >= 0 && index < kFoods ? mouths_[size_t(index)] : nullptr;
}
engine::Node* EatingScene::topping(int index) const {
    return index >= 0 && index < kFoods ? toppings_[size_t(index)] : nullptr;
}
engine::Node* EatingScene::foodButton(int i) const { return i >= 0 && i < kButtons ? buttons_[size_t(i)] : nullptr; }
engine::Timeline* EatingScene::patientTimeline(int patient) const {
    return patient >= 0 && patient <= 3 ? characterTimelines_[size_t(patient)].get() : nullptr;
}

// Gives null while there is no layout root, so callers have to expect null.
engine::Node* EatingScene::part(const std::string& name) const {
    return layoutRoot() ? engine::findNode(layoutRoot(), name) : nullptr;
}

// Leaves currentFood_ as it is; drag and release check isHeld before they act on it.
void EatingScene::clearFlags() {
    armed_.fill(false);
    held_.fill(false);
    pouring_ = false;
}

// ------------------------------------------------------------------ build step

bool EatingScene::buildOwn() {
    clearFlags();
    // Replaces the turns made in the constructor, this time with the value handed over to this
    // scene.
    turns_ = AnimalTurn(area_->area, handOver());
    engine::Node* root = layoutRoot();

    hint_.build(root, "indication_2.csb", true);
    bar_ = part("btns");
    barTimeline_ = engine::createTimeline(area_->barFile);
    if (bar_) bar_->runAction(barTimeline_.get());
    for (int i = 0; i < kButtons; ++i) buttons_[size_t(i)] = bar_ ? engine::findNode(bar_, numbered("item_", i)) : nullptr;
    // Comes after the bar and its timeline are found, because the toggle is given both.
    toggle_.attach(bar_, barTimeline_.get(), kBarToggleWithSound);

    // A missing node, or one that is no particle system, leaves a null slot. The emitters are
    // stopped but made visible, since restartExplosion only restarts them and never shows them.
    for (int r = 0; r < 3; ++r) {
        explosions_[size_t(r)] = dynamic_cast<engine::ParticleSystem*>(part(numbered("explosion_", r)));
        if (explosions_[size_t(r)]) {
            explosions_[size_t(r)]->stopSystem();
            explosions_[size_t(r)]->setVisible(true);
        }
    }
    for (int j = 0; j < kFoods; ++j) {
        engine::Node* f = part(numbered("food", j + 1));
        foods_[size_t(j)] = f;
        // Bringing and sweeping change only position and scale, so a food has to be visible from
        // here on.
        steps::visibleNow(f, true);
        MealKind kind = area_->meals[size_t(j)];
        if (f && isTopping(kind)) {
            // Searched inside the food rather than the whole layout, because several foods carry a
            // topping of the same name.
            toppings_[size_t(j)] = engine::findNode(f, kind == MealKind::Grass ? "grass" : "fruit");
            steps::visibleNow(toppings_[size_t(j)], true);
        }
        mouths_[size_t(j)] = part(numbered("dummyMouth", j + 1));
        // The mouth is only a marker: its position and box are used while it stays hidden.
        steps::visibleNow(mouths_[size_t(j)], false);
    }
    // Needs the loop above, since food() reads foods_.
    milk_ = food(kBowl) ? engine::findNode(food(kBowl), "milk") : nullptr;
    plate_ = part("plate");
    sugar_ = part("sugar");
    sugarParticle_ = sugar_ ? engine::findNodeAs<engine::ParticleSystem>(sugar_, "sugarParticle") : nullptr;
    if (sugarParticle_) sugarParticle_->stopSystem();
    barFrame_ = part("bar");
    barFill_ = barFrame_ ? engine::findNode(barFrame_, "bar1") : nullptr;
    steps::visibleNow(barFrame_, false);
    // Copies the pointers as they are now, so the sugar, its particle and the bowl must be found
    // first. Content and lid stay null: nothing fades in and nothing opens when sugar is poured.
    sugarPour_ = {.tool = sugar_, .target = food(kBowl), .particle = sugarParticle_, .tilt = kTilt,
                  .sound = "sounds/seed-pouring.mp3"};
    moveParticle_ = frameParticle("moveParticle");

    if (engine::Node* bannana = part("bannana")) {
        bannanaTimeline_ = engine::createTimeline("bannana.csb");
        bannana->runAction(bannanaTimeline_.get());
    }
    buildCharacters();
    // Runs last so that an area's own build can rely on the common nodes and timelines.
    buildMore();
    return true;
}

void EatingScene::buildCharacters() {
    for (int i = 0; i < 4; ++i) {
        characters_[size_t(i)] = part(numbered("char_", i));
        characterTimelines_[size_t(i)] = engine::createTimeline(area_->rigs[size_t(i)]);
        if (characters_[size_t(i)]) characters_[size_t(i)]->runAction(characterTimelines_[size_t(i)].get());
        // "ani1" is the patients' idle loop; eat() switches a patient to "eat" and back to it.
        characterTimelines_[size_t(i)]->play(i == 0 ? "mainAni" : "ani1", true);
    }
}

// ----------------------------------------------------------------------- intro

void EatingScene::introSequence() {
    // Food buttons and foods react only after this callback has set the ready flag. The animal
    // turns do not wait for it; they start in this same call.
    runBarIntro(this, barTimeline_.get(), layoutTimeline(), [this] { setReady(true); });
    turns_.start(this, *this);
}

// --------------------------------------------------------------------- touches

bool EatingScene::touchBeganOwn(const TouchPoint& point) {
    toggle_.tapAt(point.world, this, *this, moveParticle_, [this](bool busy) { setBusy(busy); });
    if (isReady()) {
        // A tapped button or a picked food ends the handling, so one touch cannot pick a food and
        // the sugar together.
        if (tapFoodBar(point)) return true;
        if (pickFood(point)) return true;
    }
    pickSugar(point);
    touchBeganMore(point);
    return true;
}

// Closes the touch gate before anything moves. bring() reopens it at the end of its sequence; when
// bringOwn() returns true, bring() does not run, so the area has to reopen the gate itself.
bool EatingScene::tapFoodBar(const TouchPoint& point) {
    for (int i = 0; i < kButtons; ++i) {
        engine::Node* button = buttons_[size_t(i)];
        if (!boxHolds(button, pointIn(button, point))) continue;
        disableSceneTouch();
        playEffect("jump_0.mp3", false);
        shakeNodeOnce(button, 0, 10, 0.3f);
        if (moveParticle_) {
            moveParticle_->setPosition(button->getPosition());
            moveParticle_->resetSystem();
        }
        if (!bringOwn(i)) bring(i);
        return true;
    }
    return false;
}

// Sweep at 0 s, moves from 0.1 s, arming and open gate at 0.6 s. The sweep comes first because it
// parks every food, including the ones this button is about to bring. Empty piece slots are
// skipped.
void EatingScene::bring(int button) {
    const FoodBarRow& row = area_->bar[size_t(button)];
    steps::run(this, {steps::call([this] { resetFood(); }), steps::wait(kBringDelay), steps::call([this, &row] {
                          for (const BroughtPiece& piece : row.pieces)
                              if (piece.node) steps::start(part(piece.node), steps::eased<engine::EaseBackInOut>(steps::moveTo(kBringMove, piece.target)));
                      }),
                      steps::wait(kBringMove), steps::call([this, &row] {
                          enableSceneTouch();
                          // Rows hold food numbers and flags use indices: {1, 2, 3} arms slots 0
                          // to 2. The filler 0 is skipped.
                          for (int food : row.arms)
                              if (food >= 1 && food <= kFoods) arm(food - 1);
                          if (row.armsSugar) {
                              // Only the sugar is armed here; the bowl next to it cannot be
                              // dragged until endSugarStep arms it.
                              arm(kSugar);
                              pulse(sugar_);
                          }
                      })});
}

bool EatingScene::pickFood(const TouchPoint& point) {
    for (int j = 0; j < kFoods; ++j) {
        engine::Node* f = foods_[size_t(j)];
        // The lowest index wins where foods overlap.
        if (!isArmed(j) || !boxHolds(f, pointIn(f, point))) continue;
        playEffect("pick.mp3", false);
        currentFood_ = j;
        // Ends a flight back to the rest place that would otherwise pull the food away from the
        // finger.
        f->stopAllActions();
        // The food stays armed while it is held, so after a release it can be picked again.
        hold(j);
        if (engine::Node* m = mouth(j)) hint_.showAt(m->getPosition() + kHintOffset);
        currentPatient_ = foodPatient(j + 1);
        return true;
    }
    return false;
}

void EatingScene::pickSugar(const TouchPoint& point) {
    // An area whose sugarOverBowl() is false gets no sugar handling from here, neither on pick nor
    // on move or release.
    if (!isArmed(kSugar) || !sugarOverBowl() || !boxHolds(sugar_, pointIn(sugar_, point))) return;
    playEffect("pick.mp3", false);
    // Stops the pulse, and also a return flight that is still running.
    sugar_->stopAllActions();
    hold(kSugar);
    if (engine::Node* bowl = food(kBowl)) hint_.showAt(bowl->getPosition() + kSugarHintOffset);
}

void EatingScene::touchMovedOwn(const TouchPoint& point) {
    dragFood(point);
    pourSugar(point);
    touchMovedMore(point);
}

void EatingScene::dragFood(const TouchPoint& point) {
    int j = currentFood_;
    engine::Node* f = food(j);
    if (!isHeld(j) || !f) return;
    f->setPosition(pointIn(f, point));
    if (!boxesMeet(f, mouth(j))) return;
    // Both flags are cleared before the meal starts. Further moves and the release then find
    // nothing held, so releaseFood cannot send the food back in the middle of the meal.
    hold(j, false);
    arm(j, false);
    hint_.hide();
    playEffect("sounds/drag.mp3", false);
    disableSceneTouch();
    eat(j);
}

// Works out everything the meal needs up front, because the sequence runs after this method has
// returned and its steps hold copies. Food and mouth positions are used together, so both nodes
// must share a parent space.
void EatingScene::eat(int j) {
    MealKind kind = area_->meals[size_t(j)];
    engine::Node* f = food(j);
    engine::Node* m = mouth(j);
    engine::Timeline* patient = patientTimeline(currentPatient_);
    Vec2 at = m ? m->getPosition() : f->getPosition();
    Vec2 rest = area_->rest[size_t(j)];
    // A solid food has shrunk to scale 0 and stays at the mouth until resetFood parks it and
    // restores its scale.
    bool returns = kind != MealKind::Solid;
    bool music = kind == MealKind::Solid || kind == MealKind::Fruit;
    engine::Node* top = topping(j);
    engine::Node* contents = kind == MealKind::Drink    ? milk_
                             : kind == MealKind::Cereal ? (f ? engine::findNode(f, "cereLacEat") : nullptr)
                                                        : nullptr;
    // Where the food stops relative to the mouth. With a drinkLift of 60 the bowl stops at the
    // mouth's x and 60 below its y.
    Vec2 lift = kind == MealKind::Drink    ? Vec2{0, -area_->drinkLift}
                : kind == MealKind::Cereal ? Vec2{30, -50}
                : isTopping(kind)          ? Vec2{0, -60}
                                           : Vec2{0, 0};

    steps::run(this, {steps::call([=, this] {
                          // Loops until the stopAllEffect in the closing Celebration.
                          playEffect(kind == MealKind::Drink ? "drink.mp3" : "eating.mp3", true);
                          steps::start(f, steps::moveTo(kApproach, at + lift));
                          if (kind == MealKind::Solid) steps::start(f, steps::scaleTo(kShrink, 0));
                          if (contents) steps::start(contents, steps::fadeTo(kFade, 0));
                          if (top) {
                              // Rise and shrink run side by side, in the food's own space: grass
                              // goes from (114, 162) to (119, 217) while the food itself moves to
                              // the mouth.
                              top->runAction(engine::MoveBy::create(kToppingRiseTime, kToppingRise));
                              top->runAction(steps::scaleTo(kShrink, 0));
                          }
                      }),
                      steps::wait(kEatStarts), steps::call([patient] {
                          if (patient) patient->play("eat", true);
                      }),
                      steps::wait(kEatEnds - kEatStarts), steps::call([=] {
                          // Leaves at 2.0 s and arrives at 2.3 s, slightly after the gate reopens
                          // at 2.2 s. This is one reason resetFood stops a food's actions before
                          // parking it.
                          if (returns) steps::start(f, steps::moveTo(kReturn, rest));
                          if (patient) patient->play("ani1", true);
                      }),
                      steps::wait(kMealEnds - kEatEnds), steps::call([this, music] {
                          enableSceneTouch();
                          Celebration(music);
                      })});
}

void EatingScene::pourSugar(const TouchPoint& point) {
    if (isHeld(kSugar) && sugarOverBowl() && pourMove(sugarPour_, point)) endSugarStep();
}

// Progress counts move events, not time: a still finger adds nothing, and an empty bar needs about
// a hundred moves at 0.01 each. Leaving the target's box only pauses the bar; tilt, sound and
// particle go on until the pour ends or the tool is released.
bool EatingScene::pourMove(const Pour& pour, const TouchPoint& point) {
    engine::Node* t = pour.tool;
    if (!t) return false;
    t->setPosition(pointIn(t, point));
    if (!boxesMeet(t, pour.target)) return false;
    hint_.hide();
    steps::visibleNow(barFrame_, true);
    if (pour.particle && !pour.particle->isActive()) pour.particle->resetSystem();
    // Guards what must happen once per pour; without it the looping sound would start again on
    // every move.
    if (!pouring_) {
        t->setRotation(pour.tilt);
        if (pour.lid) {
            pour.lid->setRotation(55);
            pour.lid->setScale(0.6f);
        }
        pouring_ = true;
        playEffect(pour.sound, true);
    }
    if (barFill_ && barFill_->getScaleX() < 1.0f) {
        barFill_->setScaleX(float(double(barFill_->getScaleX()) + kSugarStep));
        // Half full gives int(127.5), an opacity of 127.
        steps::opacityNow(pour.content, fillOpacity(barFill_->getScaleX()));
        return false;
    }
    stopAllEffect();
    steps::opacityNow(pour.content, 255);
    if (pour.particle) pour.particle->stopSystem();
    t->setRotation(0);
    if (pour.lid) {
        pour.lid->setRotation(0);
        pour.lid->setScale(1.0f);
    }
    // Emptied here so that the next pour starts from zero.
    if (barFill_) barFill_->setScaleX(0);
    steps::visibleNow(barFrame_, false);
    pouring_ = false;
    return true;
}

void EatingScene::endSugarStep() {
    hold(kSugar, false);
    arm(kSugar, false);
    steps::run(sugar_, {steps::moveTo(0.2f, kSugarSpot), steps::wait(0.5f), steps::call([this] { stepReward(); }),
                        steps::wait(0.5f), steps::moveTo(0.5f, kSugarAway), steps::wait(0.1f), steps::wait(0.5f),
                        steps::call([this] {
                            enableSceneTouch();
                            arm(kBowl);
                        })});
}

void EatingScene::touchEndedOwn(const TouchPoint& point) {
    releaseFood();
    releaseSugar();
    touchEndedMore(point);
}

void EatingScene::releaseFood() {
    int j = currentFood_;
    // Also the normal exit after a meal has begun, as dragFood has already cleared the flag.
    if (!isHeld(j)) return;
    hint_.hide();
    stopAllEffect();
    hold(j, false);
    steps::start(food(j), steps::moveTo(kFlyBack, area_->rest[size_t(j)]));
}

// The fill of the bar is kept, so the next pour goes on where this one stopped. Clearing pouring_
// lets that pour tilt the sugar and start the sound again. The pulse resumes after 0.6 s.
void EatingScene::releaseSugar() {
    if (!isHeld(kSugar) || !sugarOverBowl()) return;
    stopAllEffect();
    hold(kSugar, false);
    pouring_ = false;
    sugar_->setRotation(0);
    hint_.hide();
    if (sugarParticle_) sugarParticle_->stopSystem();
    steps::run(sugar_, {steps::moveTo(kFlyBack, kSugarSpot), steps::wait(0.4f), steps::call([this] { pulse(sugar_); })});
}

// ------------------------------------------------------------------ the table

void EatingScene::resetFood() {
    for (int j = 0; j < kFoods; ++j) {
        engine::Node* f = food(j);
        if (!f) continue;
        // A food still flying back would land on the table after the sweep.
        f->stopAllActions();
        const Parking& park = area_->parked[size_t(j)];
        f->setPosition(park.position);
        // Brings back a solid food that was eaten down to scale 0.
        if (park.scale >= 0) f->setScale(park.scale);
        if (engine::Node* top = topping(j)) {
            bool grass = area_->meals[size_t(j)] == MealKind::Grass;
            // Stopped before the reset, or a running rise or shrink would overwrite the values set
            // below.
            top->stopAllActions();
            top->setScale(grass ? kGrassScale : kFruitScale);
            top->setPosition(grass ? kGrassStart : kFruitStart);
        }
    }
    if (plate_) {
        plate_->stopAllActions();
        plate_->setPosition(area_->plateParked);
    }
    if (milk_) {
        milk_->stopAllActions();
        // Undoes the fade of an earlier drink.
        milk_->setOpacity(255);
    }
    if (sugar_) {
        sugar_->setPosition(kSugarAway);
        sugar_->stopAllActions();
    }
    if (barFill_) barFill_->setScaleX(0);
    steps::visibleNow(barFrame_, false);
    pouring_ = false;
    if (sugarParticle_) sugarParticle_->stopSystem();
}

// ---------------------------------------------------------------- the rewards

void EatingScene::restartExplosion() {
    // An empty slot simply means no explosion this time.
    if (engine::ParticleSystem* p = explosions_[size_t(drawNumber() % 3)]) p->resetSystem();
}

// The stop has to come first: it ends the looping eating or pouring sound, and placed later it
// would cut off the completion sound.
void EatingScene::stepReward() {
    stopAllEffect();
    restartExplosion();
    playEffect("sounds/completion.mp3", false);
}

// Starts with stepReward because that silences all effects; the praise sounds must follow it. A
// draw of 9 picks "nEx_3.mp3", since 9 % 6 is 3.
void EatingScene::Celebration(bool music) {
    stepReward();
    playEffect(numbered("nEx_", drawNumber() % 6) + ".mp3", false);
    playEffect(numbered("sounds/success_", drawNumber() % 3) + ".mp3", false);
    // Without music the test stops early and no number is drawn; with it, an odd draw plays
    // nothing and an even one leads to a second draw for the file.
    if (music && drawNumber() % 2 == 0) playEffect(numbered("exp/mu_", drawNumber() % 8) + ".mp3", false);
}

void EatingScene::pulse(engine::Node* node) {
    if (node) scaleUpDown(node, 0.3f, 1.1f, 1.0f);
}
