/*
 * Builds the Player page tree. Registration hands out page ids and stores a fill function on each
 * page; the fill functions later add rows bound to the effects record, to the player, heat and
 * cash state, and to the actions. Toggles whose switching off must be undone go through
 * effectToggled, which hands player::applyEffectsOff a rebuilt earlier record. Live values come
 * from getters, several of them wrapped in cachedEvery. The ids in pages and the verdicts in
 * cashBank must be filled before a page that reads them opens. moneyText stands apart: it turns a
 * whole amount into grouped digits.
 */
#include "player/pages.h"

#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "player/cash.h"
#include "player/criminal.h"
#include "player/effects.h"
#include "player/heat.h"
#include "player/player.h"
#include "player/relation.h"
#include "player/wallet.h"
#include "ui/menu.h"

namespace {

// Seconds a computed text is reused. At 0.5, a row drawn sixty times a second computes its value
// about twice in that second.
constexpr double kWantedTextEvery = 0.5;
constexpr double kFocusTextEvery = 0.5;
constexpr double kRelationshipTextEvery = 1.0;
// Shared by the rows marked new and by the Heat page, so changing it here moves those marks
// together.
constexpr const char* kNewIn = "0.11.0";
// The sub-pages whose values Remember Options keeps with the Player page's.
constexpr const char* kPlayerPageId = "player";

// The ids the tree's pages were handed, for the links between them: the UI script's alone.
struct Pages {
    // -1 means not registered yet. The fill functions read these ids while they add links, so an
    // id has to be stored before the page that links it is opened.
    int player = -1;
    int wanted = -1;
    int abilities = -1;
    int movement = -1;
    int jasonLucia = -1;
    int heat = -1;
    int criminalProfile = -1;
    int relationship = -1;
    int cashBank = -1;
};

Pages pages;

// The Cash & Bank page's verdicts, asked once when the pages are built: the UI script's alone.
struct CashBank {
    // False until decideCashBank runs, so rows filled before that would be marked unavailable.
    bool available = false;
    // Implies available, because decideCashBank asks for it only when editing works at all. It
    // picks between the two Add Cash descriptions.
    bool canPay = false;
    // Written by wallet::available through a pointer and translated where it is shown, in
    // unavailableText.
    std::string reason;
};
CashBank cashBank;

// The record's flags are bytes holding 0 or 1, which is what a toggle row's bool holds.
bool* switchOf(int flag) {
    // The cast below lets a toggle row write straight into one byte of the record. With a wider
    // bool a row would overwrite the neighbouring flags, so the build stops instead.
    static_assert(sizeof(bool) == sizeof(uint8_t));
    // The pointer leads into the live record, so a flip by the row is seen by the next tick. The
    // number is an index, the same one effectsOff counts through from 0.
    return reinterpret_cast<bool*>(effects::effectFlag(*effects::effects(), flag));
}

// A switch whose turning off must be undone in the game: the handler hands applyEffectsOff the
// record as it was before the row flipped it.
std::function<void()> effectToggled(int flag) {
    // Captures the flag's number rather than a pointer, so the record is looked up at the moment
    // of the flip.
    return [flag] {
        // The row has already flipped the live flag here, so the copy gets that one byte inverted:
        // live 0 gives an earlier 1, a switching off; live 1 gives an earlier 0, a switching on.
        // The other fields are equal in both records, so applyEffectsOff finds just this
        // difference.
        effects::Effects before = *effects::effects();
        uint8_t* was = effects::effectFlag(before, flag);
        *was = *was ? 0 : 1;
        // Worth calling when a switch goes on too: with a ped set, it makes the effect group due
        // at once, so the new switch acts on the next tick instead of up to half a second later.
        player::applyEffectsOff(before);
    };
}

// A value text computed at most once per interval: the menu asks every frame the row is drawn.
std::function<std::string()> cachedEvery(double seconds, std::function<std::string()> compute) {
    // filled tells an unused cache from one stamped at time 0, so no special time value is needed.
    struct Cache {
        bool filled = false;
        double at = 0;
        std::string text;
    };
    // Copying a std::function copies its lambda. Sharing the cache keeps one text and one interval
    // for the copies; a cache held by value would be filled separately in each.
    auto cache = std::make_shared<Cache>();
    return [seconds, compute = std::move(compute), cache] {
        const double now = util::nowSeconds();
        // The first call computes whatever the clock says. With an interval of 0.5, a text made at
        // 10.0 is reused at 10.3 and made again at 10.5.
        if (!cache->filled || now - cache->at >= seconds) {
            cache->text = compute();
            cache->at = now;
            cache->filled = true;
        }
        return cache->text;
    };
}

// A page of a folder built after this one, found by its key each time the Player page is built.
void addLinkIfBuilt(menu::Menu& page, const char* label, const char* key, const char* description) {
    // A key with no page behind it leaves the link out, so the player doesn't get a row that leads
    // nowhere. Opening the page again repeats the search.
    const int target = menu::pageByKey(key);
    if (menu::pageAt(target)) page.addLink(label, target, description, {});
}

// The order of calls matters: rows from other folders enter at addSlotRows, after the three links
// found by key and before Cash & Bank.
void buildPlayerPage(menu::Menu& page) {
    // The toggle writes flag 0 and the handler takes care of switching off. Switching on needs no
    // game call here, because the effect group in player::tick sets invincibility while the flag
    // stands.
    page.addToggle("God Mode", switchOf(0),
                   "Invincible and immune to damage. Re-applied every half second, because the game's scripts reset "
                   "it.",
                   effectToggled(0));
    page.addAction("Heal & Restore Vitals", "Full health and all six vitals (armour too, while you wear a vest).",
                   player::heal);
    // Because of the cache, a level changed by another row or by the game can take up to half a
    // second to show here.
    page.addLink("Wanted Level", pages.wanted,
                 "Clear it, set it from 0 to 6 stars, lock it, Never Wanted, the police ignoring you, or clear the "
                 "heat.",
                 {})
        .setValueGetter(cachedEvery(kWantedTextEvery, player::wantedText));
    page.addLink("Health & Abilities", pages.abilities,
                 "Fast health regeneration, an armour vest, No Ragdoll, unlimited stamina and Focus, invisibility, "
                 "and nobody reacting to you.",
                 {});
    page.addLink("Movement", pages.movement, "Noclip, Run Speed up to 5x, Super Jump up to 50 m, and Freeze Player.",
                 {});
    addLinkIfBuilt(page, "Wardrobe", "wardrobe",
                   "Your clothes, hair, tattoos and accessories from the game's whole catalog (Jason's and Lucia's "
                   "wardrobe, or the model you became), and Jason's and Lucia's Body Shape.");
    addLinkIfBuilt(page, "Model Changer", "ped_clothing",
                   "Become any ped: story characters, police, gangs, animals; the person you face; your Saved NPCs "
                   "and looks.");
    addLinkIfBuilt(page, "Animations", "animations",
                   "Every scenario animation in the game (dance, smoke, sit, lean, phone, workout...), on you or the "
                   "peds around you.");
    // The First Person link: its page's rows and its value belong to the camera folder.
    menu::addSlotRows(page);
    page.addLink("Cash & Bank", pages.cashBank,
                 "Your wallet and your BuckMe bank balance: see them, add to them, set the wallet.", {});
    page.addLink("Jason & Lucia", pages.jasonLucia,
                 "Their Criminal Profile, their Relationship, and bringing the other one to you.", {});
}

// The rows overlap in what they control: the lock's check stands aside while Never Wanted is on,
// and Set Wanted Level refuses to run then.
void buildWantedPage(menu::Menu& page) {
    page.addInfo("Wanted Level", "Your wanted level now.", cachedEvery(kWantedTextEvery, player::wantedText));
    // The handler matters in both directions: switching on saves the present cap before setting it
    // to 0, and switching off puts a usable cap back.
    page.addToggle("Never Wanted", switchOf(5),
                   "Keeps your wanted level at zero and the cap at 0 stars. Wins over Lock Wanted Level.",
                   effectToggled(5));
    // This page is registered without the Player page's remember id, so the row names that id
    // itself to have its value kept there.
    page.addToggle("Police Ignore You", switchOf(3), "Police won't react to you.", effectToggled(3))
        .setRememberPage(kPlayerPageId);
    page.addAction("Clear Wanted Level",
                   "Clears your current wanted level (and puts the usual 5-star cap back after 6 stars). During a "
                   "chase the police may still have the crime and come back at a lower level: Never Wanted ends it "
                   "for good.",
                   player::clearWantedLevel);
    // Changing the number does nothing in the game, hence the empty handler: setWantedFromStars
    // reads it when the action runs. The range 0 to 6 matches the clamp in setWantedLevel.
    page.addInt("Stars", &effects::effects()->stars, 0, 6, 1, "%d",
                "Pick a level, then Set Wanted Level. 6 is the sixth star, above the game's usual cap of 5, the way "
                "the game allows it at its highest level.",
                {});
    page.addAction("Set Wanted Level", "Clears, then raises your wanted level to the stars above.",
                   player::setWantedFromStars);
    // This flag lives in the player step's state and not in the effects record, so effectToggled
    // can't serve it. Its handler takes the present level as the one to hold when the lock goes
    // on; going off needs no undoing.
    page.addToggle("Lock Wanted Level", player::wantedLockFlag(),
                   "Keeps your wanted level where it is now (or where Set Wanted Level puts it) whatever you do: "
                   "stars you'd earn or lose are set back within a second. Never Wanted wins over it.",
                   player::wantedLockChanged);
    // The getter is handed over without cachedEvery, so heat::levelText runs each time the row is
    // drawn.
    page.addLink("Heat", pages.heat,
                 "The police search after a chase (the red stars under the minimap) and what they know about you: "
                 "clear it, or switch the clothing, appearance and vehicle icons off.",
                 {})
        .setValueGetter(heat::levelText);
}

// The three icon switches share one handler, which gets no argument telling it which of them
// moved.
void buildHeatPage(menu::Menu& page) {
    page.addInfo("Heat Level",
                 "The red stars in the police records Quorvane found: \"-\" before the first heat option is used, or "
                 "when there's no heat; \"...\" while it looks for them.",
                 heat::levelText);
    page.addAction("Clear Heat",
                   "Ends the police search that follows a chase (the red stars under the minimap) at once: the game "
                   "says \"Heat cleared\". The first time takes a few seconds: Quorvane looks for the police records "
                   "in memory.",
                   heat::clearHeat);
    page.addAction("Clear Identification",
                   "Makes the police forget what they know about you: the clothing, appearance and vehicle icons go "
                   "while the search goes on (the three switches below go off). The weapon icon isn't stored: it "
                   "shows while you hold a weapon in the area.",
                   heat::clearIdentification);
    page.addToggle("Clothing Icon", heat::clothingIconSwitch(),
                   "Off: the police forget your shirt and trousers, and the clothing icon goes. On: they're given "
                   "back. For this heat only: a new heat starts with every icon on.",
                   heat::iconSwitchChanged);
    page.addToggle("Appearance Icon", heat::appearanceIconSwitch(),
                   "Off: the police forget your hair, face, hat and glasses, and the appearance icon goes. On: "
                   "they're given back. For this heat only.",
                   heat::iconSwitchChanged);
    page.addToggle("Vehicle Icon", heat::vehicleIconSwitch(),
                   "Off: the police forget the vehicle they saw you in, and the vehicle icon goes. On: it's given "
                   "back. For this heat only.",
                   heat::iconSwitchChanged);
}

// Rows here with an empty handler are switches that player::tick acts on while they are set, and
// applyEffectsOff has no undo step for them.
void buildAbilitiesPage(menu::Menu& page) {
    page.addToggle("Fast Health Regeneration", switchOf(9),
                   "Your health refills by itself, fast: 1.5 s after the last hit, from empty to full in about 13 s. "
                   "Never while you're down.",
                   {})
        .setNewIn(kNewIn);
    // armourVest needs the current time for its time limit. The lambda reads the clock at the
    // press, not when the row is built, which could be long before.
    page.addAction("Armour Vest",
                   "Gives you armour and fills it, whoever you are: the game's armour profile first, then if that "
                   "isn't enough a Body Armor vest (Jason or Lucia through their wardrobe, anyone else on their "
                   "look). Already armoured: refills it.",
                   [] { player::armourVest(util::nowSeconds()); })
        .setNewIn(kNewIn);
    // Not cached, so the dots that stand for a vest request under way appear as soon as it starts.
    page.addInfo("Armour", "Your armour now, and the most it holds: \"none\" without armour.", player::armourText)
        .setNewIn(kNewIn);
    // Switching off may have to free two peds from the ragdoll block, the present one and one left
    // behind; applyEffectsOff handles both.
    page.addToggle("No Ragdoll", switchOf(6), "You don't fall over when hit, explosions included.", effectToggled(6));
    page.addToggle("Unlimited Stamina", switchOf(7), "Sprint forever.", {});
    page.addToggle("Unlimited Focus", switchOf(8),
                   "The Focus meter (the bar behind slow motion while you aim) never runs out: it's topped up four "
                   "times a second, so slow motion lasts as long as you aim. For whoever you control, while their "
                   "Focus is on (the story unlocks it).",
                   {});
    // The value text is empty when Focus can't be asked about and "off" when this character's
    // Focus is off; in both cases the action just notifies.
    page.addAction("Refill Focus",
                   "Fills the Focus meter now. Value: the meter as the game counts it (13 is full at Focus level 1; "
                   "off: this character's Focus is off).",
                   player::refillFocus)
        .setValueGetter(cachedEvery(kFocusTextEvery, player::focusText));
    // The effect group hides the ped but never shows it, so becoming visible again depends on this
    // handler.
    page.addToggle("Invisible", switchOf(1), "Hides your character.", effectToggled(1));
    page.addToggle("Everyone Ignores You", switchOf(4), "No ped reacts to you.", effectToggled(4));
}

void buildMovementPage(menu::Menu& page) {
    // Noclip's rows.
    menu::addSlotRows(page);
    // A reference and not a copy: the rows below take the addresses of its fields, and those must
    // outlive this function.
    effects::Effects& fx = *effects::effects();
    // A multiplier of 1 is off. Steps of 0.25 are exact in binary, so going down from 5 reaches 1
    // without drift. There the handler sets the game's move rate back to 1, since tick no longer
    // calls the push at that value.
    page.addFloat("Run Speed", &fx.runSpeed, 1.0f, 5.0f, 0.25f, "%.2fx",
                  "How fast you walk, run and sprint on foot, up to 5x (2x is a fast sprint, 5x keeps up with "
                  "traffic). You're pushed along the way you're moving while you're on the ground; a jump keeps your "
                  "speed but never adds to it.",
                  player::runSpeedChanged);
    // Switching off in mid-jump ends the jump at once through applyEffectsOff, which takes the
    // take-off protection away with it.
    page.addToggle("Super Jump", switchOf(10),
                   "Your jumps go up to the height below, and you keep your run. You can't be hurt or knocked down "
                   "from the take-off until a second after landing, and you land on your feet.",
                   effectToggled(10))
        .setNewIn(kNewIn);
    // The limits repeat kMinJumpHeight and kMaxJumpHeight of the player step, which clamps this
    // field each tick. Widening the row alone would have its values pulled back into 2 to 50.
    page.addFloat("Jump Height", &fx.jumpHeight, 2.0f, 50.0f, 1.0f, "%.0f m",
                  "How high a super jump goes, in metres (a normal jump is under 1 m; 10 m clears a house). Up to "
                  "about 20 m you get close to it; higher, the game cuts the climb near the top (50 m reaches about "
                  "38 m).",
                  {})
        .setNewIn(kNewIn);
    page.addToggle("Jump Forward (45°)", switchOf(11),
                   "Super jumps leave at 45 degrees, the way you're running (or facing): as fast forward as up. You "
                   "land about four times the jump height away (15 m: about 60 m).",
                   {})
        .setNewIn(kNewIn);
    // Kept out of the remembered values, so restoring saved options can't leave the ped stuck in
    // place.
    page.addToggle("Freeze Player", switchOf(2), "Locks your character in place.", effectToggled(2))
        .markNotRemembered();
}

// Adds no rows of its own: what the page shows is what other folders registered under its key.
void buildFirstPersonPage(menu::Menu& page) { menu::addSlotRows(page); }

// Both linked ids are assigned after this page is registered. That works because registration
// stores the fill function and the rows are added when the page opens.
void buildJasonLuciaPage(menu::Menu& page) {
    page.addLink("Criminal Profile", pages.criminalProfile,
                 "Jason's and Lucia's criminal profile, from Professional to Irredeemable: set it, fine-tune its "
                 "score, or lock it.",
                 {});
    page.addLink("Relationship", pages.relationship,
                 "Jason and Lucia's relationship, from 0 to 100: see it, set it past what the story allows, or lock "
                 "it.",
                 {})
        .setValueGetter(cachedEvery(kRelationshipTextEvery, relation::linkText));
    page.addAction("Bring Other Protagonist", "Moves the other story character in front of you.",
                   player::bringOtherProtagonist);
}

// ---- Cash & Bank ----

constexpr double kCashTextEvery = 0.5;
constexpr double kBuckMeTextEvery = 1.0;

// The cash text, computed again after its interval or at once when the player's ped changed.
std::function<std::string()> cashTextGetter() {
    // A default Entity stands for no ped seen yet. It is shared like the cache, so a change of ped
    // noticed through one copy of the getter counts for its other copies.
    auto ped = std::make_shared<Entity>();
    auto cached = std::make_shared<std::function<std::string()>>(cachedEvery(kCashTextEvery, cash::cashText));
    return [ped, cached] {
        const Entity now = natives::player::playerPed();
        // Replacing the cached getter drops the former ped's text, which the interval could
        // otherwise keep on screen for up to half a second. On the first call it just swaps one
        // unfilled cache for another.
        if (!entities::sameEntity(now, *ped)) {
            *ped = now;
            *cached = cachedEvery(kCashTextEvery, cash::cashText);
        }
        return (*cached)();
    };
}

// A description made of parts, each translated on its own, joined by one space.
std::string joined(const std::string& first, const std::string& second) { return first + " " + second; }

// The tail shared by the Add Cash and Set Cash descriptions. It is translated as one piece, so
// both use the same entry.
std::string cashNote() {
    return i18n::translate(
        "The Cash row above shows the new amount at once, but the game's own cash display only catches up after "
        "your next purchase or when you open a shop. The wallet holds at most $20,000 (the game's own limit; shops "
        "take cash for purchases up to $1,000 and charge bigger ones to your BuckMe account). Works through the "
        "game's inventory code on game build 1.0.2.1 only.");
}

// Needs the reason left by decideCashBank. The reason is put in front of a full stop, so it should
// carry none of its own.
std::string unavailableText() { return util::format("Not available: %s.", i18n::translate(cashBank.reason).c_str()); }

// Rows that work through the game's code: experimental where it can, not available elsewhere.
menu::Menu& markCashRow(menu::Menu& page) { return cashBank.available ? page.markExperimental() : page.markUnavailable(); }

// The editing rows are added whether or not editing works. When it doesn't, markCashRow marks them
// unavailable and the descriptions say why, so the page keeps its layout.
void buildCashBankPage(menu::Menu& page) {
    // Marked experimental whatever the verdict: this row reads the amount, and cashBank.available
    // is about changing it.
    page.addInfo("Cash",
                 "The cash of the character you control, as the game's inventory reports it, refreshed twice a second "
                 "($0 when the wallet is empty, no wallet for an NPC without one of its own). Add Cash and Set Cash "
                 "below change it.",
                 cashTextGetter())
        .markExperimental();
    // The row stores the chosen position in the list, not a sum of money. Changing it has no
    // effect until Add Cash or Set Cash is used.
    page.addList("Cash Amount", cash::cashAmountIndex(), cash::cashAmountTexts(),
                 "The amount Add Cash adds, or Set Cash sets your wallet to. GTA VI caps pocket cash at $20,000 per "
                 "character: above that, shops reject your purchases.",
                 {})
        .markExperimental();
    // The three texts start as the refusal with its reason, and the branch below replaces them
    // together when editing works.
    std::string addCash = unavailableText();
    std::string setCash = unavailableText();
    std::string addBuckMe = unavailableText();
    if (cashBank.available) {
        // canPay chooses the wording because the two ways differ at $0: paying works from an empty
        // wallet, adding needs at least $1 in it.
        addCash = joined(cashBank.canPay ? i18n::translate("Pays the Cash Amount to the character you control, the "
                                                           "way the game pays you: it works from $0, and for an NPC "
                                                           "or model you play as that has a wallet of its own.")
                                         : i18n::translate("Adds the Cash Amount to your wallet (it needs at least $1 "
                                                           "in it first)."),
                         cashNote());
        setCash = joined(i18n::translate("Sets your story character's wallet to exactly the Cash Amount. An empty "
                                         "wallet ($0) has no cash item to set: use Add Cash first."),
                         cashNote());
        addBuckMe = joined(i18n::translate("Adds the BuckMe Amount to your BuckMe balance."),
                           i18n::translate("Your bank balance is BuckMe plus any savings account; Add raises BuckMe. "
                                           "The row above shows the new balance at once; the game's bank screens "
                                           "catch up when you open them. At most $999,999,999. Works through the "
                                           "game's inventory code on game build 1.0.2.1 only."));
    }
    // The add call returns the page and a mark applies to the row just added, so markCashRow has
    // to wrap each call before the next row is added.
    markCashRow(page.addAction("Add Cash", addCash, cash::addCash));
    markCashRow(page.addAction("Set Cash", setCash, cash::setCash));
    // The row flips a flag of the cash code. The holding happens in cash::holdCashLocks, which
    // player::tick calls while a ped is set.
    markCashRow(page.addToggle("Lock Cash", cash::cashLockFlag(),
                               "Keeps your story character's wallet at what it holds now: money you spend comes back "
                               "and money you pick up goes away, within a couple of seconds. It waits while you play "
                               "as someone else; Add Cash and Set Cash change the amount it keeps. The game's own "
                               "display catches up after a purchase.",
                               cash::lockCashChanged));
    // Uses the plain cache, without the Cash row's early refresh on a change of ped, so this text
    // can be up to a second old.
    page.addInfo("BuckMe",
                 "Your bank balance as the game counts it (BuckMe plus any savings account), refreshed once a second. "
                 "n/a while it can't be read.",
                 cachedEvery(kBuckMeTextEvery, cash::buckMeText))
        .markExperimental();
    page.addList("BuckMe Amount", cash::buckMeAmountIndex(), cash::buckMeAmountTexts(),
                 "The amount Add BuckMe adds to your BuckMe balance.", {})
        .markExperimental();
    markCashRow(page.addAction("Add BuckMe", addBuckMe, cash::addBuckMe));
    markCashRow(page.addToggle("Lock BuckMe", cash::buckMeLockFlag(),
                               "Keeps your BuckMe balance from going down: what you spend from it is put back within "
                               "a couple of seconds (money you earn stays). Add BuckMe raises the amount it keeps.",
                               cash::lockBuckMeChanged));
    page.addAction("Set BuckMe",
                   "Not available yet: setting the BuckMe balance doesn't work reliably, so it's switched off. Use "
                   "Add BuckMe.",
                   [] {})
        .markUnavailable();
}

// Cash editing's verdicts, taken once for the page's rows and descriptions.
void decideCashBank() {
    // Must come first: it fills the reason and the next line depends on its verdict.
    cashBank.available = wallet::available(&cashBank.reason);
    // The && keeps wallet::canPay from being asked when editing isn't available.
    cashBank.canPay = cashBank.available && wallet::canPay(nullptr);
}

// Stores fill without calling it, so a page's links may use ids that buildPages assigns later.
// With rememberedWithPlayer set, the page's values are kept under the Player page's id.
int registerPage(const char* title, const char* id, void (*fill)(menu::Menu&), bool rememberedWithPlayer) {
    const int page = menu::newPage(title, id);
    menu::Menu* menu = menu::pageAt(page);
    menu->builder = fill;
    if (rememberedWithPlayer) menu->rememberId = kPlayerPageId;
    return page;
}

}  // namespace

namespace player {

// The pages may be registered before the ones they link, but the ids and the cash verdicts have to
// be complete before the first page opens.
int buildPages() {
    pages.player = registerPage("Player", "player", buildPlayerPage, false);
    // Taken once, so the marks and descriptions of the Cash & Bank page agree with each other each
    // time it is opened.
    decideCashBank();
    // Handed no key, unlike its neighbours here: the Player page reaches it through the stored id.
    pages.cashBank = registerPage("Cash & Bank", nullptr, buildCashBankPage, false);
    pages.wanted = registerPage("Wanted Level", "wanted", buildWantedPage, false);
    // The Heat page is new, and Remember Options leaves its switches alone: a heat's icons are its own.
    pages.heat = registerPage("Heat", "heat", buildHeatPage, false);
    menu::pageAt(pages.heat)->newIn = kNewIn;
    menu::pageAt(pages.heat)->remembered = false;
    // Passing true puts this page's values under the Player page's remember id, so they are kept
    // as one set with it.
    pages.abilities = registerPage("Health & Abilities", "player_abilities", buildAbilitiesPage, true);
    pages.movement = registerPage("Movement", "player_movement", buildMovementPage, true);
    // The id is dropped because no row in this tree needs it: the link to this page comes in with
    // the Player page's slot rows.
    registerPage("First Person", "player_first_person", buildFirstPersonPage, true);
    pages.jasonLucia = registerPage("Jason & Lucia", "jason_lucia", buildJasonLuciaPage, true);
    // These two build their own pages and return the ids, which the Jason & Lucia page reads when
    // it opens.
    pages.criminalProfile = criminal::buildPage();
    pages.relationship = relation::buildPage();
    return pages.player;
}

// Takes digits off the low end and puts each at the front, so the text grows from right to left.
// 1234567 becomes 567, then 234,567, then 1,234,567 and is returned as $1,234,567; -50 gives $-50.
std::string moneyText(int64_t amount) {
    // The magnitude as unsigned, so the most negative amount has digits too.
    uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    std::string digits;
    // Digits placed since the last comma.
    int inGroup = 0;
    // The loop runs at least once, so an amount of 0 gives $0 rather than a bare sign.
    do {
        // Tested before a digit goes in, so a comma is placed just when another digit follows: 999
        // stays $999, and 1000 becomes $1,000.
        if (inGroup == 3) {
            digits.insert(digits.begin(), ',');
            inGroup = 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
        ++inGroup;
    } while (magnitude > 0);
    return std::string(amount < 0 ? "$-" : "$") + digits;
}

}  // namespace player
