// The ped catalog's pages as product code: the animal groups by class and habitat read A to Z by
// label, search matching (name, "name=" tag, translated name, any case), one row per key, and the
// names modelKeyText and entryLabel give.
#include "peds/ped_catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "core/i18n.h"
#include "peds_support.h"
#include "support/locale_files.h"

namespace {

using peds_support::PedsTest;

// A catalog of the test's own: the animals in categories of every depth, people with and without a
// "name=" tag, and one key given twice.
constexpr char kCatalog[] =
    "Animals/Birds/Sky|a_c_parrot_01||name=Parrot\n"
    "Animals/Mammals/Land|a_c_cat_01||name=Cat;wild\n"
    "Animals/Birds/Land|a_c_chicken||name=Chicken\n"
    "Animals|a_c_mystery||name=Axolotl\n"
    "Animals/Fish/Water|a_c_shark||name=Shark\n"
    "Animals/Mammals/Sky|a_c_bat||name=Bat\n"
    "Animals/Mammals/Land|a_c_cats||name=Cats\n"
    "Police|a_m_y_cop_01||name=Officer Friendly;uniform\n"
    "Police|s_f_m_dirtycops_00\n"
    "Gangs|s_f_m_dirtycops_00|0|name=Second Entry\n";

std::vector<std::string> labelsOf(const std::vector<int>& indices) {
    std::vector<std::string> shown;
    for (const int index : indices)
        shown.push_back(ped_catalog::entryLabel(models::entries(models::kPeds).at(static_cast<size_t>(index))));
    return shown;
}

using Catalog = PedsTest;

TEST_F(Catalog, AnimalGroupsByClassAndHabitatReadAToZ) {
    useCatalog(kCatalog);
    using List = std::vector<std::string>;
    const struct Case {
        int part;
        const char* filter;
        List labels;
    } cases[] = {
        {1, "Birds", {"Chicken", "Parrot"}},
        {1, "Mammals", {"Bat", "Cat", "Cats"}},
        {1, "Fish", {"Shark"}},
        {1, "Reptiles", {}},
        {2, "Sky", {"Bat", "Parrot"}},
        {2, "Land", {"Cat", "Cats", "Chicken"}},
        {2, "Water", {"Shark"}},
        // "Animals" alone counts only for All Animals.
        {0, "", {"Axolotl", "Bat", "Cat", "Cats", "Chicken", "Parrot", "Shark"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelsOf(ped_catalog::animalIndices(c.part, c.filter)), c.labels) << c.part << " " << c.filter;
}

TEST(AnimalCategories, AreAnimalsOrUnderItAndSplitAtSlashes) {
    const struct Case {
        const char* category;
        bool animal;
        const char* part1;
        const char* part2;
    } cases[] = {
        {"Animals", true, "", ""},
        {"Animals/Birds/Sky", true, "Birds", "Sky"},
        {"Animals/Fish", true, "Fish", ""},
        {"AnimalsX/Birds", false, "Birds", ""},
        {"animals/Birds", false, "Birds", ""},
        {"Police", false, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ped_catalog::isAnimalCategory(c.category), c.animal) << c.category;
        EXPECT_EQ(ped_catalog::categoryPart(c.category, 1), c.part1) << c.category;
        EXPECT_EQ(ped_catalog::categoryPart(c.category, 2), c.part2) << c.category;
    }
    EXPECT_EQ(ped_catalog::categoryPart("Animals/Birds/Sky", 3), "");
    EXPECT_EQ(ped_catalog::categoryPart("Animals/Birds/Sky", -1), "");
}

TEST_F(Catalog, AnEntryIsLabelledByItsNameTagElseItsReadableName) {
    useCatalog(kCatalog);
    const std::vector<models::Entry>& entries = models::entries(models::kPeds);
    EXPECT_EQ(ped_catalog::entryLabel(entries.at(1)), "Cat");  // "name=Cat;wild": up to the ";"
    EXPECT_EQ(ped_catalog::entryLabel(entries.at(7)), "Officer Friendly");
    EXPECT_EQ(ped_catalog::entryLabel(entries.at(8)), "S F M Dirtycops 00");
}

struct Translated : locale_files::Fixture {
    void TearDown() override {
        DeleteFileW(peds_support::catalogPath().c_str());
        models::load();
        locale_files::Fixture::TearDown();
    }
};

TEST_F(Translated, ModelKeyTextNamesACatalogModelElseItsKey) {
    PedsTest::useCatalog(kCatalog);
    const ModelKey shark = util::murmurLower("a_c_shark");
    EXPECT_EQ(ped_catalog::modelKeyText(shark), "Shark");
    EXPECT_EQ(ped_catalog::modelKeyText(util::murmurLower("s_f_m_dirtycops_00")), "S F M Dirtycops 00")
        << "the first entry of a key";
    EXPECT_EQ(ped_catalog::modelKeyText(0x00000000000ABCDEULL), "0x00000000000ABCDE");
    write(L"fr-FR.ini", "name.ped.a_c_shark=Requin\n");
    ASSERT_TRUE(i18n::load("fr-FR"));
    EXPECT_EQ(ped_catalog::modelKeyText(shark), "Requin");
}

// Search Peds and the category pages list what the search finds, whatever its case, each key once.
TEST_F(Translated, SearchMatchesTheNameTheTagAndTheTranslatedNameInAnyCase) {
    PedsTest::useCatalog(kCatalog);
    // The officer's translated name hides his tag's name: only the label holds "friendly".
    write(L"fr-FR.ini", "name.ped.a_c_shark=Requin\nname.ped.a_m_y_cop_01=Agent\n");
    ASSERT_TRUE(i18n::load("fr-FR"));
    std::vector<int> every(models::entries(models::kPeds).size());
    for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
    using List = std::vector<std::string>;
    const struct Case {
        const char* search;
        List rows;
    } cases[] = {
        {"COP", {"Agent", "S F M Dirtycops 00"}},  // in the names; the second key once
        {"friendly", {"Agent"}},                    // in the tag's name only
        {"rEQuin", {"Requin"}},                                // in the translated name only
        {"a_c_ca", {"Cat", "Cats"}},
        {"zebra", {}},
        {"", {"Parrot", "Cat", "Chicken", "Axolotl", "Requin", "Bat", "Cats", "Agent", "S F M Dirtycops 00"}},
    };
    for (const Case& c : cases) {
        menu::Menu page;
        ped_catalog::addModelRows(page, every, c.search);
        EXPECT_EQ(PedsTest::labels(page), c.rows) << c.search;
    }
}

}  // namespace
