#pragma once
// The application object: what the engine calls to start, pause and resume
// the game. Exactly one lives at a time, made by clinicNativeInit().
#include "engine/base/Geometry.h"
#include "engine/scene/Director.h"
#include "framework/loadBanner.h"

namespace engine {
class Node;
}

/// The screen size in pixels, as the engine's visible size read at application
/// start before the design resolution is set.
extern engine::Size ResolutionSize;

/// The design resolution: 960 by 640, stretched to the screen (exact fit).
inline constexpr engine::Size kDesignSize{960, 640};

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    /// Hands the context attributes (8-bit RGBA, 24-bit depth, 8-bit stencil,
    /// no multisampling) to the engine.
    void initGLContextAttrs() override;
    /// Engine thread, once: view "thisGame" when the engine has none, no
    /// statistics, 1/30 s frames, ResolutionSize, design resolution, search
    /// paths "Armatures", "misc", "scenes", "sounds", "starsPop", "promotion";
    /// makes the boot scene (which writes the boot defaults), writes
    /// "isAdLoaded" and "unityAdLoaded" false, records the first run (first
    /// launch only, then one flush) and runs the boot scene. Returns true.
    bool applicationDidFinishLaunching() override;
    /// Stops the engine's animation; nothing else.
    void applicationDidEnterBackground() override;
    /// Starts the engine's animation again; nothing else.
    void applicationWillEnterForeground() override;

    /// The banner routine on `layer`: bannerRoutine (framework/loadBanner.h).
    static void GetBannerHeight(engine::Node* layer);
};
