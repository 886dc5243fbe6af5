/*
 * Writes a session as text, turning frame counts into "wait" lines between commands. `written_`
 * holds how many ticks the script covers so far, and a wait spans only the gap from there to the
 * next command. open() comes first; until it succeeds, at() and finish() do nothing.
 */
#include "hosts/desktop/ScriptRecorder.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "engine/base/Log.h"

namespace desktop {

ScriptRecorder::~ScriptRecorder() {
    if (out_) std::fclose(out_);
}

bool ScriptRecorder::open(const std::string& path, double frameInterval, const std::string& header) {
    if (out_) std::fclose(out_);
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) {
        engine::logf(engine::LogPriority::Error, "desktop", "session script '%s' cannot be written: %s",
                     path.c_str(), std::strerror(errno));
        return false;
    }
    interval_ = frameInterval > 0 ? frameInterval : 1.0 / 30.0;
    written_ = 0;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) std::fprintf(out_, "# %s\n", line.c_str());
    std::fflush(out_);
    return true;
}

std::string ScriptRecorder::waitLine(uint64_t frames, double frameInterval) {
    // Nine decimals keep the printed time within a millionth of a second of
    // the frames' sum, which is the headless host's tolerance.
    char line[64];
    std::snprintf(line, sizeof line, "wait %.9f", double(frames) * frameInterval);
    return line;
}

// With 11 ticks covered and `ticks` 15, this writes a wait of 4 frames, "wait 0.133333333" at 1/30
// s. The early return also keeps the unsigned subtraction from wrapping.
void ScriptRecorder::waitUntil(uint64_t ticks) {
    if (ticks <= written_) return;
    std::fprintf(out_, "%s\n", waitLine(ticks - written_, interval_).c_str());
    written_ = ticks;
}

void ScriptRecorder::at(uint64_t ticksBefore, const std::string& command, bool input) {
    if (!out_) return;
    if (ticksBefore < written_ && !reportedOrder_) {
        reportedOrder_ = true;
        engine::logf(engine::LogPriority::Warn, "desktop", "session script: '%s' comes after later frames; kept late",
                     command.c_str());
    }
    waitUntil(ticksBefore);
    std::fprintf(out_, "%s\n", command.c_str());
    // An input accounts for one tick itself: after one at tick 10, a command at tick 11 needs no
    // wait.
    if (input) ++written_;
    std::fflush(out_);
}

// The last wait covers the ticks after the final command.
void ScriptRecorder::finish(uint64_t ticks) {
    if (!out_) return;
    waitUntil(ticks);
    std::fclose(out_);
    out_ = nullptr;
}

}  // namespace desktop
