/*
 * Queues capture requests and serves them from the next drawn frame as PNG files. captureScreen
 * settles the path and queues the request, or fails it at once; SoftwareRenderer::endFrame then
 * calls frameDrawn, which reads the pixels once for the whole batch. Both routes end in finish,
 * which delivers the result. The size of the last frame read is kept to set the limits in
 * loadCapture.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"

namespace engine {

ScreenCapture::ScreenCapture() = default;
ScreenCapture::~ScreenCapture() = default;

std::string ScreenCapture::getFolder() const {
    if (!folder_.empty()) return folder_;
    FileUtils* fu = FileUtils::getInstance();
    std::string f = fu ? fu->getWritablePath() : std::string("./");
    // The empty test has to come first, as back() is undefined on an empty string.
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

void ScreenCapture::setFolder(const std::string& folder) {
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

void ScreenCapture::captureScreen(Callback callback, const std::string& filename) {
    // The path is fixed now, so a later setFolder does not move a waiting request. With folder
    // "/shots/", "a.png" becomes "/shots/a.png".
    Request r{std::move(callback), filename.empty() || filename[0] != '/' ? getFolder() + filename : filename,
              failNext_};
    // Cleared before the renderer test, so a request that fails there uses up the flag too.
    failNext_ = false;
    Director* d = Director::getInstance();
    // Only a SoftwareRenderer reports its frames to frameDrawn; with another renderer the request
    // would wait in the queue.
    if (!d || !dynamic_cast<SoftwareRenderer*>(d->getRenderer())) {
        logf(LogPriority::Error, "engine", "screen capture '%s' failed: no renderer to read from", r.path.c_str());
        finish(std::move(r), false);
        return;
    }
    pending_.push_back(std::move(r));
}

void ScreenCapture::frameDrawn(const SoftwareRenderer& renderer) {
    if (pending_.empty()) return;
    // The batch is detached first, so a capture asked for by a call-back during the loop joins the
    // next frame and does not alter the vector being walked.
    auto batch = std::move(pending_);
    pending_.clear();
    Image frame = renderer.readPixels();
    // An unreadable frame leaves the previous size in place.
    if (!frame.isEmpty()) {
        frameWidth_ = frame.width;
        frameHeight_ = frame.height;
    }
    for (auto& r : batch) {
        bool ok = false;
        if (r.fail) {
            logf(LogPriority::Error, "engine", "screen capture '%s' failed: failure asked for", r.path.c_str());
        } else if (frame.isEmpty()) {
            logf(LogPriority::Error, "engine", "screen capture '%s' failed: frame could not be read", r.path.c_str());
        } else {
            ok = savePng(frame, r.path);
        }
        finish(std::move(r), ok);
    }
}

Texture* ScreenCapture::loadCapture(const std::string& path) {
    Context* c = Context::current();
    if (!c) return nullptr;
    // After a 5000x3000 frame the limits are those edges and 5000 * 3000 * 4 + 1048576 = 61048576
    // bytes.
    PictureLimits limits = frameWidth_ > 0 ? PictureLimits::upTo(frameWidth_, frameHeight_) : PictureLimits();
    return c->service<TextureCache>().addImage(path, limits);
}

void ScreenCapture::finish(Request request, bool ok) {
    if (!request.callback) return;
    std::string path = ok ? request.path : std::string();
    Callback cb = std::move(request.callback);
    if (Context* c = Context::current()) {
        // The lambda owns copies of all it needs, because `request` is gone by the time it runs.
        c->post([cb = std::move(cb), ok, path] { cb(ok, path); });
    } else {
        cb(ok, path);
    }
}

}  // namespace engine
