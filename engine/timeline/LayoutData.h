#pragma once
// The parsed content of a layout file: a node tree and its timeline.
//
// Layout files keep their ".csb" names but hold JSON text (assets/README.md
// shows the format with an example). Parsing is separate from building nodes so
// that the asset check can read a file without an engine context.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

/// Most nodes one layout builds: the nodes of its file and of every file it
/// includes, at any depth, together (the shipped ones hold a few hundred).
/// A file with more nodes is refused; a tree that reaches the limit through
/// its includes is cut there, with one log line.
constexpr int kMaxLayoutNodes = 4096;
/// Most files one layout nests through includes, itself counted (a layout
/// including one that includes another is 3 deep). Deeper includes are left
/// empty, with one log line.
constexpr int kMaxLayoutIncludeDepth = 8;

enum class LayoutNodeType { Node, Sprite, Particle, ProgressBar, Layout };

/// One node of the tree, as the file gives it; absent fields keep the engine
/// defaults of the node type.
struct LayoutNodeDesc {
    std::string name;
    LayoutNodeType type = LayoutNodeType::Node;
    std::string picture;    // sprite / progress bar picture
    std::optional<Rect> rect;  // sprite texture rectangle (texture pixels)
    std::string file;       // particle file, or nested layout file
    float percent = 0;      // progress bar
    Vec2 position;
    std::optional<Size> size;
    std::optional<Vec2> anchor;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    int opacity = 255;
    Color3B color;
    bool visible = true;
    bool flipX = false, flipY = false;
    int z = 0;
    int tag = -1;
    std::vector<LayoutNodeDesc> children;
};

/// A keyframe of one property: the frame and up to two numbers (x/y, sx/sy, a
/// single value in v[0]) or a picture name.
struct Keyframe {
    int frame = 0;
    float v[2] = {0, 0};
    std::string picture;
};

enum class TrackProperty { Position, Scale, Rotation, Opacity, Visible, Picture };
/// The name a track gives its property in the file ("position", "scale"...).
const char* trackPropertyName(TrackProperty property);

/// The keyframes of one property of one named node, sorted by frame.
struct Track {
    std::string node;
    TrackProperty property = TrackProperty::Position;
    std::vector<Keyframe> keys;
};

/// A named animation: frames [start, end] of the timeline, both inclusive.
struct AnimationRange {
    int start = 0, end = 0;
};

struct LayoutData {
    std::string file;          // the name it was loaded under
    LayoutNodeDesc root;
    float fps = 60;            // frames per second of the timeline
    int duration = 0;          // last frame of the timeline (the largest keyframe or range end)
    std::vector<Track> tracks;
    std::map<std::string, AnimationRange> animations;

    /// Every picture, particle file and nested layout the file names (no duplicates).
    std::vector<std::string> referencedPictures() const;
    std::vector<std::string> referencedParticleFiles() const;
    std::vector<std::string> referencedLayouts() const;
    /// True when a node of the tree (at any depth, nested files not included) has this name.
    bool hasNode(const std::string& name) const;
};

/// Parses layout JSON. On failure returns false and sets `error` to one short
/// line (for a JSON error: "line L: message"; otherwise the field at fault).
/// `file` is only recorded in `out.file`.
bool parseLayout(const std::string& text, const std::string& file, LayoutData& out, std::string& error);

/// The parsed file `file` (resolved through the search paths), parsed once per
/// context and shared; null when it is missing or bad, with the reason in
/// `error`. Nothing is logged here.
std::shared_ptr<const LayoutData> findLayoutData(const std::string& file, std::string* error = nullptr);

/// Forgets the parsed files of the current context (tests that rewrite files).
void clearLayoutDataCache();

}  // namespace engine
