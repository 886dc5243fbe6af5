/*
 * Turns the outcome of a photo save into one log line and one observer call, with both outcomes
 * passing through report, while the free functions drop the outcome when no context is current.
 */
#include "engine/platform/PhotoAlbum.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"

namespace engine {

PhotoAlbum* PhotoAlbum::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<PhotoAlbum>() : nullptr;
}

void PhotoAlbum::saved(const std::string& file) { report({true, file, ""}); }
void PhotoAlbum::failed(const std::string& why) { report({false, "", why}); }

void PhotoAlbum::report(const PhotoSave& save) {
    if (save.ok)
        logLine(LogPriority::Info, "platform", "photo saved: '" + logQuote(save.file) + "'");
    else
        logLine(LogPriority::Error, "platform", "photo not saved: " + save.error);
    // Runs after the logging, so the line is written whatever the observer does.
    if (observer_) observer_(save);
}

void reportPhotoSaved(const std::string& file) {
    if (PhotoAlbum* album = PhotoAlbum::getInstance()) album->saved(file);
}

void reportPhotoNotSaved(const std::string& why) {
    if (PhotoAlbum* album = PhotoAlbum::getInstance()) album->failed(why);
}

}  // namespace engine
