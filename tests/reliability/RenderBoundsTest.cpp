// Pictures scaled across the edge of the target: the part on screen is drawn
// as it should be (flips included), and a quad zoomed far past the screen
// costs no more than the screen (no buffer of its whole size).
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/base/Context.h"
#include "engine/render/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"

namespace {

using engine::Color4B;

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
constexpr Color4B kClear{0, 0, 0, 255};

// 2 x 2 pixels: red, green on the top row; blue, white below.
engine::Texture* quadrants() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    const Color4B px[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i) {
        uint8_t* p = static_cast<uint8_t*>(s->pixels) + (i / 2) * s->pitch + (i % 2) * 4;
        p[0] = px[i].r, p[1] = px[i].g, p[2] = px[i].b, p[3] = px[i].a;
    }
    return engine::Texture::createWithSurface(s, "");
}

TEST(RenderBounds, APictureScaledAcrossTheEdgeShowsItsVisiblePart) {
    struct Case {
        const char* what;
        float size, x, y;  // the quad's side and its bottom-left corner, in pixels (y up)
        bool flipX, flipY;
        Color4B topLeft, topRight, bottomLeft, bottomRight;  // the screen's four sample points
    };
    // The 100 x 100 screen is sampled at (25, 75), (75, 75), (25, 25), (75, 25), y up.
    const Case cases[] = {
        {"over the left edge", 200, -150, -50, false, false, kGreen, kClear, kWhite, kClear},
        {"flipped, over the left edge", 200, -150, -50, true, false, kRed, kClear, kBlue, kClear},
        {"flipped upside down, over the top", 200, 0, 50, false, true, kRed, kRed, kClear, kClear},
        {"zoomed far past every edge", 1e6f, 50 - 5e5f, 50 - 5e5f, false, false, kRed, kGreen, kBlue, kWhite},
    };
    engine::Context context;
    engine::RefPtr<engine::Texture> texture = quadrants();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SoftwareRenderer renderer(engine::Size{100, 100});
        renderer.setDesignSize({100, 100});
        renderer.beginFrame();
        renderer.drawTexture(texture.get(), engine::Rect(0, 0, 2, 2), {c.size, c.size},
                             engine::Affine{1, 0, 0, 1, c.x, c.y}, {255, 255, 255}, 255, c.flipX, c.flipY);
        renderer.endFrame();
        engine::Image img = renderer.readPixels();
        EXPECT_EQ(img.at(25, 25), c.topLeft);
        EXPECT_EQ(img.at(75, 25), c.topRight);
        EXPECT_EQ(img.at(25, 75), c.bottomLeft);
        EXPECT_EQ(img.at(75, 75), c.bottomRight);
    }
    // A fill, the same way.
    engine::SoftwareRenderer renderer(engine::Size{100, 100});
    renderer.setDesignSize({100, 100});
    renderer.beginFrame();
    renderer.fillQuad({1e9f, 1e9f}, engine::Affine{1, 0, 0, 1, -5e8f, 30}, kBlue);
    renderer.endFrame();
    EXPECT_EQ(renderer.readPixels().at(50, 50), kBlue);
    EXPECT_EQ(renderer.readPixels().at(50, 90), kClear);
}

}  // namespace
