#pragma once
// The menu model: every screen is a page of typed rows. Feature modules register their pages once at
// start and give each a builder that refills its rows whenever the page is opened or refreshed, so a
// page always shows the current state. Used only from the two scripts, so nothing here locks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace menu {

enum class RowKind : uint8_t {
    Action = 0,  // runs its action on Select
    Toggle = 1,  // flips a bool (a "switch" in user texts)
    Int = 2,     // steps an int between bounds
    Float = 3,   // steps a float between bounds on a grid
    List = 4,    // picks one of a list of texts by an int index
    Link = 5,    // opens another page
    Info = 6,    // only shows a value text
};

enum class Availability : uint8_t {
    Available = 0,
    Experimental = 1,  // refused while experimental options are off; a link still opens
    Unavailable = 2,   // not in this game build: always refused
};

struct Row {
    RowKind kind = RowKind::Action;
    std::string label;        // translated
    std::string description;  // translated, shown under the menu for the selected row
    // Action: run on Select; Toggle, Int, Float, List: run after the value changed; Link: run just
    // before the target opens; Info: unused.
    std::function<void()> action;
    bool* toggle = nullptr;   // the feature's variable; it outlives the page registry
    int* intValue = nullptr;  // an Int row's value, or a List row's option index
    float* floatValue = nullptr;
    int intMin = 0, intMax = 0;
    int intStep = 1;
    float floatMin = 0, floatMax = 0;
    float floatStep = 0.1f;
    const char* format = nullptr;      // English printf format of the value; null: "%d" or "%.2f"
    std::vector<std::string> options;  // English option texts of a List row
    int targetPage = -1;               // the page a Link row opens
    Availability availability = Availability::Available;
    std::function<std::string()> valueGetter;  // the value text of Info rows and of any row given one
    // Instead of a getter: a value text the module keeps and remakes only when it changes, read each
    // frame without a copy.
    std::function<const std::string&()> keptValue;
    std::string fixedValue;                    // without a getter: a value text known when the page is built
    std::function<void()> onRight;             // a second action that Right runs
    std::string rightHint;                     // footer hint naming the second action, untranslated
    bool wrap = true;                          // a List row wraps past its ends
    std::function<void()> onEnter;             // what a List row runs on Select
    std::string key;                  // the English label unless set: bindings and badges find rows by it
    bool remembered = true;           // Remember Options keeps this row's value
    bool quietRestore = false;        // a value put back at start doesn't run the on-change action
    const char* newIn = nullptr;      // version tag in which the row is new; null: never new
    const char* rememberPage = nullptr;  // page id to remember this row under instead of its own page

    // The text drawn on the right of the row and used in notifications.
    std::string valueText() const;
    // A List row's option as shown, translated, without a copy; "-" without options, "" without a value.
    const char* optionText() const;
    // Every kind but Info can run.
    bool canRun() const;
    // Whether the row may run or change now; a refusal tells the user why in a notification.
    bool available() const;
    // Select on the row. Callables run as copies, so they may rebuild the page this row lives on.
    void activate();
    // Left (-1) or Right (+1), or a larger step count, on the row; runs the on-change action when
    // the value changed.
    void adjust(int dir);
    // A row of the page on screen tagged new in this version counts as seen from now on, whether
    // or not the badges are shown.
    void markSeenIfNew();
};

struct Menu {
    std::string title;  // English, translated where shown
    std::string id;     // lower_snake page id; may be empty
    int titleImage = -2;  // title picture: -2 not looked up yet, -1 none, else its texture
    std::vector<Row> rows;
    std::function<void(Menu&)> builder;  // refills rows; without one the page keeps its rows
    std::string search;                  // what the page's list is narrowed by
    bool remembered = true;              // Remember Options keeps this page's rows
    const char* newIn = nullptr;         // version tag in which the page itself is new
    const char* newInside = nullptr;     // marks the page as holding something new before its first build
    std::string rememberId;              // page id for Remember Options keys instead of the page's own

    // Appends a row of the kind with the model's defaults; the English label becomes its key, the
    // label and description are stored translated. The reference lasts until the rows change.
    Row& addRow(RowKind kind, std::string label, std::string description);

    // The builders append one row each and return the page, so calls chain.
    Menu& addAction(std::string label, std::string description, std::function<void()> action);
    Menu& addToggle(std::string label, bool* value, std::string description, std::function<void()> onChange);
    Menu& addInt(std::string label, int* value, int min, int max, int step, const char* format,
                 std::string description, std::function<void()> onChange);
    Menu& addFloat(std::string label, float* value, float min, float max, float step, const char* format,
                   std::string description, std::function<void()> onChange);
    Menu& addList(std::string label, int* index, std::vector<std::string> options, std::string description,
                  std::function<void()> onChange);
    Menu& addLink(std::string label, int page, std::string description, std::function<void()> beforeOpen);
    Menu& addInfo(std::string label, std::string description, std::function<std::string()> value);
    Menu& addKeptInfo(std::string label, std::string description, std::function<const std::string&()> value);

    // The modifiers change the last row and return the page; on a page without rows they do nothing.
    Menu& markExperimental();
    Menu& markUnavailable();
    Menu& markNotRemembered();
    Menu& markQuietRestore();
    Menu& markNoWrap();
    Menu& setOnEnter(std::function<void()> action);
    Menu& setOnRight(std::function<void()> action, std::string hint);
    Menu& setKey(std::string key);
    // Keeps the pointer: pass a text that lives for the whole run (a literal).
    Menu& setNewIn(const char* version);
    // Keeps the pointer: pass a text that lives for the whole run (a literal).
    Menu& setRememberPage(const char* page);
    Menu& setValueGetter(std::function<std::string()> value);
    // A value text that stays as it is while the page is shown: drawn every frame without a copy.
    Menu& setValueText(std::string text);
};

// Registers a page (null texts become empty) and returns its id, the index it will always keep.
int newPage(const char* title, const char* id);
// The page of a registered id; null for any other id. Pages never move once registered.
Menu* pageAt(int page);
// How many pages are registered.
int pageCount();
// The page's id, or its title when the id is empty; "" for an unregistered id. Kept by the page.
const std::string& pageKey(int page);
// The first page registered under the key (pageKey's answer); -1 while none is, and for "" (a page
// with neither id nor title has no key). A link by key is resolved with it when its page is built,
// so the target may register before or after.
int pageByKey(const std::string& key);
// Hands the rows a folder adds to another folder's page, by that page's key; called before the pages
// are built. Several folders may add to one page: their rows come in the order they were handed; the
// same rows handed again for the same page add nothing.
void addRowsTo(const char* pageKey, void (*rows)(Menu& page));
// Where a page's builder declares the rows other folders add to it: appends every one handed for the
// page's key. Nothing was handed: nothing is added.
void addSlotRows(Menu& page);
// Empties the page and lets its builder refill it, then tells the pageBuilt slot (ui/slots.h); a page
// without a builder, or an unregistered id, is left as it is.
void buildPage(int page);
// buildPage for callers that hold an id that may not be registered.
void rebuildPage(int page);

}  // namespace menu
