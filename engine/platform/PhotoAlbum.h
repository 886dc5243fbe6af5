#pragma once
// The player's photos (a Context service). The game keeps a photo itself and
// tells the album how it went: each photo kept and each save that failed is
// logged in one line and handed to the observer, so a host can show it.
// Engine thread only.
#include <functional>
#include <string>
#include <utility>

namespace engine {

/// One save as the game reported it.
struct PhotoSave {
    bool ok = false;
    std::string file;   // the new file, when ok
    std::string error;  // why nothing was kept, when not ok
};

class PhotoAlbum {
public:
    /// The album of the current context (created on first use).
    static PhotoAlbum* getInstance();

    /// A photo was kept as `file`: logged at info priority, then the observer.
    void saved(const std::string& file);
    /// A save kept nothing, because of `why` (one line): logged at error
    /// priority ("photo not saved: " + why), then the observer.
    void failed(const std::string& why);

    /// Called for each report; replaces the previous observer.
    void setObserver(std::function<void(const PhotoSave&)> observer) { observer_ = std::move(observer); }

private:
    void report(const PhotoSave& save);
    std::function<void(const PhotoSave&)> observer_;
};

/// PhotoAlbum::saved / failed of the current context; nothing without one.
void reportPhotoSaved(const std::string& file);
void reportPhotoNotSaved(const std::string& why);

}  // namespace engine
