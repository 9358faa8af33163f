// Loadouts without the game's clock running: loadouts.txt's lines, the file's text, sorting a
// loadout's weapons into places, the builder's places and Keep, a loadout's description and typed
// names made fit for the file.
#include "weapons/loadouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "weapons/loadout_pages.h"
#include "weapons_support.h"

namespace {

using weapons_support::WeaponsTest;

constexpr uint32_t kRifleA = 0x7E572001, kRifleB = 0x7E572002, kRifleC = 0x7E572003;
constexpr uint32_t kPistolA = 0x7E572004, kPistolB = 0x7E572005, kKnife = 0x7E572006, kGrenade = 0x7E572007;
constexpr uint32_t kTorch = 0x7E572008, kGone = 0x7E572009;

const std::vector<weapon_table::WeaponName> kTable = {
    {kGrenade, "Grenade"}, {kKnife, "Knife"},     {kPistolA, "Pistol A"}, {kPistolB, "Pistol B"},
    {kRifleA, "Rifle A"},  {kRifleB, "Rifle B"}, {kRifleC, "Rifle C"},   {kTorch, "Torch"},
    {kGone, "Gone"}};

struct Loadouts : WeaponsTest {
    void SetUp() override {
        WeaponsTest::SetUp();
        // Loadouts and the builder's choices are kept outside the fixture, so both are reset
        // before and after each test; otherwise one test's picks would show up in the next.
        loadouts::resetLoadouts();
        loadout_pages::resetLoadoutPages();
        for (uint32_t rifle : {kRifleA, kRifleB, kRifleC}) sim_addWeapon(rifle, 1, util::joaat("GROUP_RIFLE"), 3, 1, 100);
        for (uint32_t pistol : {kPistolA, kPistolB}) sim_addWeapon(pistol, 1, util::joaat("GROUP_PISTOL"), 2, 2, 100);
        sim_addWeapon(kKnife, 1, util::joaat("GROUP_MELEE"), 1, 0, 0);
        // Thrown weapons have no carry class, hence -1, and are sorted as throwables by their
        // group alone. The torch below has -1 as well, but its group gives it no place in a
        // loadout.
        sim_addWeapon(kGrenade, 1, util::joaat("GROUP_THROWN"), -1, 3, 25);
        sim_addWeapon(kTorch, 1, util::joaat("GROUP_TOOL"), -1, 0, 0);
        // The 0, where the others pass 1, makes this a weapon the game doesn't have. It is still
        // named in the table, so the tests can show that a name alone earns no place.
        sim_addWeapon(kGone, 0, util::joaat("GROUP_RIFLE"), 3, 1, 100);
        catalog::buildCatalogFrom(kTable);
        catalog::buildKinds();
    }
    void TearDown() override {
        loadouts::resetLoadouts();
        loadout_pages::resetLoadoutPages();
        WeaponsTest::TearDown();
    }
};

TEST(LoadoutLines, AreReadWholePieceByPiece) {
    struct Case {
        const char* line;
        size_t loadouts;
        const char* name;
        std::vector<uint32_t> weapons;
    };
    // Only the first two fields count, so "more" and "text" are ignored. A piece is taken whole or
    // not at all: 12ZZ is not read as 12, 17E572001 has nine digits and doesn't fit 32 bits, and a
    // bare 0x has no digits. A piece of 0 is dropped too, while blanks and a 0x prefix are fine. A
    // loadout may be left without weapons, but a line needs a bar and a name before it, and one
    // that starts with # is a comment.
    const Case cases[] = {
        {"Mine|ZZ, 0 ,0x7E572001|more|text", 1, "Mine", {kRifleA}},
        {"  Two | 7e572001,7E572004  ", 1, "Two", {kRifleA, kPistolA}},
        {"Slip|12ZZ,7E572004", 1, "Slip", {kPistolA}},
        {"Long|17E572001,0x", 1, "Long", {}},
        {"Empty|", 1, "Empty", {}},
        {"|7E572001", 0, "", {}},
        {"  |7E572001", 0, "", {}},
        {"No bar 7E572001", 0, "", {}},
        {"# Quorvane loadouts|7E572001", 0, "", {}},
        {"   ", 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<loadouts::Loadout> read = loadouts::readLoadoutLines({c.line});
        ASSERT_EQ(read.size(), c.loadouts);
        if (!c.loadouts) continue;
        EXPECT_EQ(read[0].name, c.name);
        EXPECT_EQ(read[0].weapons, c.weapons);
    }
}

TEST(LoadoutLines, TheFileIsWrittenAsItIsReadBack) {
    // The 0 is an empty place. It isn't written, so the list read back below has two weapons where
    // this one has three entries.
    const std::vector<loadouts::Loadout> list = {{"Mine", {kRifleA, 0, kPistolA}}, {"None", {}}};
    const std::string text = loadouts::loadoutsFileText(list);
    EXPECT_EQ(text,
              "# Quorvane loadouts: name|weapon hashes (hex), any order. Edit freely while the game is closed.\n"
              "Mine|7E572001,7E572004\n"
              "None|\n");
    std::vector<std::string> lines;
    size_t from = 0;
    // Cuts the text at each line break and leaves the break out. Text after the last break would
    // be lost, which is fine here because the expected text ends with one.
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    const std::vector<loadouts::Loadout> back = loadouts::readLoadoutLines(lines);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].weapons, (std::vector<uint32_t>{kRifleA, kPistolA}));
    EXPECT_EQ(back[1].name, "None");
}

// "Edit freely", the header says: a line the reader can't take and a comment stay where they stood at
// the next save, each skipped line logged once with its number and why, and a dropped piece named.
TEST(LoadoutLines, SkippedLinesAndCommentsAreLoggedAndWrittenBackAsTheyWere) {
    // Searching from here on keeps lines logged by earlier work from passing the checks below.
    const int from = sim_logCount();
    std::vector<util::KeptLine> kept;
    std::vector<loadouts::Loadout> list = loadouts::readLoadoutLines(
        {"# Quorvane loadouts: an older header", "# mine", "Mine|7E572001,12ZZ", "no bar here", " |7E572004", "# two",
         "Two|7E572004"},
        &kept);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_GE(sim_findLog("[Quorvane] loadouts: line 4 skipped: no bar between a name and its hashes", from), 0);
    EXPECT_GE(sim_findLog("[Quorvane] loadouts: line 5 skipped: no name before the bar", from), 0);
    EXPECT_GE(sim_findLog("[Quorvane] loadouts: line 3: \"12ZZ\" dropped: not a weapon hash", from), 0);
    // A comment is kept but not reported, as there is nothing wrong with it.
    EXPECT_EQ(sim_findLog("[Quorvane] loadouts: line 2", from), -1);
    const std::string header =
        "# Quorvane loadouts: name|weapon hashes (hex), any order. Edit freely while the game is closed.\n";
    // The old header gives way to the current one, and "Mine" is written anew from its weapons, so
    // the dropped 12ZZ is gone. The kept lines return letter for letter, down to the blank before
    // the bar.
    EXPECT_EQ(loadouts::loadoutsFileText(list, kept),
              header + "# mine\nMine|7E572001\nno bar here\n |7E572004\n# two\nTwo|7E572004\n");
    list.erase(list.begin());
    // Kept lines hold their place relative to the loadouts, so removing a loadout has to be told
    // here with the same index. The lines that stood around "Mine" then still come before "Two".
    util::entryRemoved(kept, 0);
    EXPECT_EQ(loadouts::loadoutsFileText(list, kept), header + "# mine\nno bar here\n |7E572004\n# two\nTwo|7E572004\n");
}

TEST_F(Loadouts, TheSplitFillsEachKindsPlacesAndNamesWhatHasNoRoom) {
    struct Case {
        std::vector<uint32_t> weapons;
        std::vector<uint32_t> longGuns, handguns, melee, throwables;
        const char* noRoom;
    };
    // Long guns and handguns have two places each, melee and throwables one. Weapons take places
    // in list order, so Rifle C is the one left over. In the last case the second Knife and the
    // second Pistol A are repeats: they are skipped and not named as having no room. Empty places,
    // the torch, the weapon missing from the game and the unknown hash are dropped without a word.
    const Case cases[] = {
        {{kRifleA, kRifleB, kRifleC}, {kRifleA, kRifleB}, {}, {}, {}, "Rifle C"},
        {{kRifleA, 0, kPistolA, kKnife, kGrenade, 0}, {kRifleA}, {kPistolA}, {kKnife}, {kGrenade}, ""},
        {{kRifleA, kRifleA, kTorch, kGone, 0x12345678}, {kRifleA}, {}, {}, {}, ""},
        {{kKnife, kKnife, kRifleA, kRifleB, kRifleC, kPistolA, kPistolB, kPistolA}, {kRifleA, kRifleB},
         {kPistolA, kPistolB}, {kKnife}, {}, "Rifle C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.weapons));
        std::vector<uint32_t> byKind[catalog::kKindCount];
        std::string noRoom;
        loadouts::splitByKind(c.weapons, byKind, &noRoom);
        EXPECT_EQ(byKind[catalog::kLongGun], c.longGuns);
        EXPECT_EQ(byKind[catalog::kHandgun], c.handguns);
        EXPECT_EQ(byKind[catalog::kMelee], c.melee);
        EXPECT_EQ(byKind[catalog::kThrowable], c.throwables);
        // Stays empty even in the case with the torch, so a weapon that fits no place isn't
        // collected here either.
        EXPECT_TRUE(byKind[catalog::kOther].empty());
        EXPECT_EQ(noRoom, c.noRoom);
    }
}

TEST_F(Loadouts, ThePresetsHoldTheirSixPlacesAndCloseQuartersLeavesItsLastEmpty) {
    // Five weapons and a closing 0 make up the second row: it has one handgun, so its melee weapon
    // moves up to the fourth entry. A weapon's position in a preset therefore doesn't tell its
    // kind, and splitByKind has to sort it.
    const uint32_t presets[loadouts::kPresetCount][6] = {
        {0x5DD5E66D, 0x298D4E30, 0x5875B5DC, 0xA96D4140, 0x4969611C, 0xC24E18BF},
        {0x2E40179C, 0x9B877501, 0x5875B5DC, 0xED6E6008, 0x517AB3F0, 0},
        {0xF6F083A9, 0xACBF3E81, 0x5875B5DC, 0xA96D4140, 0x6B992EEE, 0x82ACE2D4},
        {0xD1882243, 0x1FEF3CBD, 0x5875B5DC, 0x40C2BFB8, 0x027DF103, 0x25EAE03C}};
    const char* names[] = {"Assault", "Close Quarters", "Marksman", "Heavy"};
    for (int index = 0; index < loadouts::kPresetCount; ++index) {
        const loadouts::Loadout preset = loadouts::presetLoadout(index);
        EXPECT_EQ(preset.name, names[index]);
        EXPECT_EQ(preset.weapons, std::vector<uint32_t>(std::begin(presets[index]), std::end(presets[index])));
    }
    // Four presets are numbered 0 to 3, so 4 is the first index past the end and gives an empty
    // loadout.
    EXPECT_TRUE(loadouts::presetLoadout(4).weapons.empty());
    // The empty place is neither a weapon nor a name in the description.
    catalog::resetCatalog();
    // SetUp built the catalog from the tests' own weapons, which is why it was reset above. The
    // preset's weapons have to be known to the sim before the new catalog and its kinds are built
    // from this table.
    const std::vector<weapon_table::WeaponName> closeQuarters = {
        {0x2E40179C, "Girardi AZ1200"}, {0x9B877501, "Vom Feuer VF5"}, {0x5875B5DC, "Klose K17"},
        {0xED6E6008, "Machete"}, {0x517AB3F0, "Molotov"}};
    sim_addWeapon(0x2E40179C, 1, util::joaat("GROUP_SHOTGUN"), 3, 1, 100);
    sim_addWeapon(0x9B877501, 1, util::joaat("GROUP_SMG"), 3, 1, 100);
    sim_addWeapon(0x5875B5DC, 1, util::joaat("GROUP_PISTOL"), 2, 2, 100);
    sim_addWeapon(0xED6E6008, 1, util::joaat("GROUP_MELEE"), 1, 0, 0);
    sim_addWeapon(0x517AB3F0, 1, util::joaat("GROUP_THROWN"), -1, 3, 25);
    catalog::buildCatalogFrom(closeQuarters);
    catalog::buildKinds();
    std::vector<uint32_t> byKind[catalog::kKindCount];
    std::string noRoom;
    loadouts::splitByKind(loadouts::presetLoadout(1).weapons, byKind, &noRoom);
    EXPECT_EQ(byKind[catalog::kThrowable], (std::vector<uint32_t>{0x517AB3F0}));
    EXPECT_EQ(noRoom, "");
    EXPECT_EQ(loadout_pages::loadoutText(loadouts::presetLoadout(1)),
              "Long Guns: Girardi AZ1200, Vom Feuer VF5. Handguns: Klose K17. Melee: Machete. Throwable: Molotov.");
}

TEST_F(Loadouts, ALoadoutIsDescribedKindByKindWithWhatHasNoRoom) {
    struct Case {
        std::vector<uint32_t> weapons;
        const char* text;
    };
    // Kinds come in a fixed order whatever the list's: Pistol A is listed first but told after
    // Rifle A. A kind without weapons is left out, and what found no room closes the text. A list
    // that fills no place at all gets the same sentence as an empty one.
    const Case cases[] = {
        {{kPistolA, kRifleA}, "Long Guns: Rifle A. Handguns: Pistol A."},
        {{kRifleA, kRifleB, kRifleC, kKnife}, "Long Guns: Rifle A, Rifle B. Melee: Knife. Not carried (no room): Rifle C."},
        {{kGone, kTorch, 0}, "None of its weapons are in this game build."},
        {{}, "None of its weapons are in this game build."},
    };
    for (const Case& c : cases) EXPECT_EQ(loadout_pages::loadoutText({"x", c.weapons}), c.text);
}

TEST_F(Loadouts, TheBuildersPlacesPickFromTheirKindListsAndKeepPicksNothing) {
    // The kind lists in catalog order: long guns Rifle A, B, C; handguns Pistol A, B; melee Knife;
    // throwables Grenade.
    struct Case {
        int choices[loadout_pages::kBuilderPlaces];
        std::vector<uint32_t> weapons;
    };
    // A choice counts from 1 in its place's kind list, and 0 is Keep. Places 0 and 1 are long
    // guns, 2 and 3 handguns, 4 melee and 5 throwables, so {3, 0, 0, 2, 1, 0} is Rifle C, Pistol B
    // and the Knife. The last case goes out of range in five places, such as 4 among three rifles
    // or -1, and each of them picks nothing, just like Keep.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, {}},
        {{3, 0, 0, 2, 1, 0}, {kRifleC, kPistolB, kKnife}},
        {{1, 2, 1, 2, 1, 1}, {kRifleA, kRifleB, kPistolA, kPistolB, kKnife, kGrenade}},
        {{4, -1, 3, 0, 2, 9}, {}},
    };
    for (const Case& c : cases) {
        // builderChoice() hands out a pointer to the live choice. Each case writes all the places,
        // so nothing is left over from the one before.
        for (int place = 0; place < loadout_pages::kBuilderPlaces; ++place) *loadout_pages::builderChoice(place) = c.choices[place];
        const loadouts::Loadout built = loadout_pages::builderLoadout();
        EXPECT_EQ(built.name, "your loadout");
        EXPECT_EQ(built.weapons, c.weapons);
    }
    // One past the last place there is no choice to point to, so a caller must stay below
    // kBuilderPlaces or check for null.
    EXPECT_EQ(loadout_pages::builderChoice(loadout_pages::kBuilderPlaces), nullptr);
}

TEST_F(Loadouts, LoadingIntoTheBuilderPlacesEachWeaponAndLeavesTheRestAtKeep) {
    struct Case {
        std::vector<uint32_t> weapons;
        int choices[loadout_pages::kBuilderPlaces];
    };
    // Each kind's places fill in list order, so Rifle B (2) comes before Rifle A (1) and Rifle C
    // finds both taken. The weapon the game doesn't have uses up no place: Rifle B behind it still
    // gets the first.
    const Case cases[] = {
        {{kPistolB, kRifleC}, {3, 0, 2, 0, 0, 0}},
        {{kGrenade, kKnife, kRifleB, kRifleA, kRifleC, kPistolA}, {2, 1, 1, 0, 1, 1}},
        {{kGone, kRifleB}, {2, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts with a pick in each place, so a 0 afterwards shows that loading put the place
        // back to Keep.
        for (int place = 0; place < loadout_pages::kBuilderPlaces; ++place) *loadout_pages::builderChoice(place) = 1;
        loadout_pages::loadIntoBuilder(c.weapons);
        for (int place = 0; place < loadout_pages::kBuilderPlaces; ++place)
            EXPECT_EQ(*loadout_pages::builderChoice(place), c.choices[place]) << "place " << place;
    }
}

TEST(LoadoutNames, TypedNamesAreMadeFitForTheFile) {
    struct Case {
        const char* typed;
        const char* name;
    };
    // A bar would end the name in the file, so it becomes a blank, and a leading # would turn the
    // line into a comment, so it goes; inside a name it may stay. Blanks and line ends are
    // trimmed, and a name with nothing left, such as "|", falls back to the one passed in.
    const Case cases[] = {
        {"a|b", "a b"},       {"  Heavy\r\n", "Heavy"},  {"   ", "Loadout 3"},   {"|", "Loadout 3"},
        {"# mine", "mine"},   {"#", "Loadout 3"},        {"Mine #2", "Mine #2"}, {"", "Loadout 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(loadout_pages::cleanName(c.typed, "Loadout 3"), c.name) << c.typed;
}

}  // namespace
