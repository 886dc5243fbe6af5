#pragma once
// Particle systems described by particle files (".plist" names, JSON text;
// assets/README.md shows the format).
//
// A system emits particles while it is active, moves them on the engine clock
// (a scheduled call-back on the node, every frame while it runs) and draws
// them through the renderer. It is deterministic: its random numbers come from
// its own generator, seeded from the file, never from the game's random source.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

/// A colour with float channels 0..1 (particle colours interpolate).
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color4F&) const = default;
};

/// Where living particles are kept.
enum class ParticlePositionType {
    /// In world space: moving the system leaves its particles behind (trails).
    Free,
    /// In the system's own space: they move with it.
    Grouped,
};

/// What a particle file says. Angles are degrees, counter-clockwise from +x;
/// speeds in design units per second; sizes in design units; times in seconds.
/// Every "Var" is a +/- variance (uniform).
struct ParticleDesc {
    int maxParticles = 100;
    /// Particles per second while active; 0 with a burst count.
    float emissionRate = 10;
    /// Particles emitted at once when the system (re)starts.
    int burst = 0;
    /// Seconds of emission; -1 emits until stopSystem().
    float duration = -1;
    float life = 1, lifeVar = 0;
    float speed = 100, speedVar = 0;
    float angle = 90, angleVar = 0;
    Vec2 gravity;
    Vec2 positionVar;
    float startSize = 16, startSizeVar = 0;
    /// -1: keep the start size.
    float endSize = -1, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor;
    Color4F startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0};
    Color4F endColorVar{0, 0, 0, 0};
    ParticlePositionType positionType = ParticlePositionType::Free;
    /// Picture of one particle ("" : a filled square of the particle's colour).
    std::string picture;
    uint32_t seed = 1;
};

/// The most a system may draw in one frame, in square design units: all its
/// particles at their largest, as drawn, together cover at most the design
/// screen (960x640) once, so a file cannot make one system cost more than a
/// frame's fill. A file whose maxParticles x (largest size)^2 is above it is
/// refused when it loads; a system drawn with a scale (grouped particles take
/// their node's; free ones are drawn unscaled) that takes it above is
/// refused when it joins the stage or is drawn.
constexpr double kMaxParticleFill = 960.0 * 640.0;
/// The most particles the systems on one scene's stage may hold together (the
/// sum of their maxParticles): what they cost to keep and to move each frame.
/// A system that would take its scene past it is refused when it joins the
/// stage, and a layout file (with its included files) is held to it too when
/// it is built, so a file cannot make a scene allocate past it.
constexpr int kMaxSceneParticles = 10000;
/// The most the systems on one scene's stage may draw together in one frame:
/// the sum of their fills as drawn (each at the largest scale it was drawn
/// with), in square design units. A system that would take its scene past it
/// is refused.
constexpr double kMaxSceneParticleFill = 8 * kMaxParticleFill;

/// Parses particle JSON into `out` (fields left out keep their defaults). On
/// failure returns false and sets `error` to one short line (a number outside
/// the float range names its line). A file without a "seed" takes one derived
/// from `file`. Besides each field's own range, the fill bound above applies.
bool parseParticleDesc(const std::string& text, const std::string& file, ParticleDesc& out, std::string& error);

class ParticleSystem : public Node {
public:
    /// The system of particle file `file` (search paths apply). Never null: a
    /// missing or bad file logs one line naming the file and the fault and
    /// yields an inert system (never active, draws nothing). The new system is
    /// active at once (emitting from its first frame), as if resetSystem() had
    /// been called. Past a bound above (on the stage, or drawn) it is refused.
    static ParticleSystem* create(const std::string& file) { return create(file, nullptr); }
    /// What a maker holds a file's system to: "" admits it, anything else is
    /// why it is refused.
    using Admission = std::function<std::string(const ParticleDesc&)>;
    /// The same, but a file that `admit` refuses yields an inert system at
    /// once, before it emits anything, with one line naming the file and why.
    static ParticleSystem* create(const std::string& file, const Admission& admit);
    static ParticleSystem* createWithDesc(const ParticleDesc& desc);
    bool init() override;
    bool initWithDesc(const ParticleDesc& desc, const std::string& file);

    /// Restarts: clears the living particles, emits the burst, and emits for
    /// `duration` again (an inert system stays inert).
    void resetSystem();
    /// No new particles; the living ones finish their lives and fade out.
    void stopSystem();
    /// True while the system emits (after create/resetSystem, until its
    /// duration ends or stopSystem()).
    bool isActive() const { return active_; }
    /// Living particles.
    size_t getParticleCount() const { return particles_.size(); }
    /// True when the system has neither emission nor living particles left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    /// When true, the system removes itself from its parent once finished.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    /// False for the inert system of a bad file, or of one refused.
    bool isValid() const { return valid_; }
    const ParticleDesc& getDesc() const { return desc_; }
    const std::string& getFileName() const { return file_; }
    void setPositionType(ParticlePositionType t) { desc_.positionType = t; }

    /// Advances the simulation by `dt` seconds (the scheduled call-back calls
    /// it every frame; tests may call it directly).
    void update(float dt);

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const Affine& world, uint8_t alpha) override;
    const char* typeName() const override { return "ParticleSystem"; }

public:
    ParticleSystem() = default;
    ~ParticleSystem() override;

private:
    struct Particle {
        Vec2 pos;      // world (Free) or node space (Grouped)
        Vec2 vel;
        float life, age;
        float size, sizeDelta;
        float spin, spinDelta;
        Color4F color, colorDelta;
    };
    void emit();
    float rnd(float var);  // uniform in [-var, var]
    /// Makes the system inert for good (its particles dropped, nothing held on
    /// the stage), logging one line that names its file and `why`.
    void refuse(const std::string& why);
    /// Takes this system's particles into its stage's count; false (refused) past the bound.
    bool joinStage();
    void leaveStage();
    /// Whether the system may be drawn with `scale` (the area factor drawing
    /// applies): its own fill bound, then its stage's, which grows with it.
    /// False: refused.
    bool fitsAt(double scale);

    ParticleDesc desc_;
    std::string file_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    std::mt19937 rng_;
    bool valid_ = false;
    bool active_ = false;
    bool autoRemove_ = false;
    double elapsed_ = 0;
    double emitCarry_ = 0;
    const Node* stage_ = nullptr;  // the stage whose count holds this system, while it does
    double heldFill_ = 0;          // the fill it holds: at the largest scale it was drawn with
};

}  // namespace engine
