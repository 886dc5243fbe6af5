// The promotion rule and exit lists under fuzzed text, as the Java side might
// leave them in the settings, and the promotion picture path under fuzzed
// paths. The first byte picks the reader; the rest is the text.
//
// Rules checked: cutting is bounded and loses no text; a rule number is a
// whole decimal int; a picture path never reaches outside the writable folder.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/render/Texture.h"
#include "screens/PromotionText.h"

namespace {

using promotion::kThumbIds;

void checkSplit(std::string_view text, char sep, size_t max, const uint8_t* data, size_t size) {
    auto pieces = promotion::splitBounded(text, sep, max);
    if (pieces.empty() || pieces.size() > std::max<size_t>(max, 1)) fuzz::fuzzFail("split gave too many pieces", data, size);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) joined += (i ? std::string(1, sep) : "") + pieces[i];
    if (joined != text) fuzz::fuzzFail("split lost text", data, size);
}

void checkDecimal(std::string_view text, const uint8_t* data, size_t size) {
    auto n = promotion::parseDecimal(text);
    if (!n) return;
    // What it takes is an optional sign and digits, read as strtol reads them.
    size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    bool shape = digits < text.size() &&
                 std::all_of(text.begin() + long(digits), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::string s(text);
    errno = 0;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (!shape || errno || v != *n) fuzz::fuzzFail("parseDecimal took a non-number", data, size);
}

// A writable folder holding a picture and a link out of it, and a picture
// outside it (any generated placeholder will do).
const std::string& writableFolder() {
    namespace fs = std::filesystem;
    static const std::string folder = [] {
        std::string made = fuzz::scratchDir() + "writable";
        fs::create_directories(made + "/sub");
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(fuzz::assetRoot(), ec)) {
            if (entry.path().extension() != ".png") continue;
            fs::copy_file(entry.path(), made + "/sub/in.png", ec);
            fs::copy_file(entry.path(), fuzz::scratchDir() + "outside.png", ec);
            fs::create_symlink("../../outside.png", made + "/sub/out.png", ec);
            break;
        }
        return made;
    }();
    return folder;
}

void checkPicture(const std::string& path, const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    engine::Texture* t = promotion::loadWritablePicture(path, writableFolder());
    if (!t) return;
    std::error_code ec;
    fs::path base = fs::canonical(writableFolder(), ec);
    fs::path real = fs::canonical(fs::path(path).is_absolute() ? fs::path(path) : base / path, ec);
    auto rel = real.lexically_relative(base);
    if (ec || rel.empty() || *rel.begin() == "..") fuzz::fuzzFail("a picture outside the writable folder loaded", data, size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineForRun();
    writableFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::Engine& e = fuzz::engineForRun();
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            std::array<std::string, kThumbIds> before{"a", "b", "c", "d"};
            promotion::Rules r = promotion::parseRules(text, before);
            for (const auto& id : r.thumbIds)
                if (id.size() > text.size() && id.size() > 1) fuzz::fuzzFail("a thumbnail id grew", data, size);
            checkSplit(text, '|', promotion::kRuleItems, data, size);
            break;
        }
        case 1: {
            auto ids = promotion::parseExitIds(text);
            size_t total = 0;
            for (const auto& id : ids) total += id.size();
            if (total > text.size()) fuzz::fuzzFail("exit ids hold more than the text", data, size);
            checkSplit(text, ',', promotion::kExitPieces, data, size);
            break;
        }
        case 2:
            checkDecimal(text, data, size);
            (void)promotion::itemValue(text);
            break;
        default:
            checkPicture(std::string(text), data, size);
            e.tick();  // drains the textures
            break;
    }
    return 0;
}
