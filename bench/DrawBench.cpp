// One 960 x 640 frame drawn through the engine and the same frame drawn with
// bare SDL2 calls, in the same run, side by side: an opaque background and N
// sprites of 120 x 120 with soft alpha, flat, rotated, scaled or faded.
// Counters: engine_us and sdl_us a frame, and their ratio.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/base/Context.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Chosen by the benchmark's first argument and used as an index into kCaseNames, so both lists
// must keep the same order.
enum Case { Flat, Rotated, Scaled, Faded };
const char* const kCaseNames[] = {"flat", "rotated", "scaled", "faded"};

// The caller owns the surface. RGBA32 fixes the byte order in memory, which lets the loop write
// red, green, blue and alpha by index.
SDL_Surface* backgroundSurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 960; ++x) {
            // Rows are found through pitch because SDL may pad them beyond the pixels' own bytes.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // Neither ramp can wrap a byte: x / 4 ends at 239 and y / 3 at 213. Full alpha is what
            // lets the bare frame copy this picture without blending.
            p[0] = uint8_t(x / 4), p[1] = uint8_t(y / 3), p[2] = 90, p[3] = 255;
        }
    return s;
}

// A disc with a soft edge, shaded across.
SDL_Surface* spriteSurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 120, 120, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            // The middle of 120 pixels lies between pixels 59 and 60, hence 59.5.
            float d = std::hypot(x - 59.5f, y - 59.5f);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = uint8_t(100 + x), p[1] = uint8_t(200 - y), p[2] = 60;
            // Alpha falls by 40 a pixel near the rim: a distance of 50 gives 400, clamped to 255,
            // 59 gives 40, and 60 or more gives 0.
            p[3] = uint8_t(std::clamp((60 - d) * 40, 0.0f, 255.0f));
        }
    return s;
}

struct Placed {
    float x, y, angle, scale;
    uint8_t alpha;
};

// Depends on nothing but its arguments, so the engine scene and the bare frame get identical
// sprites.
std::vector<Placed> placements(Case c, int count) {
    std::vector<Placed> out;
    for (int i = 0; i < count; ++i) {
        // Centres stay within 60..899 and 60..579, which keeps an unscaled, unrotated sprite
        // inside the frame. Sprite 10 lands at (190, 150).
        Placed p{float(60 + (i * 97) % 840), float(60 + (i * 61) % 520), 0, 1, 255};
        if (c == Rotated) p.angle = float((i * 37) % 360);
        // Cycles through 0.6, 0.9, 1.2 and 1.5, that is 72 to 180 pixels a side.
        if (c == Scaled) p.scale = 0.6f + float(i % 4) * 0.3f;
        // Stays within 64..223, so a faded sprite is neither invisible nor at full alpha.
        if (c == Faded) p.alpha = uint8_t(64 + (i * 29) % 160);
        out.push_back(p);
    }
    return out;
}

// The bare frame: what a program calling SDL2 directly would do.
struct BareFrame {
    // Members are initialised in this order, and the renderer needs the target to exist.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* background = nullptr;
    SDL_Texture* sprite = nullptr;
    std::vector<Placed> placed;

    BareFrame(Case c, int count) : placed(placements(c, count)) {
        SDL_Surface* bg = backgroundSurface();
        SDL_Surface* sp = spriteSurface();
        // The texture takes a copy of the pixels, so both surfaces can be freed below.
        background = SDL_CreateTextureFromSurface(renderer, bg);
        sprite = SDL_CreateTextureFromSurface(renderer, sp);
        SDL_SetTextureBlendMode(background, SDL_BLENDMODE_NONE);
        SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(bg);
        SDL_FreeSurface(sp);
    }
    // Textures go before their renderer, which would otherwise free them first, and the surface
    // goes last because the renderer draws into it.
    ~BareFrame() {
        SDL_DestroyTexture(background);
        SDL_DestroyTexture(sprite);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    void draw() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, background, nullptr, nullptr);
        for (const Placed& p : placed) {
            // A placement gives the centre, so the corner is half a size away: (190, 150) at scale
            // 1 has its top left at (130, 430).
            float size = 120 * p.scale;
            // Design y runs up, the target's rows down.
            SDL_FRect dst{p.x - size / 2, 640 - p.y - size / 2, size, size};
            // The alpha belongs to the one shared texture, so it is set for each sprite, or the
            // previous sprite's value would carry over.
            SDL_SetTextureAlphaMod(sprite, p.alpha);
            SDL_RenderCopyExF(renderer, sprite, nullptr, &dst, p.angle, nullptr, SDL_FLIP_NONE);
        }
        // SDL may queue draw calls. Flushing makes the work happen inside the timed span.
        SDL_RenderFlush(renderer);
    }
};

void BM_DrawAgainstBareSdl(benchmark::State& state) {
    const Case c = Case(state.range(0));
    const int count = int(state.range(1));
    Context context;
    SoftwareRenderer renderer(Size(960, 640));
    Director& d = context.director();
    d.setOpenGLView(GLView::createWithFrameSize("bench", {960, 640}));
    d.setRenderer(&renderer);
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    RefPtr<Texture> bgTexture = Texture::createWithSurface(backgroundSurface(), "");
    RefPtr<Texture> spriteTexture = Texture::createWithSurface(spriteSurface(), "");
    Sprite* bg = Sprite::createWithTexture(bgTexture.get());
    bg->setPosition(480, 320);
    scene->addChild(bg);
    for (const Placed& p : placements(c, count)) {
        Sprite* s = Sprite::createWithTexture(spriteTexture.get());
        s->setPosition(p.x, p.y);
        s->setRotation(p.angle);
        s->setScale(p.scale);
        s->setOpacity(p.alpha);
        scene->addChild(s);
    }
    d.tick(1.0f / 30);  // on stage, device pictures made
    BareFrame bare(c, count);
    bare.draw();

    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, bareSeconds = 0;
    // The two frames alternate within each iteration, so a change in machine load falls on both
    // sums.
    for (auto _ : state) {
        auto t0 = Clock::now();
        d.drawFrame();
        auto t1 = Clock::now();
        bare.draw();
        auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["sdl_us"] = bareSeconds / n * 1e6;
    // Above 1 the engine took longer than the bare calls.
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
    state.SetLabel(std::string(kCaseNames[c]) + " x" + std::to_string(count));
    // The renderer is a local declared after the context and is destroyed first, so the director
    // must let go of it here.
    d.setRenderer(nullptr);
}
// Four cases by two counts make eight runs. The time reported for an iteration covers both frames
// together; the counters separate them.
BENCHMARK(BM_DrawAgainstBareSdl)
    ->ArgsProduct({{Flat, Rotated, Scaled, Faded}, {50, 200}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
