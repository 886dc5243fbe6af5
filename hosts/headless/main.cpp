// clinic-headless: runs the game on the manual clock, prints what it does as
// JSON lines, and plays a scenario script against it.
//
// Exit status: 0 when the run went as scripted, 1 when an expectation failed,
// a script line was bad or the app did not start, 2 for bad options.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "hosts/headless/CommandLine.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/Monkey.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

constexpr const char* kUsage =
    "usage: clinic-headless [--script FILE|-] [--seconds N] [--store PATH] [--screen WxH]\n"
    "                       [--frames DIR [--every SECONDS]] [--test-scene] [--log-stderr]\n"
    "       clinic-headless --monkey SECONDS [--seed N] [options above but --script]\n";

int usage(const std::string& problem) {
    std::fprintf(stderr, "clinic-headless: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

using headless::parseSeconds;

// Events a command-line run keeps in memory (the latest).
constexpr size_t kEventsKept = 256;
using headless::parseSize;

bool parseSeed(const char* text, uint64_t& out) {
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return end && *end == '\0' && end != text && *text >= '0' && *text <= '9';
}

}  // namespace

int main(int argc, char** argv) {
    headless::HostOptions options;
    options.output = stdout;
    options.keepRecords = false;  // nothing reads them back: memory stays flat
    std::string scriptPath;
    double seconds = 0;
    bool haveSeconds = false;
    headless::MonkeyOptions monkey;
    bool haveMonkey = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (arg == "--script") {
            if (!value(v)) return usage("--script needs a file (or - for standard input)");
            scriptPath = v;
        } else if (arg == "--store") {
            if (!value(v) || !*v) return usage("--store needs a path");
            options.storePath = v;
        } else if (arg == "--screen") {
            if (!value(v) || !parseSize(v, options.screen)) return usage("--screen needs WxH, e.g. 960x640");
        } else if (arg == "--frames") {
            if (!value(v) || !*v) return usage("--frames needs a folder");
            options.frameDir = v;
        } else if (arg == "--every") {
            if (!value(v) || !parseSeconds(v, options.frameEvery) || options.frameEvery <= 0)
                return usage("--every needs a number of seconds above 0");
        } else if (arg == "--seconds") {
            if (!value(v) || !parseSeconds(v, seconds)) return usage("--seconds needs a number of seconds");
            haveSeconds = true;
        } else if (arg == "--monkey") {
            if (!value(v) || !parseSeconds(v, monkey.seconds)) return usage("--monkey needs a number of seconds");
            haveMonkey = true;
        } else if (arg == "--seed") {
            if (!value(v) || !parseSeed(v, monkey.seed)) return usage("--seed needs a whole number");
        } else if (arg == "--test-scene") {
            options.makeApp = headless::makeTestSceneApp;
        } else if (arg == "--log-stderr") {
            options.echoLog = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return usage("unknown option '" + arg + "'");
        }
    }

    if (haveMonkey && (!scriptPath.empty() || haveSeconds)) return usage("--monkey plays alone: no --script or --seconds");
    if (haveMonkey) options.output = nullptr;  // it prints its summary or its fault

    headless::Script script;
    if (scriptPath == "-")
        script = headless::parseScript(std::cin);
    else if (!scriptPath.empty())
        script = headless::loadScript(scriptPath);
    if (haveSeconds) {
        headless::Command run;
        run.op = headless::Op::Wait;
        run.numbers = {seconds};
        run.source = "--seconds " + std::to_string(seconds);
        script.commands.push_back(run);
    }

    headless::HeadlessHost host(options);
    // Every event goes to the output as it happens; the run itself reads none
    // back, so memory stays flat over a long run.
    host.events().setMemoryLimit(kEventsKept);
    headless::ScriptRunner runner(host);
    // A script that does not parse is reported without starting the app.
    if (!script.errors.empty()) return runner.run(script);
    if (!host.boot()) {
        host.events().record(headless::Event("end").setInteger("status", 1));
        return 1;
    }
    int status = haveMonkey ? headless::runMonkey(host, monkey) : runner.run(script);
    host.shutdown();
    return status;
}
