#pragma once
// The two model catalogs: list 0 the vehicles, list 1 the peds (animals are peds whose category
// begins with "Animals/"). Each is read from its file in the data folder (vehicles.txt, with the
// captured vehicles of vehicles_captured.txt; peds.txt), falls back to its built-in lines when the
// file gives no model, takes the running addons' lines after that (the addonCatalogLines slot of
// game/slots.h), and is checked against the running game a few models a frame.
//
// Owns the catalog files, the lists and their check state.
// Uses core/files.h to read, core/text.h and core/hash.h for the line format, core/i18n.h for titles
// and game/entities.h for the model questions it asks the game.
// Runs on the UI script and worker jobs only; no lock. A list allocates per source and per category,
// not per line: an entry's texts point into the text the list read, and the entries have room for
// the Boats copies that validateSome appends, so an entry and a pointer from findByKey stay valid
// until the next load.
//
// Line format: category|name|key|tags, or a bare name (category "Other"); "#" starts a comment. The
// key field is hexadecimal when longer than 2 characters, else (or when it reads as 0) the name's
// key; tags are split at ";", and a "title=" piece sets the title.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace models {

constexpr int kVehicles = 0;
constexpr int kPeds = 1;

// The texts are the list's until the next load.
struct Entry {
    std::string_view name;      // as written in the line
    std::string_view category;  // "Other" when the line gives none
    ModelKey key = 0;
    int8_t check = 0;         // 0 not checked yet, 1 the game has it, -1 not in this game build
    std::string_view tags;    // the tag pieces other than the title, joined with ";"
    std::string_view title;   // the text after "title=", "" when there is none
};

struct Category {
    std::string name;          // whole, "/" included ("Animals/Birds/Sky")
    std::vector<int> indices;  // positions of its entries in the list, in the order they were added
};

// The built-in lines, used for a list whose file gives no model.
extern const char* const kBuiltinVehicles[];
extern const size_t kBuiltinVehicleCount;
extern const char* const kBuiltinPeds[];
extern const size_t kBuiltinPedCount;

// Rebuilds both lists from their files (or the built-in lines) and restarts their check.
void load();
// The list's entries (0 vehicles, 1 peds); any other list is empty.
const std::vector<Entry>& entries(int list);
// The list's categories in the order they were first met.
const std::vector<Category>& categories(int list);
// The first entry with the key; null when none.
const Entry* findByKey(int list, ModelKey key);
// The per-frame check, while the player's ped as the frame asked for it is there: marks at most
// `budget` entries as in this game build or not, once a model known to exist answers; copies
// vehicles the game calls boats under "Boats".
void validateSome(int budget, const Entity& player);
// Models the game confirmed, each key counted once.
int validCount(int list);
// Models checked, each key counted once.
int checkedCount(int list);
// Both lists checked to their end.
bool validationDone();
// An internal name made readable: "_" becomes a blank, a letter after it or at the start upper case.
std::string displayName(std::string_view name);
// The title shown for an entry: its translated name, else its title, else its displayName.
std::string entryTitle(const Entry& entry);
// The title of a vehicle by key (the first entry with a title, else the first); "" when none.
std::string vehicleTitle(ModelKey key);
// The model a typed name or key stands for: "0x..." (3 characters or more) read as hexadecimal,
// anything else the key of the name.
ModelKey typedKey(const std::string& text);

}  // namespace models
