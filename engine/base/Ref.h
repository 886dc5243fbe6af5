#pragma once
// Reference counting and the auto-release pool.
//
// Every engine object starts with one reference held by its creator. Factories
// (`create()`) hand that reference to the current auto-release pool, which drops
// it when the pool drains (once a frame, at the end of Director::tick). Whoever
// wants to keep an object calls retain(); a parent node retains its children.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Adds one reference.
    void retain();
    /// Drops one reference; deletes the object when none is left.
    void release();
    /// Moves the creator's reference into the current pool; returns this.
    Ref* autorelease();
    uint32_t referenceCount() const { return refs_; }

protected:
    Ref() = default;

private:
    uint32_t refs_ = 1;
};

/// Holds references until drain(). Pools nest: the innermost one is current.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();  // drains
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void add(Ref* object);
    /// Releases every object added so far. Objects added while draining are
    /// kept for the next drain.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

    /// The innermost pool of this thread. A default pool exists per thread.
    static AutoreleasePool& current();

private:
    std::vector<Ref*> objects_;
};

/// Creates T with `new (std::nothrow)`, runs `init(args...)`, and returns it
/// autoreleased; returns null when allocation or init fails (the object is deleted).
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (!object) return nullptr;
    if (!object->init(static_cast<Args&&>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

/// Holds one reference to a Ref for as long as it lives (a strong pointer).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { T* t = p_; p_ = o.p_; o.p_ = t; return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { T* t = p_; p_ = o.p_; o.p_ = t; }

private:
    T* p_ = nullptr;
};

}  // namespace engine
