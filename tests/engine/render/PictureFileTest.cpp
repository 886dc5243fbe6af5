// Picture files from outside: the header check that runs before any decoding,
// the one read that the check and the decoder share, and PNG writing that
// reports success only for a whole file.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/TestKit.h"
#include "engine/render/Image.h"
#include "engine/render/PictureFile.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

std::string pngHead(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5);
}
// The first bytes of a JPEG: its start, a segment `segment` (metadata or a
// comment) holding `body`, and a frame header `sof` of w x h. No picture data
// and no end marker follow.
std::string jpegWith(const std::string& body, uint8_t segment, uint16_t w, uint16_t h, uint8_t sof = 0xC0) {
    std::string s("\xFF\xD8\xFF", 3);
    s += std::string(1, char(segment)) + char((body.size() + 2) >> 8) + char((body.size() + 2) & 0xFF) + body;
    s += std::string("\xFF", 1) + char(sof) + std::string("\0\x11\x08", 3) + char(h >> 8) + char(h) + char(w >> 8) + char(w);
    return s + std::string(12, '\0');
}
// A JPEG whose frame header follows a metadata segment of `pad` bytes.
std::string jpegHead(uint16_t w, uint16_t h, size_t pad = 16, uint8_t sof = 0xC0) {
    return jpegWith(std::string(pad, 'x'), 0xE1, w, h, sof);
}
// A frame header of w x h alone (its segment, and 2 bytes past it).
std::string frameHeader(uint16_t w, uint16_t h) { return jpegHead(w, h, 0).substr(6); }
std::string bmpHead(int32_t w, int32_t h) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(uint32_t(w)) + le32(uint32_t(h)) + std::string(28, '\0');
}

// An SVG of w x h, over 255 bytes long, so that the length of a segment
// holding it has no zero byte (a text sniffer would stop there).
std::string svg(int w, int h) {
    const std::string size = "width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + "><desc>" + std::string(200, '.') + "</desc><rect " +
           size + " fill=\"red\"/></svg>";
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

// The bytes of a 16 x 12 picture of noise in each format, as their encoders write them.
struct Encoded {
    std::string png, jpeg, bmp;
};
const Encoded& encoded() {
    static const Encoded e = [] {
        TempDir dir;
        Image img = noise(16, 12);
        Encoded out;
        if (savePng(img, dir / "a.png")) out.png = TempDir::read(dir / "a.png");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32, img.width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        if (s && IMG_SaveJPG(s, (dir / "a.jpg").c_str(), 90) == 0) out.jpeg = TempDir::read(dir / "a.jpg");
        if (s && SDL_SaveBMP(s, (dir / "a.bmp").c_str()) == 0) out.bmp = TempDir::read(dir / "a.bmp");
        SDL_FreeSurface(s);
        return out;
    }();
    return e;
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

// The header check decides the decoder: a file is decoded only as the format
// its header names, so what another format's body holds (a vector picture of
// any size) never reaches a decoder the check did not pick.
TEST(PictureFile, APictureIsDecodedOnlyAsTheFormatItsHeaderNames) {
    const Encoded& e = encoded();
    ASSERT_FALSE(e.png.empty() || e.jpeg.empty() || e.bmp.empty());
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        const char* refusal;  // null: loads at 16 x 12
    };
    const Case cases[] = {
        {"a PNG", "a.png", e.png, nullptr},
        {"a JPEG", "a.jpg", e.jpeg, nullptr},
        {"a BMP", "a.bmp", e.bmp, nullptr},
        {"a 24000x22500 SVG in the comment of a 16x16 JPEG", "mixed.png", jpegWith(svg(24000, 22500), 0xFE, 16, 16),
         "could not be loaded"},
        {"an 8000x8000 SVG in the comment of a 16x16 JPEG", "ad.png", jpegWith(svg(8000, 8000), 0xFE, 16, 16),
         "could not be loaded"},
        {"an 8000x8000 SVG named .png", "vector.png", svg(8000, 8000), "refused before decoding"},
        {"a PNG header before a JPEG", "png-jpeg.png", e.png.substr(0, 33) + e.jpeg, "could not be loaded"},
        {"a BMP header before a PNG", "bmp-png.bmp", bmpHead(16, 12) + e.png, "could not be loaded"},
        {"a PNG in the comment of a JPEG", "jpeg-png.jpg", jpegWith(e.png, 0xFE, 16, 12), "could not be loaded"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(c.file, c.bytes);
        LogCapture log;
        RefPtr<Texture> t = Texture::createWithFile(dir / c.file);
        const bool loaded = t.get() != nullptr;
        Image image;
        bool read = loadImage(dir / c.file, image);
        EXPECT_EQ(loaded, c.refusal == nullptr);
        EXPECT_EQ(read, c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(log.lines.size(), 2u);  // one a loader
            EXPECT_EQ(log.count(c.refusal), 2u);
            EXPECT_EQ(log.count(c.file), 2u);
        } else {
            ASSERT_TRUE(loaded);
            EXPECT_EQ(t->getPixelsWide(), 16);
            EXPECT_EQ(t->getPixelsHigh(), 12);
            EXPECT_EQ(image.width, 16);
            EXPECT_EQ(image.height, 12);
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

// The decoder has the last word on the size: a picture it decodes at another
// size than the header the check read is refused, whatever the format.
TEST(PictureFile, APictureDecodedAtAnotherSizeThanItsHeaderDeclaresIsRefused) {
    const Encoded& e = encoded();
    struct Case {
        const char* what;
        const std::string* bytes;  // 16 x 12
        PictureFormat format;
    };
    const Case cases[] = {{"a PNG", &e.png, PictureFormat::Png},
                          {"a JPEG", &e.jpeg, PictureFormat::Jpeg},
                          {"a BMP", &e.bmp, PictureFormat::Bmp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes->data());
        PictureFault fault;
        SDL_Surface* s = decodeCheckedPicture(data, c.bytes->size(), PictureHeader{8, 8, c.format}, fault);
        EXPECT_EQ(s, nullptr);
        SDL_FreeSurface(s);
        EXPECT_FALSE(fault.beforeDecoding);
        EXPECT_EQ(fault.why, "decoded at 16x12 pixels, its header declares 8x8");
        s = decodeCheckedPicture(data, c.bytes->size(), PictureHeader{16, 12, c.format}, fault);
        EXPECT_NE(s, nullptr) << fault.why;
        SDL_FreeSurface(s);
    }
}

// The check and the decoder read the bytes of the one file opened: a file
// renamed over the path after the open is not what gets decoded.
TEST(PictureFile, TheFileOpenedIsTheOneDecodedThoughAnotherIsRenamedOverIt) {
    const std::string small = encoded().png;
    const std::string claims = pngHead(24000, 22500) + std::string(520, '\x55');
    struct Case {
        const char* what;
        std::string opened, renamedOver;
        bool loads;
    };
    const Case cases[] = {
        {"a small picture opened, a huge one renamed over it", small, claims, true},
        {"a huge picture opened, a small one renamed over it", claims, small, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("promotion.png", c.opened);
        PictureFile file(path);
        const std::string other = dir.write("other.png", c.renamedOver);
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
        LogCapture log;
        SDL_Surface* s = file.decode();
        EXPECT_EQ(s != nullptr, c.loads);
        if (s) EXPECT_EQ(s->w, 16);
        else EXPECT_EQ(log.count("declares 24000x22500"), 1u);
        SDL_FreeSurface(s);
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
