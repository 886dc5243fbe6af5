// clinic-headless: runs the game on the manual clock, prints what it does as
// JSON lines, and plays a scenario script against it.
//
// Exit status: 0 when the run went as scripted, 1 when an expectation failed,
// a script line was bad or the app did not start, 2 for bad options.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

constexpr const char* kUsage =
    "usage: clinic-headless [--script FILE|-] [--seconds N] [--store PATH] [--screen WxH]\n"
    "                       [--frames DIR [--every SECONDS]] [--test-scene] [--log-stderr]\n";

int usage(const std::string& problem) {
    std::fprintf(stderr, "clinic-headless: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

bool parseSeconds(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text && out >= 0 && out < 1e7;
}

bool parseScreen(const std::string& text, engine::Size& out) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x') return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    headless::HostOptions options;
    options.output = stdout;
    std::string scriptPath;
    double seconds = 0;
    bool haveSeconds = false;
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
            if (!value(v) || !parseScreen(v, options.screen)) return usage("--screen needs WxH, e.g. 960x640");
        } else if (arg == "--frames") {
            if (!value(v) || !*v) return usage("--frames needs a folder");
            options.frameDir = v;
        } else if (arg == "--every") {
            if (!value(v) || !parseSeconds(v, options.frameEvery) || options.frameEvery <= 0)
                return usage("--every needs a number of seconds above 0");
        } else if (arg == "--seconds") {
            if (!value(v) || !parseSeconds(v, seconds)) return usage("--seconds needs a number of seconds");
            haveSeconds = true;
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

    headless::Script script;
    if (!scriptPath.empty()) {
        std::ifstream file;
        std::istream* in = &std::cin;
        if (scriptPath != "-") {
            file.open(scriptPath);
            in = &file;
        }
        if (!*in) {
            script.errors.push_back({0, "cannot read the script '" + scriptPath + "'", ""});
        } else {
            script = headless::parseScript(*in);
        }
    }
    if (haveSeconds) {
        headless::Command run;
        run.op = headless::Op::Wait;
        run.numbers = {seconds};
        run.source = "--seconds " + std::to_string(seconds);
        script.commands.push_back(run);
    }

    headless::HeadlessHost host(options);
    headless::ScriptRunner runner(host);
    // A script that does not parse is reported without starting the app.
    if (!script.errors.empty()) return runner.run(script);
    if (!host.boot()) {
        host.events().record(headless::Event("end").setInteger("status", 1));
        return 1;
    }
    int status = runner.run(script);
    host.shutdown();
    return status;
}
