// Writes the placeholder pictures and sounds that the manifests list.
//
//   make_placeholders PICTURES_MANIFEST SOUNDS_MANIFEST OUTPUT_DIR
//
// Pictures: one line each, "path WxH #RRGGBB[AA] [circle] [label words]";
// a flat colour (or a disc on transparency), a darker border, and the label in
// block letters so that a person can tell the pictures apart ("-" for no label;
// no label at all: the file name). The label is wrapped and scaled to fit the
// picture whole (LabelFit.h); one that cannot fit is an error of its line, so
// no picture ever shows part of its label. Sounds: "path seconds hertz", a short sine
// tone written as 16-bit mono WAV data (whatever the file's extension says).
// Blank lines and lines starting with '#' are skipped. A file newer than its
// manifest is left as it is.
#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "BlockFont.h"
#include "LabelFit.h"

namespace {

// Straight alpha, one byte a channel; put writes the bytes in this order, which is the order
// SDL_PIXELFORMAT_RGBA32 has in memory.
struct Rgba {
    uint8_t r, g, b, a;
};

// Nanoseconds, or -1 when stat fails. A picture or sound not made yet therefore compares older
// than its manifest and gets written.
long long mtime(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec : -1;
}

// Creates each prefix that ends before a slash: "out/ui/a.png" makes "out", then "out/ui", and
// leaves the last part to the caller. The scan starts at 1 so that the slash of an absolute path
// does not yield an empty name. A directory that already exists is no failure.
bool makeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

// Takes two hex digits a round: "#FF8000" gives 255, 128, 0. With 7 characters the loop ends after
// three rounds, so alpha keeps its preset 255; with 9 a fourth round replaces it.
bool parseColour(const std::string& s, Rgba& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i)
        if (std::sscanf(s.c_str() + 1 + i * 2, "%2x", &v[i]) != 1) return false;
    out = {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3])};
    return true;
}

// Pixels outside the surface are dropped. The colour replaces what was there, alpha included;
// nothing is blended. Rows are found by pitch, which may exceed 4 * w.
void put(SDL_Surface* s, int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

// Centres the block of lines vertically and each line horizontally on its own. "AB" at scale 2 is
// (2 * 6 - 1) * 2 = 22 pixels wide, so on a 64 pixel picture it starts at 21 and the B at 21 + 12
// = 33.
void drawText(SDL_Surface* s, const tools::LabelLayout& label, Rgba ink) {
    int scale = label.scale, lineH = (tools::kGlyphH + 1) * scale;
    int top = (s->h - tools::labelHeight(label.lines, scale)) / 2;
    for (size_t l = 0; l < label.lines.size(); ++l) {
        const std::string& line = label.lines[l];
        int left = (s->w - tools::labelWidth({line}, scale)) / 2;
        for (size_t i = 0; i < line.size(); ++i) {
            const uint8_t* rows = tools::glyphRows(line[i]);
            // The mask 0x10 >> gx goes from bit 4, the left column, to bit 0, the right one. Each
            // set bit becomes a square of scale x scale pixels.
            for (int gy = 0; gy < tools::kGlyphH; ++gy)
                for (int gx = 0; gx < tools::kGlyphW; ++gx)
                    if (rows[gy] & (0x10 >> gx))
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                put(s, left + (int(i) * (tools::kGlyphW + 1) + gx) * scale + dx,
                                    top + int(l) * lineH + gy * scale + dy, ink);
        }
    }
}

void be32(std::string& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xff);
}

// The length counts the data alone, while the CRC covers the type and the data but not the length.
// The type must have four characters.
void pngChunk(std::string& out, const char* type, const std::string& data) {
    be32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit RGBA PNG with unfiltered rows in stored (uncompressed) deflate
// blocks: larger files, but the game decodes them at the speed of a copy,
// which is most of what a scene build and a headless run spend.
bool savePng(SDL_Surface* s, const std::string& path) {
    std::string raw;
    raw.reserve(size_t(s->h) * (size_t(s->w) * 4 + 1));
    for (int y = 0; y < s->h; ++y) {
        // Each PNG row starts with its filter type, here 0 for none. A 2 x 2 picture thus gives 2
        // * (1 + 8) = 18 raw bytes.
        raw += '\0';
        // Copies the visible width, not the pitch, so row padding stays out of the picture.
        raw.append(static_cast<const char*>(s->pixels) + size_t(y) * size_t(s->pitch), size_t(s->w) * 4);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_NO_COMPRESSION) != Z_OK)
        return false;
    // compress2 has replaced the upper bound in packedSize with the real length; without the cut
    // the IDAT chunk would end in stray zero bytes.
    packed.resize(packedSize);
    std::string header;
    be32(header, uint32_t(s->w));
    be32(header, uint32_t(s->h));
    // The explicit length is needed because the text holds zero bytes, at which a plain literal
    // would stop.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    pngChunk(png, "IHDR", header);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    // Flushing before the test lets a failed write show in the result, as a failed open does.
    return bool(out.flush());
}

bool makePicture(const std::string& path, int w, int h, Rgba fill, bool circle, const tools::LabelLayout& label) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    Rgba edge{uint8_t(fill.r * 3 / 5), uint8_t(fill.g * 3 / 5), uint8_t(fill.b * 3 / 5), fill.a};
    // The centre lies between pixels when a side is even: width 4 gives 1.5, which keeps the disc
    // symmetric.
    float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba c = fill;
            if (circle) {
                // Distances are scaled by the half sides, so d is 1 on the rim of the ellipse
                // whatever the proportions.
                float dx = (x - cx) / (w / 2.0f), dy = (y - cy) / (h / 2.0f);
                float d = std::sqrt(dx * dx + dy * dy);
                // The border is two pixels measured on the shorter side: 64 x 64 gives 2 / 32, so
                // d above 0.9375 is edge. The lower limit of 2 keeps the divisor from reaching 0
                // on tiny pictures.
                if (d > 1.0f) c = {0, 0, 0, 0};
                else if (d > 1.0f - 2.0f / std::max(2, std::min(w, h) / 2)) c = edge;
            } else if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
                c = edge;
            }
            put(s, x, y, c);
        }
    }
    if (label.scale >= 1) {
        // Weighted brightness from 0 to 255 picks black or white ink: #FF8000 gives 151 and so
        // black. Alpha plays no part, and the ink is opaque even on a translucent fill.
        int lum = (fill.r * 299 + fill.g * 587 + fill.b * 114) / 1000;
        Rgba ink = lum > 140 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
        drawText(s, label, ink);
    }
    bool ok = makeParents(path) && savePng(s, path);
    SDL_FreeSurface(s);
    return ok;
}

void le16(std::string& b, uint16_t v) { b += char(v & 0xff), b += char(v >> 8); }
void le32(std::string& b, uint32_t v) { le16(b, uint16_t(v & 0xffff)), le16(b, uint16_t(v >> 16)); }

bool makeSound(const std::string& path, double seconds, double hertz) {
    const uint32_t rate = 22050;
    uint32_t n = uint32_t(std::max(1.0, seconds * rate));
    std::string data;
    for (uint32_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        // Rises from 0 over the first 0.005 * 22050 = 110.25 samples and falls the same way at the
        // end. Since i stays below n, the unsigned n - 1 - i cannot wrap.
        double env = std::min(1.0, std::min(i, n - 1 - i) / (0.005 * rate));  // no clicks at the ends
        // The peak of 8000 is about a quarter of the 16-bit range. Going through int16_t keeps
        // negative samples in two's complement.
        le16(data, uint16_t(int16_t(std::lround(std::sin(2 * M_PI * hertz * t) * env * 8000))));
    }
    std::string wav = "RIFF";
    // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's header make 36.
    le32(wav, uint32_t(36 + data.size()));
    wav += "WAVEfmt ";
    le32(wav, 16);
    le16(wav, 1);  // PCM
    le16(wav, 1);  // mono
    le32(wav, rate);
    le32(wav, rate * 2);
    le16(wav, 2);
    le16(wav, 16);
    wav += "data";
    le32(wav, uint32_t(data.size()));
    wav += data;
    if (!makeParents(path)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << wav;
    return bool(out);
}

// Calls fn with the words of each line that is neither blank nor a comment; fn returns an empty
// string for success or the error text. A bad line does not stop the loop, so one run reports them
// all, and skipped lines still count in the number shown.
template <class Fn>
bool eachLine(const std::string& manifest, Fn fn) {
    std::ifstream in(manifest);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", manifest.c_str());
        return false;
    }
    bool ok = true;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        auto w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        std::string error = fn(w);
        if (!error.empty()) {
            std::fprintf(stderr, "%s:%d: %s\n", manifest.c_str(), number, error.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PICTURES_MANIFEST SOUNDS_MANIFEST OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    std::string pictures = argv[1], sounds = argv[2], out = std::string(argv[3]) + "/";
    long long picturesTime = mtime(pictures), soundsTime = mtime(sounds);
    int made = 0;
    bool ok = eachLine(pictures, [&](const std::vector<std::string>& w) -> std::string {
        int width = 0, height = 0;
        char x = 0;
        Rgba fill{};
        if (w.size() < 3) return "expected: path WxH #RRGGBB [circle] [label]";
        std::istringstream size(w[1]);
        if (!(size >> width >> x >> height) || x != 'x' || width < 1 || height < 1 || width > 4096 || height > 4096)
            return "size '" + w[1] + "' is not WxH (1..4096)";
        if (!parseColour(w[2], fill)) return "colour '" + w[2] + "' is not #RRGGBB or #RRGGBBAA";
        size_t next = 3;
        // The word counts as the disc flag only straight after the colour, so a label there cannot
        // begin with "circle" unless the flag precedes it.
        bool circle = w.size() > 3 && w[3] == "circle";
        if (circle) ++next;
        std::string label;
        for (size_t i = next; i < w.size(); ++i) label += (label.empty() ? "" : " ") + w[i];
        // The name is cut at its first dot: "ui/btn.play.png" is labelled "btn".
        if (next >= w.size()) {
            label = w[0].substr(w[0].find_last_of('/') + 1);
            label = label.substr(0, label.find('.'));
        }
        // The default scale of 0 stays for "-", and makePicture then draws no text.
        tools::LabelLayout layout;
        if (label != "-") {
            layout = tools::fitLabel(label, width, height, circle);
            if (layout.scale < 1)
                return "label '" + label + "' does not fit " + w[1] + (circle ? " (a disc)" : "") +
                       " whole: shorten it or enlarge the picture";
        }
        std::string path = out + w[0];
        // Tested after the label, so a line whose label does not fit fails even when its picture
        // is up to date. Equal times count as stale.
        if (mtime(path) > picturesTime) return "";
        ++made;
        return makePicture(path, width, height, fill, circle, layout) ? "" : "cannot write " + path;
    });
    // The call stands left of && so that the sounds are made even when a picture line failed.
    ok = eachLine(sounds, [&](const std::vector<std::string>& w) -> std::string {
        double seconds = 0, hertz = 0;
        // Written as !(seconds > 0) rather than seconds <= 0, the test also turns away NaN, for
        // which every comparison is false.
        if (w.size() != 3 || std::sscanf(w[1].c_str(), "%lf", &seconds) != 1 ||
            std::sscanf(w[2].c_str(), "%lf", &hertz) != 1 || !(seconds > 0) || seconds > 10 || !(hertz > 0))
            return "expected: path seconds(0..10] hertz";
        std::string path = out + w[0];
        if (mtime(path) > soundsTime) return "";
        ++made;
        return makeSound(path, seconds, hertz) ? "" : "cannot write " + path;
    }) && ok;
    if (made) std::printf("placeholders: %d files written to %s\n", made, out.c_str());
    return ok ? 0 : 1;
}
