#pragma once
// Screen capture to a PNG file in the writable folder (a Context service).
//
// A capture is taken from the next frame the renderer draws after the request
// (in Director::tick that is the same tick's draw when asked from an input
// handler, action or scheduled call-back), so it shows what the game set before
// asking. The completion call-back never runs inside captureScreen: it is
// posted to the engine thread and runs at the start of the tick after the one
// whose frame was captured.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SoftwareRenderer;
class Texture;

class ScreenCapture {
public:
    /// ok: the file was written; path: the full path of the file ("" on failure).
    using Callback = std::function<void(bool ok, const std::string& path)>;

    ScreenCapture();
    ~ScreenCapture();

    /// Asks for a capture of the next drawn frame into `filename` (a bare name,
    /// placed in getFolder(); an absolute path is used as given). The file is
    /// overwritten. It fails (callback(false, "")) when the director has no
    /// renderer that can read back pixels, when the file cannot be written, or
    /// when setFailNext(true) was called. Several requests in one frame are all
    /// served from that frame, in order.
    void captureScreen(Callback callback, const std::string& filename);
    /// Requests not yet served.
    size_t pendingCount() const { return pending_.size(); }

    /// The folder captures are written to: the one set by setFolder, else
    /// FileUtils::getWritablePath(). Ends with '/'.
    std::string getFolder() const;
    /// Overrides the folder ("" : back to the writable path). A missing '/' is added.
    void setFolder(const std::string& folder);

    /// The picture of a capture this service wrote (`path` as the callback
    /// gave it), through the texture cache. It is bounded by the size of the
    /// frame captured (the screen), not by the limit for pictures from
    /// outside, so a screen wider or higher than that limit reads back its own
    /// capture; before any capture, the outside limit holds. Null (and one
    /// log line) when it cannot be read.
    Texture* loadCapture(const std::string& path);

    /// Makes the next capture fail (for tests); cleared once used.
    void setFailNext(bool fail) { failNext_ = fail; }

    /// Called by a renderer at the end of every frame it draws; serves the
    /// pending requests from that frame.
    void frameDrawn(const SoftwareRenderer& renderer);

private:
    struct Request {
        Callback callback;
        std::string path;
        bool fail;
    };
    void finish(Request request, bool ok);

    std::vector<Request> pending_;
    std::string folder_;
    bool failNext_ = false;
    int frameWidth_ = 0, frameHeight_ = 0;  // the last frame captured
};

}  // namespace engine
