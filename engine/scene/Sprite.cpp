/*
 * Keeps a texture and a rectangle of it, and draws that rectangle stretched over the content size.
 * The file and texture factories run through the initWith functions, which end in the two-argument
 * initWithTexture(), where texture, rectangle and content size are set together. Later calls may
 * change them separately.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Context.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
// getFileName() returns a reference, so its empty result needs an object that outlives the call.
const std::string kNoFile;

Texture* loadPicture(const std::string& file) {
    Context* c = Context::current();
    return c ? c->service<TextureCache>().addImage(file) : nullptr;
}
}  // namespace

Sprite* Sprite::create() { return makeAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = create();
    if (s) s->initWithFile(file);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* s = create();
    if (s) s->initWithTexture(texture);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    Sprite* s = create();
    if (s) s->initWithTexture(texture, rect);
    return s;
}

Sprite* Sprite::createWithSpriteFrame(const SpriteFrame& frame) {
    return createWithTexture(frame.texture.get(), frame.rect);
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    setTexture(file);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    // A null texture has no size to ask for, so a default rectangle stands in.
    if (!texture) return initWithTexture(nullptr, Rect());
    return initWithTexture(texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(const std::string& file) { initWithTexture(loadPicture(file)); }

// The rectangle is not adapted: after swapping a 64-pixel-wide picture for a 32-pixel one it still
// spans 64 until setTextureRect() is called.
void Sprite::setTexture(Texture* texture) { texture_ = texture; }

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    // This overwrites a content size set earlier, so a stretched sprite needs its size set again
    // afterwards.
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(const SpriteFrame& frame) {
    texture_ = frame.texture;
    setTextureRect(frame.rect);
}

const std::string& Sprite::getFileName() const { return texture_ ? texture_->getPath() : kNoFile; }

void Sprite::draw(Renderer& renderer, const Affine& world, uint8_t alpha) {
    if (!texture_ || alpha == 0) return;
    renderer.drawTexture(texture_.get(), textureRect_, getContentSize(), world, getColor(), alpha, flippedX_,
                         flippedY_);
}

}  // namespace engine
