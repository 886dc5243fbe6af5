/*
 * Turns the argument list into a ParsedOptions by looking each argument up in one table, whose
 * rows hold the option's name, the wording for its error and a small function that stores its
 * value. The loop owns the walk and the error text while the row functions only judge and store,
 * so a new option needs a row here and its lines in the synopsis and the help body. Parsing goes
 * left to right and ends at the first error or help request; the clash between options is judged
 * after that. The outcome is left in `error` and `help` for the caller to act on.
 */
#include "hosts/headless/Options.h"

#include <cstdlib>

#include "hosts/headless/CommandLine.h"

namespace headless {

const char* const kUsage =
    "usage: clinic-headless [--script FILE|-] [--seconds N] [--store PATH] [--screen WxH]\n"
    "                       [--frames DIR [--every SECONDS]] [--test-scene] [--log-stderr]\n"
    "       clinic-headless --monkey SECONDS [--seed N] [the options above but --script and --seconds]\n";

namespace {

constexpr const char* kHelpBody =
    "\n"
    "Runs the game on a manual clock, with no window and no sound, and prints what\n"
    "it does on the standard output as JSON lines, one event a line. With neither\n"
    "--script nor --seconds it starts the app and ends. The script language and\n"
    "the events are described in hosts/headless/SCRIPTS.md.\n"
    "\n"
    "  --script FILE|-    play the scenario script FILE (- : the standard input)\n"
    "  --seconds N        then play N seconds of frames (below 10000000)\n"
    "  --store PATH       the settings file; its folder is the app's writable folder,\n"
    "                     where captures and the photos/ album go (default: a new\n"
    "                     temporary folder, removed at the end)\n"
    "  --screen WxH       the screen in pixels (default 960x640); scripts still give\n"
    "                     points in design coordinates, 960 x 640\n"
    "  --frames DIR       write the frame as a PNG into DIR (frame-00001.png, ...) at\n"
    "                     the start and then every --every seconds\n"
    "  --every SECONDS    how often --frames writes (default 1)\n"
    "  --test-scene       run the host's own test scene instead of the game\n"
    "  --log-stderr       also write the engine's and the game's log lines to the\n"
    "                     standard error (they are \"log\" events either way)\n"
    "  --monkey SECONDS   random play for SECONDS of game time, looking for faults: a\n"
    "                     crash, a scene that takes no touch, nodes or memory without\n"
    "                     bound; prints a summary or the fault instead of the events\n"
    "  --seed N           the monkey's seed (default 1): a seed plays the same game again\n"
    "  --help, -h         this text\n"
    "\n"
    "Exit status: 0 when the run went as scripted, 1 when an expectation failed, a\n"
    "script line was bad, the app did not start or the monkey found a fault, 2 for\n"
    "a bad command line.\n";

// The first character must be a digit because strtoull would otherwise skip blanks and accept a
// sign, turning "-1" into a huge seed. The end pointer must then reach the terminator, so "12x" is
// refused while "12" gives 12.
bool parseSeed(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return end && *end == '\0';
}

// A row whose `needs` is null must have a `take` that returns true, because the error text is
// built by appending `needs` whenever `take` returns false.
struct OptionRow {
    const char* name;
    /// What its value must be, for the error; null: it takes no value.
    const char* needs;
    /// Takes the value into the options; false when it is bad.
    bool (*take)(ParsedOptions& p, const std::string& value);
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// the row. Some store the value before judging it, so after an error the options may hold a
// refused value and `error` has to be looked at first.
const OptionRow kOptions[] = {
    {"--script", "a file (or - for standard input)",
     [](ParsedOptions& p, const std::string& v) {
         p.scriptPath = v;
         return true;
     }},
    {"--store", "a path",
     [](ParsedOptions& p, const std::string& v) {
         p.host.storePath = v;
         // A false here comes out of the loop as "--store needs a path", the same text as when the
         // value is absent.
         return !v.empty();
     }},
    {"--screen", "WxH, e.g. 960x640", [](ParsedOptions& p, const std::string& v) { return parseSize(v, p.host.screen); }},
    {"--frames", "a folder",
     [](ParsedOptions& p, const std::string& v) {
         p.host.frameDir = v;
         return !v.empty();
     }},
    {"--every", "a number of seconds above 0",
     [](ParsedOptions& p, const std::string& v) { return parseSeconds(v, p.host.frameEvery) && p.host.frameEvery > 0; }},
    {"--seconds", "a number of seconds",
     [](ParsedOptions& p, const std::string& v) { return p.haveSeconds = parseSeconds(v, p.seconds); }},
    {"--monkey", "a number of seconds",
     [](ParsedOptions& p, const std::string& v) { return p.haveMonkey = parseSeconds(v, p.monkey.seconds); }},
    {"--seed", "a whole number", [](ParsedOptions& p, const std::string& v) { return parseSeed(v, p.monkey.seed); }},
    {"--test-scene", nullptr,
     [](ParsedOptions& p, const std::string&) {
         p.host.makeApp = makeTestSceneApp;
         return true;
     }},
    {"--log-stderr", nullptr,
     [](ParsedOptions& p, const std::string&) {
         p.host.echoLog = true;
         return true;
     }},
    {"--help", nullptr, [](ParsedOptions& p, const std::string&) { return p.help = true; }},
    {"-h", nullptr, [](ParsedOptions& p, const std::string&) { return p.help = true; }},
};

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions p;
    // Help ends the loop as an error does: "--help --bogus" reports no error, while "--bogus
    // --help" reports the unknown option.
    for (size_t i = 0; i < args.size() && p.error.empty() && !p.help; ++i) {
        const OptionRow* option = nullptr;
        // The scan runs to the end of the table, so the last row with a matching name would win;
        // names have to stay unique.
        for (const OptionRow& row : kOptions)
            if (args[i] == row.name) option = &row;
        if (!option) {
            p.error = "unknown option '" + args[i] + "'";
            break;
        }
        std::string value;
        if (option->needs) {
            if (i + 1 >= args.size()) {
                p.error = std::string(option->name) + " needs " + option->needs;
                break;
            }
            // Stepping `i` here keeps the value from being read as an option: with "--seed" at 0
            // the value is argument 1 and the loop goes on at 2.
            value = args[++i];
        }
        if (!option->take(p, value)) p.error = std::string(option->name) + " needs " + option->needs;
    }
    // Judged after the loop so that the order of the options does not matter. It tests
    // `haveSeconds` and not the number, since 0 is also what `seconds` holds when the option was
    // not given.
    if (p.error.empty() && !p.help && p.haveMonkey && (!p.scriptPath.empty() || p.haveSeconds))
        p.error = "--monkey plays alone: no --script or --seconds";
    return p;
}

std::string helpText() { return std::string(kUsage) + kHelpBody; }

// Built from the table itself, so it cannot drift from what the parser takes; both spellings of
// help are listed.
std::vector<std::string> knownOptions() {
    std::vector<std::string> names;
    for (const OptionRow& row : kOptions) names.push_back(row.name);
    return names;
}

}  // namespace headless
