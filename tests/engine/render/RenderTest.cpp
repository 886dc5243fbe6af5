#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SceneFixture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

/// A flat-coloured picture, optionally split into a left and a right colour
/// below a top band of a third colour (so that every flip shows).
Texture* solid(int w, int h, Color4B left, Color4B right, std::optional<Color4B> top = std::nullopt) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = top && y < h / 4 ? *top : x < w / 2 ? left : right;
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture::createWithSurface(s, "");
}

/// Draws its content size filled with its colour (the fade's call).
struct Swatch : Node {
    static Swatch* create(Size size, Color3B c) {
        auto* s = makeAutoreleased<Swatch>();
        s->setContentSize(size);
        s->setColor(c);
        return s;
    }
    void draw(Renderer& r, const Affine& world, uint8_t alpha) override {
        Color3B c = getColor();
        r.fillQuad(getContentSize(), world, {c.r, c.g, c.b, alpha});
    }
};

bool writePicture(const std::string& path, Color4B c) {
    RefPtr<Texture> t = solid(8, 8, c, c);
    Image img;
    img.width = img.height = 8;
    img.rgba.assign(static_cast<uint8_t*>(t->getSurface()->pixels),
                    static_cast<uint8_t*>(t->getSurface()->pixels) + 8 * 8 * 4);
    return savePng(img, path);
}

class RenderTest : public enginetest::SceneFixture {
protected:
    // A 480 x 320 screen showing the 960 x 640 design area: half a pixel per unit.
    RenderTest() : renderer(Size(480, 320)) {
        Director* d = Director::getInstance();
        GLView* view = GLView::createWithFrameSize("test", {480, 320});
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::ExactFit);
        d->setOpenGLView(view);
        d->setRenderer(&renderer);
        scene = runScene();
    }
    ~RenderTest() override { Director::getInstance()->setRenderer(nullptr); }
    Color4B pixelAtDesign(const Image& img, float x, float y) { return img.at(int(x / 2), int(320 - y / 2)); }

    SoftwareRenderer renderer;
    Scene* scene;
};

// The reference: every pixel whose surroundings (a pixel beyond its
// corners) all fall on the same colour of the known geometry must match; pixels
// on an edge may go either way, as the rasteriser rounds corners to its grid.
TEST_F(RenderTest, ADrawnFrameMatchesAReferenceComputedFromTheGeometry) {
    struct Shape {
        Node* node;
        Texture* texture;  // null: filled with the node's colour
    };
    RefPtr<Texture> halves = solid(40, 20, {0, 200, 0, 255}, {0, 0, 220, 255}, Color4B{230, 0, 0, 255});
    RefPtr<Texture> white = solid(10, 10, {255, 255, 255, 255}, {255, 255, 255, 255});

    Swatch* floor = Swatch::create({200, 100}, {200, 200, 40});
    floor->setPosition(40, 40);
    scene->addChild(floor);
    // Nested rotations with unequal scales: the child is skewed.
    Node* arm = Node::create();
    arm->setPosition(480, 320);
    arm->setRotation(-45);
    arm->setScale(1.0f, 0.5f);
    scene->addChild(arm);
    Sprite* skewed = Sprite::createWithTexture(halves.get());
    skewed->setRotation(30);
    skewed->setScale(4, 3);
    arm->addChild(skewed);
    Sprite* flipped = Sprite::createWithTexture(halves.get());
    flipped->setPosition(800, 500);
    flipped->setScale(3);
    flipped->setFlippedX(true);
    scene->addChild(flipped);
    Sprite* tinted = Sprite::createWithTexture(white.get());
    tinted->setPosition(150, 500);
    tinted->setScale(8);
    tinted->setColor({255, 0, 0});
    tinted->setOpacity(128);
    scene->addChild(tinted);
    const Shape shapes[] = {{floor, nullptr}, {skewed, halves.get()}, {flipped, halves.get()}, {tinted, white.get()}};

    Director::getInstance()->drawFrame();
    Image frame = renderer.readPixels();
    ASSERT_EQ(frame.width, 480);

    auto colourAt = [&](Vec2 design) {
        float c[3] = {0, 0, 0};
        for (const Shape& s : shapes) {
            Size size = s.node->getContentSize();
            Vec2 p = s.node->getWorldToNodeTransform().apply(design);
            if (p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height) continue;
            float rgb[3];
            Color3B tint = s.node->getColor();
            if (s.texture) {
                auto* sp = static_cast<Sprite*>(s.node);
                float u = p.x / size.width;
                if (sp->isFlippedX()) u = 1 - u;
                int tx = std::min(int(u * s.texture->getPixelsWide()), s.texture->getPixelsWide() - 1);
                // Picture rows run downwards; node y runs upwards.
                int ty = std::min(int((1 - p.y / size.height) * s.texture->getPixelsHigh()),
                                  s.texture->getPixelsHigh() - 1);
                SDL_Surface* surf = s.texture->getSurface();
                auto* px = static_cast<uint8_t*>(surf->pixels) + ty * surf->pitch + tx * 4;
                for (int k = 0; k < 3; ++k) rgb[k] = px[k] * (k == 0 ? tint.r : k == 1 ? tint.g : tint.b) / 255.0f;
            } else {
                rgb[0] = tint.r, rgb[1] = tint.g, rgb[2] = tint.b;
            }
            float a = s.node->getOpacity() / 255.0f;
            for (int k = 0; k < 3; ++k) c[k] = rgb[k] * a + c[k] * (1 - a);
        }
        return Color4B{uint8_t(std::lround(c[0])), uint8_t(std::lround(c[1])), uint8_t(std::lround(c[2])), 255};
    };
    size_t compared = 0, coloured = 0, wrong = 0;
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 480; ++x) {
            auto toDesign = [](float px, float py) { return Vec2(px * 2, (320 - py) * 2); };
            Color4B centre = colourAt(toDesign(x + 0.5f, y + 0.5f));
            bool sure = true;
            for (auto [dx, dy] : {std::pair{-1.f, -1.f}, {2.f, -1.f}, {-1.f, 2.f}, {2.f, 2.f}, {0.5f, -1.f}, {0.5f, 2.f}, {-1.f, 0.5f}, {2.f, 0.5f}})
                sure = sure && colourAt(toDesign(x + dx, y + dy)) == centre;
            if (!sure) continue;
            ++compared;
            coloured += !(centre == Color4B{0, 0, 0, 255});
            Color4B got = frame.at(x, y);
            int diff = std::max({std::abs(got.r - centre.r), std::abs(got.g - centre.g), std::abs(got.b - centre.b)});
            if (diff > 3 && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got.r) << "," << int(got.g) << ","
                              << int(got.b) << " want " << int(centre.r) << "," << int(centre.g) << ","
                              << int(centre.b);
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(compared, 140000u);
    EXPECT_GT(coloured, 8000u);  // the shapes are really there
}

TEST_F(RenderTest, InvisibleAndTransparentNodesDrawNothing) {
    RefPtr<Texture> white = solid(10, 10, {255, 255, 255, 255}, {255, 255, 255, 255});
    Node* hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    Sprite* a = Sprite::createWithTexture(white.get());
    a->setPosition(100, 100);
    hidden->addChild(a);
    Sprite* b = Sprite::createWithTexture(white.get());
    b->setPosition(300, 100);
    b->setOpacity(0);
    scene->addChild(b);
    Director::getInstance()->drawFrame();
    Image frame = renderer.readPixels();
    EXPECT_EQ(pixelAtDesign(frame, 100, 100), (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(pixelAtDesign(frame, 300, 100), (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(renderer.trianglesThisFrame(), 0u);
}

TEST_F(RenderTest, EmptyingTheCacheKeepsDrawnPicturesAndReloadsRewrittenFiles) {
    auto& cache = context.service<TextureCache>();
    std::string path = write("pic.png", "");
    ASSERT_TRUE(writePicture(path, {255, 0, 0, 255}));
    Sprite* sprite = Sprite::create("pic.png");
    sprite->setPosition(480, 320);
    sprite->setScale(20);
    scene->addChild(sprite);
    EXPECT_EQ(cache.size(), 1u);

    cache.removeAllTextures();
    EXPECT_EQ(cache.size(), 0u);
    ASSERT_NE(sprite->getTexture(), nullptr);
    tick();
    EXPECT_EQ(pixelAtDesign(renderer.readPixels(), 480, 320), (Color4B{255, 0, 0, 255}));

    ASSERT_TRUE(writePicture(path, {0, 255, 0, 255}));
    Texture* stale = cache.addImage("pic.png");  // a fresh load: still the file as read now
    Texture* again = cache.addImage("pic.png");
    EXPECT_EQ(stale, again);
    EXPECT_NE(stale, sprite->getTexture());
    sprite->setTexture("pic.png");
    tick();
    EXPECT_EQ(pixelAtDesign(renderer.readPixels(), 480, 320), (Color4B{0, 255, 0, 255}));
}

// A purge keeps unchanged pictures aside: asked for again they come back
// without decoding; past the bound the least recently used go, and are freed
// unless a node still holds them. A file rewritten since is read again.
TEST_F(RenderTest, APurgedPictureAskedForAgainIsNotDecodedAgain) {
    auto& cache = context.service<TextureCache>();
    for (const char* name : {"kept.png", "dropped.png", "held.png"})
        ASSERT_TRUE(writePicture(write(name, ""), {9, 9, 9, 255}));
    RefPtr<Texture> kept = cache.addImage("kept.png");
    Texture* dropped = cache.addImage("dropped.png");
    Sprite* holder = Sprite::create("held.png");
    scene->addChild(holder);
    bool droppedDied = false, heldDied = false;
    dropped->addDestroyHook(this, [&](Texture*) { droppedDied = true; });
    holder->getTexture()->addDestroyHook(this, [&](Texture*) { heldDied = true; });
    tick();
    const size_t decodes = cache.decodeCount();

    cache.removeAllTextures();  // a scene's build step
    EXPECT_EQ(cache.size(), 0u);
    tick();
    EXPECT_EQ(cache.purgedCount(), 3u);
    EXPECT_EQ(cache.addImage("kept.png"), kept.get());
    EXPECT_EQ(cache.decodeCount(), decodes);
    EXPECT_EQ(cache.purgedBytes(), 2u * 8 * 8 * 4);

    cache.setPurgedLimit(8 * 8 * 4);  // room for one: the least recently used goes
    tick();
    EXPECT_TRUE(droppedDied);
    EXPECT_FALSE(heldDied);
    cache.setPurgedLimit(0);
    tick();
    EXPECT_FALSE(heldDied);  // the sprite still holds it
    holder->removeFromParent();
    tick();
    EXPECT_TRUE(heldDied);
    EXPECT_EQ(cache.getTextureForKey("kept.png"), kept.get());

    cache.setPurgedLimit(TextureCache::kDefaultPurgedLimit);
    cache.removeAllTextures();
    ASSERT_TRUE(writePicture(write("kept.png", ""), {0, 255, 0, 255}));
    Texture* fresh = cache.addImage("kept.png");
    EXPECT_NE(fresh, kept.get());
    EXPECT_EQ(cache.decodeCount(), decodes + 1);
}

// The copy paths (rotated copies, opaque pictures without blending) draw the
// frame the triangle path draws, within a small tolerance at the edges:
// rotated, scaled, mirrored, faded and tinted pictures over an opaque
// background, and a rotated fill (which stays on the triangles).
TEST_F(RenderTest, FastPathsDrawTheFrameTheTrianglesDraw) {
    RefPtr<Texture> background = solid(96, 64, {30, 90, 160, 255}, {160, 90, 30, 255}, Color4B{20, 140, 20, 255});
    RefPtr<Texture> halves = solid(40, 20, {0, 200, 0, 255}, {0, 0, 220, 128}, Color4B{230, 0, 0, 255});
    Sprite* bg = Sprite::createWithTexture(background.get());
    bg->setPosition(480, 320);
    bg->setScale(10);
    scene->addChild(bg);
    struct Row {
        float x, y, rotation, scaleX, scaleY;
        uint8_t opacity;
        bool flip;
    };
    const Row rows[] = {
        {150, 150, 30, 3, 3, 255, false},  {400, 150, 75, 2, 4, 255, false},  {650, 150, 200, 3, -3, 255, false},
        {150, 450, 120, 4, 4, 128, false}, {400, 450, -45, 3, 3, 255, true}, {650, 450, 10, 5, 2, 60, true},
    };
    for (const Row& r : rows) {
        Sprite* sp = Sprite::createWithTexture(halves.get());
        sp->setPosition(r.x, r.y);
        sp->setRotation(r.rotation);
        sp->setScale(r.scaleX, r.scaleY);
        sp->setOpacity(r.opacity);
        sp->setFlippedX(r.flip);
        sp->setColor({255, 200, 255});
        scene->addChild(sp);
    }
    Swatch* fill = Swatch::create({80, 40}, {250, 250, 0});
    fill->setPosition(850, 550);
    fill->setRotation(20);
    scene->addChild(fill);

    Director::getInstance()->drawFrame();
    Image fast = renderer.readPixels();
    EXPECT_EQ(renderer.trianglesThisFrame(), 2u);  // the fill only
    renderer.setFastPaths(false);
    Director::getInstance()->drawFrame();
    Image reference = renderer.readPixels();
    EXPECT_EQ(renderer.trianglesThisFrame(), 2u * (std::size(rows) + 1));

    ASSERT_FALSE(fast.isEmpty());
    // Edges may land a pixel apart; inside, the colours agree.
    EXPECT_LT(countDifferentPixels(fast, reference, 8), size_t(480 * 320 / 100));
    EXPECT_LT(countDifferentPixels(fast, reference, 100), size_t(480 * 320 / 200));
}

// A quarter turn is a rotated copy too: the picture's top band ends up on
// the right, its left half on top (the triangle path of this SDL build draws
// such a quad unrotated).
TEST_F(RenderTest, AQuarterTurnShowsThePictureTurned) {
    RefPtr<Texture> halves = solid(40, 20, {0, 200, 0, 255}, {0, 0, 220, 255}, Color4B{230, 0, 0, 255});
    Sprite* sp = Sprite::createWithTexture(halves.get());
    sp->setPosition(480, 320);
    sp->setScale(4);  // 160 x 80 design units: 40 x 80 pixels once turned
    sp->setRotation(90);
    scene->addChild(sp);
    Director::getInstance()->drawFrame();
    Image frame = renderer.readPixels();
    EXPECT_EQ(pixelAtDesign(frame, 480 + 35, 320), (Color4B{230, 0, 0, 255}));   // top band: right
    EXPECT_EQ(pixelAtDesign(frame, 480 - 10, 320 + 60), (Color4B{0, 200, 0, 255}));  // left half: top
    EXPECT_EQ(pixelAtDesign(frame, 480 - 10, 320 - 60), (Color4B{0, 0, 220, 255}));  // right half: bottom
}

TEST_F(RenderTest, ADevicePictureIsDroppedWhenItsTextureDies) {
    Sprite* sprite = Sprite::createWithTexture(solid(4, 4, {1, 2, 3, 255}, {1, 2, 3, 255}));
    scene->addChild(sprite);
    tick();
    EXPECT_EQ(renderer.cachedTextureCount(), 1u);
    sprite->removeFromParent();
    tick();
    EXPECT_EQ(renderer.cachedTextureCount(), 0u);
}

TEST_F(RenderTest, AMissingPictureLogsItsNameAndTheSpriteStaysUsable) {
    Sprite* sprite = Sprite::create("nothing-here.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(logsWith({"nothing-here.png"}), 1u);
    scene->addChild(sprite);
    tick();
}

TEST_F(RenderTest, ACaptureShowsTheStateSetBeforeAskingAndReportsOnTheNextTick) {
    auto& capture = context.service<ScreenCapture>();
    Swatch* swatch = Swatch::create({960, 640}, {255, 0, 0});
    scene->addChild(swatch);
    tick();

    std::vector<std::pair<bool, std::string>> results;
    auto record = [&](bool ok, const std::string& p) { results.emplace_back(ok, p); };
    for (Color3B c : {Color3B{0, 0, 255}, Color3B{0, 255, 0}}) {
        swatch->setColor(c);
        capture.captureScreen(record, "GalleryImageName.png");
        EXPECT_EQ(capture.pendingCount(), 1u);
        tick();  // drawn and written
        EXPECT_EQ(capture.pendingCount(), 0u);
        size_t before = results.size();
        tick();  // the completion runs at the start of the next tick
        ASSERT_EQ(results.size(), before + 1);
        ASSERT_TRUE(results.back().first);
        EXPECT_EQ(results.back().second, FileUtils::getInstance()->getWritablePath() + "GalleryImageName.png");

        // What the photo frame does: forget the cache, load the file again.
        context.service<TextureCache>().removeAllTextures();
        Texture* shot = context.service<TextureCache>().addImage(results.back().second);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->getPixelsWide(), 480);
        auto* px = static_cast<uint8_t*>(shot->getSurface()->pixels);
        EXPECT_EQ((Color3B{px[0], px[1], px[2]}), c);
    }
}

// A capture reads back within the size of the frame it took, whatever the
// limit for pictures from outside; a picture larger than that frame does not.
TEST_F(RenderTest, ACaptureIsReadBackWithinTheSizeOfTheScreenItWasTakenFrom) {
    SoftwareRenderer wide(Size(4200, 30));
    Director::getInstance()->setRenderer(&wide);
    auto& capture = context.service<ScreenCapture>();
    std::string path;
    capture.captureScreen([&](bool ok, const std::string& p) { path = ok ? p : ""; }, "GalleryImageName.png");
    tick(1.0f / 30, 2);
    ASSERT_FALSE(path.empty());

    struct Case {
        const char* what;
        int width, height;  // 0: the capture as written
        bool loads;
    };
    const Case cases[] = {
        {"the capture", 0, 0, true},
        {"one pixel wider than the screen", 4201, 30, false},
        {"one pixel higher than the screen", 4200, 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image other;
        other.width = c.width;
        other.height = c.height;
        other.rgba.assign(size_t(c.width) * c.height * 4, 200);
        if (c.width) {
            ASSERT_TRUE(savePng(other, path));
        }
        context.service<TextureCache>().removeAllTextures();
        logs.clear();
        Texture* back = capture.loadCapture(path);
        EXPECT_EQ(back != nullptr, c.loads);
        if (back) EXPECT_EQ(back->getPixelsWide(), 4200);
        else EXPECT_EQ(logsWith({"refused before decoding", "outside 1x1..4200x30"}), 1u);
    }
    Director::getInstance()->setRenderer(&renderer);
}

TEST_F(RenderTest, AFailedCaptureReportsFalseAndAnEmptyPath) {
    auto& capture = context.service<ScreenCapture>();
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"asked to fail", [&] { capture.setFailNext(true); }},
        {"unwritable folder", [&] { capture.setFolder(dir() + "/no/such/folder"); }},
        {"no renderer", [&] { Director::getInstance()->setRenderer(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        std::vector<std::pair<bool, std::string>> results;
        capture.captureScreen([&](bool ok, const std::string& p) { results.emplace_back(ok, p); }, "fail.png");
        EXPECT_TRUE(results.empty());  // never inside the request
        tick(1.0f / 30, 2);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].first);
        EXPECT_EQ(results[0].second, "");
        capture.setFolder("");
        Director::getInstance()->setRenderer(&renderer);
    }
    // setFailNext is used up by one capture.
    bool ok = false;
    capture.captureScreen([&](bool r, const std::string&) { ok = r; }, "fine.png");
    tick(1.0f / 30, 2);
    EXPECT_TRUE(ok);
}

TEST_F(RenderTest, SaveFrameWritesWhatReadPixelsReturns) {
    scene->addChild(Swatch::create({480, 320}, {10, 20, 30}));
    tick();
    std::string path = dir() + "/frame.png";
    ASSERT_TRUE(renderer.saveFrame(path));
    Image saved;
    ASSERT_TRUE(loadImage(path, saved));
    EXPECT_EQ(countDifferentPixels(saved, renderer.readPixels(), 0), 0u);
    EXPECT_EQ(saved.at(0, 319), (Color4B{10, 20, 30, 255}));
    EXPECT_EQ(saved.at(479, 0), (Color4B{0, 0, 0, 255}));
}

TEST_F(RenderTest, AnExistingSdlRendererDrawsTheSameFrame) {
    scene->addChild(Swatch::create({480, 320}, {10, 20, 30}));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 480, 320, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    {
        SoftwareRenderer window(sdl, {480, 320});
        Director::getInstance()->setRenderer(&window);
        Director::getInstance()->drawFrame();
        Director::getInstance()->setRenderer(&renderer);
        Director::getInstance()->drawFrame();
        EXPECT_EQ(countDifferentPixels(window.readPixels(), renderer.readPixels(), 0), 0u);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

}  // namespace
