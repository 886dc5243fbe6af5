#pragma once
// The playroom of areas 2 to 4: the doctor and the area's three patients in a
// room, a bar of six toy buttons ("btns": "item_0".."item_5" and the bar
// toggle "handle") and six toy stages. A tap on a toy button resets every
// stage (resetPlay) and sets up that button's stage; the area's class builds
// its own toys and says what its stages do. There is no score and no end: the
// player leaves by home (the area's hut selection) or next (its eating scene,
// after an interstitial request).
//
// Build, after the frame's: all flags clear, bar state 1, the turn counter
// from "charS"; "dumy", the hint hand (looping "indi", hidden), the bar with
// its timeline (nothing played), "text1".."text5" hidden at scale 0.5,
// "explosion_0".."explosion_2" stopped and shown, the ambience particles
// "bgParticle" and "leaveParticle" started, the characters (each "char_" + i
// runs two timelines of its rig; the doctor loops "mainAni", the patients
// "ani1"), then the area's own toys. The layout's own "ani" has no keys: the
// room itself plays no animation.
//
// Intro (once the fade in is over): the bar plays "inComing"; on "dumy", 1.0 s
// later the ready flag is set and the bar loops "indi" (unless a bar toggle
// is still playing: playBarIndi); the patient turns start on "dumy" at the
// same moment, their first turn the stored "charS".
//
// Touch-began, after the frame's home and next buttons: with the ready flag,
// the toy buttons in order (a hit on 0..4 goes on testing the next ones, a hit
// on 5 ends the scan); the bar toggle (ready or not); the rope, the drum, the
// area's toys. The touch is taken. A hidden toy button takes no tap.
//
// Toy-bar tap: every effect stopped, the room's reset and the area's
// resetPlay, the stage flags cleared, the touch gate closed, "jump_0.mp3",
// the button shaken by (0, 10) in 0.3 s, the move particle restarted at the
// button, then the area's set-up, which opens the gate again (at once, or
// once its toy has arrived).
//
// The toys' timed steps that run on the scene layer carry kToySequenceTag;
// ending them (stopToySequences) stops only those, so the banner routine and
// the bar toggle's release of the busy flag go on.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/timeline/LayoutLoader.h"
#include "framework/AreaScene.h"
#include "framework/Steps.h"
#include "game/kit/AnimalTurn.h"
#include "game/kit/BarToggle.h"
#include "game/kit/Rewards.h"
#include "game/kit/RoomParts.h"
#include "screens/SceneFrame.h"

namespace engine {
class ParticleSystem;
class Timeline;
}  // namespace engine

/// One family of the Celebration's sounds: prefix + (draw % count) + ".mp3".
struct SoundFamily {
    const char* prefix;
    int count;
};

/// A toy the player holds down to play (a rope, a swing): while held, the
/// layout's second timeline loops `animation` and the reaction loop praises;
/// released, it rests on `restFrame`.
struct PullToy {
    engine::Node* button = nullptr;
    const char* animation = "";
    int restFrame = 0;
    bool pulled = false;
};

/// A drum and its sticks. A stick held over the drum starts the drumming
/// (particles, the stick's looping sound, the drum's shake, the patients'
/// dance), which goes on until the finger lifts; the stick then goes back to
/// its rest.
struct DrumStick {
    engine::Node* stick = nullptr;
    engine::Vec2 rest{};
    const char* sound = "";
    bool held = false;
};
struct DrumToy {
    engine::Node* drum = nullptr;
    engine::ParticleSystem* music = nullptr;  // "musicParticle2"
    engine::ParticleSystem* light = nullptr;  // "lightParticle2"
    std::array<DrumStick, 2> sticks{};
    int stickCount = 1;
};

/// An instrument of five keys or strings ("pBtn1".."pBtn5", children of it),
/// each tested in the instrument's own space.
struct KeysToy {
    engine::Node* instrument = nullptr;
    std::array<engine::Node*, 5> keys{};
    engine::ParticleSystem* music = nullptr;  // "musicParticle"
    engine::ParticleSystem* light = nullptr;  // "lightParticle"
};

/// A tool the player takes and works over its target (a watering can, a
/// digger, a hammer): it comes up to `works` with its stage and pulses there
/// while it waits, goes back there when let go early and leaves for `away`
/// once its work is done.
struct HeldTool {
    engine::Node* tool = nullptr;
    engine::Node* target = nullptr;
    engine::Vec2 works{};
    engine::Vec2 away{};
    float scale = 0.5f;                        // its size as it comes up
    float pulseHigh = 0.5f, pulseLow = 0.4f;  // the pulse while it waits
    bool held = false;
};

/// Where a drum stick rests and what it drums.
struct StickRow {
    engine::Vec2 rest;
    const char* sound;
};

/// What one area's playroom differs by.
struct PlayroomRow {
    const char* barFile;                       // the toy bar's timeline
    std::array<const char*, 4> rigs;           // "char_0" (doctor) .. "char_3"
    std::array<SoundFamily, 3> celebration;    // started at once, each its own draw
    bool celebrationStopsEffects;              // every effect stopped first
    std::array<StickRow, 2> sticks;            // "stick", "stick_0"
    int stickCount;
};

/// The row of `area` (2 to 4); another area logs one line and gives area 2's.
const PlayroomRow& playroomRow(int area);

class Playroom : public SceneFrame {
public:
    static constexpr int kToys = 6;
    static constexpr int kTexts = 5;
    static constexpr int kCharacters = 4;
    static constexpr float kReadyAfter = 1.0f;  // from the intro's start
    static constexpr int kToySequenceTag = 0x9a1;
    static constexpr int kRopeRest = 30;                 // the rope's rest frame
    static constexpr engine::Vec2 kPatientHome{412, 356};  // where "char_3" stands

    int area() const { return area_; }
    /// Set from the tap on toy button `toy` until the next toy-bar tap.
    bool stageOpen(int toy) const { return toy >= 0 && toy < kToys && stages_[size_t(toy)]; }
    /// Set while a toy's looping sound plays (a drum's, a rub's).
    bool loopSoundOn() const { return loopSound_; }
    /// The text pop-up shown last by a toy, 0..3 ("text1".."text4").
    int textIndex() const { return textIndex_; }

    engine::Node* toyButton(int i) const { return i >= 0 && i < kToys ? buttons_[size_t(i)] : nullptr; }
    engine::Node* toyBar() const { return bar_; }
    engine::Node* barHandle() const { return toggle_.handle(); }
    /// The bar toggle's state: 1 at build, flipped by each toggle.
    int barState() const { return toggle_.state(); }
    /// The patient whose turn comes next (0 before the intro from no "charS").
    int turnCounter() const { return turns_ ? turns_->counter() : 0; }
    engine::Timeline* barTimeline() const { return barTimeline_.get(); }
    /// "text1".."text5" by index 0..4 (null outside).
    engine::Node* textPopUp(int i) const { return i >= 0 && i < kTexts ? texts_[size_t(i)] : nullptr; }
    engine::Node* characterNode(int i) const;
    /// The timeline the scene plays on character `i` (the second of its rig).
    engine::Timeline* characterTimeline(int i) const;
    engine::Node* turnsCarrier() const { return dumy_; }
    const HintHand& hintHand() const { return hint_; }
    bool isRopePulled() const { return rope_.pulled; }
    bool isStickHeld(int stick = 0) const { return stick >= 0 && stick < 2 && drum_.sticks[size_t(stick)].held; }

    /// The toy-bar tap of button `toy` (what a tap on it runs).
    void toyBarTap(int toy);
    /// The Celebration of the area: (every effect stopped, where the area's
    /// row says so) the three sounds at once.
    void Celebration();

protected:
    explicit Playroom(int area) : area_(area) {}

    const SceneRow& frameRow() const override { return sceneRow(SceneKind::Playing, area_); }
    const PlayroomRow& room() const { return playroomRow(area_); }
    bool buildOwn() final;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) final;
    void touchMovedOwn(const TouchPoint& point) final;
    void touchEndedOwn(const TouchPoint& point) final;

    // ---- what each area writes ----
    // Every room has the rope ("ropeBtn") and the drum (its sticks from the
    // area's row): the room builds and resets them and passes them each touch
    // before the area's own toys; the area sets their stages up.
    /// Looks up the area's own toy nodes and leaves them in their state at build.
    virtual void buildToys() = 0;
    /// Hides and resets the area's own stages (after the room has parked the
    /// hint hand, the texts, the toy sequences, the rope, the drum, "char_3"
    /// and the toys' timeline).
    virtual void resetPlay() = 0;
    /// Sets up stage `toy`; ends by opening the touch gate (at once or later).
    virtual void setUpStage(int toy) = 0;
    /// The area's toys on a touch that passed the toy bar, the bar toggle,
    /// the rope and the drum.
    virtual void toysBegan(const TouchPoint& point) = 0;
    /// The area's toys on a moved and an ended touch, after the room's.
    virtual void toysMoved(const TouchPoint&) {}
    virtual void toysEnded(const TouchPoint&) {}

    // ---- services for the toys ----
    /// The layout's node `name` (any depth); a missing one is logged, null.
    engine::Node* node(const std::string& name) const;
    engine::ParticleSystem* particle(const std::string& name) const;
    static engine::ParticleSystem* particleUnder(engine::Node* parent, const std::string& name);
    /// One draw of the standard generator.
    static long draw();
    /// A fresh text index (draw % 4) shown as its pop-up; returns it.
    int showNewText();
    void hideText(int index);
    /// Hides every text pop-up.
    void hideTexts();
    /// Runs `parts` on the scene layer as a toy sequence.
    void runToySequence(std::initializer_list<engine::FiniteTimeAction*> parts);
    /// Ends every toy sequence of the scene layer, nothing else.
    void stopToySequences();
    /// The praise loop of a held toy, on `held`: forever 1.0 s, a new text
    /// pop-up, every effect stopped and the Celebration, 1.0 s, that pop-up
    /// hidden, 1.0 s. So praise comes 1.0 s after the press, then every 3.0 s.
    void startReactionLoop(engine::Node* held);
    // The shared toys. Each "began" form tests its own box and returns whether
    // it took the touch.
    void buildPull(PullToy& toy, const char* name, const char* animation, int restFrame);
    bool pullBegan(PullToy& toy, const TouchPoint& point);
    void pullEnded(PullToy& toy);
    /// Parks the toy (hidden, its actions stopped, not pulled).
    void resetPull(PullToy& toy);
    // The set-ups of the shared toys: shown with their actions stopped, the
    // toy sequences ended, the hint hand at the toy (the pull toy on its rest
    // frame; the drum's hand at its first stick plus `hint`).
    void setUpPull(PullToy& toy);
    void setUpKeys(KeysToy& toy);
    void setUpDrum(DrumToy& toy, engine::Vec2 hint);
    void resetKeys(KeysToy& toy);
    void buildDrum(DrumToy& toy);
    bool drumBegan(DrumToy& toy, const TouchPoint& point);
    void drumMoved(DrumToy& toy, const TouchPoint& point);
    void drumEnded(DrumToy& toy);
    void resetDrum(DrumToy& toy);
    void buildKeys(KeysToy& toy, const char* name);
    /// Every key whose box holds the point plays (a hit does not end the scan).
    void keysBegan(KeysToy& toy, const TouchPoint& point);
    /// What key `j` (0..4) adds to the shared shake and particles: its sounds.
    virtual void keyPlayed(int) {}
    /// The hint hands a picked stick `stick` hides (the area with a second
    /// hand for its second stick overrides it).
    virtual void stickPicked(int stick) { hint_.hide(); }

    // The held tools. arrive() opens the touch gate once the tool is there.
    void arrive(HeldTool& t);
    void pulse(HeldTool& t);
    /// Takes the tool while `shown` is shown; the hint hand goes to `hint`.
    bool pick(HeldTool& t, engine::Node* shown, engine::Node* hint, const TouchPoint& point);
    /// A tool let go before its work is done: every effect stopped, the loop
    /// sound over, back to where it works, the texts hidden. Nothing when it
    /// is not held.
    void letGo(HeldTool& t);
    /// Its work done: not held, the loop sound over, off to `away`.
    void leave(HeldTool& t);

    /// A held tool follows the finger (the click particle stopped); true when
    /// it is over `zone`, which also hides the hint hand.
    bool dragOnto(engine::Node* tool, engine::Node* zone, const TouchPoint& point);
    /// Starts `file` looped unless a toy's loop sound plays already; true when
    /// it started it.
    bool startLoopSound(const char* file);

    /// The patients' timelines play `animation` (patients 1..3).
    void patientsPlay(const char* animation, bool loop);
    // Null-safe changes made now (a node a layout lacks has been logged).
    static void setShown(engine::Node* node, bool shown);
    static void placeAt(engine::Node* node, engine::Vec2 at);
    static void halt(engine::Node* node);
    static void restart(engine::ParticleSystem* p);
    static void stopParticle(engine::ParticleSystem* p);
    static bool isActive(const engine::ParticleSystem* p);
    /// The point in the space of `node`'s parent, from the touch's world point.
    static engine::Vec2 pointFor(const engine::Node* node, const TouchPoint& point) {
        return inParentOf(node, point.world);
    }
    /// Ends stage `toy` before the next toy-bar tap (a finished picture).
    void closeStage(int toy) {
        if (toy >= 0 && toy < kToys) stages_[size_t(toy)] = false;
    }
    /// The hint hand at `node`'s position plus `offset`.
    void hintAt(const engine::Node* node, engine::Vec2 offset);

    engine::ParticleSystem* moveParticle() const { return frameParticle("moveParticle"); }
    engine::ParticleSystem* clickParticle() const { return frameParticle("click"); }

    HintHand hint_;
    PullToy rope_;
    DrumToy drum_;
    bool loopSound_ = false;
    int textIndex_ = 0;
    std::array<engine::ParticleSystem*, 3> explosions_{};

private:
    void buildCharacters();
    /// What every toy-bar tap puts back before the area's resetPlay.
    void resetRoom();

    int area_;
    std::array<bool, kToys> stages_{};
    std::array<engine::Node*, kToys> buttons_{};
    std::array<engine::Node*, kTexts> texts_{};
    std::array<RoomCharacter, kCharacters> characters_{};
    engine::Node* bar_ = nullptr;
    engine::Node* dumy_ = nullptr;
    engine::RefPtr<engine::Timeline> barTimeline_;
    BarToggle toggle_;
    std::optional<AnimalTurn> turns_;
};

/// The class of one area: `Self` names itself and its area.
template <class Self, int Area>
using PlayroomOf = AreaSceneOf<Self, Playroom, Area>;
