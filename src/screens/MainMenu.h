#pragma once
// The title scene: the doctor, the dog, the title, the play and more-games
// buttons, and the promotion layer over them. It asks for a store review once,
// a week after the first launch (or in a later year), and leads to the area
// selection through the play button.
//
// Build step (init): texture cache emptied; "bannerAllowed" true; tilt and
// swallowing touch listeners; the banner routine now and every 0.5 s; tag
// 1000; particles, the layout "mainMenu.csb" and the timelines of its buttons,
// title and character; the dog's 54-frame loop; the review prompt.
// Stage entry (onEnter): music "bg.mp3", the sound button at (60, 540), the
// particles parked, the layout added with its timelines running, the black
// band, the promotion layer at z 30, "isAdShowing" false, "isOnMain" true.
// Intro (onEnterTransitionDidFinish): the opening sequence (title taps are
// taken from 3.06 s on), breathing, and the character's and title's loops.
//
// Touches are refused while the touch gate is closed or the stored
// "isAdShowing" is true (a promotion popup is up).
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/timeline/Timeline.h"
#include "framework/SceneFactory.h"
#include "framework/loadAd.h"

namespace engine {
class Event;
class Node;
class Sprite;
class Touch;
class TouchListener;
struct Acceleration;
}  // namespace engine

class mainAd;

class MainMenu : public loadAd {
public:
    /// The factory: the bases constructed (touch gate open, sound settings
    /// read), then the build step; null when the layer cannot be set up.
    static MainMenu* create() { return createLayer<MainMenu>(); }
    /// A new engine scene holding one new title layer.
    static engine::Scene* createScene() { return createSceneWith<MainMenu>(); }

    bool init() override;
    /// The stage entry; its steps run once.
    void onEnter() override;
    /// The intro sequence, once the fade that brings the scene in has ended.
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    /// Converts the point and does nothing with it.
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    void onAcceleration(engine::Acceleration* acceleration, engine::Event* event);

    /// The review rule: with "FirstMail" still 0, a launch in a later year than
    /// "FirstHour" (years since 1900) or more than 6 days after "FirstDate" (day
    /// of the year, 0-based) in the same year prompts. Exposed for tests.
    static bool reviewDue(int firstMail, int firstYear, int firstDay, int year, int day);

    // ---- what the scene holds (tests and the promotion layer) ----
    mainAd* promotionLayer() const { return promotion_; }
    bool isBusy() const { return busy_; }
    /// True while a tap on the title is taken.
    bool isReady() const { return ready_; }
    engine::Node* layoutRoot() const { return layoutRoot_.get(); }
    engine::Node* playButton() const { return playBtn_; }
    engine::Node* moreGamesButton() const { return moreFun_; }
    engine::Node* titleNode() const { return title_; }
    engine::Node* character() const { return mainChar_; }
    engine::Node* characterTouchZone() const { return touchLoc_; }
    engine::Node* dog() const { return dog_; }
    engine::Timeline* layoutTimeline() const { return layoutTimeline_.get(); }
    engine::Timeline* playTimeline() const { return playTimeline_.get(); }
    engine::Timeline* characterActionTimeline() const { return charAction_.get(); }
    engine::Timeline* characterBreathingTimeline() const { return charBreathing_.get(); }
    engine::ParticleSystem* clickParticles() const { return click_.get(); }
    engine::ParticleSystem* playParticles() const { return playParticles_; }

    /// The opening sequence's length: title taps are taken from then on.
    static constexpr float kOpeningSeconds = 1.0f + 0.4f + 1.66f;
    /// How long the title stays deaf after a tap.
    static constexpr float kTitleRest = 1.0f;

private:
    void reviewPrompt();
    void startIntro();
    void takePlayButton();
    engine::Vec2 layerPoint(engine::Touch* touch) const;

    engine::TouchListener* touchListener_ = nullptr;  // the dispatcher keeps it
    mainAd* promotion_ = nullptr;                      // child of this layer
    engine::Sprite* blackBand_ = nullptr;
    // Made in the build step, added in the stage entry: held until then (and on).
    engine::RefPtr<engine::Node> layoutRoot_;
    engine::RefPtr<engine::Timeline> layoutTimeline_;
    engine::RefPtr<engine::Timeline> moreFunTimeline_;
    engine::RefPtr<engine::Timeline> playTimeline_;
    engine::RefPtr<engine::Timeline> titleTimeline_;
    engine::RefPtr<engine::Timeline> charAction_;
    engine::RefPtr<engine::Timeline> charBreathing_;
    engine::RefPtr<engine::ParticleSystem> heart_;
    engine::RefPtr<engine::ParticleSystem> click_;
    engine::ParticleSystem* playParticles_ = nullptr;  // inside the play button
    engine::Node* playBtn_ = nullptr;
    engine::Node* moreFun_ = nullptr;
    engine::Node* title_ = nullptr;
    engine::Node* mainChar_ = nullptr;
    engine::Node* touchLoc_ = nullptr;
    engine::Node* dog_ = nullptr;
    bool busy_ = false;
    bool ready_ = false;
    bool entered_ = false;
};
