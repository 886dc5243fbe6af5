// The window program as a player meets it, on a virtual X display: it opens,
// a real click on the title's play button reaches the area selection, and
// the window shows what the headless host draws on the same frame. Also: no
// display, and `make play`'s script without one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/SceneQuery.h"
#include "TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(full.c_str(), X_OK) == 0) return full;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// A child process whose standard output the test reads line by line.
class Child {
public:
    /// `env` replaces or adds variables ("NAME=value"; "NAME=" removes NAME);
    /// `keepFd` stays open in the child.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            bool replaced = false;
            for (const std::string& n : env) replaced |= v.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
            if (!replaced) vars.push_back(v);
        }
        for (const std::string& n : env)
            if (n.back() != '=') vars.push_back(n);
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (keepFd >= 0) {
            // dup2 onto itself clears close-on-exec in the child.
            posix_spawn_file_actions_adddup2(&actions, keepFd, keepFd);
        }
        // A process group of its own, so that whatever it starts goes with it.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        int rc = posix_spawn(&pid_, args[0], &actions, &attr, args.data(), envp.data());
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        fd_ = out[0];
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }

    /// The next line of output, waiting at most `seconds`; false at the end
    /// of the output or when the time is up.
    bool line(std::string& out, double seconds) {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                out = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                lines_.push_back(out);
                return true;
            }
            if (fd_ < 0) return false;
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) {
                ::close(fd_);
                fd_ = -1;
                continue;
            }
            buffer_.append(chunk, size_t(n));
        }
    }
    /// Waits for a line containing `text`; false when the time is up.
    bool waitFor(const std::string& text, double seconds) {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        std::string l;
        while (Clock::now() < until) {
            double left = std::chrono::duration<double>(until - Clock::now()).count();
            if (!line(l, left)) return false;
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }
    /// Reads the output to its end and waits for the exit; the exit status,
    /// or -1 when it does not end within `seconds`.
    int finish(double seconds) {
        std::string l;
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (fd_ >= 0 && Clock::now() < until) line(l, 0.2);
        while (Clock::now() < until) {
            int status = 0;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::poll(nullptr, 0, 50);
        }
        return -1;
    }
    /// Index of the first line read so far containing `text`, or -1.
    int indexOf(const std::string& text) const {
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].find(text) != std::string::npos) return int(i);
        return -1;
    }
    std::string output() const {
        std::string all;
        for (const std::string& l : lines_) all += l + "\n";
        return all;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
};

// A virtual X display of its own, on a display number it picks.
class VirtualDisplay {
public:
    bool start(const std::string& xvfb) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        bool ok = server_.start({xvfb, "-displayfd", fd, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {},
                                fds[1]);
        ::close(fds[1]);
        std::string number;
        auto until = Clock::now() + std::chrono::seconds(20);
        while (ok && Clock::now() < until) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) return false;
        name_ = ":" + number;
        return true;
    }
    ~VirtualDisplay() {
        if (server_.pid() > 0) ::kill(-server_.pid(), SIGTERM);
        server_.finish(5);
    }
    const std::string& name() const { return name_; }

private:
    Child server_;
    std::string name_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    TempDir folder;
    const std::string& dir = folder.path;
};

// Where the play button's centre is once the title scene is up, as the
// headless host finds it (design coordinates).
bool playButtonCentre(engine::Vec2& out) {
    headless::HeadlessHost host;
    if (!host.boot()) return false;
    if (!host.advanceUntil([&] { return host.sceneClass() == "MainMenu"; }, 15)) return false;
    host.advance(3);
    engine::Node* play = host.findNode("playBtn");
    if (!play) return false;
    out = headless::nodeCentre(*play);
    return true;
}

}  // namespace

TEST_F(WindowTest, AClickOnPlayReachesTheAreaSelectionAndTheWindowShowsTheHeadlessFrame) {
    std::string xvfb = findProgram("Xvfb"), xdotool = findProgram("xdotool");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/packages.txt lists it)";
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (scripts/packages.txt lists it)";
    if (!headless::hostHasGame()) GTEST_SKIP() << "built without the game";
    engine::Vec2 play;
    ASSERT_TRUE(playButtonCentre(play));
    // The window is 960 x 640 pixels, the design size: view pixels are design
    // units with y turned over.
    std::string x = std::to_string(int(play.x)), y = std::to_string(int(640 - play.y));

    VirtualDisplay display;
    ASSERT_TRUE(display.start(xvfb));
    const std::vector<std::string> env = {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=",
                                          "XDG_DATA_HOME=" + dir + "data"};
    const std::string store = dir + "window/UserStore.sqlite", shot = dir + "window.png";
    Child window;
    ASSERT_TRUE(window.start({CLINIC_WINDOW_BIN, "--mute", "--no-banner", "--store", store, "--record",
                              dir + "session.scenario", "--screenshot", shot, "--after", "16", "--seconds", "16.2"},
                             env));
    ASSERT_TRUE(window.waitFor("\"class\":\"MainMenu\"", 90)) << window.output();

    Child search;
    ASSERT_TRUE(search.start({xdotool, "search", "--sync", "--name", "^Clinic$"}, env));
    std::string id;
    ASSERT_TRUE(search.line(id, 30)) << "the window is on the display";
    search.finish(5);

    // The play button takes taps once the title's opening is over; clicks
    // before that do nothing, and the session script has them all.
    bool reached = false;
    for (int attempt = 0; attempt < 15 && !reached; ++attempt) {
        Child click;
        ASSERT_TRUE(click.start({xdotool, "mousemove", "--window", id, x, y, "click", "1"}, env));
        EXPECT_EQ(click.finish(10), 0);
        reached = window.waitFor("\"class\":\"GamePlaySceneSelectionCity\"", 1.0);
    }
    ASSERT_TRUE(reached) << window.output();
    EXPECT_EQ(window.finish(60), 0) << window.output();
    ASSERT_GE(window.indexOf("\"ev\":\"screenshot\""), 0) << window.output();
    EXPECT_GT(window.indexOf("\"ev\":\"screenshot\""), window.indexOf("GamePlaySceneSelectionCity"))
        << "the picture is taken on the area selection";
    EXPECT_GE(window.indexOf("\"ev\":\"touch\",\"do\":\"began\""), 0);

    {
        engine::UserStore settings(store);
        EXPECT_TRUE(settings.getBoolForKey("IsOneTime")) << "the store at --store was written and kept";
    }

    Child replay;
    ASSERT_TRUE(replay.start({CLINIC_HEADLESS_BIN, "--screen", "960x640", "--store", dir + "replay/UserStore.sqlite",
                              "--script", dir + "session.scenario"},
                             {}));
    EXPECT_EQ(replay.finish(60), 0) << replay.output();
    EXPECT_GE(replay.indexOf("\"class\":\"GamePlaySceneSelectionCity\""), 0) << replay.output();

    engine::Image windowPicture, headlessPicture;
    ASSERT_TRUE(engine::loadImage(shot, windowPicture));
    ASSERT_TRUE(engine::loadImage(dir + "window-headless.png", headlessPicture));
    ASSERT_EQ(windowPicture.width, 960);
    ASSERT_EQ(windowPicture.height, 640);
    // The window's renderer (GL on the virtual display) and the software one
    // may round the edges of scaled pictures differently by a pixel.
    size_t different = engine::countDifferentPixels(windowPicture, headlessPicture, 64);
    RecordProperty("different_pixels", int(different));
    EXPECT_LE(different, size_t(960 * 640 / 100)) << different << " pixels differ";
}

TEST_F(WindowTest, WithoutADisplayTheProgramSaysSoAndPlayFallsBackToTheHeadlessHost) {
    const struct {
        const char* name;
        std::vector<std::string> env;
        const char* said;
    } cases[] = {
        {"no display set", {"DISPLAY=", "WAYLAND_DISPLAY="}, "play: no display;"},
        {"a display that is not there", {"DISPLAY=:97531", "WAYLAND_DISPLAY="}, "play: the display cannot be opened;"},
    };
    std::string binDir = fs::path(CLINIC_WINDOW_BIN).parent_path().string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Child window;
        // --seconds: should a window open after all, it closes by itself.
        ASSERT_TRUE(window.start(
            {CLINIC_WINDOW_BIN, "--mute", "--seconds", "1", "--store", dir + "none/UserStore.sqlite"}, c.env));
        EXPECT_EQ(window.finish(30), 3) << "3: no window can be opened";

        std::string frames = dir + "frames-" + std::to_string(&c - cases);
        std::vector<std::string> env = c.env;
        env.insert(env.end(), {"CLINIC_BIN_DIR=" + binDir, "CLINIC_FRAMES=" + frames, "CLINIC_PLAY_SECONDS=2"});
        Child play;
        ASSERT_TRUE(play.start({findProgram("bash"), CLINIC_PLAY_SCRIPT, "--mute", "--seconds", "1", "--store",
                                dir + "none/UserStore.sqlite"},
                               env));
        std::string first;
        ASSERT_TRUE(play.line(first, 30));
        EXPECT_NE(first.find(c.said), std::string::npos) << first;
        EXPECT_NE(first.find(frames), std::string::npos) << "it names the folder: " << first;
        EXPECT_EQ(play.finish(60), 0) << play.output();
        EXPECT_TRUE(fs::exists(frames + "/frame-00001.png"));
    }
}
