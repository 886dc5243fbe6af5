// The rules of single steps of the area-1 fracture care that the whole chain
// does not reach: early releases and what a touch during a return may do, the
// boxes tested in their parents' spaces, and the gates of the intro.
#include <ostream>

#include "tests/game/fracture1/FractureFixture.h"

namespace {

using engine::Vec2;

TEST_F(FractureTest, BeforeTheIntroIsDoneOnlyHomeAnswers) {
    stage(2);
    game.tap(button(Scene::kXRay));
    EXPECT_FALSE(scene->xRayArmed());
    game.tap(at(scene->homeButton()));
    EXPECT_TRUE(game.advanceUntilScene("GamePlaySceneSelection", 1));
}

TEST_F(FractureTest, AReleasedHandleGoesHomeAsAnimationOnly) {
    stage(1);
    reach(Scene::kXRay);
    game.tap(button(Scene::kXRay));
    game.press(at(scene->xRay()));
    game.advance(1.0);
    game.release(at(scene->xRay()));
    EXPECT_FALSE(scene->xRayHeld()) << "cleared at the release";
    EXPECT_TRUE(scene->xRayArmed());
    size_t whooshes = played("whooshOut.mp3");

    // A touch during the 0.2 s way home, away from the plate: claimed, but it
    // neither carries the handle nor releases it a second time.
    Vec2 away{100, 400};
    game.press(away);
    game.move({150, 420});
    EXPECT_GT((at(scene->handle()) - Vec2{150, 420}).length(), 50);
    game.release({150, 420});
    EXPECT_EQ(played("whooshOut.mp3"), whooshes);
    game.advance(0.3);
    EXPECT_EQ(scene->handle()->getPosition(), Vec2(240, 2));
    EXPECT_EQ(scene->light()->getOpacity(), 0);

    // The plate is pressed again during a way home: the handle is taken.
    game.press(at(scene->xRay()));
    game.release(at(scene->xRay()));
    game.press(at(scene->xRay()));
    EXPECT_TRUE(scene->xRayHeld());
    game.advance(0.3);
    EXPECT_EQ(scene->light()->getOpacity(), 255) << "the earlier way home does not put the light out";
}

// The scan is judged where the finger goes, not where it lands: a press on a
// plate lying on the patient, already past the scan frame, waits for a move.
TEST_F(FractureTest, APressOnThePatientPastTheScanFrameFinishesOnTheFirstMove) {
    stage(1);
    reach(Scene::kXRay);
    game.tap(button(Scene::kXRay));
    holdPlateUntilScanned();
    game.release(at(scene->xRay()));
    ASSERT_TRUE(scene->xRayArmed());
    ASSERT_GT(scene->xRayTimeline()->getCurrentFrame(), kScanLastFrame);

    engine::Node* patient = scene->touchZone();
    patient->setPosition(patient->getPosition() + (at(scene->xRay()) - zone()));
    game.advance(0.3);
    game.press(at(scene->xRay()));
    EXPECT_TRUE(scene->xRayHeld());
    EXPECT_TRUE(scene->xRayArmed()) << "the press alone does not finish it";
    EXPECT_EQ(scene->tickBook().mark(0)->getScale(), 0);
    game.move(at(scene->xRay()));
    EXPECT_FALSE(scene->xRayArmed());
    EXPECT_FALSE(scene->xRayHeld());
    EXPECT_TRUE(scene->isBusy());
}

TEST_F(FractureTest, TheMaskPictureReturnsAndCanBeTakenAgain) {
    stage(3);
    reach(Scene::kMask);
    ToolPanel& panel = scene->panel();
    game.press(button(Scene::kMask));
    game.move({700, 500});
    game.release({700, 500});
    EXPECT_EQ(patientB(), "ill");
    EXPECT_EQ(game.soundsPlayed().back(), "whooshOut.mp3");
    // During the flight home the button refuses, and the touch does not carry
    // the picture.
    game.press(button(Scene::kMask));
    game.move(zone());
    EXPECT_FALSE(scene->maskReady());
    game.release(zone());
    game.advance(0.3);
    EXPECT_FALSE(dragImage()->isVisible());
    EXPECT_EQ(panel.button(Scene::kMask)->getOpacity(), 255);
    EXPECT_TRUE(panel.isEnabled(Scene::kMask));
    EXPECT_TRUE(panel.sparkle(Scene::kMask)->isActive());

    dropMask();
    EXPECT_TRUE(scene->maskReady());
}

struct PickDuringReturn {
    int first, second;
};

void PrintTo(const PickDuringReturn& c, std::ostream* os) { *os << "piece " << c.first << " then " << c.second; }

class PickDuringReturnTest : public FractureTest, public ::testing::WithParamInterface<PickDuringReturn> {};

TEST_P(PickDuringReturnTest, EndsThatReturnAtOnceAndLeavesTheNewDragAlone) {
    const PickDuringReturn& c = GetParam();
    stage(2);
    reach(Scene::kBones);
    openBoard();
    game.press(at(scene->piece(c.first)));
    game.move({700, 560});
    game.release({700, 560});
    EXPECT_FALSE(scene->pieceHeld(c.first));
    EXPECT_EQ(game.soundsPlayed().back(), "whooshOut.mp3");

    game.press(at(scene->piece(c.second)));
    EXPECT_TRUE(scene->pieceHeld(c.second));
    if (c.first != c.second) {
        EXPECT_EQ(scene->piece(c.first)->getOpacity(), 255) << "the returned piece shows again at once";
        EXPECT_FALSE(scene->pieceHeld(c.first));
        EXPECT_TRUE(scene->pieceFree(c.first));
    }
    EXPECT_EQ(scene->piece(c.second)->getOpacity(), 0);
    Vec2 finger{620, 560};
    game.move(finger);
    game.advance(0.4);
    EXPECT_TRUE(scene->pieceHeld(c.second)) << "the old return does not end the new drag";
    EXPECT_TRUE(dragImage()->isVisible());
    EXPECT_LT((at(dragImage()) - finger).length(), 1);
    EXPECT_TRUE(dragImage()->getFileName().ends_with("fracture/bone_" + std::to_string(c.second) + ".png"));
    game.move(at(scene->dropZone()));
    EXPECT_TRUE(scene->piecePlaced(c.second));
    game.release(at(scene->dropZone()));
}

// Another piece, and the same piece again.
INSTANTIATE_TEST_SUITE_P(Pieces, PickDuringReturnTest, ::testing::Values(PickDuringReturn{0, 1}, PickDuringReturn{3, 3}),
                         [](const auto& info) {
                             return "piece" + std::to_string(info.param.first) + "_then" +
                                    std::to_string(info.param.second);
                         });

TEST_F(FractureTest, PiecesDesignsAndTheStickAnswerWhereverTheirParentsSit) {
    stage(1);
    reach(Scene::kBones);
    // The board and its pieces elsewhere on the screen.
    scene->board()->setPosition(80, 40);
    openBoard();
    Vec2 piece = at(scene->piece(4));
    game.press(scene->piece(4)->getPosition());  // its place in the board, not on the screen
    EXPECT_FALSE(scene->pieceHeld(4));
    game.release(scene->piece(4)->getPosition());
    game.press(piece);
    EXPECT_TRUE(scene->pieceHeld(4));
    game.move(at(scene->dropZone()));
    EXPECT_TRUE(scene->piecePlaced(4));
    game.release(at(scene->dropZone()));
    for (int i = 0; i < 4; ++i) placePiece(i);
    game.advance(2.16 + 2 * kFrame);
    double chosen = tapAt(at(scene->design(3)));
    EXPECT_FALSE(scene->bandageChoiceOpen());
    until(chosen, 1.9 + 2 * kFrame);

    scene->stomach()->setPosition(40, 300);
    double opened = tapAt(button(Scene::kStitches));
    until(opened, 1.0 + 2 * kFrame);
    tapAt(at(scene->stick()));
    EXPECT_FALSE(scene->stitchArmed(0));
    EXPECT_EQ(scene->stomachTimeline()->getCurrentAnimation(), "pick_0");
}

TEST_F(FractureTest, BusyWindowsRefuseHomeToo) {
    stage(1);
    reach(Scene::kXRay);
    double done = scan();
    game.advance(1.0);
    game.tap(at(scene->homeButton()));
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneFracture");
    until(done, 2.6 + 2 * kFrame);
    game.tap(at(scene->homeButton()));
    EXPECT_TRUE(game.advanceUntilScene("GamePlaySceneSelection", 1));
}

}  // namespace
