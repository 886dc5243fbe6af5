#pragma once
// Writes a window session as a scenario script of the headless host, so that
// clinic-headless replays it frame for frame: the same input on the same
// frames gives the same game and the same pictures.
//
// Frames are counted as the window's ticks. The headless host starts without
// a tick, as the window does; each input command of a script (press, move,
// release, cancel, key back) runs one frame, the others none. So a command
// is placed by the number of ticks that ran before it:
//   - input delivered by tick t: at(t - 1, "press 480 150", true);
//   - a change made before tick t (a Java answer, background): at(t - 1, ..., false);
//   - something taken after tick t (a capture): at(t, "capture FILE", false).
// The frames in between become "wait" lines of whole frames. Commands must
// come in frame order: one placed before frames already written is written
// where the script stands (logged once). Commands are written as given, so a
// file path with blanks in a "capture" does not replay.
#include <cstdint>
#include <cstdio>
#include <string>

namespace desktop {

class ScriptRecorder {
public:
    ScriptRecorder() = default;
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    /// Starts a script at `path` (overwritten) for frames of `frameInterval`
    /// seconds; `header` is written as comment lines. False (one log line)
    /// when the file cannot be made; the recorder then records nothing.
    bool open(const std::string& path, double frameInterval, const std::string& header);
    bool isOpen() const { return out_ != nullptr; }

    /// Writes `command` after `ticksBefore` frames (see the top); an input
    /// command runs one frame of its own.
    void at(uint64_t ticksBefore, const std::string& command, bool input);
    /// Waits out the frames up to `ticks` and closes the file.
    void finish(uint64_t ticks);

    /// A "wait" line for `frames` frames of `frameInterval` seconds, written
    /// so that the headless host runs exactly that many.
    static std::string waitLine(uint64_t frames, double frameInterval);

private:
    void waitUntil(uint64_t ticks);

    FILE* out_ = nullptr;
    double interval_ = 1.0 / 30.0;
    uint64_t written_ = 0;  // frames the script has run so far
    bool reportedOrder_ = false;
};

}  // namespace desktop
