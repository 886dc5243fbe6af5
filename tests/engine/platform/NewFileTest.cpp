// The new-file writer that keeps saved photos: a file takes its name only
// when whole, never over another, and what a killed writer left is cleaned up.
#include "engine/platform/NewFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/TestKit.h"
#include "support/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes(size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i * 7 + 3);
    return out;
}
/// Whether the file at `path` holds exactly `b` (compared, not printed: photos are large).
bool holds(const std::string& path, const std::vector<uint8_t>& b) {
    return TempDir::read(path) == std::string(b.begin(), b.end());
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool isTemporary(const std::string& name) { return name.rfind(".photo.png.part-", 0) == 0; }

class NewFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string album = dir / "photos";
    std::vector<uint8_t> photo = bytes(64 * 1024);
};

TEST_F(NewFileTest, EachFileTakesTheFirstFreeNumberAndNothingThatExistsIsTouched) {
    fs::create_directories(album);
    dir.write("photos/photo_1.png", "kept");
    fs::create_symlink(dir / "nowhere", album + "/photo_2.png");  // a dangling link is a name too

    EXPECT_EQ(engine::writeNewFile(album, "photo", ".png", photo), album + "/photo_3.png");
    EXPECT_EQ(engine::writeNewFile(album + "/", "photo", ".png", bytes(10)), album + "/photo_4.png");

    EXPECT_EQ(TempDir::read(album + "/photo_1.png"), "kept");
    EXPECT_TRUE(fs::is_symlink(album + "/photo_2.png"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_TRUE(holds(album + "/photo_3.png", photo));
    EXPECT_TRUE(holds(album + "/photo_4.png", bytes(10)));
    EXPECT_EQ(filesIn(album), (std::vector<std::string>{"photo_1.png", "photo_2.png", "photo_3.png", "photo_4.png"}));
}

TEST_F(NewFileTest, AWriteThatFailsHalfWayLeavesNoFileAndSaysSo) {
    LogCapture log;
    std::string kept;
    {
        FileSizeLimit limit(4096);
        kept = engine::writeNewFile(album, "photo", ".png", photo);
    }
    EXPECT_EQ(kept, "");
    EXPECT_EQ(log.count("could not be written"), 1u);
    EXPECT_EQ(log.count("File too large"), 1u);
    EXPECT_TRUE(filesIn(album).empty());

    EXPECT_EQ(engine::writeNewFile(album, "photo", ".png", photo), album + "/photo_1.png");
}

// A writer killed in the middle of the bytes (by SIGXFSZ, at the file size
// limit) leaves only its temporary file; the next write takes photo_1 and
// removes the leftover, but not the file of a writer still at work.
TEST_F(NewFileTest, AKillMidWriteLeavesNoPhotoAndTheNextWriteCleansUp) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none{0, 0}, cut{4096, 4096};
        ::setrlimit(RLIMIT_CORE, &none);
        ::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &cut);
        engine::writeNewFile(album, "photo", ".png", photo);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    std::vector<std::string> left = filesIn(album);
    ASSERT_EQ(left.size(), 1u) << "a partial file under a final name";
    EXPECT_TRUE(isTemporary(left[0])) << left[0];
    EXPECT_EQ(fs::file_size(album + "/" + left[0]), 4096u);

    // A writer at work holds its temporary file locked.
    std::string busy = dir.write("photos/.photo.png.part-busy01", "half");
    int fd = ::open(busy.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    LogCapture log;
    EXPECT_EQ(engine::writeNewFile(album, "photo", ".png", photo), album + "/photo_1.png");
    EXPECT_EQ(filesIn(album), (std::vector<std::string>{".photo.png.part-busy01", "photo_1.png"}));
    EXPECT_TRUE(holds(album + "/photo_1.png", photo));
    EXPECT_EQ(log.count("left-over file"), 1u);
    ::close(fd);
}

}  // namespace
