#include "ui/menu.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>

#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "ui/badges.h"
#include "ui/navigation.h"
#include "ui/slots.h"

namespace {

// The registered pages: the two scripts', which never run at once.
struct State {
    // A deque, so a page never moves while more are appended: references to pages stay valid and the
    // page id is simply the index. Pages are only ever appended.
    std::deque<menu::Menu> pages;
    // The rows folders add to other folders' pages, by the page's key, in the order handed.
    struct SlotRows {
        std::string pageKey;
        void (*rows)(menu::Menu& page);
    };
    std::vector<SlotRows> slotRows;
};
State state;

menu::Row* lastRow(menu::Menu& page) { return page.rows.empty() ? nullptr : &page.rows.back(); }

// Which option a List row shows. Past the end wraps, as stepping would; a negative index (the menu
// never stores one, but a feature's variable might hold one) shows the first option rather than
// reading before the list.
size_t shownOption(int index, size_t count) {
    return index < 0 ? 0 : static_cast<size_t>(index) % count;
}

// Steps a float along its grid, all in single precision. Returns whether the value moved. A step
// that is not a positive number or bounds that are not numbers would divide by zero or spread NaN
// into the feature's variable, so such a row doesn't move; a value that already is NaN restarts
// from the minimum.
bool stepFloat(float& value, float min, float max, float step, int dir) {
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(min) || !std::isfinite(max)) return false;
    const float from = std::isnan(value) ? min : value;
    // The grid index stays a float: it may be huge, and it is never cast to an int.
    const float k = std::round((from - min) / step);
    float next = step * (static_cast<float>(dir) + k) + min;
    const float tolerance = step * 0.01f;
    if (next >= max - tolerance) next = max;
    if (next <= min + tolerance) next = min;
    const bool changed = std::isnan(value) || std::fabs(next - value) > 1e-6f;
    value = next;
    return changed;
}

// Wide arithmetic, so a step from near the int limits clamps instead of overflowing.
bool stepInt(int& value, int min, int max, int step, int dir) {
    int64_t next = static_cast<int64_t>(value) + static_cast<int64_t>(dir) * step;
    if (next > max) next = max;
    if (next < min) next = min;
    const bool changed = next != value;
    value = static_cast<int>(next);
    return changed;
}

// A true modulo when wrapping, so no step ever leaves the options, whatever the index held before.
bool stepList(int& index, size_t optionCount, bool wrap, int dir) {
    if (optionCount == 0) return false;
    const int64_t count = static_cast<int64_t>(optionCount);
    int64_t next = static_cast<int64_t>(index) + dir;
    if (wrap)
        next = (next % count + count) % count;
    else
        next = next < 0 ? 0 : (next > count - 1 ? count - 1 : next);
    const bool changed = next != index;
    index = static_cast<int>(next);
    return changed;
}

}  // namespace

namespace menu {

std::string Row::valueText() const {
    switch (kind) {
        case RowKind::Int:
            return intValue ? util::format(format ? format : "%d", *intValue) : "";
        case RowKind::Float:
            return floatValue ? util::format(format ? format : "%.2f", static_cast<double>(*floatValue)) : "";
        case RowKind::List: return optionText();
        default: return valueGetter ? valueGetter() : keptValue ? keptValue() : fixedValue;
    }
}

const char* Row::optionText() const {
    if (options.empty()) return "-";
    return intValue ? i18n::translateFormat(options[shownOption(*intValue, options.size())].c_str()) : "";
}

bool Row::canRun() const { return kind != RowKind::Info; }

bool Row::available() const {
    if (availability == Availability::Unavailable) {
        util::notify("%s: not available in this game build", label.c_str());
        return false;
    }
    if (availability == Availability::Experimental && !globals::globals().experimental) {
        util::notify("Experimental options are off (Settings > Experimental Options)");
        return false;
    }
    return true;
}

// Each callable runs as a copy and nothing of the row is touched after it: the callable may rebuild
// the page, which destroys this row.
void Row::activate() {
    markSeenIfNew();
    switch (kind) {
        case RowKind::Action:
            if (available() && action) {
                const std::function<void()> run = action;
                run();
            }
            return;
        case RowKind::Toggle:
            adjust(+1);
            return;
        case RowKind::List:
            if (onEnter && available()) {
                const std::function<void()> run = onEnter;
                run();
            }
            return;
        case RowKind::Link: {
            // An experimental link still opens: only what is on the page behind it is locked.
            if (availability == Availability::Unavailable) {
                available();
                return;
            }
            const int target = targetPage;
            if (action) {
                const std::function<void()> beforeOpen = action;
                beforeOpen();
            }
            navigation::openPage(target);
            return;
        }
        case RowKind::Info:
            if (availability == Availability::Unavailable) available();
            return;
        default:
            return;
    }
}

void Row::adjust(int dir) {
    markSeenIfNew();
    if (!available()) return;
    bool changed = false;
    switch (kind) {
        case RowKind::Toggle:
            if (toggle) {
                *toggle = !*toggle;
                changed = true;
            }
            break;
        case RowKind::Int:
            changed = intValue && stepInt(*intValue, intMin, intMax, intStep, dir);
            break;
        case RowKind::Float:
            changed = floatValue && stepFloat(*floatValue, floatMin, floatMax, floatStep, dir);
            break;
        case RowKind::List:
            changed = intValue && stepList(*intValue, options.size(), wrap, dir);
            break;
        default:
            break;
    }
    if (!changed) return;
    // Read before the call: the action may rebuild the page and take this row with it.
    const bool tell = remembered;
    if (action) {
        const std::function<void()> onChange = action;
        onChange();
    }
    if (tell && slots::slots().rememberedRowChanged) slots::slots().rememberedRowChanged();
}

// Only a row of the page on top is one the user is looking at; a bound key may run rows of any page.
void Row::markSeenIfNew() {
    const int page = navigation::currentPage();
    const Menu* menu = pageAt(page);
    if (!newIn || !menu || menu->rows.empty()) return;
    const std::less<const Row*> before;
    if (before(this, menu->rows.data()) || !before(this, menu->rows.data() + menu->rows.size())) return;
    if (badges::isNewTag(newIn)) badges::markSeen(badges::rowSeenHash(page, *this));
}

Row& Menu::addRow(RowKind kind, std::string label, std::string description) {
    Row& row = rows.emplace_back();
    row.kind = kind;
    row.label = i18n::translate(label);
    row.description = i18n::translate(description);
    row.key = std::move(label);
    return row;
}

Menu& Menu::addAction(std::string label, std::string description, std::function<void()> action) {
    addRow(RowKind::Action, std::move(label), std::move(description)).action = std::move(action);
    return *this;
}

Menu& Menu::addToggle(std::string label, bool* value, std::string description, std::function<void()> onChange) {
    Row& row = addRow(RowKind::Toggle, std::move(label), std::move(description));
    row.toggle = value;
    row.action = std::move(onChange);
    return *this;
}

Menu& Menu::addInt(std::string label, int* value, int min, int max, int step, const char* format,
                   std::string description, std::function<void()> onChange) {
    Row& row = addRow(RowKind::Int, std::move(label), std::move(description));
    row.intValue = value;
    row.intMin = min;
    row.intMax = max;
    row.intStep = step;
    row.format = format;
    row.action = std::move(onChange);
    return *this;
}

Menu& Menu::addFloat(std::string label, float* value, float min, float max, float step, const char* format,
                     std::string description, std::function<void()> onChange) {
    Row& row = addRow(RowKind::Float, std::move(label), std::move(description));
    row.floatValue = value;
    row.floatMin = min;
    row.floatMax = max;
    row.floatStep = step;
    row.format = format;
    row.action = std::move(onChange);
    return *this;
}

Menu& Menu::addList(std::string label, int* index, std::vector<std::string> options, std::string description,
                    std::function<void()> onChange) {
    Row& row = addRow(RowKind::List, std::move(label), std::move(description));
    row.intValue = index;
    row.options = std::move(options);
    row.action = std::move(onChange);
    return *this;
}

Menu& Menu::addLink(std::string label, int page, std::string description, std::function<void()> beforeOpen) {
    Row& row = addRow(RowKind::Link, std::move(label), std::move(description));
    row.targetPage = page;
    row.action = std::move(beforeOpen);
    return *this;
}

Menu& Menu::addInfo(std::string label, std::string description, std::function<std::string()> value) {
    addRow(RowKind::Info, std::move(label), std::move(description)).valueGetter = std::move(value);
    return *this;
}

Menu& Menu::addKeptInfo(std::string label, std::string description, std::function<const std::string&()> value) {
    addRow(RowKind::Info, std::move(label), std::move(description)).keptValue = std::move(value);
    return *this;
}

Menu& Menu::markExperimental() {
    if (Row* row = lastRow(*this)) row->availability = Availability::Experimental;
    return *this;
}

Menu& Menu::markUnavailable() {
    if (Row* row = lastRow(*this)) row->availability = Availability::Unavailable;
    return *this;
}

Menu& Menu::markNotRemembered() {
    if (Row* row = lastRow(*this)) row->remembered = false;
    return *this;
}

Menu& Menu::markQuietRestore() {
    if (Row* row = lastRow(*this)) row->quietRestore = true;
    return *this;
}

Menu& Menu::markNoWrap() {
    if (Row* row = lastRow(*this)) row->wrap = false;
    return *this;
}

Menu& Menu::setOnEnter(std::function<void()> action) {
    if (Row* row = lastRow(*this)) row->onEnter = std::move(action);
    return *this;
}

Menu& Menu::setOnRight(std::function<void()> action, std::string hint) {
    if (Row* row = lastRow(*this)) {
        row->onRight = std::move(action);
        row->rightHint = std::move(hint);
    }
    return *this;
}

Menu& Menu::setKey(std::string key) {
    if (Row* row = lastRow(*this)) row->key = std::move(key);
    return *this;
}

Menu& Menu::setNewIn(const char* version) {
    if (Row* row = lastRow(*this)) row->newIn = version;
    return *this;
}

Menu& Menu::setRememberPage(const char* page) {
    if (Row* row = lastRow(*this)) row->rememberPage = page;
    return *this;
}

Menu& Menu::setValueGetter(std::function<std::string()> value) {
    if (Row* row = lastRow(*this)) row->valueGetter = std::move(value);
    return *this;
}

Menu& Menu::setValueText(std::string text) {
    if (Row* row = lastRow(*this)) row->fixedValue = std::move(text);
    return *this;
}

int newPage(const char* title, const char* id) {
    Menu& page = state.pages.emplace_back();
    page.title = title ? title : "";
    page.id = id ? id : "";
    return static_cast<int>(state.pages.size()) - 1;
}

Menu* pageAt(int page) {
    return page >= 0 && static_cast<size_t>(page) < state.pages.size() ? &state.pages[static_cast<size_t>(page)]
                                                                       : nullptr;
}

int pageCount() { return static_cast<int>(state.pages.size()); }

const std::string& pageKey(int page) {
    static const std::string none;
    const Menu* menu = pageAt(page);
    if (!menu) return none;
    return menu->id.empty() ? menu->title : menu->id;
}

int pageByKey(const std::string& key) {
    if (key.empty()) return -1;
    for (size_t page = 0; page < state.pages.size(); ++page)
        if (pageKey(static_cast<int>(page)) == key) return static_cast<int>(page);
    return -1;
}

void addRowsTo(const char* pageKey, void (*rows)(Menu& page)) {
    for (const State::SlotRows& handed : state.slotRows)
        if (handed.rows == rows && handed.pageKey == pageKey) return;
    state.slotRows.push_back({pageKey, rows});
}

void addSlotRows(Menu& page) {
    const std::string& key = page.id.empty() ? page.title : page.id;
    for (const State::SlotRows& handed : state.slotRows)
        if (handed.pageKey == key) handed.rows(page);
}

void buildPage(int page) {
    Menu* menu = pageAt(page);
    if (!menu || !menu->builder) return;
    menu->rows.clear();
    // Run a copy: a builder may give its page another builder while it runs.
    const std::function<void(Menu&)> builder = menu->builder;
    builder(*menu);
    if (slots::slots().pageBuilt) slots::slots().pageBuilt(page);
}

void rebuildPage(int page) { buildPage(page); }

}  // namespace menu
