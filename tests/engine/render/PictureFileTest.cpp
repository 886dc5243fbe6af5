// Picture files from outside: the header check that runs before any decoding,
// and PNG writing that reports success only for a whole file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/TestKit.h"
#include "engine/render/Image.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

std::string pngHead(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5);
}
// A JPEG whose frame header follows a metadata segment of `pad` bytes.
std::string jpegHead(uint16_t w, uint16_t h, size_t pad = 16, uint8_t sof = 0xC0) {
    std::string s("\xFF\xD8", 2);
    s += std::string("\xFF\xE1", 2) + char((pad + 2) >> 8) + char((pad + 2) & 0xFF) + std::string(pad, 'x');
    s += std::string("\xFF", 1) + char(sof) + std::string("\0\x11\x08", 3) + char(h >> 8) + char(h) + char(w >> 8) + char(w);
    return s + std::string(12, '\0');
}
// A frame header of w x h alone (its segment, and 2 bytes past it).
std::string frameHeader(uint16_t w, uint16_t h) { return jpegHead(w, h, 0).substr(6); }
std::string bmpHead(int32_t w, int32_t h) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(uint32_t(w)) + le32(uint32_t(h)) + std::string(28, '\0');
}

// Noise: a PNG of it stays about as large as its pixels.
Image noise(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    uint32_t x = 12345;
    for (auto& b : img.rgba) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    return img;
}

TEST(PictureHeader, SizesAreReadFromTheHeaderAndBoundedBeforeDecoding) {
    struct Case {
        const char* what;
        std::string bytes;
        int width, height;  // 0: refused
        const char* why;    // part of the reason when refused
    };
    const Case cases[] = {
        {"a PNG", pngHead(520, 360), 520, 360, nullptr},
        {"a PNG at the limit", pngHead(4096, 4096), 4096, 4096, nullptr},
        {"a PNG one pixel too wide", pngHead(4097, 1), 0, 0, "4097x1"},
        {"a PNG one pixel too high", pngHead(1, 4097), 0, 0, "1x4097"},
        {"a PNG claiming 30000x30000", pngHead(30000, 30000), 0, 0, "30000x30000"},
        {"a PNG claiming 2^32-1 wide", pngHead(0xFFFFFFFFu, 1), 0, 0, "4294967295x1"},
        {"a PNG of no width", pngHead(0, 10), 0, 0, "0x10"},
        {"a PNG cut inside its header", pngHead(10, 10).substr(0, 20), 0, 0, "cut short"},
        {"a JPEG", jpegHead(640, 480), 640, 480, nullptr},
        {"a progressive JPEG", jpegHead(300, 200, 16, 0xC2), 300, 200, nullptr},
        {"a JPEG after 60 KB of metadata", jpegHead(100, 50, 60000), 100, 50, nullptr},
        {"a JPEG too large", jpegHead(65000, 10), 0, 0, "65000x10"},
        {"a JPEG without a frame header", std::string("\xFF\xD8\xFF\xD9", 4), 0, 0, "no JPEG frame"},
        // A decoder skips the stuffed zero's pair and reads the huge frame
        // header behind it; read as a segment, it would hide it.
        {"a JPEG with a stuffed zero before its frame header",
         std::string("\xFF\xD8\xFF\0\0\x17", 6) + frameHeader(60000, 60000) + frameHeader(8, 8), 0, 0,
         "no JPEG frame"},
        {"a BMP stored top-down", bmpHead(64, -32), 64, 32, nullptr},
        {"a BMP too large", bmpHead(5000, 5000), 0, 0, "5000x5000"},
        {"a BMP of negative width", bmpHead(-5, 5), 0, 0, "-5x5"},
        {"not a picture", "hello, world, not a picture at all", 0, 0, "not a PNG"},
        {"nothing", "", 0, 0, "not a PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureHeader header;
        std::string why;
        bool ok = checkPictureHeaderBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                          c.bytes.size(), header, why);
        EXPECT_EQ(ok, c.width > 0) << why;
        if (c.width > 0) {
            EXPECT_EQ(header.width, c.width);
            EXPECT_EQ(header.height, c.height);
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    PictureHeader header;
    std::string why;
    const std::string small = pngHead(8, 8);
    EXPECT_FALSE(checkPictureHeaderBytes(reinterpret_cast<const uint8_t*>(small.data()), small.size(),
                                         kMaxPictureFileBytes + 1, header, why));
    EXPECT_NE(why.find("bytes"), std::string::npos) << why;
}

// Through the loader: nothing oversized reaches the decoder, and every refusal
// is one line naming the file.
TEST(PictureHeader, TheLoaderRefusesOversizedFilesWithALogLine) {
    TempDir dir;
    ASSERT_TRUE(savePng(noise(kMaxPictureEdge + 1, 2), dir / "wide.png"));
    ASSERT_TRUE(savePng(noise(kMaxPictureEdge, 2), dir / "edge.png"));
    // A few hundred bytes that only declare a huge picture.
    dir.write("claims.png", pngHead(30000, 30000) + std::string(520, '\x55'));
    {
        std::ofstream(dir / "huge.png") << pngHead(16, 16);
        std::filesystem::resize_file(dir / "huge.png", kMaxPictureFileBytes + 1);  // sparse
    }
    std::filesystem::create_directories(dir / "folder.png");
    struct Case {
        const char* file;
        bool loads;
    };
    for (const Case& c : {Case{"edge.png", true}, Case{"wide.png", false}, Case{"claims.png", false},
                          Case{"huge.png", false}, Case{"folder.png", false}}) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        Texture* t = Texture::createWithFile(dir / c.file);
        EXPECT_EQ(t != nullptr, c.loads);
        Image image;
        EXPECT_EQ(loadImage(dir / c.file, image), c.loads);
        if (!c.loads) {
            EXPECT_EQ(log.count("refused before decoding"), 2u);
            EXPECT_EQ(log.count(c.file), 2u);
        }
        if (t) {
            t->retain();
            t->release();
        }
    }
}

TEST(SavePng, SuccessOnlyForAWholeFileElseTheOldFileStays) {
    TempDir dir;
    const Image picture = noise(64, 64);
    const std::string path = dir / "shot.png";
    ASSERT_TRUE(savePng(noise(8, 8), path));
    const std::string before = TempDir::read(path);

    struct Case {
        const char* what;
        std::string path;
        rlim_t sizeLimit;  // bytes a file may grow to (a full disk); 0: none
        const char* why;
    };
    const Case cases[] = {
        {"a full disk", path, 1000, "too large"},
        {"a device", "/dev/full", 0, "not a regular file"},
        {"a folder", dir.path, 0, "not a regular file"},
        {"a missing folder", dir / "no/such/shot.png", 0, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        std::string why;
        rlimit old{};
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.sizeLimit) {
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small{c.sizeLimit, old.rlim_max};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        bool ok = savePng(picture, c.path, &why);
        if (c.sizeLimit) setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(log.count("not written"), 1u);
    }
    EXPECT_TRUE(TempDir::read(path) == before) << "a failed write replaced the old file";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "a part file was left";
    ASSERT_TRUE(savePng(picture, path));
    Image back;
    ASSERT_TRUE(loadImage(path, back));
    EXPECT_EQ(countDifferentPixels(back, picture, 0), 0u);
}

}  // namespace
