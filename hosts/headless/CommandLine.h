#pragma once
// Values on the hosts' command lines.
#include <string>

#include "engine/base/Geometry.h"

namespace headless {

/// "WxH" with whole numbers 1..8192 each, nothing around them; `size` is set
/// only when the text is good.
bool parseSize(const std::string& text, engine::Size& size);
/// The bound on every run length and wait the hosts take (--seconds, a
/// script's waits and timeouts): below ten million seconds.
inline constexpr double kMaxSeconds = 1e7;

/// A decimal number of seconds, 0 or more and below kMaxSeconds, nothing after
/// it; `seconds` is set only when the text is good.
bool parseSeconds(const std::string& text, double& seconds);

}  // namespace headless
