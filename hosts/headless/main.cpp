// clinic-headless: runs the game on the manual clock, prints what it does as
// JSON lines, and plays a scenario script against it.
//
// Exit status: 0 when the run went as scripted, 1 when an expectation failed,
// a script line was bad or the app did not start, 2 for bad options.
#include <cstdio>
#include <iostream>
#include <string>

#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/Monkey.h"
#include "hosts/headless/Options.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

int usage(const std::string& problem) {
    std::fprintf(stderr, "clinic-headless: %s\n%s(--help says what each option does)\n", problem.c_str(),
                 headless::kUsage);
    return 2;
}

// Events a command-line run keeps in memory (the latest).
constexpr size_t kEventsKept = 256;

}  // namespace

int main(int argc, char** argv) {
    headless::ParsedOptions parsed = headless::parseOptions({argv + 1, argv + argc});
    if (!parsed.error.empty()) return usage(parsed.error);
    if (parsed.help) {
        std::fputs(headless::helpText().c_str(), stdout);
        return 0;
    }
    headless::HostOptions options = parsed.host;
    options.output = parsed.haveMonkey ? nullptr : stdout;  // the monkey prints its summary or its fault
    options.keepRecords = false;  // nothing reads them back: memory stays flat
    const std::string& scriptPath = parsed.scriptPath;

    headless::Script script;
    if (scriptPath == "-")
        script = headless::parseScript(std::cin);
    else if (!scriptPath.empty())
        script = headless::loadScript(scriptPath);
    if (parsed.haveSeconds) {
        headless::Command run;
        run.op = headless::Op::Wait;
        run.numbers = {parsed.seconds};
        run.source = "--seconds " + std::to_string(parsed.seconds);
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
    int status = parsed.haveMonkey ? headless::runMonkey(host, parsed.monkey) : runner.run(script);
    host.shutdown();
    return status;
}
