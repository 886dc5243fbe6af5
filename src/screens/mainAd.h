#pragma once
// The title scene's promotion layer: the ad popup, the new-apps thumbnail,
// the privacy button and popup, and the exit popup with the back key.
//
// What it shows comes from the promotion cache that the Java side fills
// (screens/PromotionText.h says how those texts and pictures are read). Two
// HTTP requests decide when: the rule request (sent when a rule list is
// cached) and the exit request (sent when the exit picture is ready; without
// it the plain exit popup is built at once). Their completions run on the
// engine thread and do nothing once the layer has left the running scene.
//
// While one of its popups (ad, privacy, exit) is up the layer stores
// "isAdShowing" = true, and only then; the title scene refuses touches while it
// is. The layer's touch handler always returns false, so the title scene sees
// each touch too; popup actions close the touch gate for their 0.5 s so that
// the same touch does nothing else.
//
// The back key (Back/Escape or Backspace, on release) acts once an exit popup
// exists: it takes away an ad popup that is up, then an exit popup that is up,
// then (privacy button hidden, no picture ready) the privacy popup, and else
// brings the exit popup up. Only the exit popup closes the touch gate, for as
// long as it is up. Its buttons act only while it is up, one button per tap,
// in the order no, rate, promoted cell 1, promoted cell 2, yes. "yes" flushes
// the settings and asks the application to end.
//
// The three download flags are bools; one the Java side kept as the text
// "true" or "false" counts as that, any other text as false (logged).
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "framework/SceneFactory.h"
#include "framework/loadAd.h"

namespace engine {
class Event;
class HttpClient;
class HttpResponse;
class Layer;
class Menu;
class Node;
class Sprite;
class Texture;
class Timeline;
class Touch;
class TouchListener;
class KeyboardListener;
enum class KeyCode;
}  // namespace engine

class mainAd : public loadAd {
public:
    /// create(menu, layer).
    static mainAd* createmainAd(engine::Menu* menu, engine::Layer* layer) { return create(menu, layer); }
    /// A new promotion layer over the title layer `layer` (`menu` is kept; the
    /// title scene passes none); null when the build step fails. The caller
    /// adds it to its scene.
    static mainAd* create(engine::Menu* menu, engine::Layer* layer) { return createLayer<mainAd>(menu, layer); }

    using loadAd::init;
    /// The build step: closes the touch gate for 4.0 s (start-up lock), loads
    /// "mainAd.csb", sends the requests or builds the plain exit popup.
    virtual bool init(engine::Menu* menu, engine::Layer* layer);
    /// Drops the completions still pending for this layer.
    void onExit() override;

    /// Touch-began handler; always false.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    /// Back-key handler (bound to key release).
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    /// Completion of the rule request: with a 200 response, applies the cached
    /// rule list (a missing one brings the privacy popup in).
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    /// Completion of the exit request: with a 200 response and the exit picture
    /// ready, builds the promoted exit popup; otherwise the plain one.
    void onHttpRequestCompleted2(engine::HttpClient* client, engine::HttpResponse* response);
    /// Builds the plain exit popup ("exitMenu.csb") and opens the touch gate.
    void loadDefault2();
    /// Steps the thumbnail through its four cells, one every 0.7 s, forever.
    void animateNewApps();

    // ---- state, for the title scene and tests ----
    bool isStartupLocked() const { return startupLock_; }
    bool isExitShown() const { return exitShown_; }
    bool isPrivacyShown() const { return privacyShown_; }
    bool isAdPopupShown() const { return adShown_; }
    /// True once an exit popup exists (the back key acts from then on).
    bool hasExitPopup() const { return exitRoot_ != nullptr; }
    /// True when the exit popup is the promoted one (with its picture).
    bool isPromotedExit() const { return exitCell1_ != nullptr; }
    bool firstRuleFlag() const { return firstRule_; }
    bool secondRuleFlag() const { return secondRule_; }
    int thumbnailIndex() const { return thumbIndex_; }
    int exitRow() const { return exitRow_; }
    int useCase() const { return useCase_; }
    int loadRule() const { return load_; }
    int showRule() const { return show_; }
    const std::array<std::string, 4>& thumbnailIds() const { return thumbIds_; }
    const std::string& adAppId() const { return adAppId_; }
    const std::array<std::string, 4>& exitIds() const { return exitIds_; }

    engine::Node* layoutRoot() const { return layoutRoot_; }
    engine::Timeline* layoutTimeline() const { return layoutTimeline_; }
    engine::Sprite* adPopup() const { return ad_; }
    engine::Node* adCross() const { return adCross_; }
    engine::Sprite* thumbnail() const { return newImg_; }
    engine::Node* privacyButton() const { return privacyBtn_; }
    engine::Node* privacyCross() const { return privacyCross_; }
    engine::Node* privacyOk() const { return privacyOk_; }
    engine::Node* privacyLink() const { return link_; }
    engine::Node* exitRoot() const { return exitRoot_; }
    engine::Timeline* exitTimeline() const { return exitTimeline_; }
    engine::Node* exitText() const { return exitText_; }
    engine::Node* exitYes() const { return exitYes_; }
    engine::Node* exitNo() const { return exitNo_; }
    /// Null unless the promoted exit popup is up.
    engine::Node* rateButton() const { return rateBtn_; }
    engine::Sprite* exitCell1() const { return exitCell1_; }
    engine::Sprite* exitCell2() const { return exitCell2_; }

    /// Edge of one thumbnail cell, image pixels.
    static constexpr int kCellSize = 150;
    /// Edge of one promoted exit cell, image pixels.
    static constexpr int kExitCellSize = 200;
    /// The tag of the two requests.
    static constexpr const char* kRequestTag = "Get Response";

private:
    /// False once the layer has left the running scene: late completions stop here.
    bool isLive() const;
    void sendRequest(void (mainAd::*completion)(engine::HttpClient*, engine::HttpResponse*));
    /// Writes "isAdShowing" from what is up now.
    void storeAdShowing();
    void openGate();
    void after(float seconds, std::function<void()> step);
    bool readFlag(const char* key);
    void applyRules(const std::string& text);
    void readRuleNumber(const std::optional<int>& value, const char* key, int bootDefault, int& member);
    /// The picture the setting `key` names, when it is one to show (see
    /// PromotionText.h) and at least `min` pixels wide and high (the cells it fills).
    engine::Texture* settingPicture(const char* key, engine::Size min);
    void buildPlainExitLayout();
    void makeBackKeyListener();
    void setPrivacyButtonByRules();
    void setThumbnailCell(int index);
    void pickExitRow();

    /// `holdGate`: the touch gate stays closed while the popup goes out (a tap
    /// on the popup must not reach the title scene too).
    void closeAdPopup(bool holdGate = true);
    void openAdApp();
    void openThumbnailApp();
    void openPrivacyPopup();
    void closePrivacyPopup();
    void closeExitPopup();
    /// The privacy popup goes out as the back key closes it (rows 2 and 3).
    void backKeyClosesPrivacy();
    /// What both ways of closing the privacy pop-up share: the button by the
    /// rules, the link hidden, "policyOutGoing", the gate open again after it.
    void privacyGoes();
    void exitTests(engine::Vec2 world);
    /// The rate button and the promoted cells: the popup goes out, `target` opens
    /// (an app id when `isAppId`, else an address as it stands).
    void leaveExitFor(const std::string& target, bool isAppId);

    engine::Layer* parentLayer_ = nullptr;  // the title layer; it owns this layer
    engine::Menu* menu_ = nullptr;
    engine::TouchListener* touchListener_ = nullptr;
    engine::KeyboardListener* backKeyListener_ = nullptr;

    engine::Node* layoutRoot_ = nullptr;
    engine::Timeline* layoutTimeline_ = nullptr;
    engine::Sprite* ad_ = nullptr;
    engine::Node* adCross_ = nullptr;
    engine::Sprite* newImg_ = nullptr;
    engine::Node* newAppImages_ = nullptr;
    engine::Node* privacyBtn_ = nullptr;
    engine::Node* privacyCross_ = nullptr;
    engine::Node* link_ = nullptr;
    engine::Node* privacyOk_ = nullptr;

    engine::Node* exitRoot_ = nullptr;
    engine::Timeline* exitTimeline_ = nullptr;
    engine::Node* exitText_ = nullptr;
    engine::Node* exitYes_ = nullptr;
    engine::Node* exitNo_ = nullptr;
    engine::Node* rateBtn_ = nullptr;
    engine::Sprite* exitCell1_ = nullptr;
    engine::Sprite* exitCell2_ = nullptr;

    bool exitShown_ = false;
    bool adShown_ = false;
    bool firstRule_ = false;
    bool secondRule_ = true;
    bool backKeySeen_ = false;
    bool privacyPending_ = true;
    bool privacyShown_ = false;
    bool startupLock_ = false;
    bool exitImageReady_ = false;
    bool adImageReady_ = false;
    bool thumbReady_ = false;
    int thumbIndex_ = 0;
    int useCase_ = 0, load_ = 0, show_ = 0;
    int exitRow_ = 0;
    std::string ruleList_, exitList_;
    std::array<std::string, 4> thumbIds_;
    std::string adAppId_;
    std::array<std::string, 4> exitIds_;
};
