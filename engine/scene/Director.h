#pragma once
// The director: runs one scene at a time on a manual clock.
//
// tick(dt) is the whole main loop, in this order:
//   1. a scene change asked for between ticks starts (see replaceScene);
//   2. tasks posted from other threads or services run (queued input, Java
//      messages, HTTP and capture completions): Context::runPosted;
//   3. while animating: the scheduler, then the actions, then the fade;
//   4. a scene change asked for during this tick starts, so the new scene is
//      on stage before the pool drains and its first fade step is next tick;
//   5. the draw, when a renderer is set and animation is on;
//   6. the auto-release pool drains.
// Nothing reads the wall clock. The frame interval (default 1/30 s) is what a
// host passes as dt; the director only records it.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;
class Scene;
class Renderer;

/// How the design area maps onto the screen. Only exact fit is needed: the
/// design area is stretched to fill the screen on both axes.
enum class ResolutionPolicy { ExactFit };

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamplingCount = 0;
};

/// The screen the game draws on: its size in pixels and the design resolution.
class GLView : public Ref {
public:
    /// A view named `name` on the host's screen (Director::setScreenSize).
    static GLView* create(const std::string& name);
    static GLView* createWithFrameSize(const std::string& name, Size pixels);

    const std::string& getViewName() const { return name_; }
    Size getFrameSize() const { return frame_; }
    void setFrameSize(Size pixels) { frame_ = pixels; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// The design size; the frame size while no design resolution is set.
    Size getDesignResolutionSize() const { return hasDesign_ ? design_ : frame_; }
    bool hasDesignResolution() const { return hasDesign_; }
    /// Screen pixels per design unit on each axis (1 without a design resolution).
    float getScaleX() const;
    float getScaleY() const;
    /// A point in view pixels (origin top left, y down) to design coordinates
    /// (origin bottom left, y up).
    Vec2 convertToGL(Vec2 viewPoint) const;
    /// The inverse of convertToGL.
    Vec2 convertToView(Vec2 glPoint) const;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

private:
    std::string name_;
    Size frame_{960, 640};
    Size design_;
    bool hasDesign_ = false;
};

/// The interface the game implements; the host calls it.
class Application {
public:
    virtual ~Application() = default;
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

class Director {
public:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    /// The director of the current context.
    static Director* getInstance();

    // ---- view ----
    /// The screen size a newly created GLView gets (the host sets it).
    void setScreenSize(Size pixels) { screen_ = pixels; }
    Size getScreenSize() const { return screen_; }
    GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(GLView* view) { view_ = view; }
    /// The visible size: the design size once a design resolution is set, the
    /// screen size in pixels before.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    /// The design size (the screen size without a design resolution).
    Size getWinSize() const { return getVisibleSize(); }
    /// getWinSize() times the content scale factor.
    Size getWinSizeInPixels() const;
    float getContentScaleFactor() const { return 1.0f; }
    /// View pixels to design coordinates through the view.
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;

    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // ---- scenes ----
    /// Runs the first scene at once: its onEnter and onEnterTransitionDidFinish
    /// run now. Replaces (and releases) a running scene without transition.
    void runWithScene(Scene* scene);
    /// Replaces the running scene: asked during a tick, at the end of that tick
    /// (before the draw), otherwise at the start of the next one. With a fade of
    /// `fadeSeconds` > 0, the screen fades to `color` over the old scene in the
    /// first half and from it over the new one in the second half. The new
    /// scene's onEnter runs when the fade starts, its onEnterTransitionDidFinish
    /// when it ends; the old scene is marked leaving when the fade starts (no
    /// more events or call-backs), and gets onExit and is released at the end.
    /// Asked again before the change starts, the last request wins; asked during
    /// a fade, the fade in progress is finished at once and the new one starts.
    void replaceScene(Scene* scene, float fadeSeconds = 0, Color3B color = Color3B::black());
    /// The scene on stage: during a fade, the incoming one.
    Scene* getRunningScene() const { return running_.get(); }
    /// The scene being faded out, or null.
    Scene* getOutgoingScene() const { return outgoing_.get(); }
    bool isInTransition() const { return outgoing_.get() != nullptr; }
    /// Ends the running scene (onExit, release); used when the app shuts down.
    void end();

    // ---- loop ----
    /// Freezes everything (no scheduler, actions, fade or draw) until
    /// startAnimation(). Posted tasks still run.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void tick(float dt);
    /// Seconds of animated game time so far.
    double getTime() const { return time_; }
    uint64_t getFrameCount() const { return frames_; }

    /// The renderer the draw step uses (null: no drawing).
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }
    /// Draws the current frame now (what tick's draw step does).
    void drawFrame();

    /// Called after every scene change (the new running scene).
    void setSceneChangedHook(std::function<void(Scene*)> hook) { sceneChanged_ = std::move(hook); }

private:
    void startPendingChange();
    void finishFade();
    void advanceFade(float dt);

    Size screen_{960, 640};
    RefPtr<GLView> view_;
    bool displayStats_ = false;
    double interval_ = 1.0 / 30.0;
    RefPtr<Scene> running_;
    RefPtr<Scene> outgoing_;
    RefPtr<Scene> pending_;
    float pendingFade_ = 0;
    Color3B pendingColor_;
    float fadeDuration_ = 0;
    double fadeElapsed_ = 0;
    Color3B fadeColor_;
    bool animating_ = true;
    double time_ = 0;
    uint64_t frames_ = 0;
    Renderer* renderer_ = nullptr;
    std::function<void(Scene*)> sceneChanged_;
};

}  // namespace engine
