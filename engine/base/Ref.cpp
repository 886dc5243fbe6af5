/*
 * Implements intrusive counting and a per-thread stack of pools: autorelease() lists the object in
 * the top pool without changing its count, and drain() makes the matching release(). The count is
 * not atomic, so threads must not share an object without their own locking.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>
#include <memory>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(refs_ > 0);
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

namespace {
struct PoolStack {
    std::vector<AutoreleasePool*> pools;
    // Declared after pools so that it is destroyed first: its destructor still erases itself from
    // that vector.
    std::unique_ptr<AutoreleasePool> base;
};
thread_local PoolStack tPools;
}  // namespace

AutoreleasePool::AutoreleasePool() { tPools.pools.push_back(this); }

AutoreleasePool::~AutoreleasePool() {
    drain();
    auto& v = tPools.pools;
    // Erases by value instead of popping, so pools may be destroyed out of order.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    // Releasing can destroy objects whose destructors autorelease others.
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

AutoreleasePool& AutoreleasePool::current() {
    if (tPools.pools.empty()) {
        tPools.base.reset(new AutoreleasePool());  // registers itself
    }
    return *tPools.pools.back();
}

}  // namespace engine
