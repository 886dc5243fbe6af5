/*
 * Runs the title scene from loading to the hand-over to the area selection. init loads the layout
 * and its timelines and holds them by counted reference, onEnter puts them on the stage once, and
 * the end of the transition starts the intro, which finishes by opening title taps. A touch is
 * tested against the node boxes one after the other. A tap on the play button removes listeners
 * and stops the layer's actions before the next scene is made.
 */
#include "screens/MainMenu.h"

#include <cstdint>

#include "bridge/AdHelper.h"
#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/loadBanner.h"
#include "screens/GamePlaySceneSelectionCity.h"
#include "screens/SceneFrame.h"
#include "screens/SceneListeners.h"
#include "screens/StoreLinks.h"
#include "screens/mainAd.h"

namespace {

constexpr int kTag = 1000;
constexpr engine::Vec2 kCentre{480, 320};
constexpr const char* kSelection = "sounds/selection.mp3";

engine::UserStore& store() { return *engine::UserStore::getInstance(); }

/// A number from the game's random source, 0 .. n - 1.
long randomBelow(long n) { return engine::Random::getInstance()->lrand48() % n; }

/// Whether `node`'s box holds the world point, taken into the node's parent's space.
bool hit(const engine::Node* node, engine::Vec2 world) {
    // boxHolds answers false for a null or hidden node, so a layout that lacks one of these nodes
    // only makes that spot deaf.
    return SceneFrame::boxHolds(node, SceneFrame::inParentOf(node, world));
}

}  // namespace

// With firstYear 124 and firstDay 10, day 16 of year 124 is not due (16 > 16 fails) and day 17 is.
// Day 2 of year 125 is due at once, because a later year decides alone.
bool MainMenu::reviewDue(int firstMail, int firstYear, int firstDay, int year, int day) {
    if (firstMail != 0) return false;
    // Wide arithmetic: a damaged store may hold any int.
    return year > firstYear || int64_t(day) > int64_t(firstDay) + 6;
}

bool MainMenu::init() {
    if (!loadAd::init()) return false;
    engine::Context::current()->service<engine::TextureCache>().removeAllTextures();
    store().setBoolForKey(keys::bannerAllowed, true);

    touchListener_ = registerSceneListeners(this);
    runBannerRoutine(this);
    setTag(kTag);
    busy_ = false;
    ready_ = false;

    heart_ = engine::ParticleSystem::create("particles/playHeart.plist");
    click_ = engine::ParticleSystem::create("particles/click_1.plist");

    layoutRoot_ = engine::loadLayout("mainMenu.csb");
    layoutTimeline_ = engine::createTimeline("mainMenu.csb");
    engine::Node* root = layoutRoot_.get();
    playBtn_ = engine::findNode(root, "playBtn");
    playTimeline_ = engine::createTimeline("playBtn.csb");
    moreFun_ = engine::findNode(root, "moreFun");
    moreFunTimeline_ = engine::createTimeline("moreFun.csb");
    title_ = engine::findNode(root, "title");
    titleTimeline_ = engine::createTimeline("title.csb");
    if (playBtn_) playParticles_ = engine::findNodeAs<engine::ParticleSystem>(playBtn_, "Particle_1");
    if (playParticles_) playParticles_->stopSystem();
    mainChar_ = engine::findNode(root, "mainChar");
    // Two timelines from the same file, so that one can loop the breathing while the other plays
    // the randomly chosen actions.
    charAction_ = engine::createTimeline("char_doctor.csb");
    charBreathing_ = engine::createTimeline("char_doctor.csb");
    charAction_->play("mainAni", true);
    touchLoc_ = engine::findNode(root, "touchLoc");
    dog_ = engine::findNode(root, "dog");

    playAnimation(dog_, 54, "mainDog/", 0.1f, -1, false);
    reviewPrompt();
    return true;
}

void MainMenu::reviewPrompt() {
    std::tm now = engine::Clock::getInstance()->localTime();
    engine::UserStore& s = store();
    if (!reviewDue(s.getIntegerForKey(keys::FirstMail, 0), s.getIntegerForKey(keys::FirstHour),
                   s.getIntegerForKey(keys::FirstDate), now.tm_year, now.tm_yday))
        return;
    // Stored and flushed before the request, so the prompt counts as used even if the game ends
    // while it is up.
    s.setIntegerForKey(keys::FirstMail, 1);
    s.flush();
    AdHelper::requestReview();
}

void MainMenu::onEnter() {
    // A later entry to the stage skips these steps, since the nodes already have their parents;
    // the base call below still runs.
    if (!entered_) {
        entered_ = true;
        playbackGroundMusic("bg.mp3");
        addSoundButton(60, 540, this);
        for (engine::ParticleSystem* p : {heart_.get(), click_.get()}) {
            p->setPosition(kCentre);
            addChild(p, 6);
            // Stopped right after being added, so nothing shows until a touch moves click_ to its
            // point and restarts it.
            p->stopSystem();
        }

        addChild(layoutRoot_.get(), 0);
        layoutRoot_->runAction(layoutTimeline_.get());
        if (playBtn_) playBtn_->runAction(playTimeline_.get());
        if (moreFun_) moreFun_->runAction(moreFunTimeline_.get());
        if (title_) title_->runAction(titleTimeline_.get());
        if (mainChar_) {
            mainChar_->runAction(charAction_.get());
            mainChar_->runAction(charBreathing_.get());
        }

        blackBand_ = makeBlackBand();
        addChild(blackBand_, kBlackBandZ);

        store().setBoolForKey(keys::bannerAllowed, true);
        promotion_ = mainAd::createmainAd(nullptr, this);
        // onTouchBegan refuses touches while this is true. Writing false here keeps a value left
        // over from an earlier run from blocking the scene.
        store().setBoolForKey(keys::isAdShowing, false);
        store().setBoolForKey(keys::isOnMain, true);
        setScaleY(1.0f);
        if (promotion_) addChild(promotion_, 30);
        setSceneScale(this);
    }
    loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    startIntro();
}

void MainMenu::startIntro() {
    using engine::CallFunc;
    using engine::DelayTime;
    using engine::RepeatForever;
    using engine::Sequence;

    // The welcome sound comes at 1.0 s and the entrance clips at 1.4 s. At 1.4 + 1.66 = 3.06 s the
    // play button changes to its looping clip and ready_ opens title taps.
    runAction(Sequence::create({
        DelayTime::create(1.0f),
        CallFunc::create([this] { playEffect("sounds/welcome.mp3", false); }),
        DelayTime::create(0.4f),
        CallFunc::create([this] {
            moreFunTimeline_->play("inComing", false);
            titleTimeline_->play("inComing", false);
            playTimeline_->play("inComing", false);
        }),
        DelayTime::create(1.66f),
        CallFunc::create([this] {
            playTimeline_->play("stay", true);
            ready_ = true;
        }),
    }));
    charBreathing_->play("breathing", true);
    // The delay comes first, so the first action plays at 2.0 s and the next ones every 2.0 + 3.66
    // = 5.66 s. randomBelow(6) + 1 gives the clips "action1" to "action6".
    runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(2.0f),
        CallFunc::create([this] { charAction_->play("action" + std::to_string(randomBelow(6) + 1), false); }),
        DelayTime::create(3.66f),
    })));
    // First at 1.0 s, then every 3.66 s. These clips count from 0, "tAction_0" to "tAction_2", so
    // nothing is added to the random number.
    runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(1.0f),
        CallFunc::create([this] { layoutTimeline_->play("tAction_" + std::to_string(randomBelow(3)), false); }),
        DelayTime::create(2.66f),
    })));
}

engine::Vec2 MainMenu::layerPoint(engine::Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool MainMenu::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Read from the store again at each touch, so busy_ follows the popup's present state and not
    // that of an earlier touch.
    busy_ = store().getBoolForKey(keys::isAdShowing, false);
    if (!isSceneTouchEnable() || busy_) return false;

    engine::Vec2 world = touch->getLocation();
    // The click particles are children of this layer and need a point in its space, while hit
    // starts from the world point and converts it for each node.
    engine::Vec2 point = layerPoint(touch);
    click_->setPosition(point);
    click_->resetSystem();

    if (hit(moreFun_, world)) {
        stopAllEffect();
        playEffect(kSelection, false);
        engine::openURL(storelinks::kDeveloperPage);
        // A tap on both buttons goes on to the play button.
    }
    if (hit(playBtn_, world)) {
        takePlayButton();
        // The scene is being left, so the title and touchLoc_ checks below must not start anything
        // new on it.
        return false;
    }
    if (hit(title_, world) && ready_) {
        // Further title taps do nothing until the delay has run, which keeps the welcome sound
        // from being restarted by quick tapping. The delay runs on title_ and not on the layer.
        ready_ = false;
        playEffect("welcome.mp3", false);
        title_->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kTitleRest), engine::CallFunc::create([this] { ready_ = true; })}));
    }
    if (hit(touchLoc_, world)) layoutTimeline_->play("tAction_" + std::to_string(randomBelow(3)), false);
    return true;
}

void MainMenu::takePlayButton() {
    stopAllEffect();
    playEffect(kSelection, false);
    busy_ = true;
    playTimeline_->play("outGoing", false);
    if (playParticles_) playParticles_->resetSystem();
    store().setBoolForKey(keys::firstLoad, false);

    // Has to happen before the next scene is created: that scene registers its own listeners while
    // it is built, and a later removal would take them away too.
    engine::EventDispatcher::getInstance()->removeAllEventListeners();
    // Ends the intro sequence and both endless loops, all of which run on this layer and whose
    // callbacks use its members. The "outGoing" clip is run by the play button, so it is not among
    // them.
    stopAllActions();
    stopAllEffect();
    loadBannerAd(this);
    store().setBoolForKey(keys::isOnMain, false);
    // The stopAllEffect above also cut the selection sound started at the top, so it is started
    // again to be heard during the scene change.
    playEffect(kSelection, false);
    runScene(GamePlaySceneSelectionCity::createScene());
}

void MainMenu::onTouchMoved(engine::Touch* touch, engine::Event*) { (void)layerPoint(touch); }

void MainMenu::onTouchEnded(engine::Touch*, engine::Event*) {}

void MainMenu::onTouchCancelled(engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); }

void MainMenu::onAcceleration(engine::Acceleration*, engine::Event*) {}
