/*
 * Runs the frame loop and the change from one scene to the next, and maps points between view
 * pixels and design coordinates. A requested scene waits as pending until a tick starts it, then
 * becomes the running one; during a fade the scene it replaces stays in a separate outgoing slot
 * until the fade ends. Each tick handles scene changes, posted work, time and actions, drawing,
 * and last the release of autoreleased objects, in that order. Scene hooks can call back into the
 * director, so slots are updated before most hooks run.
 */
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/action/ActionManager.h"
#include "engine/action/Scheduler.h"
#include "engine/base/Context.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
GLContextAttrs gAttrs;
}

GLView* GLView::create(const std::string& name) {
    Director* d = Director::getInstance();
    return createWithFrameSize(name, d ? d->getScreenSize() : Size(960, 640));
}

GLView* GLView::createWithFrameSize(const std::string& name, Size pixels) {
    GLView* v = new (std::nothrow) GLView();
    if (!v) return nullptr;
    v->name_ = name;
    v->frame_ = pixels;
    v->autorelease();
    return v;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes;
    // the scales divide by these values.
    if (!(width > 0) || !(height > 0)) return;
    design_ = {width, height};
    hasDesign_ = true;
}

float GLView::getScaleX() const { return hasDesign_ ? frame_.width / design_.width : 1.0f; }
float GLView::getScaleY() const { return hasDesign_ ? frame_.height / design_.height : 1.0f; }

// Flips y, then divides by the scale. With the scales 2 and 1.6875 on a 1080 high frame, the view
// point (960, 270) becomes (480, 480), and convertToView takes it back.
Vec2 GLView::convertToGL(Vec2 p) const {
    float sx = getScaleX(), sy = getScaleY();
    return {p.x / sx, (frame_.height - p.y) / sy};
}

Vec2 GLView::convertToView(Vec2 p) const {
    return {p.x * getScaleX(), frame_.height - p.y * getScaleY()};
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { gAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return gAttrs; }

Director::Director() = default;

Director::~Director() { end(); }

Director* Director::getInstance() {
    Context* c = Context::current();
    return c ? &c->director() : nullptr;
}

Size Director::getVisibleSize() const {
    if (!view_) return screen_;
    return view_->getDesignResolutionSize();
}

Size Director::getWinSizeInPixels() const {
    Size s = getWinSize();
    return {s.width * getContentScaleFactor(), s.height * getContentScaleFactor()};
}

Vec2 Director::convertToGL(Vec2 p) const {
    if (view_) return view_->convertToGL(p);
    return {p.x, screen_.height - p.y};
}

Vec2 Director::convertToUI(Vec2 p) const {
    if (view_) return view_->convertToView(p);
    // Without a view the flip is its own inverse, so both directions use one formula.
    return {p.x, screen_.height - p.y};
}

namespace {
// Takes a scene off the stage: exit hooks, then its actions and call-backs stop.
// `slot` is cleared first, so hooks that look at the director see it gone.
// Returns the scene, so the caller decides when it is released.
RefPtr<Scene> retire(RefPtr<Scene>& slot, bool exitTransitionStarted) {
    RefPtr<Scene> old = slot;
    slot = nullptr;
    if (!old) return old;
    if (!exitTransitionStarted) old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
    return old;
}
}  // namespace

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // Holds the scene through the retire below, which may drop the last other reference when the
    // scene passed in is the one already running.
    RefPtr<Scene> keep(scene);
    // An unfinished fade is completed first, so the outgoing scene gets its exit hooks and the
    // running one its transition-finished hook before it is retired.
    if (outgoing_) finishFade();
    retire(running_, false);
    running_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    if (sceneChanged_) sceneChanged_(scene);
}

void Director::replaceScene(Scene* scene, float fadeSeconds, Color3B color) {
    if (!scene) return;
    // Only records the request; tick carries it out. A second call before then replaces the first,
    // whose scene never enters.
    pending_ = scene;
    pendingFade_ = fadeSeconds;
    pendingColor_ = color;
}

void Director::startPendingChange() {
    if (!pending_) return;
    RefPtr<Scene> next = pending_;
    // Cleared before any hook runs, so a replaceScene made from a hook is kept for the next change
    // instead of being wiped.
    pending_ = nullptr;
    if (!running_ || pendingFade_ <= 0) {
        runWithScene(next.get());
        return;
    }
    // There is one outgoing slot. Overwriting it during a fade would leave the older scene without
    // onExit and cleanup.
    if (outgoing_) finishFade();
    outgoing_ = running_;
    outgoing_->setLeaving(true);
    outgoing_->onExitTransitionDidStart();
    running_ = next;
    fadeDuration_ = pendingFade_;
    fadeElapsed_ = 0;
    fadeColor_ = pendingColor_;
    // The new scene enters now, but its onEnterTransitionDidFinish waits for finishFade.
    next->onEnter();
    if (sceneChanged_) sceneChanged_(next.get());
}

void Director::finishFade() {
    RefPtr<Scene> old = retire(outgoing_, true);  // released after the intro starts
    if (running_) running_->onEnterTransitionDidFinish();
}

void Director::advanceFade(float dt) {
    if (!outgoing_) return;
    fadeElapsed_ += dt;
    // The small tolerance absorbs rounding in the summed steps, which could otherwise leave the
    // fade a hair short and stretch it by one more tick.
    if (fadeElapsed_ >= fadeDuration_ - 1e-6) finishFade();
}

void Director::end() {
    pending_ = nullptr;
    // The outgoing scene was told of its exit transition when the fade began, so only the running
    // one still needs that hook.
    retire(outgoing_, true);
    retire(running_, false);
}

void Director::tick(float dt) {
    Context* ctx = Context::current();
    // Takes up a scene requested since the last tick, so that it already gets this tick's update.
    // The second call below catches requests made by posted work, the scheduler or actions, and
    // the new scene is drawn in the same tick.
    startPendingChange();
    if (ctx) ctx->runPosted();
    // While not animating, posted work and scene changes still go through, but time, actions,
    // fades and drawing stand still.
    if (animating_) {
        time_ += dt;
        ++frames_;
        if (ctx) {
            ctx->scheduler().update(dt);
            ctx->actions().update(dt);
        }
        advanceFade(dt);
    }
    // Objects made by the new scene's build step are still alive here: the
    // pool drains below, after the scene has put them on stage.
    startPendingChange();
    if (animating_) drawFrame();
    AutoreleasePool::current().drain();
    // Pictures purged and not taken back stay within their bound.
    if (ctx)
        if (auto* textures = ctx->findService<TextureCache>()) textures->trimPurged();
}

void Director::drawFrame() {
    if (!renderer_ || !renderer_->wantsFrame()) return;
    renderer_->beginFrame();
    auto drawTree = [&](Scene* s) {
        if (!s) return;
        for (Node* n : collectDrawOrder(s)) {
            // Cascaded opacity: the product of the node's and its ancestors'.
            unsigned alpha = 255;
            // Dividing at each step keeps the value within 0 to 255, rounding down. A node at 128
            // under a parent at 128 gives 128, then 128 * 128 / 255 = 64.
            for (const Node* p = n; p; p = p->getParent()) alpha = alpha * p->getOpacity() / 255;
            if (alpha) n->draw(*renderer_, n->getNodeToWorldTransform(), static_cast<uint8_t>(alpha));
        }
    };
    Size win = getWinSize();
    if (outgoing_) {
        // The first half covers the old scene, the second uncovers the new one. In a one second
        // fade the cover is 0.5 at 0.25 s and again at 0.75 s, an alpha of 127. The half is above
        // zero because startPendingChange begins a fade only for a positive duration.
        double half = fadeDuration_ / 2;
        double e = fadeElapsed_;
        float cover;
        if (e < half) {
            drawTree(outgoing_.get());
            cover = static_cast<float>(e / half);
        } else {
            drawTree(running_.get());
            cover = static_cast<float>(1.0 - (e - half) / half);
        }
        // Keeps the product with 255 inside the range of the byte it is cast to.
        cover = std::clamp(cover, 0.0f, 1.0f);
        renderer_->fillQuad(win, Affine::identity(),
                            Color4B{fadeColor_.r, fadeColor_.g, fadeColor_.b, static_cast<uint8_t>(cover * 255)});
    } else {
        drawTree(running_.get());
    }
    renderer_->endFrame();
}

}  // namespace engine
