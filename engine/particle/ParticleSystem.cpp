/*
 * Simulates and draws particles from a description read from a JSON file or passed in. onEnter()
 * schedules update(), which moves, retires and emits particles, and joins the stage, where the
 * systems under one root share a particle count and a drawn area through StageHolds. draw() checks
 * the area again, as the node's scale can change. A system that breaks a shared limit goes through
 * refuse(), which hands back its share and empties it but leaves the node in place. joinStage()
 * and leaveStage() must stay paired, with `desc_` unchanged in between.
 */
#include "engine/particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/render/AssetPath.h"
#include "engine/render/Renderer.h"
#include "engine/timeline/JsonRead.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
const char* const kScheduleKey = "particles";
// Slack in seconds and in particles, so sums of float steps that fall just short still count as
// reached.
constexpr double kTimeEpsilon = 1e-5;

uint32_t seedFromName(const std::string& s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h ? h : 1;
}

// A missing key is no error and leaves `out` at its default; `out` is written only once all four
// numbers have been read.
bool color(json::Document& doc, json_t* obj, const char* key, Color4F& out, std::string& error) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    float c[4];
    if (!json_is_array(v) || json_array_size(v) != 4 || !doc.numberAt(v, 0, c[0]) || !doc.numberAt(v, 1, c[1]) ||
        !doc.numberAt(v, 2, c[2]) || !doc.numberAt(v, 3, c[3])) {
        error = std::string("'") + key + "' is not [r, g, b, a] (0..1)";
        return false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// The largest edge a particle of `d` can reach.
double largestSize(const ParticleDesc& d) {
    // An end size of -1 keeps the start size: start 20 with variance 5 and end -1 gives 25.
    double start = std::fabs(double(d.startSize)) + std::fabs(double(d.startSizeVar));
    double end = d.endSize == -1 ? start : std::fabs(double(d.endSize)) + std::fabs(double(d.endSizeVar));
    return std::max(start, end);
}

// What all the particles of `d` at their largest cover, drawn unscaled.
double fillOf(const ParticleDesc& d) {
    double largest = largestSize(d);
    return double(d.maxParticles) * largest * largest;
}

// What the systems on each stage hold together (a Context service), by the
// root of the stage's tree.
struct StageHolds {
    struct Hold {
        long long particles = 0;
        double fill = 0;
    };
    std::unordered_map<const Node*, Hold> byStage;
};

StageHolds* stageHolds() {
    Context* c = Context::current();
    return c ? &c->service<StageHolds>() : nullptr;
}

const Node* rootOf(const Node* n) {
    while (n->getParent()) n = n->getParent();
    return n;
}

// How much a transform grows an area.
double areaScale(const Affine& m) { return std::fabs(double(m.a) * double(m.d) - double(m.b) * double(m.c)); }

std::string format(const char* pattern, double a, double b = 0, double c = 0) {
    char line[200];
    std::snprintf(line, sizeof line, pattern, a, b, c);
    return line;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
uint8_t byte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

bool parseParticleDesc(const std::string& text, const std::string& file, ParticleDesc& out, std::string& error) {
    out = ParticleDesc();
    out.seed = seedFromName(file);
    json::Document doc(text, error);
    json_t* top = doc.root();
    if (!top) return false;
    if (!json_is_object(top)) {
        error = "the top level must be an object";
        return false;
    }
    std::string type = "free";
    int seed = -1;
    ParticleDesc& d = out;
    std::string& e = error;
    bool ok = doc.integer(top, "maxParticles", d.maxParticles, e) && doc.number(top, "emissionRate", d.emissionRate, e) &&
              doc.integer(top, "burst", d.burst, e) && doc.number(top, "duration", d.duration, e) &&
              doc.number(top, "life", d.life, e) && doc.number(top, "lifeVar", d.lifeVar, e) &&
              doc.number(top, "speed", d.speed, e) && doc.number(top, "speedVar", d.speedVar, e) &&
              doc.number(top, "angle", d.angle, e) && doc.number(top, "angleVar", d.angleVar, e) &&
              doc.vec2(top, "gravity", d.gravity, e) && doc.vec2(top, "positionVar", d.positionVar, e) &&
              doc.number(top, "startSize", d.startSize, e) && doc.number(top, "startSizeVar", d.startSizeVar, e) &&
              doc.number(top, "endSize", d.endSize, e) && doc.number(top, "endSizeVar", d.endSizeVar, e) &&
              doc.number(top, "startSpin", d.startSpin, e) && doc.number(top, "startSpinVar", d.startSpinVar, e) &&
              doc.number(top, "endSpin", d.endSpin, e) && doc.number(top, "endSpinVar", d.endSpinVar, e) &&
              color(doc, top, "startColor", d.startColor, e) && color(doc, top, "startColorVar", d.startColorVar, e) &&
              color(doc, top, "endColor", d.endColor, e) && color(doc, top, "endColorVar", d.endColorVar, e) &&
              doc.string(top, "positionType", type, e) && doc.string(top, "picture", d.picture, e) &&
              doc.integer(top, "seed", seed, e);
    if (!doc.verdict(ok, error)) return false;
    if (type == "free") {
        d.positionType = ParticlePositionType::Free;
    } else if (type == "grouped") {
        d.positionType = ParticlePositionType::Grouped;
    } else {
        error = "'positionType' is not \"free\" or \"grouped\"";
        return false;
    }
    if (seed >= 0) d.seed = uint32_t(seed);
    // The first failed check wins. The negated comparisons also catch NaN, which a plain `< 0`
    // would let through.
    if (d.maxParticles < 1 || d.maxParticles > 10000) error = "'maxParticles' is not in 1..10000";
    else if (!(d.emissionRate >= 0)) error = "'emissionRate' is negative";
    else if (d.burst < 0) error = "'burst' is negative";
    else if (!(d.duration >= 0) && d.duration != -1) error = "'duration' is neither -1 nor >= 0";
    else if (!(d.life > 0)) error = "'life' is not above 0";
    else if (d.emissionRate == 0 && d.burst == 0) error = "neither 'emissionRate' nor 'burst' emits anything";
    else if (!(fillOf(d) <= kMaxParticleFill))
        error = format("'maxParticles' %g of size up to %g would cover more than %g square units a frame",
                       d.maxParticles, largestSize(d), kMaxParticleFill);
    return error.empty();
}

// The node comes back even when the file is unreadable, damaged or refused; it then has no
// particles to draw. `admit` is asked only about a description that parsed, and an empty answer
// accepts it.
ParticleSystem* ParticleSystem::create(const std::string& file, const Admission& admit) {
    ParticleSystem* ps = makeAutoreleased<ParticleSystem>();
    if (!ps) return nullptr;
    ps->file_ = file;
    std::string text, error;
    ParticleDesc desc;
    if (!readAssetText(file, text, error)) {
        logf(LogPriority::Error, "engine", "particle file '%s' cannot be loaded: %s", file.c_str(), error.c_str());
    } else if (!parseParticleDesc(text, file, desc, error)) {
        logf(LogPriority::Error, "engine", "particle file '%s' is damaged: %s", file.c_str(), error.c_str());
    } else if (std::string why = admit ? admit(desc) : ""; !why.empty()) {
        ps->desc_ = desc;
        ps->refuse(why);
    } else {
        ps->initWithDesc(desc, file);
    }
    return ps;
}

ParticleSystem* ParticleSystem::createWithDesc(const ParticleDesc& desc) {
    ParticleSystem* ps = makeAutoreleased<ParticleSystem>();
    if (ps) ps->initWithDesc(desc, "");
    return ps;
}

bool ParticleSystem::init() { return Node::init(); }

ParticleSystem::~ParticleSystem() { leaveStage(); }

bool ParticleSystem::initWithDesc(const ParticleDesc& desc, const std::string& file) {
    // Must precede the change of `desc_`: the share is returned by its particle limit, so going
    // from 100 to 300 would otherwise take 300 from a hold of 100.
    leaveStage();
    desc_ = desc;
    file_ = file;
    texture_ = nullptr;
    if (!desc_.picture.empty())
        if (Context* c = Context::current()) texture_ = c->service<TextureCache>().addImage(desc_.picture);
    // Seeding here and not in resetSystem() means a later reset goes on with the sequence instead
    // of repeating it.
    rng_.seed(desc_.seed);
    valid_ = true;
    if (isRunning() && !joinStage()) return false;
    resetSystem();
    return true;
}

void ParticleSystem::refuse(const std::string& why) {
    logf(LogPriority::Error, "engine", "particle file '%s' refused: %s", file_.c_str(), why.c_str());
    leaveStage();
    valid_ = false;
    active_ = false;
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<Particle>().swap(particles_);
}

bool ParticleSystem::joinStage() {
    // Joining twice is harmless: with `stage_` set, or with no context, nothing is claimed.
    StageHolds* holds = valid_ && !stage_ ? stageHolds() : nullptr;
    if (!holds) return valid_;
    const Node* stage = rootOf(this);
    StageHolds::Hold& hold = holds->byStage[stage];
    // Counts the limit, not live particles: a system allowed 500 holds 500 while empty.
    if (hold.particles + desc_.maxParticles > kMaxSceneParticles) {
        // The lookup above makes an entry when there is none; an unused one is dropped again.
        if (hold.particles == 0) holds->byStage.erase(stage);
        refuse(format("its %g particles would take the systems of its scene past %g particles together",
                      desc_.maxParticles, kMaxSceneParticles));
        return false;
    }
    hold.particles += desc_.maxParticles;
    // Set before fitsAt(), which adds to the shared fill only with a stage, and whose refusal
    // returns the particles through leaveStage().
    stage_ = stage;
    // A draw off the stage may have left a value here; fitsAt() would then take the fill as
    // already claimed.
    heldFill_ = 0;
    bool free = desc_.positionType == ParticlePositionType::Free;
    // Free particles are drawn in world space at their own size, so the node's scale does not
    // count.
    if (!fitsAt(free ? 1.0 : areaScale(getNodeToWorldTransform()))) return false;
    particles_.reserve(size_t(desc_.maxParticles));
    return true;
}

void ParticleSystem::leaveStage() {
    if (!stage_) return;
    if (StageHolds* holds = stageHolds()) {
        // Looked up by the root stored on joining, as the node may have another root by now.
        auto it = holds->byStage.find(stage_);
        if (it != holds->byStage.end()) {
            it->second.particles -= desc_.maxParticles;
            it->second.fill -= heldFill_;
            // The last system out drops the entry, and with it any rounding left in the fill.
            if (it->second.particles <= 0) holds->byStage.erase(it);
        }
    }
    stage_ = nullptr;
    heldFill_ = 0;
}

// The claim only grows while on a stage: within the limits, a fill of 62500 drawn at 4 times its
// area raises it by 187500 to 250000, and drawing at 1 again keeps it there.
bool ParticleSystem::fitsAt(double scale) {
    double fill = fillOf(desc_) * scale;
    if (fill <= heldFill_) return true;
    if (!(fill <= kMaxParticleFill)) {
        refuse(format("drawn at %g times its area, its particles would cover %g square units a frame, more than %g",
                      scale, fill, kMaxParticleFill));
        return false;
    }
    StageHolds* holds = stage_ ? stageHolds() : nullptr;
    if (holds) {
        StageHolds::Hold& hold = holds->byStage[stage_];
        if (!(hold.fill - heldFill_ + fill <= kMaxSceneParticleFill)) {
            refuse(format("drawn, it would take the systems of its scene past %g square units a frame together",
                          kMaxSceneParticleFill));
            return false;
        }
        hold.fill += fill - heldFill_;
    }
    heldFill_ = fill;
    return true;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCarry_ = 0;
    active_ = valid_;
    if (!valid_) return;
    // A burst past the limit is cut to it (emit() would drop the rest, one by one).
    for (int i = 0; i < std::min(desc_.burst, desc_.maxParticles); ++i) emit();
    // Duration 0 means the burst alone; update() emits nothing more.
    if (desc_.duration == 0) active_ = false;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitCarry_ = 0;
}

float ParticleSystem::rnd(float var) {
    // Draws no number for a zero variance, so giving a field a variance shifts the draws after it.
    if (var == 0) return 0;
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    return dist(rng_) * var;
}

void ParticleSystem::emit() {
    if (particles_.size() >= size_t(desc_.maxParticles)) return;
    Particle p;
    // Free particles take the node's place in the world now and stay behind when it moves; grouped
    // ones start around its origin and move with it.
    Vec2 origin = desc_.positionType == ParticlePositionType::Free ? convertToWorldSpace({0, 0}) : Vec2{};
    p.pos = origin + Vec2{rnd(desc_.positionVar.x), rnd(desc_.positionVar.y)};
    float angle = (desc_.angle + rnd(desc_.angleVar)) * kPi / 180.0f;
    float speed = desc_.speed + rnd(desc_.speedVar);
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
    // The floor keeps the divisors below away from zero.
    p.life = std::max(0.01f, desc_.life + rnd(desc_.lifeVar));
    p.age = 0;
    p.size = std::max(0.0f, desc_.startSize + rnd(desc_.startSizeVar));
    float endSize = desc_.endSize < 0 ? p.size : std::max(0.0f, desc_.endSize + rnd(desc_.endSizeVar));
    p.sizeDelta = (endSize - p.size) / p.life;
    p.spin = desc_.startSpin + rnd(desc_.startSpinVar);
    p.spinDelta = (desc_.endSpin + rnd(desc_.endSpinVar) - p.spin) / p.life;
    auto pick = [&](const Color4F& c, const Color4F& v) {
        // Braces evaluate left to right, so a seed gives its colours in a fixed order; function
        // arguments would not promise that.
        return Color4F{clamp01(c.r + rnd(v.r)), clamp01(c.g + rnd(v.g)), clamp01(c.b + rnd(v.b)),
                       clamp01(c.a + rnd(v.a))};
    };
    p.color = pick(desc_.startColor, desc_.startColorVar);
    Color4F end = pick(desc_.endColor, desc_.endColorVar);
    p.colorDelta = {(end.r - p.color.r) / p.life, (end.g - p.color.g) / p.life, (end.b - p.color.b) / p.life,
                    (end.a - p.color.a) / p.life};
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (!valid_ || dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity first, so this step's gravity already moves the particle: from rest, gravity
        // -100 over 0.1 gives velocity -10 and a move of -1.
        p.vel += desc_.gravity * dt;
        p.pos += p.vel * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.spin += p.spinDelta * dt;
        p.color = {p.color.r + p.colorDelta.r * dt, p.color.g + p.colorDelta.g * dt, p.color.b + p.colorDelta.b * dt,
                   p.color.a + p.colorDelta.a * dt};
    }
    // The dead leave before emission, making room in the same step; the others keep their drawing
    // order.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    if (active_) {
        // Emission stops at the end of the duration; the part of this step before it still emits.
        double span = dt;
        // With duration 1, elapsed 0.95 and a step of 0.1, only 0.05 still emits.
        if (desc_.duration >= 0 && elapsed_ + dt >= desc_.duration - kTimeEpsilon)
            span = std::max(0.0, desc_.duration - elapsed_);
        elapsed_ += dt;
        // The fraction carries over: 30 a second at steps of 1/60 adds 0.5, so one particle comes
        // every second step.
        emitCarry_ += desc_.emissionRate * span;
        // Rates times float steps land a hair short of whole particles. No more
        // than the room left is emitted (emit() drops the rest), so a huge rate
        // costs what a full system does.
        double due = std::floor(emitCarry_ + kTimeEpsilon);
        // All that is due is taken off, so particles that find no room are lost, not saved for
        // later.
        emitCarry_ -= due;
        double room = double(desc_.maxParticles) - double(particles_.size());
        for (double i = 0; i < std::min(due, room); ++i) emit();
        if (desc_.duration >= 0 && elapsed_ >= desc_.duration - kTimeEpsilon) active_ = false;
    }
    if (autoRemove_ && isFinished() && getParent()) {
        // Removal may drop the last other reference; this one keeps the node alive until the call
        // returns.
        RefPtr<Node> keep(this);
        removeFromParent();
    }
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // The key stops a node that enters again from being updated twice a step.
    if (!isScheduled(kScheduleKey)) schedule([this](float dt) { update(dt); }, kScheduleKey);
    joinStage();
}

void ParticleSystem::onExit() {
    leaveStage();
    Node::onExit();
}

void ParticleSystem::draw(Renderer& renderer, const Affine& world, uint8_t alpha) {
    if (particles_.empty() || alpha == 0) return;
    bool free = desc_.positionType == ParticlePositionType::Free;
    // Checked at each draw, as the scale may have grown since joining; a refusal empties
    // `particles_`, hence the return.
    if (!fitsAt(free ? 1.0 : areaScale(world))) return;
    Texture* tex = texture_.get();
    Rect src = tex ? Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())) : Rect();
    for (const auto& p : particles_) {
        if (p.size <= 0) continue;
        float r = p.spin * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
        float h = p.size * 0.5f;
        // translate(pos) * rotate(spin, clockwise) * translate(-h, -h)
        Affine local{c, -s, s, c, p.pos.x - (c * h + s * h), p.pos.y - (-s * h + c * h)};
        // Free positions are in world space already, so applying `world` would move them twice.
        Affine m = free ? local : world * local;
        // Particle alpha 128 under node alpha 128 gives 16384 / 255, cut to 64.
        uint8_t a = uint8_t(unsigned(byte(p.color.a)) * alpha / 255);
        if (a == 0) continue;
        if (tex) {
            renderer.drawTexture(tex, src, {p.size, p.size}, m, {byte(p.color.r), byte(p.color.g), byte(p.color.b)}, a,
                                 false, false);
        } else {
            renderer.fillQuad({p.size, p.size}, m, {byte(p.color.r), byte(p.color.g), byte(p.color.b), a});
        }
    }
}

}  // namespace engine
