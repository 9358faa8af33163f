/*
 * Finds one of the game's persistent characters by id and either moves that ped in front of the
 * player or hands its model to the Model Changer. The menu rows queue a job, and the job calls
 * pedOf, which asks the game for the character's record and waits for its ped to appear. That wait
 * is why runSpawn and runBecome belong in jobs and not in the row's own action. Both end with the
 * same message when no ped turns up.
 */
#include "peds/story_characters.h"

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/natives/character.h"
#include "peds/model_changer.h"

namespace {

// 60 looks with 50 ms after each make the wait about 3 seconds.
constexpr int kPedLooks = 60;
constexpr DWORD kPedLookMs = 50;
constexpr float kInFront = 2.5f;

// The game's persistent story character ids, in the page's order.
constexpr story_characters::Character kCharacters[story_characters::kCount] = {
    {0x072B3FF4, "Jason"},  {0xD058819F, "Lucia"},  {0x89F3B0F2, "Chester"}, {0xBF1039AF, "Shanese"},
    {0xE71C90BB, "Vicki"},  {0x48AF935A, "Vinny"},  {0x0862229A, "dj_bd"},   {0x7793429D, "dj_tipdollaz"},
    {0x262B0CC1, nullptr},  {0x30758620, nullptr},  {0x3C9CB639, nullptr},   {0x02E1BBB1, nullptr},
    {0x0DAA44C8, nullptr},  {0x3B767561, nullptr},  {0x5DB8F15E, nullptr},   {0x7E6527FF, nullptr},
    {0xD22B5422, nullptr},  {0x032E1164, nullptr},  {0x187E483A, nullptr},   {0x275465E6, nullptr},
    {0x507456D5, nullptr},  {0x72516FA9, nullptr},
};

// The one message for every failure in pedOf: no record, an invalid one, or a ped that didn't come
// in time.
void notAvailable(const std::string& name) {
    util::notify("%s isn't available at this point of the story", name.c_str());
}

void runSpawn(uint32_t id, const std::string& name) {
    const Entity ped = story_characters::pedOf(id);
    if (!entities::entityExists(ped)) {
        notAvailable(name);
        return;
    }
    // No second ped is made: the character's own ped is moved, from wherever it was. The offset is
    // relative to the player's heading, so 2.5 along the second axis is straight ahead.
    natives::entity::setEntityPosition(ped,
                                       natives::entity::offsetFromEntity(natives::player::playerPed(), 0, kInFront, 0));
    util::notify("%s is here", name.c_str());
}

void runBecome(uint32_t id, const std::string& name) {
    const Entity ped = story_characters::pedOf(id);
    const ModelKey model = entities::entityModel(ped);
    // A model of 0 is refused too, since there would be nothing to wear or become.
    if (!entities::entityExists(ped) || model == 0) {
        notAvailable(name);
        return;
    }
    model_changer::wearOrBecome(model, name, 0);
}

}  // namespace

namespace story_characters {

// A row past the end gives the first character, so the reference is always valid.
const Character& character(size_t row) { return kCharacters[row < kCount ? row : 0]; }

std::string name(size_t row) {
    const Character& c = character(row);
    if (c.name) return i18n::translateName("category", c.name, c.name);
    // Padded to eight digits, so 0x032E1164 shows as "Character 0x032E1164" with its leading zero.
    return util::format("Character 0x%08X", c.id);
}

Entity pedOf(uint32_t id) {
    const Entity record = natives::character::createPersistentCharacter(id);
    if (!entities::entityIsSet(record) || !natives::character::recordIsValid(record)) return Entity{};
    Entity ped = natives::character::recordPed(record);
    // A ped already in the world is returned at once, without asking for it or waiting.
    if (entities::entityExists(ped)) return ped;
    // The game brings the ped into the world some frames after it was asked.
    natives::character::bringRecordIn(record);
    // The request above is made once and only the ped is asked for again. The look comes before
    // the wait, so a ped that is there at the first look costs no delay.
    for (int look = 0; look < kPedLooks; ++look) {
        ped = natives::character::recordPed(record);
        if (entities::entityExists(ped)) return ped;
        scriptWait(kPedLookMs);
    }
    return Entity{};
}

void queueSpawn(uint32_t id, const std::string& name) {
    // The name is captured by value, because the job runs after the caller's string may be gone.
    jobs::queue(util::format("Spawning %s", name.c_str()).c_str(), [id, name] { runSpawn(id, name); });
}

void queueBecome(uint32_t id, const std::string& name) {
    jobs::queue(util::format("Becoming %s", name.c_str()).c_str(), [id, name] { runBecome(id, name); });
}

void fillPage(menu::Menu& page) {
    for (size_t row = 0; row < kCount; ++row) {
        const uint32_t id = kCharacters[row].id;
        // The shown name is fixed when the page is filled, and the row, the job title and the
        // messages all use that same text.
        const std::string shown = name(row);
        page.addAction(util::format("Spawn %s", shown.c_str()),
                       "Spawn this story character next to you (only while the game has the character loaded).",
                       [id, shown] { queueSpawn(id, shown); })
            .markExperimental();
        page.addAction(util::format("Become %s", shown.c_str()),
                       "This character, the way Model Changer's choice says: Wear Their Look (you stay Jason or Lucia "
                       "in their look) or Become Them (you play their model).",
                       [id, shown] { queueBecome(id, shown); })
            .markExperimental();
    }
}

}  // namespace story_characters
