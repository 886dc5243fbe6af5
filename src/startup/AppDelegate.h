#pragma once
// The application object: what the engine calls to start, pause and resume
// the game. Exactly one lives at a time, made by clinicNativeInit().
#include "engine/base/Geometry.h"
#include "engine/scene/Director.h"

namespace engine {
class Node;
}

/// The screen size in pixels, as the engine's visible size read at application
/// start before the design resolution is set.
extern engine::Size ResolutionSize;
/// The height of ResolutionSize: the screen height in pixels. The banner
/// routine divides by it (it never does when it is 0 or less).
extern float Device_Resosultion_Height;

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

    /// The banner routine, run on a scene layer at its build and then every
    /// 0.5 s: shows a loaded banner that is hidden; squeezes an unsqueezed
    /// `layer` about its top centre (anchor (0.5, 1), y 0) by the banner's
    /// share of Device_Resosultion_Height while the banner is visible; and
    /// restores scale 1.0 with anchor (0.5, 0) and y 0 once it is hidden. A
    /// banner height that is 0 or less, or not below the screen height,
    /// squeezes nothing (logged; tried again at the next run). Null `layer`:
    /// nothing.
    static void GetBannerHeight(engine::Node* layer);
};

/// What every scene that shows banners does at build time: runs the banner
/// routine on `layer` now, then every 0.5 s as an action of `layer` (it stops
/// with the layer's actions).
void runBannerRoutine(engine::Node* layer);
