// The whole fracture care of each area-1 patient with a scripted finger: the
// intro, the X-ray held to its scan frame with a release in the middle, the
// mask, the gas, the bone puzzle in a mixed order, the bandage's flight, the
// four stitches, the end sequence with its timing, and next to playing.
#include <ostream>

#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "tests/game/fracture1/FractureFixture.h"

namespace {

using engine::Vec2;

// Plays one long test per patient in which each step starts from the state the step before left,
// so the sections cannot be reordered or run alone. Times are measured from a stored moment, such
// as a tap or the end of the scan, and many effects are checked shortly before and shortly after
// they are due. Sounds come from a log: a mark is taken first, and the effects after it are
// compared as an ordered list. Random numbers are scripted ahead of the action that uses them,
// which fixes the sound files picked by chance.
struct PatientCase {
    int patient;
    // The file whose plays are counted at 4.0 s and again after the end. effectsSince takes it
    // too, and none of the lists expected from it names the cry.
    const char* cry;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PatientCase; otherwise a failure prints the raw bytes of the parameter.
void PrintTo(const PatientCase& c, std::ostream* os) { *os << "patient " << c.patient; }

// Each entry becomes one test. The patient numbers must differ, because the suite builds the test
// names from them and GoogleTest refuses duplicates.
const PatientCase kPatients[] = {{1, "rabbitEff.mp3"}, {2, "dogW.mp3"}, {3, "CryingK.mp3"}};

// Where each bone piece rests once placed, in the board's space.
const Vec2 kBoneRest[] = {
    {212.0f, 223.83f}, {199.93f, 107.63f}, {238.0f, 82.85f}, {207.0f, 177.36f}, {162.34f, 243.19f},
};

// WithParamInterface adds GetParam() to the existing fixture without bringing in a second
// ::testing::Test base, which TestWithParam would do.
class FractureChainTest : public FractureTest, public ::testing::WithParamInterface<PatientCase> {};

// The checks are EXPECTs, so a failed one is recorded and the play goes on. One missed step can
// cause a long row of later failures; read the first one first.
TEST_P(FractureChainTest, SevenStepsInTurnThenTheNextButtonLeadsToPlaying) {
    const PatientCase& c = GetParam();
    // Turns the layout audit on before the room is staged, so names missing during the staging are
    // reported in TearDown as well.
    stage(c.patient);
    ToolPanel& panel = scene->panel();
    engine::Random& random = *engine::Random::getInstance();

    // ---- the room ----
    EXPECT_EQ(scene->characterNode(c.patient)->getPositionY(), 85);
    EXPECT_EQ(scene->timelineB(0)->getCurrentAnimation(), "mainAni");
    EXPECT_EQ(patientB(), "breathHeavy");
    EXPECT_FALSE(scene->patientBandage()->isVisible());
    for (engine::Node* hidden : {scene->mask(), scene->board(), scene->stomach(), scene->xRay()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->getName();
    EXPECT_FALSE(scene->nextButton()->isVisible());
    // The scale starts at zero besides the button being hidden, because at the end it is shown
    // first and then grows from here.
    EXPECT_EQ(scene->nextButton()->getScale(), 0);
    // Marks 0, 1 and 2 are looked at again in the scan, gas and bandage steps; mark 3 is checked
    // only in the loop near the end.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene->tickBook().mark(i)->getScale(), 0) << "mark " << i;

    // ---- intro: book, panel, room; button 0 from 2.2 s ----
    game.tick();
    EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onStart");
    // A tenth of a second short of ready, so the tap below still falls inside the intro and must
    // be refused.
    until(t0, kReady - 0.1);
    EXPECT_EQ(panel.timeline()->getCurrentAnimation(), "inComing");
    EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "inComing");
    EXPECT_EQ(played("jump_0.mp3"), 1u);
    game.tap(button(Scene::kXRay));
    EXPECT_FALSE(scene->xRayArmed()) << "the panel answers from 2.2 s on";
    waitReady();
    EXPECT_TRUE(scene->isReady());
    EXPECT_TRUE(panel.isEnabled(Scene::kXRay));
    EXPECT_TRUE(panel.sparkle(Scene::kXRay)->isActive());
    EXPECT_EQ(scene->hint().timeline()->getCurrentAnimation(), "base");

    // Two frames before and two frames after: the cry has to start inside that gap, so one that
    // comes early fails as surely as one that comes late.
    until(t0, 4.0 - 2 * kFrame);
    EXPECT_EQ(played(c.cry), 0u);
    until(t0, 4.0 + 2 * kFrame);
    EXPECT_EQ(played(c.cry), 1u) << "the first cry at 4.0 s";

    // ---- X-ray: the plate is pressed and held until frame 625 ----
    game.press(at(scene->xRay()));
    game.release(at(scene->xRay()));
    EXPECT_FALSE(scene->xRayHeld()) << "not armed before button 0";
    game.tap(button(Scene::kXRay));
    EXPECT_TRUE(scene->xRayArmed());
    EXPECT_TRUE(scene->xRay()->isVisible());
    // The button is gone while its tool is out. It comes back 1.6 s after the scan, but stays
    // disabled.
    EXPECT_FALSE(panel.button(Scene::kXRay)->isVisible());
    EXPECT_FALSE(panel.isEnabled(Scene::kXRay));
    EXPECT_FALSE(panel.sparkle(Scene::kXRay)->isActive());

    game.press(at(scene->xRay()));
    EXPECT_TRUE(scene->xRayHeld());
    EXPECT_EQ(scene->xRayTimeline()->getCurrentAnimation(), "allWorking");
    EXPECT_TRUE(game.audio().isPlaying("x-ray.mp3"));
    EXPECT_EQ(scene->light()->getOpacity(), 255);
    EXPECT_NEAR(at(scene->handle()).x, at(scene->xRay()).x, 1) << "the handle is at the finger";
    // Three seconds leave the timeline short of kScanLastFrame, so reaching the patient is not
    // enough: the frame has to be passed as well.
    game.advance(3.0);
    game.move(zone());
    EXPECT_TRUE(scene->xRayHeld()) << "on the patient too early";
    // A release in the middle pauses the plate; the next press resumes it.
    game.release(zone());
    // Kept for two comparisons: a second later the frame must be the same, and after the next
    // press it must go on from here.
    int paused = scene->xRayTimeline()->getCurrentFrame();
    EXPECT_FALSE(game.audio().isPlaying("x-ray.mp3"));
    EXPECT_EQ(game.soundsPlayed().back(), "whooshOut.mp3");
    game.advance(1.0);
    EXPECT_EQ(scene->xRayTimeline()->getCurrentFrame(), paused);
    EXPECT_EQ(scene->handle()->getPosition(), Vec2(240, 2));
    EXPECT_EQ(scene->light()->getOpacity(), 0);
    game.press(at(scene->xRay()));
    game.advance(0.5);
    EXPECT_GT(scene->xRayTimeline()->getCurrentFrame(), paused);
    // Half a second of play may add fewer than 40 frames. A restart would fail the check above,
    // since 0.5 s from the beginning lies before a pause made after 3 s; a jump ahead fails this
    // one.
    EXPECT_LT(scene->xRayTimeline()->getCurrentFrame(), paused + 40) << "resumed, not restarted";
    // The finger rests on the plate meanwhile, so passing the frame ends nothing yet. The 12
    // limits the wait if the timeline never gets there.
    game.advanceUntil([&] { return scene->xRayTimeline()->getCurrentFrame() > kScanLastFrame; }, 12);
    // The numbers turn up in the file names in order: 5 gives ex_5, 2 gives success_2 and 7 gives
    // mu_77.
    random.script({5, 2, 7});
    size_t m = mark();
    game.move(zone());
    // Taken straight after the move, which is the event that ends the scan, and before the
    // release; the delays of this step count from here.
    double scanned = now();
    EXPECT_FALSE(scene->xRayArmed());
    EXPECT_FALSE(scene->xRayHeld());
    // The order matters: the stop has to come before the new sounds, or it could cut them off.
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "ex_5.mp3", "success_2.mp3", "mu_77.mp3"}));
    EXPECT_TRUE(scene->frameParticle("endScene")->isActive());
    EXPECT_EQ(scene->light()->getOpacity(), 0);
    game.release(zone());
    // The one whoosh is from the release in the middle. The plate was already let go when the scan
    // ended, so lifting the finger must not add a second.
    EXPECT_EQ(played("whooshOut.mp3"), 1u) << "a finished scan is not released";
    until(scanned, 0.3);
    EXPECT_EQ(scene->tickBook().mark(0)->getScale(), 1.0f);
    EXPECT_FALSE(panel.button(Scene::kXRay)->isVisible());
    until(scanned, 1.6 + 2 * kFrame);
    EXPECT_EQ(scene->xRayTimeline()->getCurrentAnimation(), "out");
    EXPECT_TRUE(panel.button(Scene::kXRay)->isVisible());
    EXPECT_FALSE(panel.isEnabled(Scene::kXRay));
    // Also brings the clock to the end of the busy time, which the two checks below depend on.
    expectBusyFor(scanned, 2.6);
    EXPECT_TRUE(panel.isEnabled(Scene::kMask));
    EXPECT_TRUE(panel.sparkle(Scene::kMask)->isActive());

    // ---- mask drop: the picture dropped on entering the patient ----
    game.press(button(Scene::kMask));
    EXPECT_EQ(scene->dragMode(), 1);
    // Blanked through its opacity, not hidden as the X-ray button is, so it comes back by
    // returning to 255.
    EXPECT_EQ(panel.button(Scene::kMask)->getOpacity(), 0);
    EXPECT_TRUE(dragImage()->isVisible());
    EXPECT_TRUE(dragImage()->getFileName().ends_with("scenes/fracture/mask.png"));
    EXPECT_EQ(patientB(), "indi_2");
    // This step draws two numbers, not three: 1 for the success sound and 6 for mu_6.
    random.script({1, 6});
    m = mark();
    // Entering the zone is already the drop; the release further down comes when nothing is held
    // any more.
    game.move(zone());
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "sounds/success_1.mp3", "sounds/mu_6.mp3",
                                                "treatment_board.mp3", "jump_0.mp3"}));
    EXPECT_FALSE(dragImage()->isVisible());
    EXPECT_EQ(panel.button(Scene::kMask)->getOpacity(), 255);
    EXPECT_FALSE(panel.isEnabled(Scene::kMask));
    EXPECT_TRUE(scene->mask()->isVisible());
    EXPECT_EQ(scene->maskTimeline()->getCurrentAnimation(), "ready");
    EXPECT_EQ(patientA(), "inComing_0");
    EXPECT_TRUE(scene->maskReady());
    game.release(zone());

    // ---- gas mask: 8.0 s, then the Celebration; button 2 1.0 s later ----
    double gas = tapAt(at(scene->mask()));
    EXPECT_FALSE(scene->maskReady());
    EXPECT_EQ(scene->maskTimeline()->getCurrentAnimation(), "working");
    EXPECT_EQ(patientB(), "tool_4");
    EXPECT_TRUE(game.audio().isPlaying("gas_mask_breath.mp3"));
    until(gas, 8.0 - 2 * kFrame);
    EXPECT_EQ(scene->tickBook().mark(1)->getScale(), 0);
    // Scripted only two frames before the Celebration, so nothing drawn during the eight seconds
    // of gas can use the numbers up.
    random.script({0, 1, 3});
    m = mark();
    until(gas, 8.0 + 2 * kFrame);
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "ex_0.mp3", "success_1.mp3", "mu_73.mp3"}));
    EXPECT_FALSE(game.audio().isPlaying("gas_mask_breath.mp3"));
    EXPECT_EQ(scene->maskTimeline()->getCurrentAnimation(), "out");
    EXPECT_EQ(patientB(), "breathing");
    // The button waits for 8.0 s of gas plus 1.0 s, hence a second pair of checks around 9.0 s.
    until(gas, 9.0 - 2 * kFrame);
    EXPECT_FALSE(panel.isEnabled(Scene::kBones));
    until(gas, 9.0 + 2 * kFrame);
    EXPECT_TRUE(panel.isEnabled(Scene::kBones));
    EXPECT_TRUE(panel.sparkle(Scene::kBones)->isActive());

    // ---- bone puzzle: five pieces in a mixed order ----
    double opened = tapAt(button(Scene::kBones));
    EXPECT_TRUE(scene->board()->isVisible());
    EXPECT_FALSE(panel.button(Scene::kBones)->isVisible());
    EXPECT_EQ(scene->boardTimeline()->getCurrentAnimation(), "inComing");
    game.press(at(scene->piece(0)));
    game.release(at(scene->piece(0)));
    EXPECT_FALSE(scene->pieceHeld(0)) << "the pieces are not free for 2.0 s";
    until(opened, 2.0 + kFrame);
    // Piece 2 comes last here, and the extra sound expected below is tied to that number. Change
    // the order and the condition on 2 has to follow.
    for (int order : {3, 0, 4, 1, 2}) {
        SCOPED_TRACE("piece " + std::to_string(order));
        EXPECT_TRUE(scene->pieceFree(order));
        game.press(at(scene->piece(order)));
        EXPECT_TRUE(scene->pieceHeld(order));
        EXPECT_EQ(scene->piece(order)->getOpacity(), 0);
        EXPECT_TRUE(dragImage()->getFileName().ends_with("fracture/bone_" + std::to_string(order) + ".png"));
        random.script({2});
        m = mark();
        game.move(at(scene->dropZone()));
        Strings heard = {"stop", "sounds/success_2.mp3", "whooshIn.mp3"};
        // The last piece also brings in the bandages, with a whoosh of its own after the one for
        // the piece.
        if (order == 2) heard.push_back("whooshIn.mp3");
        EXPECT_EQ(effectsSince(m, c.cry), heard);
        engine::Node* p = scene->piece(order);
        EXPECT_TRUE(scene->piecePlaced(order));
        EXPECT_FALSE(scene->pieceFree(order));
        EXPECT_EQ(p->getPosition(), kBoneRest[order]);
        EXPECT_EQ(p->getRotation(), 0);
        EXPECT_FLOAT_EQ(p->getScale(), 0.9f);
        EXPECT_EQ(p->getOpacity(), 255);
        // An action still running would go on turning the piece after its rotation was set to 0.
        EXPECT_EQ(p->getNumberOfRunningActions(), 0u) << "it stops rocking";
        EXPECT_FALSE(dragImage()->isVisible());
        game.release(at(scene->dropZone()));
    }
    // The release has followed the move, so one frame is taken off to get back to the moment the
    // last piece was placed.
    double lastPiece = now() - kFrame;
    EXPECT_EQ(scene->boardTimeline()->getCurrentAnimation(), "bandageIn");
    expectBusyFor(lastPiece, 2.16);
    EXPECT_EQ(scene->boardTimeline()->getCurrentAnimation(), "ready");
    EXPECT_TRUE(scene->bandageChoiceOpen());

    // ---- bandage: design 2 flies onto the patient ----
    random.script({4, 0, 5, 3, 1});
    m = mark();
    double chosen = tapAt(at(scene->design(2)));
    EXPECT_FALSE(scene->bandageChoiceOpen());
    EXPECT_EQ(scene->boardTimeline()->getCurrentAnimation(), "out");
    // A second choice while the first is flying must change nothing; the picture b_2.png checked
    // below proves it.
    tapAt(at(scene->design(1)));
    until(chosen, 0.7 + 2 * kFrame);
    EXPECT_TRUE(panel.button(Scene::kBones)->isVisible());
    // The default is true, so a key that was never written would fail here: the gate must really
    // have been stored as closed.
    EXPECT_FALSE(game.store().getBoolForKey(keys::touchState, true)) << "closed while it flies";
    // The mark is already full while the bandage is still in the air, so the two must not be tied
    // to the same moment.
    until(chosen, 1.4 - 2 * kFrame);
    EXPECT_EQ(scene->tickBook().mark(2)->getScale(), 1.0f);
    EXPECT_FALSE(scene->patientBandage()->isVisible());
    EXPECT_FALSE(panel.isEnabled(Scene::kStitches));
    until(chosen, 1.4 + 2 * kFrame);
    EXPECT_TRUE(scene->patientBandage()->isVisible());
    EXPECT_TRUE(scene->patientBandage()->getFileName().ends_with("fracture/b_2.png"));
    EXPECT_EQ(scene->redPatch()->getScale(), 0);
    EXPECT_EQ(patientB(), "tool_5");
    EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "gridOut");
    EXPECT_TRUE(panel.isEnabled(Scene::kStitches)) << "1.4 s after the tap, the gate still closed";
    EXPECT_FALSE(game.store().getBoolForKey(keys::touchState, true));
    // The scripted 4, 0, 5, 3, 1 become ex_4, success_0, mu_75, nEx_3 and sounds/success_1. The
    // mark was taken before the tap, so the tap's own sounds come first.
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"pick.mp3", "applyItem.mp3", "stop", "ex_4.mp3", "success_0.mp3",
                                                "mu_75.mp3", "nEx_3.mp3", "sounds/success_1.mp3"}));
    until(chosen, 1.9 + 2 * kFrame);
    EXPECT_TRUE(game.store().getBoolForKey(keys::touchState, true));
    until(chosen, 3.4 + 2 * kFrame);
    EXPECT_EQ(patientB(), "breathing");

    // ---- stitches: four taps on the stick, 2.5 s apart ----
    double stitching = tapAt(button(Scene::kStitches));
    EXPECT_TRUE(scene->stomach()->isVisible());
    EXPECT_FALSE(panel.button(Scene::kStitches)->isVisible());
    EXPECT_EQ(patientA(), "tool_6");
    tapAt(at(scene->stick()));
    EXPECT_EQ(scene->stomachTimeline()->getCurrentAnimation(), "inComing") << "no stitch before ready_0";
    until(stitching, 1.0 + kFrame);
    // Declared outside the loop because the end is timed from the fourth tap, whose time it holds
    // afterwards.
    double tapped = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("stitch " + std::to_string(i));
        EXPECT_TRUE(scene->stitchArmed(i));
        EXPECT_EQ(scene->stomachTimeline()->getCurrentAnimation(), "ready_" + std::to_string(i));
        tapped = tapAt(at(scene->stick()));
        EXPECT_FALSE(scene->stitchArmed(i));
        EXPECT_EQ(scene->stomachTimeline()->getCurrentAnimation(), "pick_" + std::to_string(i));
        // Taken after the tap, so a sound made by the tap itself is not in the list, only what the
        // next second brings.
        m = mark();
        until(tapped, 1.0 + kFrame);
        EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stitch.mp3"}));
        // The fourth pass must not wait this long: it would step over the check at 2.0 s that
        // follows the loop.
        if (i < 3) until(tapped, 2.5 + 2 * kFrame);
    }
    until(tapped, 2.0 + 2 * kFrame);
    EXPECT_EQ(scene->stomachTimeline()->getCurrentAnimation(), "out");
    EXPECT_TRUE(panel.button(Scene::kStitches)->isVisible());
    EXPECT_EQ(patientA(), "tool_6Out");

    // ---- the end: 3.5 s after the fourth stitch ----
    game.tap(900, 560);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneFracture") << "the next button takes no tap before the end";
    random.script({2, 1, 6});
    m = mark();
    until(tapped, 3.5 - 2 * kFrame);
    EXPECT_FALSE(scene->nextButton()->isVisible());
    until(tapped, 3.5 + 2 * kFrame);
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "ex_2.mp3", "success_1.mp3", "mu_76.mp3"}));
    EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onEnd");
    EXPECT_TRUE(scene->frameParticle("confetti_0")->isActive());
    EXPECT_TRUE(scene->frameParticle("confetti_1")->isActive());
    EXPECT_TRUE(scene->nextButton()->isVisible());
    EXPECT_LT(scene->nextButton()->getScale(), 0.3) << "grows eased in";
    until(tapped, 3.5 + 0.4 + 2 * kFrame);
    EXPECT_NEAR(scene->nextButton()->getScale(), 1.0, 0.02);
    game.advance(0.5);
    // A single sample, half a second on. It depends on where the pulse stands then, so a change to
    // the pulse can upset it.
    EXPECT_GT(scene->nextButton()->getScale(), 1.0) << "then pulses";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene->tickBook().mark(i)->getScale(), 1.0f) << "mark " << i;
    size_t cries = played(c.cry);
    game.advance(8.5);
    EXPECT_EQ(played(c.cry), cries) << "no cry after the end";

    for (const engine::AudioEvent& e : game.audio().events())
        if (e.kind == engine::AudioEvent::Kind::PlayEffect) {
            // An empty path means the sound file was not found. The loop goes through the whole
            // log up to here, so it covers each effect of the play but not the button sound below.
            EXPECT_NE(e.path, "") << e.file << " ships";
        }

    // Counted beforehand, so only the advert caused by this tap is judged.
    int ads = interstitials(game);
    game.tap(at(scene->nextButton()));
    EXPECT_EQ(interstitials(game), ads + 1);
    EXPECT_EQ(game.soundsPlayed().back(), "sounds/selection.mp3");
    EXPECT_TRUE(game.advanceUntilScene("GamePlayScenePlaying", 1));
}

INSTANTIATE_TEST_SUITE_P(Patients, FractureChainTest, ::testing::ValuesIn(kPatients),
                         [](const auto& info) { return "patient" + std::to_string(info.param.patient); });

}  // namespace
