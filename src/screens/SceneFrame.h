#pragma once
// The scene frame: what every game scene class repeats around its own game,
// written once. A scene class derives from SceneClass<Self> (below), names its
// row of the kind tables (screens/SceneKinds.h) and fills in the hooks it
// needs; the frame keeps the order of its own steps.
//
// Build step (init), in this order: the layer's own set-up (false ends it);
// the texture cache emptied; accelerometer on with a tilt listener; the
// swallowing one-by-one touch listener bound to the four handlers; the banner
// routine once and then every 0.5 s on this layer; the black band; the busy and
// ready flags cleared and the row's hand-over value read, then
// buildFirstMembers(); the frame particles of the row's set; the layout root
// and its two timelines ("ani" looped on the first); the home, next (not in the
// dress-up scenes) and capture sprites (named "homeBtn", "nextBtn",
// "captureBtn"; the sound button is "soundBtn"); the photo frame; buildOwn().
//
// Stage entry (onEnter), in this order: enterBeforeFrame(); home button; capture
// button; sound button; next button; frame particles parked and stopped; the
// layout root added running both timelines; enterAfterLayout(); the exit layer;
// enterOwn(); the engine layer's own stage entry.
//
// Intro (onEnterTransitionDidFinish): runs once the fade that brings the scene
// in has ended; the frame calls introSequence().
//
// Touches: touch-began refuses (returns false, so no moved or ended follow)
// while the touch gate is closed or the busy flag is set; then the home, next
// and capture buttons, each only while visible and holding the layer point
// (a button at scale 0 has an empty box); a hit runs its branch and returns
// false. Otherwise touchBeganOwn() decides. Moved and ended go to
// touchMovedOwn() and touchEndedOwn(); a cancelled touch is an ended one.
//
// Ownership: the scene graph owns every node; the frame keeps references to
// what it makes in the build step until the stage entry adds it (the pool
// would free it in between), and to its particle systems for its whole life.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "framework/SceneFactory.h"
#include "framework/loadAd.h"
#include "screens/ItemFlight.h"
#include "screens/PhotoFrame.h"
#include "screens/SceneKinds.h"

namespace engine {
class Event;
class Touch;
struct Acceleration;
}  // namespace engine

class exitMenu;

/// The black band: "black.png" from (0, 640) up, anchor (0, 0), scale
/// (9.8, 10), covering the strip above the design area. Added at kBlackBandZ.
engine::Sprite* makeBlackBand();
inline constexpr int kBlackBandZ = 20;

/// Where a touch is: the world (GL) point and the same point in the scene
/// layer's space.
struct TouchPoint {
    engine::Vec2 world;
    engine::Vec2 layer;
};

class SceneFrame : public loadAd {
public:
    ~SceneFrame() override;

    /// The build step. Returns false only when the layer's own set-up fails.
    bool init() final;
    /// The stage entry (see the order above). Runs its frame steps once.
    void onEnter() final;
    /// The intro: the engine layer's own step, then introSequence().
    void onEnterTransitionDidFinish() final;
    /// The class name of the row ("GamePlaySceneTreatment3").
    const char* typeName() const override;

    /// The four touch handlers the touch listener is bound to.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    /// The tilt handler: does nothing.
    void onAcceleration(engine::Acceleration* acceleration, engine::Event* event);

    /// The leave sequence to the scene `target` makes: every listener of the
    /// event dispatcher removed (not only this scene's), every action of this
    /// layer and of every node below it stopped (the banner routine, a pending
    /// hand-over and the sequences of tools and buttons die with them, so none
    /// plays a sound or runs a call-back during the fade), every sound effect
    /// stopped, "sounds/selection.mp3" played, the
    /// interstitial asked for when `askInterstitial`, and only then the target
    /// made and handed to runScene (0.5 s fade), so the new scene's listener,
    /// registered by its build step, survives. Only the first leave of a scene
    /// takes effect; later ones are ignored.
    void leaveTo(SceneFactory target, bool askInterstitial = false);
    /// The home and next branches: leaveTo the row's targets (next with the
    /// kind's interstitial request). Next does nothing when the row has none.
    void leaveHome();
    void leaveNext();
    bool isLeaving() const { return leaving_; }

    /// The item flight: the picture `path` flies from `start` to `target`
    /// (positions taken to world space through their parents), with the trail
    /// ("moveParticle") moving along in 0.7 s, the burst ("endScene") from the
    /// arrival for 1.0 s, "applyItem.mp3", the flight scales of the row, and the
    /// touch gate closed; on arrival applyItem(record). Flights may overlap.
    /// The trail stops on arrival unless trailStopsOnArrival() says otherwise.
    void updateTexture(int category, const std::string& path, engine::Sprite* start, engine::Sprite* target,
                       int itemIndex);
    /// The capture flow, as the capture button starts it: touch gate closed,
    /// "sounds/camera.mp3" and "sounds/completion.mp3", home, capture and sound
    /// buttons hidden (and setCaptureHidden(true)), this layer at scale 1, the
    /// texture cache emptied, then the screen captured into
    /// "GalleryImageName.png" of the writable folder with onScreenShot as its
    /// completion.
    void captureScreen();
    /// The capture's file name in the writable folder.
    static constexpr const char* kCaptureFile = "GalleryImageName.png";
    /// The capture completion: the banner squeeze applied again; on success the
    /// photo frame plays "snap", shows the new file, and the touch gate opens
    /// 3.5 s later; on failure the gate opens 0.2 s later and the buttons the
    /// capture hid are shown again with it (restoreAfterCapture). `path` is not
    /// used: the picture is read again from the writable folder.
    void onScreenShot(bool succeeded, const std::string& path);
    /// Shows the home, capture and sound buttons again, then
    /// setCaptureHidden(false). The dress-up photo frame's save and close
    /// buttons call it too.
    void restoreAfterCapture();

    // ---- what the frame holds ----
    const SceneRow& row() const { return *row_; }
    const KindRow& kind() const { return kindRow(row_->kind); }
    bool isBusy() const { return busy_; }
    bool isReady() const { return ready_; }
    /// The hand-over value the build step read ("charS" or "level"; 0 when
    /// the row reads none), already brought into its range.
    int handOver() const { return handOver_; }
    engine::Node* layoutRoot() const { return layoutRoot_.get(); }
    engine::Timeline* layoutTimeline() const { return layoutTimeline_.get(); }
    engine::Timeline* secondLayoutTimeline() const { return secondTimeline_.get(); }
    engine::Sprite* homeButton() const { return home_.get(); }
    /// Null in the dress-up scenes.
    engine::Sprite* nextButton() const { return next_.get(); }
    engine::Sprite* captureButton() const { return capture_.get(); }
    engine::Sprite* blackBand() const { return blackBand_; }
    const PhotoFrame& photoFrame() const { return photo_; }
    exitMenu* exitLayer() const { return exitLayer_; }
    engine::TouchListener* touchListener() const { return touchListener_.get(); }
    /// The frame particle `name` ("click", "moveParticle", ...), or null when
    /// the row's set has none of that name.
    engine::ParticleSystem* frameParticle(const std::string& name) const;
    /// Makes the next button visible at scale 1 (what an end sequence ends with).
    void showNextButton();

    /// Whether `node`'s bounding box (in its parent's space) holds `point`,
    /// given in that parent's space. False for a null or invisible node.
    static bool boxHolds(const engine::Node* node, engine::Vec2 point);
    /// `world` in the space of `node`'s parent (as given when it has none).
    static engine::Vec2 inParentOf(const engine::Node* node, engine::Vec2 world);
    /// Whether `node`'s bounding box holds the world point `world` taken into
    /// the space of `node`'s parent, shown or not. False for a null node.
    static bool parentBoxHolds(const engine::Node* node, engine::Vec2 world);
    /// Whether the bounding boxes of `a` and `b`, each in its parent's space,
    /// meet (edges touching count), shown or not. False for a null node.
    static bool boxesMeet(const engine::Node* a, const engine::Node* b);

protected:
    SceneFrame() = default;

    /// The row of this class.
    virtual const SceneRow& frameRow() const = 0;

    // ---- hooks; the defaults do nothing ----
    /// Build step 7: the kind's first members (flags and hand-over value are set).
    virtual void buildFirstMembers() {}
    /// Build step 12: the kind's own build; false fails the build step.
    virtual bool buildOwn() { return true; }
    /// Stage entry, before the home button is placed.
    virtual void enterBeforeFrame() {}
    /// Stage entry, right after the layout root is added.
    virtual void enterAfterLayout() {}
    /// Stage entry, after the exit layer (the reception's crying sound).
    virtual void enterOwn() {}
    /// The kind's intro sequence.
    virtual void introSequence() {}
    /// The kind's own objects, once the frame buttons missed. The result claims
    /// the touch (true: moved and ended follow). Default: true.
    virtual bool touchBeganOwn(const TouchPoint& point);
    virtual void touchMovedOwn(const TouchPoint& point) {}
    virtual void touchEndedOwn(const TouchPoint& point) {}
    /// The apply callback of the item flight. Default: the target shown with
    /// the item's picture, the flying picture removed, the touch gate opened.
    virtual void applyItem(const ItemFlight& flight);
    /// The capture flow hides (true) or shows again (false) the kind's own
    /// panels and buttons.
    virtual void setCaptureHidden(bool hidden) {}
    /// Whether the item flight's trail stops when it arrives (true: the
    /// default) or goes on with the arrival burst and stops with it 1.0 s later.
    virtual bool trailStopsOnArrival() const { return true; }

    void setBusy(bool busy) { busy_ = busy; }
    void setReady(bool ready) { ready_ = ready; }

private:
    TouchPoint touchPoint(engine::Touch* touch) const;
    void readHandOver();
    void buildParticles();
    void buildLayout();
    void buildButtons();
    void enterButtons();
    void parkParticles();
    void addExitLayer();
    bool buttonTakes(const engine::Sprite* button, engine::Vec2 layerPoint) const;

    struct NamedParticle {
        std::string name;
        engine::RefPtr<engine::ParticleSystem> system;
    };

    const SceneRow* row_ = nullptr;
    bool busy_ = false;
    bool ready_ = false;
    bool entered_ = false;
    bool leaving_ = false;
    int handOver_ = 0;
    engine::RefPtr<engine::TouchListener> touchListener_;  // kept: the dispatcher drops it on a leave
    engine::Sprite* blackBand_ = nullptr;
    std::vector<NamedParticle> particles_;
    engine::RefPtr<engine::Node> layoutRoot_;
    engine::RefPtr<engine::Timeline> layoutTimeline_;
    engine::RefPtr<engine::Timeline> secondTimeline_;
    engine::RefPtr<engine::Sprite> home_;
    engine::RefPtr<engine::Sprite> next_;
    engine::RefPtr<engine::Sprite> capture_;
    PhotoFrame photo_;
    exitMenu* exitLayer_ = nullptr;
};

/// The base of a scene class: its static create() and createScene() for the
/// class `Self`, which names its row in frameRow().
///
///     class GamePlaySceneTreatment3 : public SceneClass<GamePlaySceneTreatment3> {
///         const SceneRow& frameRow() const override { return sceneRow(SceneKind::Treatment, 3); }
///         ...
///     };
template <class Self>
class SceneClass : public SceneFrame {
public:
    /// The factory: allocation that does not throw, the bases constructed, the
    /// build step; null (and nothing kept) when the build step fails.
    static Self* create() { return createLayer<Self>(); }
    /// A new engine scene holding one new layer of Self (none when create fails).
    static engine::Scene* createScene() { return createSceneWith<Self>(); }
};
