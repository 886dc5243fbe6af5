#pragma once
// Sprite: a node that draws a rectangle of a texture (or nothing, when it has
// no texture; it still has a content size for hit tests).
#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {


/// A rectangle of a texture, in texture pixels (origin top left).
struct SpriteFrame {
    RefPtr<Texture> texture;
    Rect rect;
};

class Sprite : public Node {
public:
    /// A sprite without a texture, content size 0.
    static Sprite* create();
    /// A sprite showing the picture `file` (resolved through the search paths).
    /// A picture that cannot be loaded logs one line naming it and yields a
    /// sprite without a texture (never null), so a bad asset cannot crash a scene.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(const SpriteFrame& frame);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture* texture);
    bool initWithTexture(Texture* texture, const Rect& rect);

    /// Replaces the texture and takes the whole picture as texture rectangle
    /// and content size.
    void setTexture(const std::string& file);
    /// Replaces the texture; the texture rectangle and content size stay.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    /// Sets the texture rectangle; the content size becomes its size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    void setSpriteFrame(const SpriteFrame& frame);
    SpriteFrame getSpriteFrame() const { return {texture_, textureRect_}; }
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    /// The file the current texture was loaded from ("" when none).
    const std::string& getFileName() const;

    void draw(Renderer& renderer, const Affine& world, uint8_t alpha) override;
    const char* typeName() const override { return "Sprite"; }

public:
    Sprite() = default;

private:
    RefPtr<Texture> texture_;
    Rect textureRect_;
    bool flippedX_ = false, flippedY_ = false;
};

}  // namespace engine
