// The area-4 treatment played through for each patient: the build from
// "charS", the intro, the seventeen steps with their exact move counts, the
// thermometer's reading, the plaster choice, the pours, the stove and the
// stirring, the spoon and the mask at the patient's own spots, the end
// sequence and the next button to fracture care.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "tests/game/treatment4/Treatment4Play.h"

namespace {

using engine::Vec2;

// Everything that depends on the patient. The zones are where a tool has to be taken; the spots
// and scales are where and how large the tool then comes to rest, which is a different point.
struct PatientCase {
    int patient;
    const char* name;
    // In the order in which the splinters must be pulled, so element 0 belongs to "dummyWood1".
    std::array<Vec2, 3> woodZones;
    Vec2 dotZone, tummyZone, thermoZone, scannerZone, mouthZone;
    Vec2 thermoSpot;
    float thermoScale;
    Vec2 spoonSpot, maskSpot;
    float maskScale;
    // The sound expected once the thermometer is done; the one below repeats every four seconds
    // for as long as the scene lasts.
    const char* joy;
    const char* cry;
};

// Used by GoogleTest in failure messages, so that a failing case is reported by its patient's
// name.
void PrintTo(const PatientCase& c, std::ostream* os) { *os << c.name; }

const PatientCase kPatients[] = {
    {1, "cow", {{{358, 346}, {520, 343}, {655, 294}}}, {577, 302}, {564, 302}, {331, 417}, {569, 319}, {313, 298},
     {335, 418}, 0.56f, {374, 316}, {305, 272}, 0.75f, "animalSounds/cow.mp3", "unicornSound.mp3"},
    {2, "pig", {{{477, 266}, {639, 225}, {740, 346}}}, {629, 312}, {614, 309}, {389, 339}, {626, 337}, {382, 258},
     {400, 374}, 0.51f, {443, 278}, {379, 202}, 0.61f, "animalSounds/pig.mp3", "llmaSound.mp3"},
    {3, "sheep", {{{382, 321}, {540, 261}, {697, 287}}}, {619, 286}, {595, 313}, {409, 380}, {588, 334}, {402, 255},
     {400, 371}, 0.45f, {454, 267}, {386, 231}, 0.55f, "animalSounds/sheep.mp3", "pandaSound.mp3"},
};

// The assertion on null leaves only this helper and not the calling test, so a missing node is
// reported once and the test runs on.
void expectAt(const engine::Node* n, Vec2 p, const char* what) {
    ASSERT_NE(n, nullptr) << what;
    EXPECT_NEAR(n->getPositionX(), p.x, 1e-3) << what;
    EXPECT_NEAR(n->getPositionY(), p.y, 1e-3) << what;
}

/// The picture a sprite shows, as the game named it (the resolved path ends with it).
std::string fileOf(const engine::Node* n) {
    auto* s = dynamic_cast<const engine::Sprite*>(n);
    // A null node, or one that is not a sprite, gives an empty name and so fails the comparison
    // without a crash.
    std::string file = s ? s->getFileName() : "";
    size_t at = file.rfind("/assets/");
    // Skips the 8 characters of "/assets/", so a path ending in
    // "/assets/scenes/fracture3/temp/0.png" becomes "scenes/fracture3/temp/0.png". Searching from
    // the right picks the last such folder, and a path without one is returned whole.
    return at == std::string::npos ? file : file.substr(at + 8);
}

class Treatment4Chain : public Treatment4Play, public ::testing::WithParamInterface<PatientCase> {
protected:
    const PatientCase& patient() const { return GetParam(); }
    // Looks the timeline up in the live scene, so it may be called only after stage().
    engine::Timeline* patientTimeline() const { return scene->characterTimeline(patient().patient); }
};

// Checks the room before any time is played. Much of what is hidden here is what a later step
// reveals, so a wrong start value would make that step's check in the full chain meaningless.
TEST_P(Treatment4Chain, TheBuildDressesTheChosenPatient) {
    stage(patient().patient);
    const PatientCase& p = patient();
    // Character 0 is shown along with every patient and has its own looping-independent check
    // below; among 1 to 3 only the chosen one is visible.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(scene->characterNode(i)->isVisible(), i == 0 || i == p.patient) << "character " << i;
    EXPECT_EQ(scene->characterTimeline(0)->getCurrentAnimation(), "mainAni");
    EXPECT_EQ(patientTimeline()->getCurrentAnimation(), "ill");
    EXPECT_TRUE(patientTimeline()->isLooping());

    for (int k = 0; k < 3; ++k) {
        std::string zone = "dummyWood" + std::to_string(k + 1);
        expectAt(node(zone), p.woodZones[size_t(k)], zone.c_str());
        // The zones are touch targets and not pictures: they are fully transparent, yet their
        // position decides where a tool works.
        EXPECT_EQ(node(zone)->getOpacity(), 0);
        EXPECT_TRUE(rig("wood" + std::to_string(k + 1))->isVisible());
        EXPECT_TRUE(rig("scratch" + std::to_string(k + 1))->isVisible());
    }
    expectAt(node("dummyDotB"), p.dotZone, "dot zone");
    expectAt(node("dummyTummy"), p.tummyZone, "tummy zone");
    expectAt(node("thermoDummy"), p.thermoZone, "thermometer zone");
    expectAt(node("dummyScanner"), p.scannerZone, "scanner zone");
    expectAt(node("dummyMouth"), p.mouthZone, "mouth zone");
    EXPECT_TRUE(rig("dotB")->isVisible());
    // This sprite takes the plaster's picture, so it has to stay hidden until an icon has been
    // chosen.
    EXPECT_FALSE(rig("dotB_0")->isVisible());

    for (int f = 1; f <= 3; ++f)
        EXPECT_EQ(under("zoomInFoot", "foot" + std::to_string(f))->isVisible(), f == p.patient) << "foot " << f;
    EXPECT_EQ(under("foot" + std::to_string(p.patient), "footRed")->getOpacity(), 255);
    for (int g = 1; g <= 4; ++g) EXPECT_EQ(node("germ" + std::to_string(g))->getOpacity(), 0);
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(node("liquid" + std::to_string(l))->getOpacity(), 0);
    EXPECT_FALSE(under("gridSunnyPlast", "tickBtn2")->isVisible());
    EXPECT_FALSE(under("gridGlasses", "tickBtn")->isVisible());
    // The remover lies one layer below the bowl's rim, 10 against 11, so the rim covers its lower
    // part.
    EXPECT_EQ(node("redRemover")->getLocalZOrder(), 10);
    EXPECT_EQ(under("bowl", "bowlUpper")->getLocalZOrder(), 11);
    EXPECT_FALSE(node("bar")->isVisible());
    EXPECT_FALSE(node("indication")->isVisible());
    for (const char* particle : {"dropParticleS", "scannerParticle", "tubeParticle", "redParticle", "footParticle",
                                 "FootDustParticle", "clothParticle", "bottleParticle", "fireParticle",
                                 "steamParticle", "syrupParticle", "maskParticle", "explosion_0"})
        EXPECT_FALSE(static_cast<engine::ParticleSystem*>(node(particle))->isActive()) << particle;
    // The next button is hidden by its scale and not by its visibility flag, so later checks read
    // the scale as well.
    EXPECT_EQ(scene->nextButton()->getScale(), 0.0f);
}

TEST_P(Treatment4Chain, TheIntroArmsThePickerAndThePatientCriesEveryFourSeconds) {
    stage(patient().patient);
    constexpr double kFrame = 1.0 / 30;
    // Two frames before the due time the picker has already arrived but is not armed: the slide
    // ends first, then the step opens.
    advanceTo(game, t0, 2.5 - 2 * kFrame);
    EXPECT_FALSE(scene->isArmed(Step::Splinters));
    expectAt(node("picker"), {116, 94}, "the picker came in");
    advanceTo(game, t0, 2.5 + 2 * kFrame);
    EXPECT_TRUE(scene->isArmed(Step::Splinters));

    advanceTo(game, t0, 4.0 - 2 * kFrame);
    // The first cry comes a full period after the start and not at once, so the count is 0 just
    // before 4 s, 1 just after it and 2 just after 8 s.
    EXPECT_EQ(count(patient().cry), 0);
    advanceTo(game, t0, 4.0 + 2 * kFrame);
    EXPECT_EQ(count(patient().cry), 1);
    advanceTo(game, t0, 8.0 + 2 * kFrame);
    EXPECT_EQ(count(patient().cry), 2);
}

// One long run, because each step starts from what the one before left behind. A wait that times
// out stops the test where it is asserted, as the checks after it would only repeat the same
// failure.
TEST_P(Treatment4Chain, TheWholeChainEndsWithTheNextButtonToFractureCare) {
    stage(patient().patient);
    const PatientCase& p = patient();

    // 1. Splinters, in their fixed order; the basket comes with the first.
    EXPECT_LT(node("basket")->getPositionY(), 0) << "the basket is off screen before";
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("splinter " + std::to_string(k + 1));
        ASSERT_TRUE(waitArmed(Step::Splinters));
        engine::Node* zone = node("dummyWood" + std::to_string(k + 1));
        press(node("picker"));
        // Tries the wrong zone first, with the same press that then takes the right one. The third
        // splinter has no zone after it, so there is nothing to try.
        if (k < 2) {
            moveOnto(node("dummyWood" + std::to_string(k + 2)));
            game.advance(0.2);
            EXPECT_FALSE(scene->pickerLoaded()) << "the next splinter's zone takes nothing yet";
            EXPECT_TRUE(rig("wood" + std::to_string(k + 2))->isVisible());
        }
        moveOnto(zone);
        EXPECT_EQ(zone->getScale(), 0.0f);
        // The pull takes a moment after the touch. Only then has the splinter moved from the
        // patient to the picker, and the basket come in to receive it.
        game.advance(0.2);
        EXPECT_FALSE(rig("wood" + std::to_string(k + 1))->isVisible());
        EXPECT_TRUE(under("picker", "wood")->isVisible());
        expectAt(node("basket"), {549, 62}, "basket");
        moveOnto(node("basket"));
        // Moving over the basket is enough to drop the splinter; the finger lifts only afterwards.
        EXPECT_FALSE(scene->pickerLoaded());
        lift();
    }
    ASSERT_TRUE(waitArmed(Step::Cotton));
    EXPECT_EQ(scene->splinters(), 3);
    game.advance(0.3);
    EXPECT_LT(node("basket")->getPositionY(), 0) << "the basket leaves after the third";

    // 2, 3. Three scratches, each its own rub of 102 and no cue but after
    // the third; then the dot.
    int cues = count("sounds/completion.mp3");
    for (int k = 0; k < 3; ++k) {
        // The scratches are rubbed at the same zones the splinters came from. Each rub needs its
        // full 102 moves, so no progress is carried over from one scratch to the next.
        rub(Step::Cotton, "cotton", node("dummyWood" + std::to_string(k + 1)), 102);
        EXPECT_FALSE(rig("scratch" + std::to_string(k + 1))->isVisible());
        if (k < 2) {
            EXPECT_TRUE(rig("scratch" + std::to_string(k + 2))->isVisible());
            ASSERT_TRUE(waitArmed(Step::Cotton));
            // The cue belongs to the whole step, so it must not sound between scratches; after the
            // third the count is exactly one higher.
            EXPECT_EQ(count("sounds/completion.mp3"), cues);
        }
    }
    ASSERT_TRUE(waitArmed(Step::DotTube));
    EXPECT_EQ(count("sounds/completion.mp3"), cues + 1);
    playDotTube();
    EXPECT_EQ(rig("dotB")->getOpacity(), 0);

    // 4. The plaster: a second icon replaces the first; the tick ends it.
    ASSERT_TRUE(waitArmed(Step::Plaster));
    engine::Node* tick = under("gridSunnyPlast", "tickBtn2");
    tap(under("gridSunnyPlast", "2"));
    EXPECT_EQ(fileOf(rig("dotB_0")), fileOf(under("gridSunnyPlast", "2")));
    tap(under("gridSunnyPlast", "4"));
    EXPECT_TRUE(rig("dotB_0")->isVisible());
    EXPECT_EQ(fileOf(rig("dotB_0")), fileOf(under("gridSunnyPlast", "4")));
    EXPECT_TRUE(tick->isVisible());
    // Read before the tick, because the panel's way out is measured from wherever it stood.
    float gridX = node("gridSunnyPlast")->getPositionX();
    tap(tick);
    EXPECT_FALSE(scene->isArmed(Step::Plaster));
    EXPECT_FALSE(tick->isVisible());
    EXPECT_FLOAT_EQ(node("gridSunnyPlast")->getPositionX(), gridX - 300);

    // 5. The stethoscope beats while it listens, 113 moves.
    ASSERT_TRUE(waitArmed(Step::Stethoscope));
    press(node("stethoTool"));
    moveOnto(node("dummyTummy"));
    EXPECT_EQ(scene->stethoTimeline()->getCurrentAnimation(), "beat");
    EXPECT_TRUE(scene->stethoTimeline()->isPlaying());
    lift();
    EXPECT_FALSE(scene->stethoTimeline()->isPlaying()) << "a release pauses the beat";
    // The bar keeps its progress over the lift: the one move made above and these 112 add up to
    // the 113 the step takes.
    rub(Step::Stethoscope, "stethoTool", node("dummyTummy"), 112);  // one passing move came before
    // The end of the step rewinds the beat to frame 0, unlike the release above, which only pauses
    // it.
    EXPECT_EQ(scene->stethoTimeline()->getCurrentFrame(), 0);
    EXPECT_FALSE(scene->stethoTimeline()->isPlaying());

    // 6. The thermometer's reading at the patient's spot and scale.
    ASSERT_TRUE(waitArmed(Step::Thermometer));
    engine::Node* thermometer = node("thermometer");
    engine::Node* reading = node("temprature");
    press(thermometer);
    moveOnto(node("thermoDummy"));
    // Taken right after the move that reached the zone, with the finger still down. The reading
    // starts from that touch and not from the release.
    double dropped = game.time();
    EXPECT_FLOAT_EQ(thermometer->getRotation(), -66);
    advanceTo(game, dropped, 0.85);
    expectAt(thermometer, p.thermoSpot, "thermometer at the patient");
    EXPECT_FLOAT_EQ(thermometer->getScale(), p.thermoScale);
    struct Reading {
        double at;
        const char* file;
        bool xray;
    };
    // The pictures change every 1.3 s and each is checked between two changes. The x-ray sound
    // must have stopped by the time the fourth and last picture is up.
    for (Reading r : {Reading{1.0, "scenes/fracture3/temp/0.png", true}, Reading{2.3, "scenes/fracture3/temp/1.png", true},
                      Reading{3.6, "scenes/fracture3/temp/2.png", true}, Reading{4.9, "scenes/fracture3/temp/3.png", false}}) {
        advanceTo(game, dropped, r.at);
        EXPECT_TRUE(reading->isVisible());
        EXPECT_EQ(fileOf(reading), r.file) << "at " << r.at << " s";
        EXPECT_EQ(game.audio().isPlaying("sounds/x-ray.mp3"), r.xray) << "at " << r.at << " s";
    }
    // The finger lifts only after the reading, which shows that the held touch neither drags the
    // thermometer off its spot nor is needed to finish it.
    lift();
    advanceTo(game, dropped, 6.3);
    expectAt(thermometer, {183, 79}, "thermometer back");
    EXPECT_FLOAT_EQ(thermometer->getRotation(), 0);
    EXPECT_FLOAT_EQ(thermometer->getScale(), 0.9f);
    EXPECT_FALSE(node("thermoBar")->isVisible());
    EXPECT_EQ(patientTimeline()->getCurrentAnimation(), "happy");
    EXPECT_GE(count(p.joy), 1);

    // 7 to 11: scanner 202, tube, redness remover, foot cleaner, cloth.
    playScanner();
    // Each step leaves something for a later one: the scanner brings out the germs, the tube the
    // cream, and the redness remover takes the cream away again.
    for (int g = 1; g <= 4; ++g) EXPECT_EQ(node("germ" + std::to_string(g))->getOpacity(), 255);
    playTube();
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(node("cream" + std::to_string(c))->getOpacity(), 255);
    playRedRemover();
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(node("cream" + std::to_string(c))->getOpacity(), 0);
    playFootCleaner();
    EXPECT_EQ(node("dustFoot")->getOpacity(), 0);
    playCloth();
    EXPECT_EQ(under("foot" + std::to_string(p.patient), "footRed")->getOpacity(), 0);

    // 12. Three pours, one liquid each; the stove waits for the third.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("pour " + std::to_string(k + 1));
        ASSERT_TRUE(waitArmed(Step::Bottle));
        EXPECT_EQ(fileOf(node("bottle")), "scenes/treatment3/bottle/" + std::to_string(k) + ".png");
        rub(Step::Bottle, "bottle", node("dummyStove"), 102);
        // Pour k fills liquid k + 1 and keeps the earlier ones, so after the second pour 1 and 2
        // are opaque. Liquid 4 stays transparent through all three, as it belongs to the stirring.
        for (int l = 1; l <= 4; ++l)
            EXPECT_EQ(node("liquid" + std::to_string(l))->getOpacity(), l <= k + 1 ? 255 : 0) << "liquid " << l;
        // Holds after the third pour too: the stove is armed a little later, which is what the
        // wait below the loop is for.
        EXPECT_FALSE(scene->isArmed(Step::Stove));
    }
    ASSERT_TRUE(waitArmed(Step::Stove));
    EXPECT_EQ(scene->pours(), 3);
    EXPECT_FALSE(scene->isArmed(Step::Bottle));

    // 13, 14. The stove burns from its tap until the stirring is done: 126 moves.
    tap(under("zoomInStove", "stoveBtn"));
    EXPECT_FALSE(scene->isArmed(Step::Stove));
    EXPECT_FLOAT_EQ(under("zoomInStove", "stoveBtn")->getScale(), 0.65f);
    EXPECT_TRUE(game.audio().isPlaying("sounds/stove.mp3"));
    EXPECT_TRUE(static_cast<engine::ParticleSystem*>(node("fireParticle"))->isActive());
    ASSERT_TRUE(waitArmed(Step::Stirring));
    press(node("spoon2"));
    EXPECT_FALSE(node("indication")->isVisible()) << "the stirring spoon shows no hand";
    // Stops one move short of 126, so that the next single move shows exactly what finishing the
    // step changes.
    moveOnto(node("dummyStove"), 125);
    EXPECT_TRUE(scene->isArmed(Step::Stirring));
    EXPECT_TRUE(game.audio().isPlaying("sounds/stove.mp3"));
    for (int l = 1; l <= 3; ++l) EXPECT_NEAR(node("liquid" + std::to_string(l))->getScale(), 1.625, 1e-3);
    moveOnto(node("dummyStove"));
    EXPECT_FALSE(scene->isArmed(Step::Stirring));
    EXPECT_FALSE(game.audio().isPlaying("sounds/stove.mp3"));
    // The finished mixture replaces the poured liquids: 1 to 3 vanish and the fourth appears in
    // the same move that puts out the fire and stops the sound.
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(node("liquid" + std::to_string(l))->getOpacity(), l == 4 ? 255 : 0);
    EXPECT_FALSE(static_cast<engine::ParticleSystem*>(node("fireParticle"))->isActive());
    EXPECT_FLOAT_EQ(under("zoomInStove", "stoveBtn")->getScale(), 0.8f);
    lift();

    // 15, 16. Syrup into the spoon, the spoon to the mouth.
    playSyrup();
    EXPECT_EQ(node("syrupSppoon")->getOpacity(), 255);
    ASSERT_TRUE(waitArmed(Step::Spoon));
    press(node("spoon"));
    moveOnto(node("dummyMouth"));
    lift();
    // Enough for the spoon to glide from the drop to the mouth. The syrup is still on it then and
    // is gone 1.5 s later, when the eating is over.
    game.advance(0.5);
    expectAt(node("spoon"), p.spoonSpot, "spoon at the mouth");
    EXPECT_EQ(patientTimeline()->getCurrentAnimation(), "eat");
    game.advance(1.5);
    EXPECT_FALSE(node("syrupSppoon")->isVisible());
    EXPECT_EQ(patientTimeline()->getCurrentAnimation(), "ani1");

    // 17. The mask at the patient's spot and scale, then the end.
    ASSERT_TRUE(waitArmed(Step::Mask));
    press(node("mask"));
    moveOnto(node("dummyMouth"));
    lift();
    // Counted from after the lift, unlike the thermometer, whose clock starts while the finger is
    // still down.
    double masked = game.time();
    advanceTo(game, masked, 1.0);
    expectAt(node("mask"), p.maskSpot, "mask");
    EXPECT_FLOAT_EQ(node("mask")->getScale(), p.maskScale);
    EXPECT_TRUE(game.audio().isPlaying("sounds/baloon-filling.mp3"));
    EXPECT_EQ(scene->nextButton()->getScale(), 0.0f);
    advanceTo(game, masked, 6.4);
    EXPECT_FALSE(game.audio().isPlaying("sounds/baloon-filling.mp3"));
    advanceTo(game, masked, 9.5);
    // Remembers how many sounds had played before the end sequence, so that the search below looks
    // only at what comes after. A sound from an earlier step could otherwise satisfy it.
    size_t heard = game.soundsPlayed().size();
    EXPECT_EQ(scene->nextButton()->getScale(), 0.0f);
    advanceTo(game, masked, 10.8);
    EXPECT_GT(scene->nextButton()->getScale(), 0.0f) << "the end sequence grows the next button";
    auto played = game.soundsPlayed();
    // Matches by prefix, so that any file of a family will do. One sound of each family must have
    // played since the mark.
    for (const char* family : {"ex_", "success_", "mu_7"})
        EXPECT_TRUE(std::any_of(played.begin() + long(heard), played.end(),
                                [&](const std::string& f) { return f.rfind(family, 0) == 0; }))
            << family;
    EXPECT_TRUE(scene->frameParticle("confetti_0")->isActive());
    EXPECT_TRUE(scene->frameParticle("endScene")->isActive());
    for (int s = Step::Splinters; s <= Step::Mask; ++s) EXPECT_FALSE(scene->isArmed(Step(s))) << "step " << s;

    int cries = count(p.cry);
    // Slightly longer than the four-second beat, so one cry must fall inside. A window that opened
    // just before a cry could catch two, so changing the waits above may shift this count.
    game.advance(4.1);
    EXPECT_EQ(count(p.cry), cries + 1) << "the patient goes on crying until the scene is left";

    int asked = interstitials(game);
    game.tap(centreOf(scene->nextButton()));
    game.advance(0.1);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneFracture4");
    EXPECT_EQ(interstitials(game), asked + 1);
    // The patient's number must still be in the store after the scene change, under the key this
    // scene was built from. The default 0 stands for no patient in the table, so a missing entry
    // fails.
    EXPECT_EQ(game.store().getIntegerForKey(keys::charS, 0), p.patient);
}

// Runs each test of the suite once per row of the table and ends its name with the patient's, so
// names must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Patients, Treatment4Chain, ::testing::ValuesIn(kPatients),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
