/*
 * Builds the fixed lists that sort MetaPed category names into clothing, accessories, body and
 * hair, plus a short list of bare hashes for the body shell. Every named row passes through one
 * helper, which hashes the literal it is given, so a hash cannot drift from its spelling. The body
 * shell list then copies its hashes out of the body table by position, which ties it to that
 * table's row order. The helper is not constexpr, so the tables may be filled at program start,
 * top to bottom; a static initialiser in another source file can't count on finding them ready.
 */
#include "game/metaped.h"

#include "core/hash.h"

// The category tables: names as the game's MetaPed data has them, each with its name hash.

namespace {

// The name must be spelled exactly as the game has it, since one changed letter gives another hash
// and no error here. The middle member starts at 0 in every row.
metaped::Category row(const char* name) { return metaped::Category{util::joaat(name), 0, name}; }

}  // namespace

namespace metaped {

// Most garments come as a plain, an "alt" and a "proxy" row, each with its own hash; "costume" and
// "cycling" have one row only. The row count must match kClothingCount: a surplus row fails to
// compile, but a missing one silently leaves a default entry at the end.
const Category kClothingCategories[kClothingCount] = {
    row("undies"), row("altundies"), row("proxyundies"), row("bras"), row("altbras"), row("proxybras"),
    row("lingerie"), row("altlingerie"), row("proxylingerie"), row("swimsuit"), row("altswimsuit"),
    row("proxyswimsuit"), row("shirts"), row("altshirts"), row("proxyshirts"), row("tshirts"), row("alttshirts"),
    row("proxytshirts"), row("tanktops"), row("alttanktops"), row("proxytanktops"), row("sweatshirts"),
    row("altsweatshirts"), row("proxysweatshirts"), row("hoodies"), row("althoodies"), row("proxyhoodies"),
    row("jackets"), row("altjackets"), row("proxyjackets"), row("coats"), row("altcoats"), row("proxycoats"),
    row("vests"), row("altvests"), row("proxyvests"), row("gilets"), row("altgilets"), row("proxygilets"),
    row("dress"), row("altdress"), row("proxydress"), row("costume"), row("cycling"), row("pants"), row("altpants"),
    row("proxypants"), row("shorts"), row("altshorts"), row("proxyshorts"), row("skirts"), row("altskirts"),
    row("proxyskirts"), row("shoes"), row("altshoes"), row("proxyshoes"), row("boots"), row("altboots"),
    row("proxyboots"), row("socks"), row("altsocks"), row("proxysocks"), row("gloves"), row("altgloves"),
    row("proxygloves"), row("armortorso"), row("altarmortorso"), row("proxyarmortorso"), row("armorarm"),
    row("altarmorarm"), row("proxyarmorarm"), row("armorleg"), row("altarmorleg"), row("proxyarmorleg"),
};

// Same pattern of three and same size rule, with kAccessoryCount; "bracelets" is the one name
// without "alt" and "proxy" rows.
const Category kAccessoryCategories[kAccessoryCount] = {
    row("hats"), row("althats"), row("proxyhats"), row("helmets"), row("althelmets"), row("proxyhelmets"),
    row("masks"), row("altmasks"), row("proxymasks"), row("shades"), row("altshades"), row("proxyshades"),
    row("goggles"), row("altgoggles"), row("proxygoggles"), row("headphones"), row("altheadphones"),
    row("proxyheadphones"), row("haircaps"), row("althaircaps"), row("proxyhaircaps"), row("hairaccessories"),
    row("althairaccessories"), row("proxyhairaccessories"), row("bandanas"), row("altbandanas"), row("proxybandanas"),
    row("neckwear"), row("altneckwear"), row("proxyneckwear"), row("necklaces"), row("altnecklaces"),
    row("proxynecklaces"), row("rings"), row("altrings"), row("proxyrings"), row("bracelets"), row("watches"),
    row("altwatches"), row("proxywatches"), row("piercings"), row("altpiercings"), row("proxypiercings"),
    row("badges"), row("altbadges"), row("proxybadges"), row("pins"), row("altpins"), row("proxypins"),
    row("patches"), row("altpatches"), row("proxypatches"), row("beltbuckles"), row("altbeltbuckles"),
    row("proxybeltbuckles"), row("suspenders"), row("altsuspenders"), row("proxysuspenders"), row("aprons"),
    row("altaprons"), row("proxyaprons"), row("holstersshoulder"), row("altholstersshoulder"),
    row("proxyholstersshoulder"), row("holstersleg"), row("altholstersleg"), row("proxyholstersleg"),
    row("holstersarm"), row("altholstersarm"), row("proxyholstersarm"), row("backpacks"), row("altbackpacks"),
    row("proxybackpacks"), row("handbags"), row("althandbags"), row("proxyhandbags"), row("dufflebags"),
    row("altdufflebags"), row("proxydufflebags"), row("slings"), row("altslings"), row("proxyslings"),
    row("bagstraps"), row("altbagstraps"), row("proxybagstraps"), row("parachutes"), row("altparachutes"),
    row("proxyparachutes"), row("lights"), row("altlights"), row("proxylights"), row("wings"), row("altwings"),
    row("proxywings"), row("wraps"), row("altwraps"), row("proxywraps"),
};

// Order matters here: kBodyShellCategories takes the first 18 rows, "basetops" (0) to "proxyheads"
// (17), by index. A row inserted among them shifts the later ones, so a new row at 0 would push
// "proxyheads" to 18 and out of the shell. Add new rows after "proxyheads" unless the indices
// below change too.
const Category kBodyCategories[kBodyCount] = {
    row("basetops"), row("basebottoms"), row("altbasetops"), row("altbasebottoms"), row("proxybasetops"),
    row("proxybasebottoms"), row("bodyuppers"), row("bodylowers"), row("altbodyuppers"), row("altbodylowers"),
    row("proxybodyuppers"), row("proxybodylowers"), row("fullbody"), row("altfullbody"), row("proxyfullbody"),
    row("heads"), row("altheads"), row("proxyheads"), row("eyes"), row("alteyes"), row("proxyeyes"), row("teeth"),
    row("altteeth"), row("proxyteeth"), row("eyelashes"), row("alteyelashes"), row("proxyeyelashes"), row("eyecaps"),
    row("alteyecaps"), row("proxyeyecaps"), row("fingernails"), row("altfingernails"), row("proxyfingernails"),
    row("hairstrands"), row("althairstrands"), row("proxyhairstrands"), row("skintone"), row("brows"),
    row("browscolor"), row("lashes"), row("lashescolor"), row("haircolor"), row("makeuplipstick"),
    row("makeupeyeshadow"), row("makeupeyeliner"),
};

// "hairstrands" and "haircolor" are not here but in the body table, so a walk over this table
// alone misses them.
const Category kHairCategories[kHairCount] = {
    row("hair"), row("althair"), row("proxyhair"), row("beard"), row("altbeard"), row("proxybeard"),
};

// Must stay below kBodyCategories: initialisation follows definition order within a file, and
// placed above it these could copy hashes that are still 0. Eyes, teeth, nails, skin tone and
// makeup start at index 18 and are left out.
const uint32_t kBodyShellCategories[kBodyShellCount] = {
    kBodyCategories[0].hash, kBodyCategories[1].hash, kBodyCategories[2].hash, kBodyCategories[3].hash,
    kBodyCategories[4].hash, kBodyCategories[5].hash, kBodyCategories[6].hash, kBodyCategories[7].hash,
    kBodyCategories[8].hash, kBodyCategories[9].hash, kBodyCategories[10].hash, kBodyCategories[11].hash,
    kBodyCategories[12].hash, kBodyCategories[13].hash, kBodyCategories[14].hash, kBodyCategories[15].hash,
    kBodyCategories[16].hash, kBodyCategories[17].hash,
};

}  // namespace metaped
