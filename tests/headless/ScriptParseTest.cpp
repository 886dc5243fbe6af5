/*
 * Feeds script text, streams and files to the parser and checks the commands and errors that come
 * back. Text goes through parseScript, endless data through its stream form, and paths through
 * loadScript; all three return a Script holding both commands and errors. An ordinary bad line
 * costs only itself, while input over a size bound ends the reading. Line numbers count from 1,
 * and 0 is kept for a file that could not be read at all.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <streambuf>

#include "hosts/headless/Script.h"
#include "tests/desktop/TempDir.h"

using headless::kMaxLineBytes;
using headless::kMaxQuoteBytes;
using headless::kMaxScriptBytes;
using headless::Op;
using headless::parseScript;

namespace {

// An input that never ends: `pattern` over and over.
class Endless : public std::streambuf {
public:
    explicit Endless(std::string pattern) : pattern_(std::move(pattern)) {}

protected:
    // The stream calls this when its buffer is used up, and it offers the same bytes again without
    // ever returning end of file. The pattern must not be empty, since its first character is
    // returned. to_int_type keeps a byte such as 0xFF from looking like end of file.
    int_type underflow() override {
        setg(pattern_.data(), pattern_.data(), pattern_.data() + pattern_.size());
        return traits_type::to_int_type(pattern_[0]);
    }

private:
    // The stream's read pointers point into this string, so it must stay unchanged while a stream
    // reads from it.
    std::string pattern_;
};

}  // namespace

// Every row is one line of a single script, so each error must carry its own
// line number and the good lines around it must still parse.
TEST(ScriptParseTest, EachBadLineIsOneErrorWithItsLineNumber) {
    struct Row {
        const char* line;
        // Otherwise a fragment that the error message must contain.
        const char* error;  // "" : the line parses
    };
    // Many rows come in pairs on either side of a limit. 29 February parses in 2024, a leap year,
    // and fails in 2023. A wait of 9999999.5 is accepted while 1e7 is too long. For file paths
    // only a whole ".." component counts, so "a..b" is an ordinary name. "photos/../../x.png" goes
    // down one level and up two, ending outside the folder; "photos/.." is refused too, although
    // it only comes back to the folder itself.
    const Row rows[] = {
        {"# a comment line", ""},
        {"", ""},
        {"wait 0.5   # trailing comment", ""},
        {"wiat 1", "unknown command 'wiat'"},
        {"wait", "missing argument"},
        {"wait -1", "must not be negative"},
        {"tap 10", "missing argument"},
        {"tap 10 x", "'x' is not a number"},
        {"tap 1 2 3", "unexpected '3'"},
        {"tap 1e999 2", "is not a number"},
        {"drag 0 0 10 10", "missing argument"},
        {"key home", "unknown key 'home'"},
        {"http abc", "neither a status code nor none"},
        {"http none", ""},
        {"date 2024-02-30", "not a date"},
        {"date 2023-02-29", "not a date"},
        {"date 2024-02-29", ""},
        {"date 24-1-1", "not a date"},
        {"expect", "needs what"},
        {"expect colour red", "unknown command 'expect colour'"},
        {"expect node bg/hut_0 shown", "expected visible or hidden"},
        {"expect setting soundState", "missing text"},
        {"java GetBannerHeight maybe", "neither true, false nor an integer"},
        {"java BannerVisibility true", ""},
        {"random", "missing argument"},
        {"random 1 2.5", "'2.5' is not an integer"},
        {"message", "missing text"},
        {"until scene", "missing argument"},
        {"until scene MainMenu soon", "'soon' is not a number"},
        {"dump now", "unexpected 'now'"},
        {"release", ""},
        {"release 10", "missing argument"},
        {"release-here now", "unexpected 'now'"},
        {"press-node", "missing argument"},
        {"move-node bg/hut_1 -1", "must not be negative"},
        {"move-node bg/hut_1 0.5", ""},
        {"rub", "missing argument"},
        {"rub 1 2 3", "unexpected '3'"},
        {"rub 1 -2", "must not be negative"},
        {"expect node bg/hut_0", "missing argument"},
        {"expect node bg/hut_0 opacity == 3", "'==' is not one of"},
        {"expect node bg/hut_0 opacity >= 3 4", "unexpected '4'"},
        {"expect node bg/hut_0 scale >", "missing argument"},
        {"expect node bg/hut_0 scale < big", "'big' is not a number"},
        {"expect node bg/hut_0 at 1", "missing argument"},
        {"expect node bg/hut_0 at 1 2 -1", "must not be negative"},
        {"expect node bg/hut_0 at 1 2 3 4", "unexpected '4'"},
        {"expect node bg/hut_0 at 1 2 # a comment", ""},
        {"expect node bg/hut_0 hidden now", "unexpected 'now'"},
        {"expect gate ajar", "expected open or closed"},
        {"expect sound", "missing argument"},
        {"expect no sound", "missing argument"},
        {"expect no noise tap.mp3", "unknown command 'expect no noise'"},
        {"until gate open", ""},
        {"until gate closed 2.5", ""},
        {"until gate", "missing argument"},
        {"until gate ajar", "expected open or closed"},
        {"until gate open -1", "must not be negative"},
        {"until gate open soon", "'soon' is not a number"},
        {"until node frame/save visible", ""},
        {"until node frame/save hidden 4", ""},
        {"until node frame/save", "missing argument"},
        {"until node frame/save shown", "expected visible or hidden"},
        {"until node frame/save visible 1 2", "unexpected '2'"},
        // expect file stays inside the settings' folder.
        {"expect file photos/photo_1.png", ""},
        {"expect file GalleryImageName.png # the last capture", ""},
        {"expect file ..photo.png", ""},
        {"expect file photos/a..b/c.png", ""},
        {"expect file", "missing argument"},
        {"expect file a.png b.png", "unexpected 'b.png'"},
        {"expect file /tmp/photo_1.png", "is absolute"},
        {"expect file ../UserStore.sqlite", "leaves the settings' folder"},
        {"expect file photos/../../x.png", "leaves the settings' folder"},
        {"expect file photos/..", "leaves the settings' folder"},
        {"expect file ..", "leaves the settings' folder"},
        // Waits and timeouts are bounded as --seconds is.
        {"wait 1e9", "too long"},
        {"wait 9999999.5", ""},
        {"until scene MainMenu 1e300", "too long"},
        {"drag 0 0 1 1 1e7", "too long"},
        {"rub 1e7", "too long"},
        {"until gate open 1e7", "too long"},
        {"until node frame/save hidden 1e8", "too long"},
    };
    std::string text;
    // Each row adds exactly one newline, so row i becomes line i + 1. A row with a newline inside
    // it would shift every number after it.
    for (const Row& r : rows) text += std::string(r.line) + "\n";
    headless::Script script = parseScript(text);

    std::map<int, std::string> errors;
    for (const auto& e : script.errors) errors[e.line] = e.message;
    size_t good = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        int line = static_cast<int>(i) + 1;
        SCOPED_TRACE(rows[i].line);
        if (*rows[i].error) {
            // Stops the test here if the error is absent, before errors[line] below would add an
            // empty entry to the map.
            ASSERT_TRUE(errors.count(line)) << "no error on line " << line;
            EXPECT_NE(errors[line].find(rows[i].error), std::string::npos) << errors[line];
        } else {
            // The message after << is evaluated only on failure, so a passing row does not insert
            // an entry through errors[line].
            EXPECT_FALSE(errors.count(line)) << errors[line];
            // Blank lines and lines that are wholly a comment parse without producing a command,
            // so they are left out of the count.
            if (*rows[i].line && rows[i].line[0] != '#') ++good;
        }
    }
    // Equality works both ways: no good line was lost, and no bad line left a command behind
    // beside its error.
    EXPECT_EQ(script.commands.size(), good);
}

TEST(ScriptParseTest, FreeTextRunsToTheEndOfTheLineAndCommentsEndTheRest) {
    // In these lines a '#' directly after another character is part of the text, as in "#1" and
    // 2#load, while one after a space starts a comment. Trailing spaces are dropped, but the two
    // spaces inside "hello  world" must survive.
    headless::Script script = parseScript(
        "message {\"calling_method_name\":\"returnFromBanner\",\"note\":\"#1\"}\n"
        "java-set rulesMetaResponce useCase=2#load=5  \n"
        "expect setting promo hello  world # comment\n"
        "tap-node bg/hut_2 # the blue one\n"
        "until scene MainMenu\n"
        "until scene Splash 2.5\n"
        "random 7 0 2147483647\n");
    // The tests below index into the commands, so a parse error or a wrong count has to stop the
    // test first.
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].message;
    ASSERT_EQ(script.commands.size(), 7u);
    const auto& c = script.commands;
    EXPECT_EQ(c[0].op, Op::Message);
    EXPECT_EQ(c[0].text, "{\"calling_method_name\":\"returnFromBanner\",\"note\":\"#1\"}");
    EXPECT_EQ(c[1].words[0], "rulesMetaResponce");
    EXPECT_EQ(c[1].text, "useCase=2#load=5");
    EXPECT_EQ(c[2].text, "hello  world");
    EXPECT_EQ(c[3].words, std::vector<std::string>{"bg/hut_2"});
    // A timeout that was left out gives an empty list rather than a zero, so it stays distinct
    // from a timeout of 0.
    EXPECT_TRUE(c[4].numbers.empty());
    EXPECT_EQ(c[5].numbers, std::vector<double>{2.5});
    // 2147483647 is the largest 32-bit signed integer, and a double holds it exactly. The extra
    // parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(c[6].numbers, (std::vector<double>{7, 0, 2147483647}));
    EXPECT_EQ(c[3].line, 4);
}

// Input a script cannot be trusted with: a NUL inside a line is an error of
// that line; a line or a script over its bound ends the reading at that line,
// so an endless input ends too; a long line is quoted once, cut.
TEST(ScriptParseTest, BoundedInputEndsWithAnErrorAtItsLine) {
    struct Row {
        const char* name;
        std::string text;
        // The line the single error must name, or 0 when the text must parse without errors.
        int line;
        const char* error;
        // Shows whether reading went on after the error: commands behind it count only if it did.
        size_t commands;
    };
    const std::string longLine(kMaxLineBytes + 1, 'x');
    // The NUL text needs its length spelled out, 6 + 1 + 4 = 11, because a plain literal would end
    // at the NUL. That row still reads "wait 2", so it has 2 commands; the over-long line ends the
    // reading and leaves 1. In the longest-line row '#' plus 16383 characters makes exactly 16384,
    // which is still allowed.
    const Row rows[] = {
        {"NUL", "wait 1\n" + std::string("wait 1\0junk", 11) + "\nwait 2\n", 2, "a NUL byte", 2},
        {"long line", "wait 1\n" + longLine + "\nwait 2\n", 2, "longer than 16384 bytes", 1},
        {"longest line", "wait 1\n#" + std::string(kMaxLineBytes - 1, 'x') + "\nwait 2\n", 0, "", 2},
        {"long word", "wait 1\n" + std::string(kMaxLineBytes, 'y') + "\n", 2, "unknown command 'yyy", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        headless::Script script = parseScript(r.text);
        EXPECT_EQ(script.commands.size(), r.commands);
        if (!r.line) {
            EXPECT_TRUE(script.errors.empty());
            continue;
        }
        ASSERT_EQ(script.errors.size(), 1u);
        const headless::ScriptError& e = script.errors[0];
        EXPECT_EQ(e.line, r.line);
        EXPECT_NE(e.message.find(r.error), std::string::npos) << e.message;
        EXPECT_LT(e.message.size(), 120u) << "the line is quoted in the message";
        // The 3 extra bytes are the "..." that marks a cut quote.
        EXPECT_LE(e.source.size(), kMaxQuoteBytes + 3);
    }

    struct EndlessRow {
        std::string pattern;
        const char* error;
    };
    // The two patterns reach different bounds. NULs contain no newline, so the first line grows
    // until it passes the line bound. "wait 0" with its newline is 7 short bytes, so only the
    // total can stop it, after about 149,796 lines.
    const EndlessRow endless[] = {{std::string(1, '\0'), "longer than 16384 bytes"},  // /dev/zero
                                  {"wait 0\n", "longer than 1048576 bytes"}};
    for (const EndlessRow& r : endless) {
        // The stream keeps only a pointer to this buffer, so the buffer is declared first and
        // outlives it.
        Endless input(r.pattern);
        std::istream in(&input);
        headless::Script script = parseScript(in);
        ASSERT_EQ(script.errors.size(), 1u);
        EXPECT_NE(script.errors[0].message.find(r.error), std::string::npos) << script.errors[0].message;
    }
}

// Only a regular file is read as a script: a folder, a device or a pipe is
// refused with an error of line 0, and so is a file over the bound.
TEST(ScriptParseTest, OnlyARegularFileIsReadAsAScript) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string good = dir.path + "good.scenario", big = dir.path + "big.scenario", fifo = dir.path + "pipe";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(good) << "wait 1\n";
    // One byte over the script bound. It is also a single line far over the line bound, yet the
    // expected message is the one about the whole script.
    std::ofstream(big) << std::string(kMaxScriptBytes + 1, '#');
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // loader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Row {
        std::string path;
        const char* error;  // "" : read
    };
    const Row rows[] = {
        {good, ""},
        {dir.path, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {dir.path + "missing.scenario", "No such file"},
        {big, "longer than 1048576 bytes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        headless::Script script = headless::loadScript(r.path);
        if (!*r.error) {
            EXPECT_TRUE(script.errors.empty());
            EXPECT_EQ(script.commands.size(), 1u);
            continue;
        }
        ASSERT_EQ(script.errors.size(), 1u);
        // No line of the script is to blame, so the error carries 0 instead of a number that would
        // point into the text.
        EXPECT_EQ(script.errors[0].line, 0);
        EXPECT_NE(script.errors[0].message.find("cannot read the script"), std::string::npos);
        EXPECT_NE(script.errors[0].message.find(r.error), std::string::npos) << script.errors[0].message;
    }
}
