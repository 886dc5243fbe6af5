// The command line of clinic-headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/Options.h"

using headless::parseOptions;
using headless::ParsedOptions;

TEST(HeadlessOptions, ReadsEveryOption) {
    // One command line carries all the options, so a parser that reads a value as the next option,
    // or skips one, shifts every later field and fails here. Paths stay as text; WxH, 0.5 and 12.5
    // must arrive as numbers.
    ParsedOptions p = parseOptions({"--script", "a.scenario", "--store", "/tmp/s/UserStore.sqlite", "--screen",
                                    "800x500", "--frames", "out", "--every", "0.5", "--seconds", "12.5",
                                    "--test-scene", "--log-stderr"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.scriptPath, "a.scenario");
    EXPECT_EQ(p.host.storePath, "/tmp/s/UserStore.sqlite");
    EXPECT_EQ(p.host.screen, engine::Size(800, 500));
    EXPECT_EQ(p.host.frameDir, "out");
    EXPECT_DOUBLE_EQ(p.host.frameEvery, 0.5);
    EXPECT_TRUE(p.haveSeconds);
    EXPECT_DOUBLE_EQ(p.seconds, 12.5);
    EXPECT_TRUE(p.host.makeApp != nullptr) << "the test scene";
    EXPECT_TRUE(p.host.echoLog);
    // Monkey play has its own flag because a duration alone could not tell "not asked for" from a
    // value.
    EXPECT_FALSE(p.haveMonkey);

    ParsedOptions monkey = parseOptions({"--monkey", "600", "--seed", "101"});
    ASSERT_EQ(monkey.error, "");
    EXPECT_TRUE(monkey.haveMonkey);
    EXPECT_DOUBLE_EQ(monkey.monkey.seconds, 600);
    EXPECT_EQ(monkey.monkey.seed, 101u);

    // An empty command line is valid and gives the defaults: a 960x640 screen, no script, no time
    // limit and a null makeApp, which stands for the game.
    ParsedOptions none = parseOptions({});
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.scriptPath, "");
    EXPECT_FALSE(none.haveSeconds);
    EXPECT_EQ(none.host.screen, engine::Size(960, 640));
    EXPECT_TRUE(none.host.makeApp == nullptr) << "the game";
    EXPECT_TRUE(parseOptions({"-h"}).help);
    // The unknown word after --help is not reported because reading has already stopped. The order
    // matters: a bad value placed before --help still wins, as the --seed x row of the next test
    // shows.
    EXPECT_TRUE(parseOptions({"--script", "a.scenario", "--help", "--nonsense"}).help) << "help ends the reading";
}

TEST(HeadlessOptions, ABadCommandLineIsOneLineNamingWhatIsWrong) {
    const struct {
        std::vector<std::string> args;
        // Compared in full, not as a fragment, so changing any wording in the parser means
        // changing its row here.
        const char* error;
    } cases[] = {
        {{"--script"}, "--script needs a file (or - for standard input)"},
        {{"--store", ""}, "--store needs a path"},
        {{"--screen", "960by640"}, "--screen needs WxH, e.g. 960x640"},
        {{"--frames", ""}, "--frames needs a folder"},
        {{"--every", "0"}, "--every needs a number of seconds above 0"},
        {{"--seconds", "1e7"}, "--seconds needs a number of seconds"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds"},
        {{"--monkey", "soon"}, "--monkey needs a number of seconds"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"--seed", "12x"}, "--seed needs a whole number"},
        {{"--monkey", "5", "--script", "a.scenario"}, "--monkey plays alone: no --script or --seconds"},
        {{"--seconds", "5", "--monkey", "5"}, "--monkey plays alone: no --script or --seconds"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"--seed", "x", "--help"}, "--seed needs a whole number"},
    };
    for (const auto& c : cases) {
        ParsedOptions p = parseOptions(c.args);
        // The first argument labels a failure, so each row needs at least one argument.
        EXPECT_EQ(p.error, c.error) << c.args[0];
        EXPECT_FALSE(p.help);
    }
}

// --help describes every option the parser takes, each on a line of its own
// with words after it, and names no option the parser does not take.
TEST(HeadlessOptions, HelpDescribesEveryOption) {
    const std::string help = headless::helpText();
    std::vector<std::string> known = headless::knownOptions();
    // Without a lower bound an empty list would let the loop over known options pass with nothing
    // checked.
    ASSERT_GE(known.size(), 12u);
    std::set<std::string> described;
    std::istringstream lines(help);
    // Two spaces, an option, perhaps a second spelling after a comma, perhaps an argument after
    // one space, then at least two spaces and text. "  --screen WxH  the size" gives --screen in
    // m[1] and leaves m[3] unmatched.
    const std::regex entry(R"(^  (-[-a-z]+)(, (-[-a-z]+))?( [A-Za-z|-]+)?  +\S.*)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, entry)) continue;
        described.insert(m[1]);
        if (m[3].matched) described.insert(m[3]);
    }
    for (const std::string& option : known) EXPECT_TRUE(described.count(option)) << option << " is not described";

    // The character before the dash must be neither a dash nor a word character, so the hyphen in
    // clinic-headless is not taken for an option.
    const std::regex mention(R"((^|[^-\w])(--?[a-z][-a-z]*))");
    for (std::sregex_iterator it(help.begin(), help.end(), mention), end; it != end; ++it) {
        std::string option = (*it)[2];
        EXPECT_NE(std::find(known.begin(), known.end(), option), known.end()) << option << " is not an option";
    }
}
