#pragma once
// The scenario script language of the headless host: one command a line.
//
// Words are separated by blanks. A word starting with '#' begins a comment that
// runs to the end of the line, except inside the text that ends a `message` or
// `java-set` line, which is taken to the end of the line as written (JSON and
// promotion texts may hold '#'). The VALUE of `expect setting` is the rest of
// the line before a comment, inner blanks included.
//
// Points are design coordinates (960 x 640, origin bottom left); times are
// seconds, below kMaxSeconds (as --seconds). Time moves only by frames of the director's interval: `wait` runs
// whole frames until S seconds have passed (rounding up), and each touch, key
// or message command ends with the frame that delivers it (a tap takes two).
// The commands:
//   wait S                      advance S seconds of frames
//   tap X Y                     press then release one frame later
//   press X Y | move X Y | release X Y | cancel X Y
//   drag X1 Y1 X2 Y2 S          press, move every frame along the line, release
//   tap-node PATH               tap the centre of a node's bounding box
//   drag-node PATH1 PATH2 S     drag from one node's centre to another's
//   press-node PATH             put the finger down on a node's centre
//   move-node PATH [S]          move the held finger onto a node's centre, one
//                               move a frame over S (default one frame)
//   rub S [RADIUS]              keep the held finger moving around where it
//                               is, one move a frame, within RADIUS (default 4)
//   release-here                lift the held finger where it is (also
//                               `release` without a point)
//   key back                    the device's back key (press and release)
//   message JSON                the Java side sends JSON to the message entry
//   java METHOD VALUE           what the Java side answers METHOD: true, false
//                               or an integer
//   java-missing METHOD         the lookup of METHOD fails
//   java-set KEY VALUE          the Java side stores the text VALUE under KEY
//   http STATUS | http none     how the next HTTP request completes
//   random N...                 the next draws of the random source
//   date YYYY-MM-DD             the local date from now on
//   background | foreground     the app goes to the background / comes back
//   relaunch                    end the app and start it again on the same store
//   capture FILE                write the current frame as a PNG
//   expect scene CLASS
//   expect setting KEY VALUE
//   expect node PATH visible|hidden
//   expect node PATH opacity OP N   the node's own opacity, 0..255
//   expect node PATH scale OP N     its X scale (equal within 0.001)
//   expect node PATH at X Y [TOL]   its centre, as tap-node finds it, within
//                               TOL (default 1) on each axis
//                               OP is one of = < > <= >=
//   expect sound FILE | expect no sound FILE
//                               whether FILE was played since the last run of
//                               expect sound lines (or the start); lines of
//                               these next to each other look at one stretch.
//                               FILE is the name the game played; without a
//                               '/' it also matches the last part of that name
//   expect gate open|closed     the scene's touch gate (the stored bool
//                               "touchState", open when absent)
//   until scene CLASS [TIMEOUT] advance until CLASS runs (default 30 s)
//   dump                        the running scene's node tree as one event
#include <istream>
#include <string>
#include <vector>

namespace headless {

enum class Op {
    Wait, Tap, Press, Move, Release, Cancel, Drag, TapNode, DragNode, KeyBack,
    Message, Java, JavaMissing, JavaSet, Http, Random, Date, Background, Foreground,
    Relaunch, Capture, ExpectScene, ExpectSetting, ExpectNode, UntilScene, Dump,
    PressNode, MoveNode, Rub, ReleaseHere, ExpectSound, ExpectNoSound, ExpectGate,
};

/// What `expect node` looks at: words[1] of the command.
enum class NodeCheck { Visible, Hidden, Opacity, Scale, At };
/// How `expect node ... opacity|scale` compares: words[2] of the command.
enum class Compare { Equal, Less, Greater, LessOrEqual, GreaterOrEqual };

struct Command {
    int line = 0;        // 1-based line of the script
    Op op = Op::Wait;
    std::vector<double> numbers;     // coordinates, seconds, status, draws, timeout
    std::vector<std::string> words;  // paths, names, keys, file
    std::string text;                // the free text of message / java-set / expect setting
    std::string source;              // the line as written, for reports
    NodeCheck check = NodeCheck::Visible;  // expect node
    Compare compare = Compare::Equal;      // expect node opacity|scale
};

struct ScriptError {
    int line = 0;
    std::string message;
    std::string source;  // the line as written
};

struct Script {
    std::vector<Command> commands;
    std::vector<ScriptError> errors;  // empty when every line parsed
};

/// The longest line a script may have, bytes (newline excluded).
inline constexpr size_t kMaxLineBytes = 16 * 1024;
/// The most a script may hold, bytes.
inline constexpr size_t kMaxScriptBytes = 1024 * 1024;
/// How much of a line or of a word an error report quotes, bytes; longer
/// ones are cut and end with "...".
inline constexpr size_t kMaxQuoteBytes = 200;
/// The same for a word inside a message: words are cut shorter than lines.
inline constexpr size_t kMaxWordQuoteBytes = 40;

/// Parses a whole script. Never throws: every bad line yields one error with
/// its line number, and the lines around it still parse. A line holding a NUL
/// byte is an error. A line longer than kMaxLineBytes, or a script longer
/// than kMaxScriptBytes, ends the reading there with one error for that line:
/// nothing more is read, so an endless input is refused too.
Script parseScript(std::istream& in);
Script parseScript(const std::string& text);

/// Reads and parses the script file at `path`. Only a regular file (after
/// links) is read: a folder, a device or a pipe is refused with an error of
/// line 0, as is a file that cannot be opened or is over kMaxScriptBytes.
Script loadScript(const std::string& path);

/// `text` cut to `max` bytes (then "..." after it), for reports.
std::string quoted(const std::string& text, size_t max = kMaxQuoteBytes);
/// `word` cut to kMaxWordQuoteBytes, in single quotes: a word of a message.
std::string quotedWord(const std::string& word);

/// The verb that starts a command of `op` ("tap", "expect scene"...).
const char* opName(Op op);

}  // namespace headless
