/*
 * Checks how file names turn into paths, how a missing file is reported and where the readable and
 * writable folders come from. A temporary folder stands in for the assets, and the tests that
 * depend on environment variables set them, build a new FileUtils and put the old values back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestKit.h"
#include "engine/base/Context.h"
#include "engine/platform/FileUtils.h"

using namespace engine;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file contains its own relative path, so what is read back tells which file was
        // opened. Two names exist in two places, which makes the search order visible.
        for (const char* f : {"sounds/pick.mp3", "pick2.mp3", "sounds/pick2.mp3", "misc/home.png", "scenes/home.png",
                              "particles/click.plist", "promotion/x/deep.png"})
            dir.write(std::string("assets/") + f, f);
        files().setResourceRoot(dir / "assets");
    }
    FileUtils& files() { return ctx.service<FileUtils>(); }

    // Declared before the context, so it is destroyed after it and the folder outlives the
    // services using it.
    TempDir dir;
    Context ctx;
};

TEST_F(FileUtilsTest, NamesResolveThroughTheSearchPathsInOrderThenTheRoot) {
    files().addSearchPath("misc");
    files().addSearchPath("scenes");
    files().addSearchPath("sounds");
    files().addSearchPath(dir / "outside");  // absolute: not under the root
    dir.write("outside/far.png", "far");
    struct Row {
        const char* name;
        std::string expected;  // relative to the folder, "" when missing
    };
    // The misc folder was added before scenes, so it supplies home.png. A name with a folder in it
    // is tried under each search path too, and sounds/pick.mp3 is found only at the root.
    const Row rows[] = {
        {"pick.mp3", "assets/sounds/pick.mp3"},
        {"sounds/pick.mp3", "assets/sounds/pick.mp3"},  // straight from the root
        {"home.png", "assets/misc/home.png"},           // the first search path wins
        {"pick2.mp3", "assets/sounds/pick2.mp3"},       // search paths come before the root
        {"particles/click.plist", "assets/particles/click.plist"},
        {"far.png", "outside/far.png"},
        {"x/deep.png", ""},  // "promotion" is not a search path
        {"missing.png", ""},
        {"sounds", ""},  // a folder is not a file
        {"", ""},
    };
    for (const Row& r : rows) {
        std::string expected = r.expected.empty() ? "" : dir / r.expected;
        EXPECT_EQ(files().fullPathForFilename(r.name), expected) << r.name;
        EXPECT_EQ(files().isFileExist(r.name), !r.expected.empty()) << r.name;
    }
    std::string absolute = dir / "assets/misc/home.png";
    // An absolute path comes back unchanged, without going through the search paths.
    EXPECT_EQ(files().fullPathForFilename(absolute), absolute);
}

TEST_F(FileUtilsTest, AMissingFileIsLoggedOnceByName) {
    LogCapture logs;
    // Three different calls ask for the same name, but only one line may be logged for it.
    EXPECT_EQ(files().getStringFromFile("nothere.csb"), "");
    EXPECT_EQ(files().fullPathForFilename("nothere.csb"), "");
    EXPECT_FALSE(files().isFileExist("nothere.csb"));
    EXPECT_EQ(logs.count("nothere.csb"), 1u);
    EXPECT_EQ(files().getStringFromFile("sounds/pick.mp3"), "sounds/pick.mp3");
    EXPECT_EQ(files().getDataFromFile("pick2.mp3").size(), std::string("pick2.mp3").size());
}

TEST_F(FileUtilsTest, TheWritableFolderIsPerUserAndOverridable) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the text that getenv pointed to. Afterwards the old
    // pointer only tells a variable that was unset from one that was empty.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    FileUtils fresh;
    // Asked for while the variable is still set, and the variable is restored before the checks so
    // that a failure cannot leave it changed.
    std::string writable = fresh.getWritablePath();
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(writable, dir / "data/clinic/");
    EXPECT_TRUE(std::filesystem::is_directory(writable));

    fresh.setWritablePath(dir / "w/x");
    // The folder is created with its missing parents and the path gains a final slash, so a file
    // name can be appended directly.
    EXPECT_EQ(fresh.getWritablePath(), dir / "w/x/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "w/x"));
    EXPECT_TRUE(fresh.writeStringToFile("png", fresh.getWritablePath() + "GalleryImageName.png"));
    EXPECT_EQ(fresh.getStringFromFile(fresh.getWritablePath() + "GalleryImageName.png"), "png");
}

TEST_F(FileUtilsTest, TheRootComesFromTheEnvironmentByDefault) {
    const char* old = std::getenv("CLINIC_ASSET_DIR");
    std::string saved = old ? old : "";
    ::setenv("CLINIC_ASSET_DIR", (dir / "assets").c_str(), 1);
    FileUtils fresh;
    if (old) ::setenv("CLINIC_ASSET_DIR", saved.c_str(), 1);
    else ::unsetenv("CLINIC_ASSET_DIR");
    // The variable has already been restored, so the object must have read it when it was
    // constructed.
    EXPECT_EQ(fresh.fullPathForFilename("pick2.mp3"), dir / "assets/pick2.mp3");
    // No FileUtils is passed in here; the result matches the root that SetUp gave to the context's
    // service.
    EXPECT_EQ(resolveAssetPath("sounds/pick.mp3"), dir / "assets/sounds/pick.mp3");
}

}  // namespace
