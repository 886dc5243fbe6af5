/*
 * Carries what the game scenes have in common: building, stage entry, touch routing and leaving,
 * with the differences taken from the scene's row and kind and from overridable steps. init makes
 * the parts and holds them, onEnter adds them to the layer once, and the end of the transition
 * starts the intro. A touch is offered to the home, next and capture buttons in turn and reaches
 * the scene's own handler only if none takes it. Both button exits go through leaveTo, where the
 * first request wins.
 */
#include "screens/SceneFrame.h"

#include "bridge/AdHelper.h"
#include "core/GameLog.h"
#include "core/SettingsKeys.h"
#include "engine/base/Context.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/loadBanner.h"
#include "screens/SceneListeners.h"
#include "screens/exitMenu.h"

namespace {

constexpr const char* kSelectionSound = "sounds/selection.mp3";
constexpr int kButtonZ = 1;
constexpr int kParticleZ = 6;
constexpr int kExitLayerGlobalZ = 10;

/// Stops the actions of `node` and of every node below it.
void stopActionsBelow(engine::Node* node) {
    // stopAllActions covers one node's own actions, while the layout's timelines and the item
    // flights run on children, hence the walk down the tree.
    node->stopAllActions();
    for (engine::Node* child : node->getChildren()) stopActionsBelow(child);
}

/// A stored hand-over value brought into the range its readers index with.
int handOverInRange(HandOverRead read, int stored) {
    // Patient turns both 0 and 7 into 1, while PatientOrDoctor keeps 0 and turns 7 into 0. A level
    // passes as stored.
    switch (read) {
        case HandOverRead::None:
            return 0;
        case HandOverRead::Level:
            return stored;
        case HandOverRead::Patient:
            return stored >= 1 && stored <= 3 ? stored : 1;
        case HandOverRead::PatientOrDoctor:
            // Nobody chosen yet: the doctor (area 1), a silent first turn (areas 2 to 4).
            return stored >= 0 && stored <= 3 ? stored : 0;
    }
    return 0;
}

}  // namespace

engine::Sprite* makeBlackBand() {
    engine::Sprite* band = engine::Sprite::create("black.png");
    // With the anchor in the lower left corner, the band's lower edge stays at y 640 whatever the
    // scale, and the band reaches up and to the right from there.
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10.0f);
    band->setPosition(0, 640);
    return band;
}

SceneFrame::~SceneFrame() = default;

// ------------------------------------------------------------------ build step

bool SceneFrame::init() {
    if (!loadAd::init()) return false;
    // Comes before the other steps because they read the row for layout, buttons and messages.
    // Only the pointer is kept, so frameRow must return a row that outlives the scene.
    row_ = &frameRow();
    // Emptied before this scene loads its own pictures, so that those are not thrown out again.
    engine::Context::current()->service<engine::TextureCache>().removeAllTextures();

    touchListener_ = registerSceneListeners(this);
    runBannerRoutine(this);

    blackBand_ = makeBlackBand();
    addChild(blackBand_, kBlackBandZ);

    busy_ = false;
    ready_ = false;
    // Read ahead of buildFirstMembers and buildOwn, so that a scene's own steps can already use
    // handOver_.
    readHandOver();
    buildFirstMembers();

    buildParticles();
    buildLayout();
    buildButtons();
    // Unlike the layout, buttons and particles, which wait for onEnter, the photo overlay is added
    // to the layer right here.
    photo_.build(this);
    // The scene's own step comes last, so it finds the shared parts made. If it returns false, the
    // whole init fails.
    return buildOwn();
}

void SceneFrame::readHandOver() {
    engine::UserStore& store = *engine::UserStore::getInstance();
    HandOverRead read = kind().handOver;
    int stored = 0;
    if (read == HandOverRead::Level) stored = store.getIntegerForKey(keys::level, 0);
    if (read == HandOverRead::Patient || read == HandOverRead::PatientOrDoctor)
        stored = store.getIntegerForKey(keys::charS, 0);
    handOver_ = handOverInRange(read, stored);
    // No choice yet (0) is expected before the first reception; anything else
    // out of range comes from an old or damaged store.
    bool noChoiceYet = read == HandOverRead::Patient && stored == 0;
    if (handOver_ != stored && read != HandOverRead::None && !noChoiceYet)
        gameLog("%s: stored patient %d is out of range, taking %d", row_->className, stored, handOver_);
}

void SceneFrame::buildParticles() {
    particles_.clear();
    for (const FrameParticleFile& f : particleSet(kind().particles).files)
        particles_.push_back({f.name, engine::ParticleSystem::create(f.file)});
}

void SceneFrame::buildLayout() {
    layoutRoot_ = engine::loadLayout(row_->layout);
    layoutTimeline_ = engine::createTimeline(row_->layout);
    // A second timeline on the same layout, run beside the first one, which loops "ani". No clip
    // is started on it here.
    secondTimeline_ = engine::createTimeline(row_->layout);
    layoutTimeline_->play("ani", true);
}

void SceneFrame::buildButtons() {
    home_ = engine::Sprite::create("home.png");
    // A row without a next button leaves next_ null, so code that uses it has to test for that.
    if (row_->next != NextButtonState::None) next_ = engine::Sprite::create("next_btn.png");
    capture_ = engine::Sprite::create("capture.png");
    // Named so that scripts and tests can find them like layout nodes.
    home_->setName("homeBtn");
    if (next_) next_->setName("nextBtn");
    capture_->setName("captureBtn");
}

// ----------------------------------------------------------------- stage entry

void SceneFrame::onEnter() {
    // On a later entry the parts already have this layer as parent and must not be added again, so
    // only the base call runs.
    if (!entered_) {
        entered_ = true;
        enterBeforeFrame();
        enterButtons();
        parkParticles();
        addChild(layoutRoot_.get(), 0);
        layoutRoot_->runAction(layoutTimeline_.get());
        layoutRoot_->runAction(secondTimeline_.get());
        enterAfterLayout();
        addExitLayer();
        enterOwn();
    }
    loadAd::onEnter();
}

void SceneFrame::enterButtons() {
    home_->setPosition(row_->home);
    addChild(home_.get(), kButtonZ);

    bool captureShown = kind().captureShown;
    capture_->setPosition(captureShown ? kCaptureShownPlace : kCaptureHiddenPlace);
    capture_->setVisible(captureShown);
    addChild(capture_.get(), kButtonZ);

    addSoundButton(row_->sound.x, row_->sound.y, this);

    if (next_) {
        NextButtonState state = row_->next;
        next_->setPosition(row_->nextPlace);
        // ScaleZero is visible without size, HiddenScaleZero is hidden as well, and Shown is
        // visible at full size; other states are hidden at full size. showNextButton brings each
        // of them to visible at scale 1.
        next_->setVisible(state == NextButtonState::ScaleZero || state == NextButtonState::Shown);
        if (state == NextButtonState::ScaleZero || state == NextButtonState::HiddenScaleZero) next_->setScale(0);
        addChild(next_.get(), kButtonZ);
    }
}

void SceneFrame::parkParticles() {
    for (const ParticleParking& park : particleSet(kind().particles).parking) {
        engine::ParticleSystem* system = frameParticle(park.name);
        // A parking entry whose name matches none of the made systems is skipped. A system without
        // an entry is held but not added to the layer here.
        if (!system) continue;
        system->setPosition(park.place);
        addChild(system, kParticleZ);
        system->stopSystem();
    }
}

void SceneFrame::addExitLayer() {
    exitLayer_ = exitMenu::createExitMenu(nullptr, this);
    if (!exitLayer_) return;
    exitLayer_->setGlobalZOrder(kExitLayerGlobalZ);
    addChild(exitLayer_, kind().exitLayerZ);
}

void SceneFrame::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    introSequence();
}

// --------------------------------------------------------------------- touches

TouchPoint SceneFrame::touchPoint(engine::Touch* touch) const {
    engine::Vec2 world = touch->getLocation();
    return {world, convertToNodeSpace(world)};
}

bool SceneFrame::boxHolds(const engine::Node* node, engine::Vec2 point) {
    // The bounding box lies in the space of the node's parent, so the point must be given in that
    // space too; inParentOf makes such a point from a world point.
    return node && node->isVisible() && node->getBoundingBox().containsPoint(point);
}

engine::Vec2 SceneFrame::inParentOf(const engine::Node* node, engine::Vec2 world) {
    const engine::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

bool SceneFrame::parentBoxHolds(const engine::Node* node, engine::Vec2 world) {
    // Unlike boxHolds, this does the conversion itself and does not ask for visibility, so a
    // hidden node can still be hit.
    return node && node->getBoundingBox().containsPoint(inParentOf(node, world));
}

bool SceneFrame::boxesMeet(const engine::Node* a, const engine::Node* b) {
    // The boxes are compared as they stand, each in its own parent's space, so the answer has a
    // meaning only when both parents share one space.
    return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

bool SceneFrame::buttonTakes(const engine::Sprite* button, engine::Vec2 layerPoint) const {
    // A layer point fits the button's box only while this layer is the parent. A button that
    // onEnter has not added yet has no parent and takes nothing.
    return button && button->getParent() == this && boxHolds(button, layerPoint);
}

bool SceneFrame::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!isSceneTouchEnable() || busy_) return false;
    TouchPoint point = touchPoint(touch);
    if (buttonTakes(home_.get(), point.layer)) {
        leaveHome();
        return false;
    }
    // Without a target in the row, a tap on the next button falls through to touchBeganOwn, where
    // the scene can handle it itself.
    if (row_->nextTarget && buttonTakes(next_.get(), point.layer)) {
        leaveNext();
        return false;
    }
    if (kind().captureShown && buttonTakes(capture_.get(), point.layer)) {
        captureScreen();
        return false;
    }
    return touchBeganOwn(point);
}

bool SceneFrame::touchBeganOwn(const TouchPoint&) { return true; }

void SceneFrame::onTouchMoved(engine::Touch* touch, engine::Event*) { touchMovedOwn(touchPoint(touch)); }

void SceneFrame::onTouchEnded(engine::Touch* touch, engine::Event*) { touchEndedOwn(touchPoint(touch)); }

void SceneFrame::onTouchCancelled(engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); }

void SceneFrame::onAcceleration(engine::Acceleration*, engine::Event*) {}

// -------------------------------------------------------------- leave sequence

void SceneFrame::leaveTo(SceneFactory target, bool askInterstitial) {
    // Checked before leaving_ is set, so a call without a target leaves the scene usable. After a
    // real leave has begun, further calls do nothing.
    if (leaving_ || !target) return;
    leaving_ = true;
    engine::EventDispatcher::getInstance()->removeAllEventListeners();
    // Drops pending callbacks on the layer and its children, an unfinished item flight among them,
    // so that they cannot act on a scene being left.
    stopActionsBelow(this);
    // Goes before the selection sound, which it would otherwise cut off.
    stopAllEffect();
    playEffect(kSelectionSound, false);
    if (askInterstitial) AdHelper::ShowInterstitialAd();
    // Made only now: its build step registers its listener, which the removal
    // above would otherwise take away.
    runScene(target());
}

void SceneFrame::leaveHome() { leaveTo(row_->homeTarget); }

void SceneFrame::leaveNext() {
    if (row_->nextTarget) leaveTo(row_->nextTarget, kind().nextAsksInterstitial);
}

// -------------------------------------------------------------------- members

engine::ParticleSystem* SceneFrame::frameParticle(const std::string& name) const {
    for (const NamedParticle& p : particles_)
        if (p.name == name) return p.system.get();
    // An unknown name gives null, which parkParticles and updateTexture test for before they use
    // the result.
    return nullptr;
}

void SceneFrame::showNextButton() {
    if (!next_) return;
    // Visibility and scale are both set, because the row may have started the button hidden, at
    // scale 0, or both.
    next_->setVisible(true);
    next_->setScale(1);
}

// row_ is null until init has called frameRow; a call before that gets the fixed name.
const char* SceneFrame::typeName() const { return row_ ? row_->className : "SceneFrame"; }
