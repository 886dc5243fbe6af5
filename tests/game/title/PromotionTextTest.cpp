// Reading the promotion texts and pictures the Java side leaves in the settings.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "engine/base/Context.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "screens/PromotionText.h"
#include "screens/StoreLinks.h"

using promotion::parseDecimal;
using promotion::parseExitIds;
using promotion::parseRules;
using promotion::splitBounded;

// The limit counts pieces, not separators: "a|b|c|d" with 3 is cut at the first two bars and the
// third stays inside "c|d". Empty text gives one empty piece, never an empty list, and a bar at
// the end adds an empty piece.
TEST(PromotionText, SplitKeepsSeparatorsPastTheLastSlotAsText) {
    struct Case {
        const char* text;
        size_t max;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", 9, {""}},
        {"a|b", 9, {"a", "b"}},
        {"a|b|", 9, {"a", "b", ""}},
        {"a|b|c|d", 3, {"a", "b", "c|d"}},
        {"|||", 2, {"", "||"}},
        {"abc", 0, {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitBounded(c.text, '|', c.max), c.pieces) << c.text;
}

// The whole text has to be a number: an optional single sign, then digits, with no space on either
// side. Leading zeros do not mean octal, so "0012" is 12. A value past the int range, such as
// 2147483648, gives nullopt and does not wrap.
TEST(PromotionText, NumbersAreWholeDecimalInts) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"5", 5}, {"-3", -3}, {"+7", 7}, {"0012", 12}, {"2147483647", 2147483647},
        {"", std::nullopt}, {"-", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
        {"5x", std::nullopt}, {"1e3", std::nullopt}, {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"0x10", std::nullopt}, {"--1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(PromotionText, RuleListOfNineItems) {
    // Items are found by their place, not by the name before "=": two flags, three numbers, the
    // thumbnail ids sixth and the ad's app eighth. The seventh and ninth items are filled here
    // only to show that they disturb nothing.
    promotion::Rules r =
        parseRules("a=on|b=on|useCase=2|load=5|show=1|ids=com.a.one,com.a.two,com.a.three,com.a.four|x=y|ad=com.ad.app|z");
    EXPECT_TRUE(r.firstFlag);
    EXPECT_TRUE(r.secondFlag);
    EXPECT_EQ(r.useCase, 2);
    EXPECT_EQ(r.load, 5);
    EXPECT_EQ(r.show, 1);
    EXPECT_EQ(r.thumbIds, (std::array<std::string, 4>{"com.a.one", "com.a.two", "com.a.three", "com.a.four"}));
    EXPECT_EQ(r.adAppId, "com.ad.app");
}

TEST(PromotionText, RuleItemsValuesAndFlags) {
    struct Case {
        const char* text;
        bool first, second;
        const char* adId;
    };
    // A value is cut out with a limit on "=" as well, so "x=y=on" ends in "on" and sets the flag,
    // while "a=b=c=d=on" ends in "d=on" and does not. The comparison is exact in case and spacing.
    const Case cases[] = {
        {"on|off", true, false, ""},
        {"x=y=on|on", true, true, ""},          // the value follows the last "="
        {"a=b=c=d=on|on", false, true, ""},     // a fourth "=" is text: "d=on"
        {"ON|on ", false, false, ""},           // exactly "on"
        {"", false, false, ""},
        {"on|on|1|2|3|4|5|ad=com.x.y|9|10|11", true, true, "com.x.y"},  // extra items are ignored
    };
    for (const Case& c : cases) {
        promotion::Rules r = parseRules(c.text);
        EXPECT_EQ(r.firstFlag, c.first) << c.text;
        EXPECT_EQ(r.secondFlag, c.second) << c.text;
        EXPECT_EQ(r.adAppId, c.adId) << c.text;
    }
}

TEST(PromotionText, RuleNumbersThatAreNotNumbersAreLeftOut) {
    // Each number fails in its own way: trailing text, an empty value, a leading space. All three
    // stay unset, so a caller can tell a bad number from a real 0.
    promotion::Rules r = parseRules("on|on|u=7x|l=|s= 3");
    EXPECT_FALSE(r.useCase);
    EXPECT_FALSE(r.load);
    EXPECT_FALSE(r.show);
    // A list that stops after the flags leaves the numbers unset too.
    r = parseRules("on|on");
    EXPECT_FALSE(r.useCase);
}

TEST(PromotionText, ThumbnailIdsFromItemSix) {
    // The ids held before the parse, passed in so that slots the text does not fill can be seen to
    // keep their old value.
    const std::array<std::string, 4> before{"old1", "old2", "old3", "old4"};
    struct Case {
        const char* item6;
        std::array<std::string, 4> ids;
    };
    // The last id in the list goes to the fourth slot and the ones before it fill up from the
    // first. So "p.a,p.b" sets slots one and four and keeps old2 and old3, and a single id changes
    // only slot four.
    const Case cases[] = {
        {"ids=p.a,p.b", {"p.a", "old2", "old3", "p.b"}},
        {"ids=p.a", {"old1", "old2", "old3", "p.a"}},
        {"ids=1,2,3,4", {"1", "2", "3", "4"}},
        {"ids=1,2,3,4,5", {"1", "2", "3", "4,5"}},  // a fourth "," is text
    };
    for (const Case& c : cases) {
        std::string text = std::string("on|on|1|2|3|") + c.item6;
        EXPECT_EQ(parseRules(text, before).thumbIds, c.ids) << c.item6;
    }
}

TEST(PromotionText, ExitIds) {
    struct Case {
        const char* text;
        std::array<std::string, 4> ids;
    };
    // Unlike the thumbnails, a short list fills from the front and leaves the rest empty. Without
    // the end mark the first three ids are still read but the fourth comes out empty. Text without
    // marks is taken as it stands, so "NULL" becomes the first id.
    const Case cases[] = {
        {"<ids>a.b,c.d,e.f,g.h</ids><img>x.png</img>", {"a.b", "c.d", "e.f", "g.h"}},
        {"junk<ids>a.b,c.d,e.f,g.h</ids></ids>", {"a.b", "c.d", "e.f", "g.h"}},
        {"<ids><ids><ids><ids>a.b,c,d,e</ids>", {"<ids>a.b", "c", "d", "e"}},  // three marks count
        {"<ids>a.b,c.d,e.f,g.h", {"a.b", "c.d", "e.f", ""}},                  // no end mark
        {"<ids>a.b,c.d", {"a.b", "c.d", "", ""}},                             // short list: empty ids
        {"", {"", "", "", ""}},
        {"NULL", {"NULL", "", "", ""}},
        {"<ids>1,2,3,4</ids>,5,6,7,8,9,10,11,12", {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseExitIds(c.text), c.ids) << c.text;
}

TEST(StoreLinks, OnlyPackageNamesBecomeAddresses) {
    struct Case {
        std::string id;
        bool ok;
    };
    // An id needs at least two parts joined by single dots, made of ASCII letters, digits and
    // underscores, and at most 255 characters in all. The id is appended unescaped to the address,
    // so a "&", "?" or "#" in it would change what the address means.
    const Case cases[] = {
        {"com.example.app", true},
        {"a.b", true},
        {"com.Example_1.app2", true},
        {"", false},
        {"app", false},                      // one part
        {"com..app", false},
        {".com.app", false},
        {"com.app.", false},
        {"com.1app", false},                 // a part starts with a letter
        {"com.app&hl=x", false},
        {"com.app?x=1", false},
        {"com.app#frag", false},
        {"com.app/../../evil", false},
        {"com.app%2F", false},
        {"com.\xc3\xa9.app", false},
        {"com.app\n", false},
        {"a." + std::string(253, 'b'), true},  // 255 characters
        {"a." + std::string(254, 'b'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storelinks::isAppId(c.id), c.ok) << c.id;
        // A refused id gives an empty address, so the page and the check must agree on every case.
        EXPECT_EQ(storelinks::appPage(c.id).empty(), !c.ok) << c.id;
    }
    EXPECT_EQ(storelinks::appPage("com.example.app"), std::string(storelinks::kAppDetails) + "com.example.app");
    EXPECT_EQ(storelinks::ratePage(), storelinks::kAppDetails);
}

namespace {
namespace fs = std::filesystem;

class WritablePicture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test runs going on at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("clinic-picture-" + std::to_string(::getpid()));
        // Leftovers of an interrupted run have to go first, because create_symlink throws when the
        // link already exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "data" / "sub");
        fs::create_directories(root_ / "outside");
        // Ends in a slash because the cases append file names to it directly.
        data_ = (root_ / "data").string() + "/";
        writePng(root_ / "data" / "ok.png");
        writePng(root_ / "data" / "sub" / "deep.png");
        writePng(root_ / "outside" / "secret.png");
        std::ofstream(root_ / "data" / "broken.png") << "not a picture";
        fs::create_symlink(root_ / "outside" / "secret.png", root_ / "data" / "link.png");
        fs::create_symlink(root_ / "data" / "ok.png", root_ / "data" / "inner-link.png");
    }
    void TearDown() override { fs::remove_all(root_); }
    static void writePng(const fs::path& p) {
        engine::Image img;
        img.width = 4;
        img.height = 4;
        // 4 x 4 pixels of 4 bytes each make 64.
        img.rgba.assign(64, 200);
        ASSERT_TRUE(engine::savePng(img, p.string()));
    }
    engine::Context context_;
    fs::path root_;
    std::string data_;
};
}  // namespace

TEST_F(WritablePicture, OnlyRegularPicturesInsideTheWritableFolderLoad) {
    struct Case {
        // A std::string because one case holds a zero byte: its length of 8 covers "ok.png", the
        // zero and the "x". A C string would end at "ok.png", which loads.
        std::string path;
        bool loads;
    };
    // The two links differ only in where they lead, so the answer depends on the resolved target
    // and not on where the link itself lies.
    const Case cases[] = {
        {data_ + "ok.png", true},
        {"ok.png", true},                               // relative to the writable folder
        {"sub/deep.png", true},
        {data_ + "inner-link.png", true},               // a link that stays inside
        {data_ + "sub/../ok.png", false},               // ".." is refused as such
        {data_ + "../outside/secret.png", false},
        {(root_ / "outside" / "secret.png").string(), false},
        {data_ + "link.png", false},                    // a link out of the folder
        {data_ + "broken.png", false},                  // not a picture
        {data_ + "missing.png", false},
        {data_ + "sub", false},                         // a folder
        {data_, false},
        {"NULL", false},
        {"", false},
        {std::string("ok.png\0x", 8), false},
    };
    for (const Case& c : cases) {
        engine::Texture* t = promotion::loadWritablePicture(c.path, data_);
        EXPECT_EQ(t != nullptr, c.loads) << c.path;
    }
}
