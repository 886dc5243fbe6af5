// The dress-up scene's values, one row per area.
#include "framework/AreaScene.h"
#include "game/dressup/DressUpScene.h"

namespace dressup {
namespace {

using S = SlotStart;

// ------------------------------------------------------------------ area 1

constexpr ChoiceMove kDogChosen[] = {
    {"zoomDog", 0.34f, {483.68f, 259.47f}}, {"zoomRabbit", 0.58f, {693.08f, 288.01f}},
    {"zoomCat", 0.59f, {850.53f, 224.45f}}, {"dog", 0.34f, {483.68f, 259.47f}},
    {"rabbit", 0.28f, {693.08f, 288.01f}},  {"cat", 0.29f, {850.53f, 224.45f}},
};
// Each animal has two rows here, its "zoom" node and its plain node, and both get the same target:
// zoomDog and dog go to (667.26, 230). The middle numbers are set apart, 0.58 against 0.18. Unlike
// in the later areas, the animals that are not chosen keep a y between 224 and 314.
constexpr ChoiceMove kRabbitChosen[] = {
    {"zoomDog", 0.58f, {667.26f, 230}},     {"zoomRabbit", 0.47f, {458.86f, 313.69f}},
    {"zoomCat", 0.59f, {850.53f, 224.45f}}, {"dog", 0.18f, {667.26f, 230}},
    {"rabbit", 0.47f, {458.86f, 313.69f}},  {"cat", 0.29f, {850.53f, 224.45f}},
};
// In each table of this area the chosen animal has the smallest x. The dog stands at 483.68 when
// chosen, at 667.26 beside the rabbit and at 737.26 here, beside the cat.
constexpr ChoiceMove kCatChosen[] = {
    {"zoomDog", 0.48f, {737.26f, 230}},     {"zoomRabbit", 0.5f, {873.08f, 288.01f}},
    {"zoomCat", 0.55f, {496.35f, 248.27f}}, {"dog", 0.18f, {737.26f, 230}},
    {"rabbit", 0.28f, {853.08f, 288.01f}},  {"cat", 0.55f, {496.35f, 248.27f}},
};

// The first number is the category and counts up from 0 without gaps; the second is the animal,
// the category divided by three: row 5 gives 5 / 3 = 1, the rabbit.
constexpr SlotRow kSlots1[] = {
    {0, 0, "center/body/bodyDress", S::Keep},
    {1, 0, "center/body/faceB/cap", S::Keep},
    {2, 0, "center/body/faceB/glassesBone/glasses", S::Keep},
    {3, 1, "center/body/dressBone/dress", S::Keep},
    {4, 1, "center/body/faceB/cap", S::Keep},
    {5, 1, "center/body/faceB/glasses", S::Keep},
    {6, 2, "center/body/bodyDress", S::Keep},
    {7, 2, "center/body/faceB/cap", S::Keep},
    {8, 2, "center/body/faceB/glasses", S::Keep},
};
// Further nodes of categories that cover more than their slot in kSlots1: three for category 0,
// two for 3 and four for 6. The category number appears again inside the picture path ("item_3"
// for 3), so both must change together.
constexpr PartRow kParts1[] = {
    {0, 0, "center/body/leg1Bone1/dress", S::Keep, "dressUp/item_0/", "/leg0/leg.png"},
    {0, 0, "center/body/leg2Bone1/dressBone/dress", S::Keep, "dressUp/item_0/", "/leg1/leg.png"},
    {0, 0, "center/body/leg3Bone1/dress", S::Keep, "dressUp/item_0/", "/leg2/leg.png"},
    {3, 1, "center/body/Bone_5/dress", S::Keep, "dressUp/item_3/", "/1.png"},
    {3, 1, "center/body/Bone_17/dress", S::Keep, "dressUp/item_3/", "/2.png"},
    {6, 2, "center/body/leg1Bone/dress", S::Keep, "dressUp/item_6/", "/leg0/leg.png"},
    {6, 2, "center/body/leg2Bone/dress", S::Keep, "dressUp/item_6/", "/leg1/leg.png"},
    {6, 2, "center/body/leg3Bone/dress", S::Keep, "dressUp/item_6/", "/leg2/leg.png"},
    {6, 2, "center/body/leg4Bone/dress", S::Keep, "dressUp/item_6/", "/leg3/leg.png"},
};
// The number goes with the prefix: "success_" has 3 and both "mu_" families have 8 wherever they
// are listed, so a change here belongs in the other areas' tables too.
constexpr SoundFamily kSounds1[] = {{"ex_", 6, false}, {"success_", 3, false}, {"mu_7", 8, false}};

// ------------------------------------------------------------------ area 2

constexpr ChoiceMove kUnicornChosen[] = {
    {"unicorn", 0.5f, {425, 228}}, {"llma", 0.5f, {443, -595}}, {"panda", 0.4f, {415, -618}}};
// An animal that is not chosen is put exactly 800 below its chosen place, with x unchanged: the
// unicorn's 228 in the table above becomes -572 here. When one chosen place moves, its rows in the
// other two tables must follow.
constexpr ChoiceMove kLlamaChosen[] = {
    {"unicorn", 0.5f, {425, -572}}, {"llma", 0.5f, {443, 205}}, {"panda", 0.4f, {415, -618}}};
// The same rule from the panda's side: 182 here, and 182 - 800 = -618 in the two tables above.
constexpr ChoiceMove kPandaChosen[] = {
    {"unicorn", 0.5f, {425, -572}}, {"llma", 0.5f, {443, -595}}, {"panda", 0.4f, {415, 182}}};

// With four categories to an animal, the second number is the category divided by four: row 7
// gives 7 / 4 = 1, the llma. The first two slots of the unicorn and of the llma start as Shown;
// the panda's are all Hidden.
constexpr SlotRow kSlots2[] = {
    {0, 0, "centreBone/seatBone/seat", S::Shown},
    {1, 0, "centreBone/neckBone/faceBone/hornBone/horn", S::Shown},
    {2, 0, "centreBone/neckBone/neckLace", S::Hidden},
    {3, 0, "centreBone/legFrontBone3_0/legFrontBone4_0/shoes1", S::Hidden},
    {4, 1, "centreBone/wingBone/wing_0", S::Shown},
    {5, 1, "centreBone/neckBone/faceBone/hornBone/horn", S::Shown},
    {6, 1, "centreBone/neckBone/neckLace", S::Hidden},
    {7, 1, "centreBone/legFBone1/shoes1", S::Hidden},
    {8, 2, "centreBone/dress", S::Hidden},
    {9, 2, "centreBone/faceBone/hairBone/cap", S::Hidden},
    {10, 2, "centreBone/neckLace", S::Hidden},
    {11, 2, "centreBone/rightFootBone/rightShoes", S::Hidden},
};
// The slot table names one shoe for categories 3, 7 and 11, and these rows name the others: three
// more for the unicorn and the llma, one more for the panda. A null prefix and suffix mean the row
// has no picture path of its own; building a std::string from them is undefined, so they need a
// test first.
constexpr PartRow kParts2[] = {
    {3, 0, "centreBone/legFrontBone1/legFrontBone2/shoes2", S::Hidden, nullptr, nullptr},
    {3, 0, "centreBone/legBackBone3/legBackBone4/shoes3", S::Hidden, nullptr, nullptr},
    {3, 0, "centreBone/legBackBone1/legBackBone2/shoes4", S::Hidden, nullptr, nullptr},
    {7, 1, "centreBone/legFBone2/shoes2", S::Hidden, nullptr, nullptr},
    {7, 1, "centreBone/legBBone1/shoes3", S::Hidden, nullptr, nullptr},
    {7, 1, "centreBone/legBBone2/shoes4", S::Hidden, nullptr, nullptr},
    {11, 2, "centreBone/leftFootBone/leftShoes", S::Hidden, "dressUp2/item_11/shoesLeft/", ".png"},
};
// The "exp/mu_" sound plays on about every second application.
constexpr SoundFamily kSounds2[] = {{"success_", 3, false}, {"exp/mu_", 8, true}};

// ------------------------------------------------------------------ area 3

constexpr ChoiceMove kHippoChosen[] = {
    {"hippo", 0.48f, {501, 209}}, {"lion", 0.48f, {433, -602}}, {"monkey", 0.48f, {477, -501}}};
// The 800 step holds in this area too: the lion is at 198 here and at 198 - 800 = -602 in the
// other two tables.
constexpr ChoiceMove kLionChosen[] = {
    {"hippo", 0.48f, {501, -591}}, {"lion", 0.48f, {433, 198}}, {"monkey", 0.48f, {477, -501}}};
// The monkey's chosen y of 299 gives the -501 of the two tables above.
constexpr ChoiceMove kMonkeyChosen[] = {
    {"hippo", 0.48f, {501, -591}}, {"lion", 0.48f, {433, -602}}, {"monkey", 0.48f, {477, 299}}};

// This area passes an empty parts list, so a category has just the one node named here. A second
// node for a category would need a parts table like kParts2.
constexpr SlotRow kSlots3[] = {
    {0, 0, "centreBone/dressBone/dress", S::Hidden},
    {1, 0, "centreBone/faceBone/glassesBone/glasses", S::Hidden},
    {2, 0, "centreBone/faceBone/steaker", S::Hidden},
    {3, 0, "centreBone/dressBone/mufler", S::Hidden},
    {4, 1, "centreBone/dressBone/dress", S::Hidden},
    {5, 1, "centreBone/faceBone/glassesBone/glasses", S::Hidden},
    {6, 1, "centreBone/faceBone/bow", S::Hidden},
    {7, 1, "centreBone/dressBone/muffler", S::Hidden},
    {8, 2, "centreBone/dressBone/dress", S::Hidden},
    {9, 2, "centreBone/faceBone/glassesBone/glasses", S::Hidden},
    {10, 2, "centreBone/tailBone/bow", S::Hidden},
    {11, 2, "centreBone/dressBone/muffler", S::Hidden},
};

// ------------------------------------------------------------------ area 4

constexpr ChoiceMove kCowChosen[] = {
    {"cow", 0.48f, {492, 260}}, {"pig", 0.48f, {499, -549}}, {"sheep", 0.48f, {482, -575}}};
// Again 800 apart: the pig's 251 here is -549 when the cow or the sheep is chosen.
constexpr ChoiceMove kPigChosen[] = {
    {"cow", 0.48f, {492, -540}}, {"pig", 0.48f, {499, 251}}, {"sheep", 0.48f, {482, -575}}};
// The sheep's 225 here is the -575 of the two tables above.
constexpr ChoiceMove kSheepChosen[] = {
    {"cow", 0.48f, {492, -540}}, {"pig", 0.48f, {499, -549}}, {"sheep", 0.48f, {482, 225}}};

// One row per category again, four to an animal and without further parts. The same item sits
// under different bones from animal to animal ("footWear" in rows 2, 6 and 10), so a path cannot
// be copied from one to the next.
constexpr SlotRow kSlots4[] = {
    {0, 0, "centreBone/dressBone/dress", S::Hidden},
    {1, 0, "centreBone/fcaeBone/glassesBone2/glasses2", S::Hidden},
    {2, 0, "centreBone/legBBone1/legBBone2/footWear", S::Hidden},
    {3, 0, "centreBone/neckLaceBone/neckLace", S::Hidden},
    {4, 1, "centreBone/dressBone/dress", S::Hidden},
    {5, 1, "centreBone/fcaeBone/steaker", S::Hidden},
    {6, 1, "centreBone/legBBone2/footWear", S::Hidden},
    {7, 1, "centreBone/neckLaceBone/neckLace", S::Hidden},
    {8, 2, "centreBone/dressBone/dress", S::Hidden},
    {9, 2, "centreBone/fcaeBone/steaker", S::Hidden},
    {10, 2, "centreBone/legBBone1/footWear", S::Hidden},
    {11, 2, "centreBone/neckLaceBone/neckLace", S::Hidden},
};
// Has both "mu_" families, where areas 2 and 3 share kSounds2 with only the second of them.
constexpr SoundFamily kSounds4[] = {{"success_", 3, false}, {"mu_7", 8, false}, {"exp/mu_", 8, true}};

// ------------------------------------------------------------------- shared

constexpr std::array<std::array<engine::Vec2, kPlaces>, 2> kColumns = {
    {{{{77, 337}, {77, 224}, {77, 112}}}, {{{92, 337}, {92, 224}, {92, 112}}}}};
// Area 1 sets its places side by side rather than in a column. It has one set of places, so its
// row passes this array twice to fill both entries that kColumns fills with x 77 and x 92.
constexpr std::array<engine::Vec2, kPlaces> kRow1 = {{{94.33f, 58.21f}, {217.99f, 63.89f}, {338.58f, 61.69f}}};

// The second number is 0 or 1, as are the indexes of the two sets of places. kRight alone has 1,
// and only area 3 uses it, for categories 3, 7 and 11; kTiny is used once, for category 4 there.
constexpr CategoryLook kFull{1.0f, 0}, kSmall{0.7f, 0}, kRight{1.0f, 1}, kTiny{0.18f, 0};

// Areas 2 to 4 share everything but their animals, icons and slots: three
// selection buttons, twelve categories in four pages, the "happy" reaction.
constexpr DressUpArea animalStage(int area, std::array<RigRow, 3> rigs, std::array<std::span<const ChoiceMove>, 3> moves,
                        std::array<CategoryLook, kMaxCategories> looks, const char* folder,
                        std::span<const SlotRow> slots, std::span<const PartRow> parts,
                        std::span<const SoundFamily> sounds) {
    // The values are matched to the members of DressUpArea by position. A new or moved member must
    // be changed here and in area 1's row below, and two neighbours of one type, such as the two
    // 4s, can be swapped without an error. The three -1 match no category, since categories count
    // from 0; area 1 has 0, 3 and 6 there.
    return {area,
            rigs,
            "ani1",
            {"selectionBtn_0", "selectionBtn_1", "selectionBtn_2"},
            true,
            moves,
            true,
            nullptr,
            12,
            4,
            4,
            0.6f,
            true,
            kColumns,
            looks,
            folder,
            {-1, -1, -1},
            slots,
            parts,
            sounds,
            "happy",
            0,
            1.0f,
            true,
            true};
}

// The place in this array decides which area a row serves: area 3 is kAreas[2]. The number at the
// head of a row is not compared with that place, so keep them equal. Area 1 lists nine looks for
// its nine categories; the array has room for more, and the entries after them hold no chosen
// look.
constexpr DressUpArea kAreas[] = {
    {1,
     {{{"dog", "char_dog_0.csb"}, {"rabbit", "char_rabbit_0.csb"}, {"cat", "char_cat_dressUp.csb"}}},
     "breathing",
     {"zoomDog", "zoomRabbit", "zoomCat"},
     false,
     {kDogChosen, kRabbitChosen, kCatChosen},
     false,
     "btnAnim",
     9,
     2,
     3,
     0,
     false,
     {kRow1, kRow1},
     {kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull},
     "dressUp/item_",
     {0, 3, 6},
     kSlots1,
     kParts1,
     kSounds1,
     "action_",
     3,
     0,
     false,
     false},
    animalStage(
        2, {{{"unicorn", "char_Unicorn_DressUp.csb"}, {"llma", "char_LLma_DressUp.csb"}, {"panda", "char_panda_DressUp.csb"}}},
        {kUnicornChosen, kLlamaChosen, kPandaChosen},
        {kSmall, kFull, kFull, kFull, kSmall, kFull, kSmall, kFull, kFull, kSmall, kSmall, kFull}, "dressUp2/item_",
        kSlots2, kParts2, kSounds2),
    animalStage(
        3, {{{"hippo", "char_hippo_DressUp.csb"}, {"lion", "char_lion_DressUp.csb"}, {"monkey", "char_monkey_DressUp.csb"}}},
        {kHippoChosen, kLionChosen, kMonkeyChosen},
        {kSmall, kSmall, kFull, kRight, kTiny, kSmall, kSmall, kRight, kFull, kSmall, kSmall, kRight}, "dressUp3/item_",
        kSlots3, {}, kSounds2),
    animalStage(4, {{{"cow", "char_cow_DressUp.csb"}, {"pig", "char_pig_DressUp.csb"}, {"sheep", "char_sheep_DressUp.csb"}}},
                {kCowChosen, kPigChosen, kSheepChosen},
                {kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull}, "dressUp4/item_",
                kSlots4, {}, kSounds4),
};

// The scene keeps its icons and slots in arrays of these bounds.
constexpr bool fits(const DressUpArea& a) {
    // Ties the counts together: one slot row per category and an equal share for each of the three
    // animals. Area 1 has 9 slot rows and 3 * 3 = 9, area 2 has 12 and 4 * 3 = 12. The order of
    // the slot rows and the contents of the parts tables are not checked.
    return a.categories <= kMaxCategories && a.pages <= kMaxPages && a.slots.size() == size_t(a.categories) &&
           a.categoriesPerAnimal * 3 == a.categories;
}
// A wrong count stops the build. The rows are named one by one, so a fifth area needs a term of
// its own here or it goes unchecked.
static_assert(fits(kAreas[0]) && fits(kAreas[1]) && fits(kAreas[2]) && fits(kAreas[3]));

}  // namespace

// The number of areas comes from the size of kAreas, so a new row is reachable at once. Area 5
// today logs "no dress-up scene in area 5" and gets area 1's values. The reference is to a static
// table and stays valid for the whole run.
const DressUpArea& dressUpArea(int area) { return areaRowOf(kAreas, area, "dress-up scene"); }

}  // namespace dressup
