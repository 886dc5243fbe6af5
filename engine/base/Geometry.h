#pragma once
// Plain value types: points, sizes, rectangles and 2D affine transforms.
// Units are design units unless a caller says otherwise; y grows upwards.
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

/// Axis-aligned rectangle. Closed: a point on an edge is inside. A rectangle
/// with zero (or negative) width or height is empty and holds no point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width * 0.5f; }
    float midY() const { return origin.y + size.height * 0.5f; }
    bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }

    /// True when `p` lies inside or on an edge; false for an empty rectangle.
    bool containsPoint(Vec2 p) const {
        return !isEmpty() && p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    /// Closed overlap test. A zero-size rectangle overlaps a non-empty one that
    /// holds its point; two empty rectangles never overlap.
    bool intersectsRect(const Rect& o) const {
        if (isEmpty() && o.isEmpty()) return false;
        return minX() <= o.maxX() && o.minX() <= maxX() && minY() <= o.maxY() && o.minY() <= maxY();
    }
};

/// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The transform that first applies `inner`, then this one.
    Affine operator*(const Affine& inner) const {
        Affine r;
        r.a = a * inner.a + c * inner.b;
        r.b = b * inner.a + d * inner.b;
        r.c = a * inner.c + c * inner.d;
        r.d = b * inner.c + d * inner.d;
        r.tx = a * inner.tx + c * inner.ty + tx;
        r.ty = b * inner.tx + d * inner.ty + ty;
        return r;
    }
    /// Inverse; a singular transform (a node at scale 0) inverts to all zeros
    /// but the translation, which maps every point onto the node's origin.
    Affine inverse() const {
        float det = a * d - b * c;
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        float id = 1.0f / det;
        Affine r;
        r.a = d * id;
        r.b = -b * id;
        r.c = -c * id;
        r.d = a * id;
        r.tx = (c * ty - d * tx) * id;
        r.ty = (b * tx - a * ty) * id;
        return r;
    }
    /// Axis-aligned bounds of `r` mapped through this transform.
    Rect applyRect(const Rect& r) const;
};

}  // namespace engine
