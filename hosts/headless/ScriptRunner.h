#pragma once
// Runs a scenario script (Script.h) on a booted host.
//
// A line that does not parse is a script error: every such line is reported
// ("error" event with its line number) and nothing runs. While running, a
// command that cannot be carried out (a node path that finds nothing, except
// in `until node`, where a missing node counts as hidden; a
// finger in the wrong state: move-node, rub or release-here with no finger
// down, press-node with one down; a message without a message entry, a
// capture that cannot be written) is a script error too and ends the run
// there. The older point verbs (press, move, release X Y) do not look at the
// finger. A failed expectation is reported
// ("fail" event with the line, what was expected and what was found) and the
// run goes on. Once the game asks to end the app, the remaining lines are
// skipped. The run ends with an "end" event carrying the counts and the
// status.
#include "hosts/headless/Script.h"

namespace headless {

class HeadlessHost;

class ScriptRunner {
public:
    explicit ScriptRunner(HeadlessHost& host) : host_(host) {}

    /// Runs `script`; returns the exit status: 0 when no line was a script
    /// error and no expectation failed, else 1.
    int run(const Script& script);

    int failures() const { return failures_; }
    int errors() const { return errors_; }

    /// How long `until scene`, `until gate` and `until node` wait without a
    /// TIMEOUT, seconds.
    static constexpr double kDefaultUntilTimeout = 30;
    /// How far `rub` strays from the finger's point without a RADIUS.
    static constexpr double kDefaultRubRadius = 4;
    /// How far `expect node ... at` lets the centre be off on each axis.
    static constexpr double kDefaultAtTolerance = 1;

private:
    // False when the command was a script error (the run stops).
    bool execute(const Command& cmd);
    void fail(const Command& cmd, const std::string& expected, const std::string& actual);
    void error(int line, const std::string& source, const std::string& message);
    int finish(int skipped);

    HeadlessHost& host_;
    int failures_ = 0;
    int errors_ = 0;
    bool soundChecked_ = false;  // the last command was an expect sound line
};

}  // namespace headless
