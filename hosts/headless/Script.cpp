/*
 * Turns a scenario script into a list of commands, and gathers the errors of bad lines instead of
 * stopping at the first. Each line takes the same path: its verb is looked up in a table, the
 * verb's shape string drives the reading of its words into the command, and a second check covers
 * what a shape cannot express. Loading from a path checks the file first and hands its text to the
 * same parser. Passing a size limit ends the reading with an error. Commands and errors come back
 * together, so a script with errors can still hold the commands of its good lines.
 */
#include "hosts/headless/Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "hosts/headless/CommandLine.h"

namespace headless {
namespace {

// How the words after a verb read: n number, u number >= 0, s seconds
// (0 or more, below kMaxSeconds), i integer,
// w word, r the rest of the line as written (required), t the rest of the
// line before a comment (required), ? the rest is optional,
// + one or more of the previous kind.
struct Verb {
    // A name of two or three words is matched after parseScript has joined the words with single
    // blanks, so extra blanks in the script do not matter.
    const char* name;
    Op op;
    const char* shape;
};

// In a shape, 'r' and 't' must come last because they use up the line. "expect node" has the shape
// "ww?t": the path, the check's name, and a rest that checkNodeExpectation takes apart later.
constexpr Verb kVerbs[] = {
    {"wait", Op::Wait, "s"},
    {"tap", Op::Tap, "nn"},
    {"press", Op::Press, "nn"},
    {"move", Op::Move, "nn"},
    {"release", Op::Release, "?nn"},
    {"cancel", Op::Cancel, "nn"},
    {"drag", Op::Drag, "nnnns"},
    {"tap-node", Op::TapNode, "w"},
    {"drag-node", Op::DragNode, "wws"},
    {"key", Op::KeyBack, "w"},
    {"message", Op::Message, "r"},
    {"java", Op::Java, "ww"},
    {"java-missing", Op::JavaMissing, "w"},
    {"java-set", Op::JavaSet, "wr"},
    {"http", Op::Http, "w"},
    {"random", Op::Random, "i+"},
    {"date", Op::Date, "w"},
    {"background", Op::Background, ""},
    {"foreground", Op::Foreground, ""},
    {"relaunch", Op::Relaunch, ""},
    {"capture", Op::Capture, "w"},
    {"expect scene", Op::ExpectScene, "w"},
    {"expect setting", Op::ExpectSetting, "wt"},
    {"expect node", Op::ExpectNode, "ww?t"},
    {"until scene", Op::UntilScene, "w?s"},
    {"dump", Op::Dump, ""},
    {"press-node", Op::PressNode, "w"},
    {"move-node", Op::MoveNode, "w?s"},
    {"rub", Op::Rub, "s?u"},
    {"release-here", Op::ReleaseHere, ""},
    {"expect sound", Op::ExpectSound, "w"},
    {"expect no sound", Op::ExpectNoSound, "w"},
    {"expect gate", Op::ExpectGate, "w"},
    {"until gate", Op::UntilGate, "w?s"},
    {"until node", Op::UntilNode, "ww?s"},
    {"expect file", Op::ExpectFile, "w"},
};

struct NodeCheckName {
    const char* name;
    NodeCheck check;
};
constexpr NodeCheckName kNodeChecks[] = {
    {"visible", NodeCheck::Visible}, {"hidden", NodeCheck::Hidden}, {"opacity", NodeCheck::Opacity},
    {"scale", NodeCheck::Scale},     {"at", NodeCheck::At},
};

struct CompareName {
    const char* name;
    Compare compare;
};
constexpr CompareName kCompares[] = {
    {"=", Compare::Equal},        {"<", Compare::Less},           {">", Compare::Greater},
    {"<=", Compare::LessOrEqual}, {">=", Compare::GreaterOrEqual},
};

// Walks one line word by word; a word starting with '#' ends the line.
class Cursor {
public:
    // Keeps a reference and no copy, so the string must outlive the cursor; a temporary would
    // leave it dangling.
    explicit Cursor(const std::string& s) : s_(s) {}
    bool atEnd() {
        skipBlanks();
        // The blanks are skipped first, so '#' counts only where a word would start: "a#b" is one
        // word, while "a #b" is "a" and a comment.
        return pos_ >= s_.size() || s_[pos_] == '#';
    }
    std::string word() {
        // An empty result means the end of the line or a comment, since a word has at least one
        // character.
        if (atEnd()) return {};
        size_t start = pos_;
        while (pos_ < s_.size() && !isBlank(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // The rest of the line up to a comment (a word starting with '#'),
    // without surrounding blanks.
    std::string restBeforeComment() {
        // Taking the whole rest first puts the cursor at the end of the line, comment included.
        // From "a#1 # note" this keeps "a#1": the first '#' is inside a word, the second starts
        // one.
        std::string r = rest();
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] == '#' && (i == 0 || isBlank(r[i - 1]))) {
                r.erase(i);
                break;
            }
        while (!r.empty() && isBlank(r.back())) r.pop_back();
        return r;
    }
    // The rest of the line as written, without surrounding blanks.
    std::string rest() {
        skipBlanks();
        size_t end = s_.size();
        while (end > pos_ && isBlank(s_[end - 1])) --end;
        std::string r = s_.substr(pos_, end - pos_);
        pos_ = s_.size();
        return r;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    void skipBlanks() {
        while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
    }
    const std::string& s_;
    size_t pos_ = 0;
};

bool parseNumber(const std::string& w, double& out) {
    if (w.empty()) return false;
    char* end = nullptr;
    out = std::strtod(w.c_str(), &end);
    // strtod sets the format, so "1e3" is a number too. The end pointer refuses "12px", and
    // isfinite refuses "inf", "nan" and an overflow such as "1e999".
    return end && *end == '\0' && std::isfinite(out);
}

bool parseInteger(const std::string& w, double& out) {
    // Judges the value and not the spelling, so "5.0" passes as 5. The bound leaves -2147483647 to
    // 2147483647, which fits a 32-bit int.
    return parseNumber(w, out) && out == std::floor(out) && std::fabs(out) < 2147483648.0;
}

bool parseDate(const std::string& w, double& y, double& m, double& d) {
    // The length, dashes and digits are settled before atoi runs, so each part is known to be a
    // plain number of fixed width.
    if (w.size() != 10 || w[4] != '-' || w[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (w[i] < '0' || w[i] > '9') return false;
    y = std::atoi(w.substr(0, 4).c_str());
    m = std::atoi(w.substr(5, 2).c_str());
    d = std::atoi(w.substr(8, 2).c_str());
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be tested before it is used as an index into kDays. February has 29 days in
    // that table, and the leap year rule below corrects it: 2023-02-29 gets past this line and is
    // refused at the end, as 1900-02-29 is, while 2000-02-29 passes.
    if (m < 1 || m > 12 || d < 1 || d > kDays[static_cast<int>(m) - 1]) return false;
    int year = static_cast<int>(y);
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(m == 2 && d == 29 && !leap);
}

const Verb* findVerb(const std::string& name) {
    for (const Verb& v : kVerbs)
        if (name == v.name) return &v;
    return nullptr;
}

// Reads the words of `verb` into `cmd`; returns "" or what is wrong.
std::string readShape(const Verb& verb, Cursor& cur, Command& cmd) {
    // Once '?' has set this it stays set, so all the kinds after it are optional.
    bool optional = false;
    const char* shape = verb.shape;
    for (const char* p = shape; *p; ++p) {
        char kind = *p;
        if (kind == '?') {
            optional = true;
            continue;
        }
        // The '+' stands behind the kind it belongs to, so it is looked up ahead here and stepped
        // over once that kind has been read.
        bool many = p[1] == '+';
        if (kind == 'r' || kind == 't') {
            std::string text = kind == 'r' ? cur.rest() : cur.restBeforeComment();
            // Returns at once because the text has used up the line. An optional text that is
            // absent is no error and leaves `cmd.text` empty.
            if (text.empty()) return optional ? "" : "missing text";
            cmd.text = text;
            return {};
        }
        int count = 0;
        // Runs at most once without '+', and to the end of the line with it: "random 1 2 3" with
        // the shape "i+" gives three numbers.
        while (!cur.atEnd()) {
            std::string w = cur.word();
            double value = 0;
            if (kind == 'w') {
                cmd.words.push_back(w);
            } else if (kind == 'i') {
                if (!parseInteger(w, value)) return quotedWord(w) + " is not an integer";
                cmd.numbers.push_back(value);
            } else {
                if (!parseNumber(w, value)) return quotedWord(w) + " is not a number";
                if ((kind == 'u' || kind == 's') && value < 0) return quotedWord(w) + " must not be negative";
                if (kind == 's' && value >= kMaxSeconds)
                    return quotedWord(w) + " seconds is too long (at most 9999999)";
                cmd.numbers.push_back(value);
            }
            ++count;
            if (!many) break;
        }
        // An absent optional kind just moves on to the next one. "release 5" with the shape "?nn"
        // therefore gets through with one number, and checkWords has to refuse it.
        if (count == 0 && !optional) return "missing argument";
        if (many) ++p;
    }
    // Catches surplus words: "wait 1 2" fails with "unexpected '2'".
    if (!cur.atEnd()) return "unexpected " + quotedWord(cur.word());
    return {};
}

// `expect node PATH` then visible | hidden | opacity OP N | scale OP N |
// at X Y [TOLERANCE]: the rest of the line is in cmd.text.
std::string checkNodeExpectation(Command& cmd) {
    // The shape "ww" guarantees that this word is there. The reference points into `cmd.words`, so
    // it must not be used after the push_back below, which may move the strings.
    const std::string& what = cmd.words[1];
    const NodeCheckName* check = nullptr;
    for (const NodeCheckName& c : kNodeChecks)
        if (what == c.name) check = &c;
    if (!check) return "expected visible or hidden (or opacity, scale, at), got " + quotedWord(what);
    cmd.check = check->check;
    Cursor cur(cmd.text);
    // Returns what is wrong, or "" with the number in `out`.
    auto number = [&](double& out, bool nonNegative) -> std::string {
        std::string w = cur.word();
        if (w.empty()) return "missing argument";
        if (!parseNumber(w, out)) return quotedWord(w) + " is not a number";
        if (nonNegative && out < 0) return quotedWord(w) + " must not be negative";
        return {};
    };
    double value = 0;
    std::string problem;
    switch (cmd.check) {
    case NodeCheck::Visible:
    case NodeCheck::Hidden: break;
    case NodeCheck::Opacity:
    case NodeCheck::Scale: {
        std::string op = cur.word();
        if (op.empty()) return "missing argument";
        const CompareName* compare = nullptr;
        for (const CompareName& c : kCompares)
            if (op == c.name) compare = &c;
        if (!compare) return quotedWord(op) + " is not one of = < > <= >=";
        cmd.compare = compare->compare;
        // The operator is kept as written beside its enum value: "opacity >= 128" leaves ">=" as
        // the third word, GreaterOrEqual in `compare` and 128 in `numbers`.
        cmd.words.push_back(op);
        if (!(problem = number(value, false)).empty()) return problem;
        cmd.numbers.push_back(value);
        break;
    }
    case NodeCheck::At:
        for (int i = 0; i < 2; ++i) {
            if (!(problem = number(value, false)).empty()) return problem;
            cmd.numbers.push_back(value);
        }
        // The tolerance is added only when given, so the count of numbers tells the two forms
        // apart: "at 480 320" leaves two and "at 480 320 2" leaves three.
        if (!cur.atEnd()) {
            if (!(problem = number(value, true)).empty()) return problem;
            cmd.numbers.push_back(value);
        }
        break;
    }
    // Serves all the checks; for visible and hidden, which read nothing from the cursor, any
    // further word is refused here.
    if (!cur.atEnd()) return "unexpected " + quotedWord(cur.word());
    cmd.text.clear();
    return {};
}

// A path relative to the settings' folder that stays inside it: not absolute,
// no ".." step.
std::string checkInsideFolder(const std::string& path) {
    if (path[0] == '/') return quotedWord(path) + " is absolute: give it relative to the settings' folder";
    // Compares whole steps, so "a/../b" is refused while "a/..b" passes. The min turns "no slash
    // found" into the path's length, which makes the last step end there and then ends the loop.
    for (size_t start = 0; start <= path.size();) {
        size_t slash = std::min(path.find('/', start), path.size());
        if (path.compare(start, slash - start, "..") == 0)
            return quotedWord(path) + " leaves the settings' folder ('..')";
        start = slash + 1;
    }
    return {};
}

// Checks that depend on the verb: closed word sets and formats.
std::string checkWords(Command& cmd) {
    // Indexes `cmd.words` without testing its size, so it may run only after readShape has
    // succeeded and put the required words there.
    switch (cmd.op) {
    case Op::KeyBack:
        return cmd.words[0] == "back" ? "" : "unknown key " + quotedWord(cmd.words[0]) + " (only back)";
    case Op::Http: {
        double status = 0;
        // "none" leaves `numbers` empty, which tells it from a status code such as 404.
        if (cmd.words[0] == "none") return {};
        if (!parseInteger(cmd.words[0], status) || status < 0)
            return quotedWord(cmd.words[0]) + " is neither a status code nor none";
        cmd.numbers.push_back(status);
        return {};
    }
    case Op::Date: {
        double y, m, d;
        if (!parseDate(cmd.words[0], y, m, d)) return quotedWord(cmd.words[0]) + " is not a date YYYY-MM-DD";
        // Year, month and day in that order: 2024-02-29 becomes {2024, 2, 29}.
        cmd.numbers = {y, m, d};
        return {};
    }
    case Op::Java: {
        const std::string& v = cmd.words[1];
        double value = 0;
        // The two truth values stay words only; an integer is also put into `numbers`.
        if (v == "true" || v == "false") return {};
        if (!parseInteger(v, value)) return quotedWord(v) + " is neither true, false nor an integer";
        cmd.numbers.push_back(value);
        return {};
    }
    case Op::Release:
        // One number is half a point and is refused. With none the command becomes ReleaseHere, so
        // "release" alone and "release-here" lead to the same op.
        if (cmd.numbers.size() == 1) return "missing argument";
        if (cmd.numbers.empty()) cmd.op = Op::ReleaseHere;
        return {};
    case Op::ExpectNode: return checkNodeExpectation(cmd);
    case Op::ExpectGate:
    case Op::UntilGate:
        if (cmd.words[0] == "open" || cmd.words[0] == "closed") return {};
        return "expected open or closed, got " + quotedWord(cmd.words[0]);
    case Op::UntilNode:
        if (cmd.words[1] == "visible" || cmd.words[1] == "hidden") return {};
        return "expected visible or hidden, got " + quotedWord(cmd.words[1]);
    case Op::ExpectFile: return checkInsideFolder(cmd.words[0]);
    default:
        return {};
    }
}

}  // namespace

const char* opName(Op op) {
    // Goes by the op and not by what was written, so a bare "release" is named "release-here".
    for (const Verb& v : kVerbs)
        if (v.op == op) return v.name;
    return "?";
}

std::string quoted(const std::string& text, size_t max) {
    // Past this line the text is longer than `max`, so `text[cut]` below exists. Cutting "abc"
    // plus a two-byte character at 4 would split that character; the cut steps back to 3 and gives
    // "abc...". The dots come on top of `max`.
    if (text.size() <= max) return text;
    size_t cut = max;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::string quotedWord(const std::string& word) {
    return std::string("'").append(quoted(word, kMaxWordQuoteBytes)).append("'");
}

namespace {

// End means that the stream ended with no bytes left for a line; a last line without a newline is
// still a Line.
enum class LineRead { Line, End, TooLong };

// One line without its newline, at most kMaxLineBytes; a longer one is not
// read further. `budget` is what the script may still hold.
LineRead readLine(std::streambuf& in, std::string& line, size_t& budget) {
    line.clear();
    using Traits = std::streambuf::traits_type;
    // `c` stays an int_type until it is stored, so that a 0xFF byte is not mistaken for the end of
    // the stream.
    for (Traits::int_type c = in.sbumpc();; c = in.sbumpc()) {
        if (c == Traits::eof()) return line.empty() ? LineRead::End : LineRead::Line;
        // Tested after the end of the stream, so a script of exactly kMaxScriptBytes still passes.
        // Newlines count towards the budget as well.
        if (budget == 0) return LineRead::TooLong;
        --budget;
        if (c == '\n') return LineRead::Line;
        // Tested after the newline, so a line of exactly kMaxLineBytes passes.
        if (line.size() >= kMaxLineBytes) return LineRead::TooLong;
        line.push_back(Traits::to_char_type(c));
    }
}

}  // namespace

Script parseScript(std::istream& in) {
    Script script;
    std::string line;
    int number = 0;
    size_t budget = kMaxScriptBytes;
    std::streambuf* buffer = in.rdbuf();
    // A stream without a buffer gives an empty script and no error.
    while (buffer) {
        LineRead read = readLine(*buffer, line, budget);
        if (read == LineRead::End) break;
        // Counted before anything is skipped, so blank and comment lines count too and the numbers
        // match the script as written.
        ++number;
        if (read == LineRead::TooLong) {
            std::string why = budget == 0 ? "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes"
                                          : "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes";
            script.errors.push_back({number, why + "; nothing after it was read", quoted(line)});
            // Reading cannot go on from here: the remainder of the long line would be taken for a
            // new line.
            break;
        }
        // The number parser works on C strings and would stop at a NUL, reading a "5" followed by
        // a NUL and more text as 5.
        if (line.find('\0') != std::string::npos) {
            script.errors.push_back({number, "a NUL byte in the line", quoted(line)});
            continue;
        }
        Cursor cur(line);
        if (cur.atEnd()) continue;
        std::string name = cur.word();
        if (name == "expect" || name == "until") {
            std::string what = cur.word();
            // "expect no sound" has a third word to its name. "expect no" alone stays as it is and
            // is then reported as an unknown command.
            if (name == "expect" && what == "no")
                if (std::string third = cur.word(); !third.empty()) what += " " + third;
            if (what.empty()) {
                script.errors.push_back(
                    {number, quotedWord(name) + " needs what to wait for or check", quoted(line)});
                continue;
            }
            name += " " + what;
        }
        const Verb* verb = findVerb(name);
        if (!verb) {
            script.errors.push_back({number, "unknown command " + quotedWord(name), quoted(line)});
            continue;
        }
        Command cmd;
        cmd.line = number;
        cmd.op = verb->op;
        cmd.source = quoted(line);
        std::string problem = readShape(*verb, cur, cmd);
        if (problem.empty()) problem = checkWords(cmd);
        if (!problem.empty()) {
            script.errors.push_back({number, std::string(verb->name) + ": " + problem, quoted(line)});
            continue;
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

Script parseScript(const std::string& text) {
    std::istringstream in(text);
    return parseScript(in);
}

Script loadScript(const std::string& path) {
    std::string name = std::string("'").append(quoted(path)).append("'");
    auto refused = [](const std::string& why) {
        Script script;
        script.errors.push_back({0, why, ""});
        return script;
    };
    // Non-blocking, so that a pipe without a writer cannot hold the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refused("cannot read the script " + name + ": " + std::strerror(errno));
    struct stat st {};
    std::string why;
    // Asks the open descriptor and not the path, so the checks concern the very file that is read.
    // A directory can be opened for reading and is refused here.
    if (::fstat(fd, &st) != 0)
        why = "cannot read the script " + name + ": " + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "cannot read the script " + name + ": not a regular file";
    else if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes)
        why = "cannot read the script " + name + ": longer than " + std::to_string(kMaxScriptBytes) + " bytes";
    std::string text;
    // Skipped when a check above has failed; control then still passes the close below, so the
    // descriptor is released either way.
    while (why.empty()) {
        char chunk[65536];
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is tried again; this must come before the general error
        // test, which would give up.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = "cannot read the script " + name + ": " + std::strerror(errno);
        if (got <= 0) break;
        text.append(chunk, static_cast<size_t>(got));
        if (text.size() > kMaxScriptBytes) break;  // grown since: the parser refuses the rest
    }
    ::close(fd);
    if (!why.empty()) return refused(why);
    return parseScript(text);
}

}  // namespace headless
