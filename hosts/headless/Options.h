#pragma once
// The command line of clinic-headless.
#include <string>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/Monkey.h"

namespace headless {

/// The synopsis, printed after a bad command line.
extern const char* const kUsage;
/// What --help prints: the synopsis, then every option with what it does,
/// and the exit status.
std::string helpText();

struct ParsedOptions {
    /// Screen, store, frames, test scene and log echo; the rest as the
    /// defaults of HostOptions.
    HostOptions host;
    /// "" : no script; "-" : standard input.
    std::string scriptPath;
    double seconds = 0;
    bool haveSeconds = false;
    MonkeyOptions monkey;
    bool haveMonkey = false;
    bool help = false;
    /// Empty when the command line is good; else what is wrong, in one line.
    std::string error;
};

/// Reads `args` (without the program name) up to the first bad option or
/// --help. Later options win over earlier ones; --monkey with --script or
/// --seconds is an error.
ParsedOptions parseOptions(const std::vector<std::string>& args);

/// Every option parseOptions takes, as written ("--script", "-h").
std::vector<std::string> knownOptions();

}  // namespace headless
