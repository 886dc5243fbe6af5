/*
 * Runs the title scene's promotion popups from cached settings, timers and two request
 * completions. init loads the main layout under a start-up lock, then either builds the plain exit
 * popup at once or leaves that choice to the exit request. Taps enter through onTouchBegan and
 * back-key releases through onKeyReleased; both choose an action from the popup flags, and the
 * closing actions reopen the touch gate through after. exitShown_, adShown_ and privacyShown_ are
 * the shared state: storeAdShowing folds them into one stored setting, so a changed flag needs
 * that call to reach the title scene.
 */
#include "screens/mainAd.h"

#include <algorithm>
#include <cmath>

#include "core/GameLog.h"
#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/ExitRequest.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/loadBanner.h"
#include "screens/PromotionText.h"
#include "screens/SceneFrame.h"
#include "screens/StoreLinks.h"

namespace {

constexpr int kTag = 1000;
constexpr engine::Vec2 kCentre{480, 320};
constexpr float kPopupZ = 20;       // global z-order of the popup layouts
constexpr float kPopupSeconds = 0.5f;
constexpr int kFullOpacity = 251;    // an ad popup at least this opaque is up
constexpr int kBackKeyPriority = 3;

engine::UserStore& store() { return *engine::UserStore::getInstance(); }

/// Whether `node`'s box holds the world point, taken into the node's parent's space.
bool hit(const engine::Node* node, engine::Vec2 world) {
    return SceneFrame::boxHolds(node, SceneFrame::inParentOf(node, world));
}

// Needs both visibility and opacity, so an ad still fading below 251 takes no taps and is passed
// over by the back key. A null node counts as down.
bool isUp(const engine::Node* node) { return node && node->isVisible() && node->getOpacity() >= kFullOpacity; }

/// A popup layout as the layer shows them: centred, above the title scene.
engine::Node* loadPopupLayout(engine::Node* into, const char* file, engine::Timeline*& timeline) {
    engine::Node* root = engine::loadLayout(file);
    root->setPosition(kCentre);
    root->setAnchorPoint({0.5f, 0.5f});
    root->setGlobalZOrder(kPopupZ);
    into->addChild(root, 0);
    // The timeline comes from the same file as the nodes and is held at frame 0, so the popup
    // stays in its first frame until a caller plays one of the named animations.
    timeline = engine::createTimeline(file);
    root->runAction(timeline);
    timeline->gotoFrameAndPause(0);
    return root;
}

/// Gives `sprite` the whole of `texture`.
void showWhole(engine::Sprite* sprite, engine::Texture* texture) {
    sprite->setTexture(texture);
    sprite->setTextureRect(engine::Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())));
}

}  // namespace

// ------------------------------------------------------------------ build step

bool mainAd::init(engine::Menu* menu, engine::Layer* layer) {
    if (!loadAd::init()) return false;
    parentLayer_ = layer;
    menu_ = menu;
    ruleList_.clear();
    exitList_.clear();
    thumbIds_ = {};
    adAppId_.clear();
    exitIds_ = {};

    // Read before the layout is loaded: these flags decide below which sprites start hidden and
    // whether an exit request is sent at all.
    exitImageReady_ = readFlag(keys::downloadExitImageComplete);
    adImageReady_ = readFlag(keys::downloadAdImageComplete);
    thumbReady_ = readFlag(keys::downloadThumbImageComplete);

    touchListener_ = engine::TouchListener::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    engine::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(touchListener_, this);

    // The three popup flags are still false here, so this clears a true left in the store by an
    // earlier run, for instance when "yes" ended the application with the exit popup up.
    storeAdShowing();
    runBannerRoutine(this);
    setTag(kTag);

    privacyPending_ = true;
    useCase_ = load_ = show_ = 0;
    exitShown_ = false;
    adShown_ = false;
    firstRule_ = false;
    // Together with firstRule_ false this is the one combination for which setPrivacyButtonByRules
    // hides the button, so it stays hidden by the rules until a rule list says otherwise.
    secondRule_ = true;
    privacyShown_ = false;

    layoutRoot_ = loadPopupLayout(this, "mainAd.csb", layoutTimeline_);
    ad_ = engine::findNodeAs<engine::Sprite>(layoutRoot_, "ad");
    if (ad_) adCross_ = engine::findNode(ad_, "cross");
    newImg_ = engine::findNodeAs<engine::Sprite>(layoutRoot_, "newImg");
    if (newImg_) newAppImages_ = engine::findNode(newImg_, "newAppImages");
    privacyBtn_ = engine::findNode(layoutRoot_, "privacyBtn");
    // The ad and the modal each have a child named "cross", so each is looked up below its own
    // parent.
    if (engine::Node* modal = engine::findNode(layoutRoot_, "modal")) {
        privacyCross_ = engine::findNode(modal, "cross");
        link_ = engine::findNode(modal, "link");
        privacyOk_ = engine::findNode(modal, "btnOk");
    }
    if (link_) link_->setPositionX(link_->getPositionX() + 6);
    // Without a downloaded picture the ad is hidden and also made transparent; either is enough
    // for isUp to report it as down.
    if (!adImageReady_ && ad_) {
        ad_->setVisible(false);
        ad_->setOpacity(0);
    }
    if (!thumbReady_ && newImg_) {
        newImg_->setVisible(false);
        newImg_->setOpacity(0);
    }

    // Two separate locks: startupLock_ makes this layer ignore touches altogether, while the gate
    // is the one that openGate and the popup actions also switch. The timer lifts both after 4 s,
    // but an exit popup that is up by then keeps the gate closed.
    startupLock_ = true;
    disableSceneTouch();
    after(4.0f, [this] {
        startupLock_ = false;
        openGate();
    });

    ruleList_ = store().getStringForKey(keys::rulesMetaResponce, keys::kNoData);
    if (ruleList_ != keys::kNoData) sendRequest(&mainAd::onHttpRequestCompleted);

    backKeySeen_ = false;
    // Has to be set before the branch below, because loadDefault2 clears it. Without an exit
    // picture the lock and the closed gate therefore end before init returns, not after 4 s.
    startupLock_ = true;
    exitRow_ = 0;
    exitList_ = store().getStringForKey(keys::rulesExitMetaResponce, "");
    if (!exitImageReady_)
        loadDefault2();
    else
        sendRequest(&mainAd::onHttpRequestCompleted2);
    return true;
}

void mainAd::onExit() {
    // Uses the same Node pointer that sendRequest sets as owner, so both requests of this layer
    // match. It comes before the base onExit, while the layer is still whole.
    engine::HttpClient::getInstance()->cancelAllForOwner(static_cast<engine::Node*>(this));
    loadAd::onExit();
}

// A running layer is not enough: its scene may already be on the way out, and a completion
// arriving then would build popups in a scene being left.
bool mainAd::isLive() const {
    engine::Scene* scene = getScene();
    return isRunning() && scene && !scene->isLeaving();
}

void mainAd::sendRequest(void (mainAd::*completion)(engine::HttpClient*, engine::HttpResponse*)) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl("");
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setTag(kRequestTag);
    request->setOwner(static_cast<engine::Node*>(this));
    request->setResponseCallback(
        [this, completion](engine::HttpClient* client, engine::HttpResponse* response) { (this->*completion)(client, response); });
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->send(request);
    client->setTimeoutForConnect(4);
}

bool mainAd::readFlag(const char* key) {
    engine::UserStore& s = store();
    engine::StoreType type;
    // A setting that was never written has no type and counts as false, without a log line.
    if (!s.getType(key, type)) return false;
    if (type != engine::StoreType::String) return s.getBoolForKey(key, false);
    // The Java side may keep its flags as text.
    std::string text = s.getStringForKey(key);
    if (text == "true") return true;
    if (text != "false") gameLog("setting '%s' is not a flag; taken as false", key);
    return false;
}

engine::Texture* mainAd::settingPicture(const char* key, engine::Size min) {
    // A missing setting is passed on as kNoData, so loadWritablePicture decides about that case
    // too.
    engine::Texture* picture = promotion::loadWritablePicture(store().getStringForKey(key, keys::kNoData),
                                                              engine::FileUtils::getInstance()->getWritablePath());
    // A smaller picture would leave its popup or cells partly empty (a 1x1 ad
    // shows nothing, not even its cross, yet counts as up).
    const int minWide = std::max(1, int(std::ceil(min.width))), minHigh = std::max(1, int(std::ceil(min.height)));
    // The minimum is rounded up and is at least 1: a content size of 300.5 asks for 301 pixels,
    // and a size of 0 still asks for 1. Both edges have to reach their minimum.
    if (picture && (picture->getPixelsWide() < minWide || picture->getPixelsHigh() < minHigh)) {
        gameLog("promotion picture of '%s' is %dx%d, smaller than its %dx%d cells; not used", key,
                picture->getPixelsWide(), picture->getPixelsHigh(), minWide, minHigh);
        return nullptr;
    }
    return picture;
}

// ---------------------------------------------------------------- small steps

void mainAd::storeAdShowing() { store().setBoolForKey(keys::isAdShowing, adShown_ || privacyShown_ || exitShown_); }

void mainAd::openGate() {
    // The exit popup keeps the gate closed for as long as it is up.
    if (!exitShown_) enableSceneTouch();
}

void mainAd::after(float seconds, std::function<void()> step) {
    // The delay is an action of this layer itself, and the steps passed in capture this, so they
    // depend on the layer that runs them.
    runAction(engine::Sequence::create({engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(step))}));
}

void mainAd::setPrivacyButtonByRules() {
    // Hidden only when firstRule_ is false and secondRule_ is true; the other three combinations
    // show it.
    if (privacyBtn_) privacyBtn_->setVisible(firstRule_ || !secondRule_);
}

void mainAd::setThumbnailCell(int index) {
    static constexpr engine::Vec2 kCells[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // The mask keeps the index inside the table. Index 2 gives cell {0, 1}, which is the 150x150
    // square at x 0, y 150 of the picture.
    engine::Vec2 cell = kCells[index & 3];
    if (newImg_) newImg_->setTextureRect(engine::Rect(cell.x * kCellSize, cell.y * kCellSize, kCellSize, kCellSize));
}

void mainAd::pickExitRow() {
    // exitRow_ is kept because exitTests needs it to match a tapped cell with its app id. Row 1
    // puts both cells at y 200, the left one at x 0 and the right one at x 200. Callers make sure
    // that both cells exist.
    exitRow_ = int(engine::Random::getInstance()->lrand48() % 2);
    float y = float(exitRow_ * kExitCellSize);
    exitCell1_->setTextureRect(engine::Rect(0, y, kExitCellSize, kExitCellSize));
    exitCell2_->setTextureRect(engine::Rect(kExitCellSize, y, kExitCellSize, kExitCellSize));
}

// ---------------------------------------------------------------- completions

void mainAd::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!isLive()) return;
    if (!response || response->getResponseCode() != 200) return;

    // Read again instead of using ruleList_, so the rules applied are those stored when the
    // response arrives, not those found by init.
    std::string text = store().getStringForKey(keys::rulesMetaResponce);
    if (text.empty() || text == keys::kNoData) {
        if (newImg_) newImg_->setOpacity(0);
        if (privacyBtn_) privacyBtn_->setVisible(false);
        openGate();
        privacyShown_ = true;
        storeAdShowing();
        after(0.1f, [this] { layoutTimeline_->play("policyInComing", false); });
        return;
    }
    applyRules(text);

    if (thumbReady_ && newImg_) {
        // The picture is a 2 by 2 sheet of 150-pixel cells, so it has to be at least 300x300. If
        // it is refused, the thumbnail is left as it was and the stepping does not start.
        if (engine::Texture* picture = settingPicture(keys::newImagePath, engine::Size(2 * kCellSize, 2 * kCellSize))) {
            newImg_->setTexture(picture);
            newImg_->setTextureRect(engine::Rect(0, kCellSize, kCellSize, kCellSize));
            thumbIndex_ = 0;
            newImg_->setVisible(true);
            newImg_->setOpacity(255);
            if (newAppImages_) {
                newAppImages_->setPosition(75.9f, 85.76f);
                newAppImages_->setVisible(true);
                newAppImages_->setOpacity(255);
            }
            animateNewApps();
        }
    }

    // With both flags true neither branch runs and the button keeps the visibility it had.
    if (privacyBtn_) {
        if (firstRule_ && !secondRule_) privacyBtn_->setVisible(true);
        else if (!firstRule_) privacyBtn_->setVisible(false);
    }

    if (adImageReady_ && ad_) {
        if (engine::Texture* picture = settingPicture(keys::adImagePath, ad_->getContentSize())) {
            showWhole(ad_, picture);
            openGate();
            // The flags choose at most one popup: secondRule_ false brings in the ad, secondRule_
            // true with firstRule_ false brings in the privacy popup, and both true brings in
            // neither. The flag is set at once although the animation starts 0.1 s later, so the
            // stored setting already covers the wait.
            if (!secondRule_) {
                adShown_ = true;
                after(0.1f, [this] { layoutTimeline_->play("adIncoming", false); });
            } else if (!firstRule_) {
                privacyShown_ = true;
                after(0.1f, [this] { layoutTimeline_->play("policyInComing", false); });
            }
        }
    }
    storeAdShowing();
}

void mainAd::readRuleNumber(const std::optional<int>& value, const char* key, int bootDefault, int& member) {
    // Without a number only the member gets the default. The stored setting keeps its earlier
    // value, because just a parsed number is written back. For example, an unreadable load rule
    // makes load_ 5 and leaves the setting alone.
    if (!value) {
        gameLog("promotion rule '%s' is not a number; it stays %d", key, bootDefault);
        member = bootDefault;
        return;
    }
    member = *value;
    store().setIntegerForKey(key, member);
}

void mainAd::applyRules(const std::string& text) {
    ruleList_ = text;
    promotion::Rules rules = promotion::parseRules(text, thumbIds_);
    firstRule_ = rules.firstFlag;
    secondRule_ = rules.secondFlag;
    readRuleNumber(rules.useCase, keys::useCase, 2, useCase_);
    readRuleNumber(rules.load, keys::load, 5, load_);
    readRuleNumber(rules.show, keys::show, 1, show_);
    thumbIds_ = rules.thumbIds;
    adAppId_ = rules.adAppId;
}

void mainAd::onHttpRequestCompleted2(engine::HttpClient*, engine::HttpResponse* response) {
    // An existing exit popup is never built twice: loadDefault2 has the same guard, so whichever
    // path comes first wins.
    if (!isLive() || exitRoot_) return;
    if (!response || response->getResponseCode() != 200 || !exitImageReady_) {
        loadDefault2();
        return;
    }
    exitList_ = store().getStringForKey(keys::rulesExitMetaResponce);

    exitRoot_ = loadPopupLayout(this, "exitMenuLand.csb", exitTimeline_);
    // The exit popup is ready, so this layer starts to look at touches. The gate is left alone
    // here; until it opens, onTouchBegan passes taps to exitTests only.
    startupLock_ = false;
    exitText_ = engine::findNode(exitRoot_, "text");
    if (exitText_) {
        rateBtn_ = engine::findNode(exitText_, "rateus");
        exitYes_ = engine::findNode(exitText_, "yes");
        exitNo_ = engine::findNode(exitText_, "no");
        exitCell1_ = engine::findNodeAs<engine::Sprite>(exitText_, "exitAd_0");
        exitCell2_ = engine::findNodeAs<engine::Sprite>(exitText_, "exitAd_1");
    }
    exitIds_ = promotion::parseExitIds(exitList_);

    exitShown_ = false;
    startupLock_ = false;
    makeBackKeyListener();

    // Both cells must exist before the picture is loaded, since the lines below and pickExitRow
    // use them without a test. The sheet holds 2 by 2 cells of 200 pixels, so it must be at least
    // 400x400.
    engine::Texture* picture = exitCell1_ && exitCell2_ ? settingPicture(keys::exitImagePath, engine::Size(2 * kExitCellSize, 2 * kExitCellSize)) : nullptr;
    if (picture) {
        exitCell1_->setTexture(picture);
        exitCell2_->setTexture(picture);
        pickExitRow();
        return;
    }
    // No picture to promote: the plain popup is the exit popup, and the
    // promoted buttons, never shown, take no taps.
    rateBtn_ = nullptr;
    // buildPlainExitLayout replaces the root, timeline, text, yes and no pointers but not the
    // promoted ones. Left set, they would make isPromotedExit true and let exitTests measure taps
    // against nodes of the other layout.
    exitCell1_ = exitCell2_ = nullptr;
    buildPlainExitLayout();
}

void mainAd::loadDefault2() {
    if (exitRoot_) return;
    enableSceneTouch();
    startupLock_ = false;
    // Turns off the second privacy row of onKeyReleased, so with this popup just one back key can
    // be spent there before the exit popup comes in.
    privacyPending_ = false;
    exitShown_ = false;
    makeBackKeyListener();
    buildPlainExitLayout();
}

void mainAd::buildPlainExitLayout() {
    exitRoot_ = loadPopupLayout(this, "exitMenu.csb", exitTimeline_);
    exitText_ = engine::findNode(exitRoot_, "text");
    // Cleared first because the promoted layout may have set them; if "text" is missing, the early
    // return must not leave pointers into that layout.
    exitYes_ = exitNo_ = nullptr;
    if (!exitText_) return;
    if (engine::Node* sprite = engine::findNode(exitText_, "Sprite_1")) sprite->setPositionY(sprite->getPositionY() + 80);
    exitYes_ = engine::findNode(exitText_, "yes");
    exitNo_ = engine::findNode(exitText_, "no");
}

void mainAd::makeBackKeyListener() {
    // One listener serves whichever exit popup is current, since the handler reads the members at
    // each key release. A second listener would handle every release twice.
    if (backKeyListener_) return;
    backKeyListener_ = engine::KeyboardListener::create();
    backKeyListener_->onKeyReleased = [this](engine::KeyCode key, engine::Event* e) { onKeyReleased(key, e); };
    engine::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(backKeyListener_, kBackKeyPriority);
}

void mainAd::animateNewApps() {
    // Each call starts another endless action, so a second call would step the same index twice
    // per 0.7 s. The index runs 0, 1, 2, 3 and back to 0.
    runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(0.7f),
        engine::CallFunc::create([this] {
            thumbIndex_ = thumbIndex_ > 2 ? 0 : thumbIndex_ + 1;
            setThumbnailCell(thumbIndex_);
        }),
    })));
}

// -------------------------------------------------------------- popup actions

void mainAd::closeAdPopup(bool holdGate) {
    if (holdGate) disableSceneTouch();
    layoutTimeline_->play("adOutGoing", false);
    // adShown_ stays true until the popup has gone out, so the stored setting keeps the title
    // scene from taking touches for those 0.5 s, even when the gate was not closed.
    after(kPopupSeconds, [this] {
        openGate();
        adShown_ = false;
        storeAdShowing();
    });
}

void mainAd::openAdApp() {
    disableSceneTouch();
    layoutTimeline_->play("adOutGoing", false);
    // The store page opens after the popup has gone out. openAppPage's result is not used: with an
    // id it refuses, the popup closes all the same.
    after(kPopupSeconds, [this] {
        openGate();
        adShown_ = false;
        storelinks::openAppPage(adAppId_);
        storeAdShowing();
    });
}

void mainAd::openThumbnailApp() {
    disableSceneTouch();
    storelinks::openAppPage(thumbIds_[size_t(thumbIndex_ & 3)]);
    after(kPopupSeconds, [this] { openGate(); });
}

void mainAd::openPrivacyPopup() {
    disableSceneTouch();
    // Hiding the button matters beyond looks: onTouchBegan lets the cross and OK close the popup
    // only while the button is hidden.
    if (privacyBtn_) privacyBtn_->setVisible(false);
    if (link_) link_->setVisible(true);
    layoutTimeline_->play("policyInComing", false);
    privacyShown_ = true;
    storeAdShowing();
    after(kPopupSeconds, [this] { openGate(); });
}

void mainAd::closePrivacyPopup() {
    disableSceneTouch();
    privacyGoes();
}

void mainAd::privacyGoes() {
    setPrivacyButtonByRules();
    if (link_) link_->setVisible(false);
    privacyShown_ = false;
    layoutTimeline_->play("policyOutGoing", false);
    // privacyShown_ is already false, but the setting is written only after the animation, so the
    // title scene goes on refusing touches until then.
    after(kPopupSeconds, [this] {
        openGate();
        storeAdShowing();
    });
}

void mainAd::closeExitPopup() {
    // Cleared first, since openGate would otherwise refuse to open. If the back key brings the
    // popup up again within the 0.5 s, the flag is true when this timer fires and the gate rightly
    // stays closed.
    exitShown_ = false;
    if (exitTimeline_) exitTimeline_->play("exitOut", false);
    storeAdShowing();
    after(kPopupSeconds, [this] { openGate(); });
}

// The flag is needed because the rate address is a full address, which openAppPage would reject as
// an app id.
void mainAd::leaveExitFor(const std::string& target, bool isAppId) {
    exitShown_ = false;
    if (isAppId)
        storelinks::openAppPage(target);
    else
        engine::openURL(target);
    closeExitPopup();
}

void mainAd::backKeyClosesPrivacy() {
    if (privacyBtn_) privacyBtn_->setVisible(true);
    privacyGoes();
}

// -------------------------------------------------------------------- touches

bool mainAd::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (startupLock_) return false;
    engine::Vec2 world = touch->getLocation();
    // With the gate closed only the exit popup may act. If the gate is closed for another popup's
    // 0.5 s, exitShown_ is false and exitTests does nothing.
    if (!isSceneTouchEnable()) {
        exitTests(world);
        return false;
    }
    // The cross is tested before the ad body, because a tap on a cross inside the ad's box would
    // otherwise open the app. It is a child of ad_, so the point is taken into ad_'s space. A tap
    // beside the ad goes on to the tests below.
    if (ad_ && isUp(ad_) && adCross_ && SceneFrame::boxHolds(adCross_, ad_->convertToNodeSpace(world))) {
        closeAdPopup();
        return false;
    }
    if (isUp(ad_) && hit(ad_, world)) {
        openAdApp();
        return false;
    }
    // While the exit popup is up it takes the tap whether or not a button is hit, so the thumbnail
    // and the privacy button beneath do not react.
    if (exitShown_) {
        exitTests(world);
        return false;
    }
    if (hit(newImg_, world) && !privacyShown_) {
        openThumbnailApp();
        return false;
    }
    if (hit(privacyBtn_, world)) {
        openPrivacyPopup();
        return false;
    }
    if (privacyShown_ && (hit(privacyCross_, world) || hit(privacyOk_, world))) {
        if (privacyBtn_ && privacyBtn_->isVisible())
            exitTests(world);
        else
            closePrivacyPopup();
        return false;
    }
    exitTests(world);
    return false;
}

void mainAd::exitTests(engine::Vec2 world) {
    if (!exitRoot_ || !exitText_ || !exitShown_) return;
    // One conversion serves all the buttons, as each was looked up below exitText_. For the plain
    // popup the rate button and both cells are null and are passed to boxHolds as such.
    engine::Vec2 p = exitText_->convertToNodeSpace(world);
    if (SceneFrame::boxHolds(exitNo_, p)) {
        closeExitPopup();
    } else if (SceneFrame::boxHolds(rateBtn_, p)) {
        leaveExitFor(storelinks::ratePage(), false);
    } else if (SceneFrame::boxHolds(exitCell1_, p)) {
        // exitIds_ runs row by row: row 0 uses entries 0 and 1, row 1 uses 2 and 3. A tap on the
        // left cell in row 1 therefore opens exitIds_[2].
        leaveExitFor(exitIds_[exitRow_ == 0 ? 0 : 2], true);
    } else if (SceneFrame::boxHolds(exitCell2_, p)) {
        leaveExitFor(exitIds_[exitRow_ == 0 ? 1 : 3], true);
    } else if (SceneFrame::boxHolds(exitYes_, p)) {
        // The process ends without a leave sequence; what was written stays.
        store().flush();
        engine::requestExit();
    }
}

void mainAd::onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key != engine::KeyCode::Back && key != engine::KeyCode::Backspace) return;
    // exitTimeline_ is set together with exitRoot_, so this test also covers the play call in the
    // last branch.
    if (!exitRoot_) return;
    bool imagesReady = adImageReady_ || thumbReady_;
    bool privacyHidden = privacyBtn_ && !privacyBtn_->isVisible();

    // A key is no touch: nothing can fall through to the title scene while a
    // popup goes out, so only the exit popup closes the touch gate.
    if (isUp(ad_) && imagesReady) {
        closeAdPopup(false);
    } else if (exitShown_) {
        // Before the privacy rows: showing the exit popup may itself have hidden
        // the privacy button, and the key must still take the popup away.
        closeExitPopup();
    } else if (privacyHidden && !imagesReady && !backKeySeen_) {
        backKeySeen_ = true;
        backKeyClosesPrivacy();
    } else if (privacyHidden && !imagesReady && privacyPending_) {
        privacyPending_ = false;
        backKeyClosesPrivacy();
    } else {
        if (exitCell1_ && exitCell2_) pickExitRow();
        // With the privacy popup up, this key only closes it and exitShown_ stays false; the next
        // key brings in the exit popup. privacyShown_ must therefore be read here before it is
        // cleared below.
        if (!privacyShown_) {
            exitTimeline_->play("exitIn", false);
            exitShown_ = true;
        }
        setPrivacyButtonByRules();
        privacyShown_ = false;
        layoutTimeline_->play("policyOutGoing", false);
        // Only the exit popup holds the gate; a back key that closed the
        // privacy popup instead leaves the title scene its taps.
        if (exitShown_) disableSceneTouch();
        storeAdShowing();
    }
}
