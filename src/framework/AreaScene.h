#pragma once
// What the per-area scene classes share: one class of the kind does the work
// for every area, and each area's class only names its area.
#include <cstddef>

#include "engine/base/Log.h"
#include "framework/SceneFactory.h"

/// The static factories of the scene class `Self`, the class of area `Area`
/// of the shared scene `Base` (which is constructed with the area number).
template <class Self, class Base, int Area>
class AreaSceneOf : public Base {
public:
    /// A new layer of Self, built (autoreleased); null when its build step fails.
    static Self* create() { return createLayer<Self>(); }
    /// A new engine scene holding one new layer of Self (none when create fails).
    static engine::Scene* createScene() { return createSceneWith<Self>(); }

protected:
    AreaSceneOf() : Base(Area) {}
};

/// Row `area` (1 to N) of a table with one row per area; any other area logs
/// one line naming `kind` and gives area 1's row.
template <class Row, size_t N>
const Row& areaRowOf(const Row (&rows)[N], int area, const char* kind) {
    if (area < 1 || area > int(N)) {
        engine::logf(engine::LogPriority::Error, "main", "no %s in area %d", kind, area);
        area = 1;
    }
    return rows[area - 1];
}
