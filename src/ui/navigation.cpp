// The menu's per-frame step. In order: the stack and the open state; keeping keys from the game;
// the open fraction, selection bar and window size; NEW badges seen by dwelling and their save;
// the buttons on rows; rows run by a key binding; then the ui:: operations (tick, navigate, open,
// close, the page operations, runBoundRow).
#include "ui/navigation.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/runtime.h"
#include "ui/badges.h"
#include "ui/draw.h"
#include "input/keep_input.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/menu_draw.h"
#include "ui/overlay.h"
#include "ui/slots.h"
#include "ui/text_entry.h"
#include "ui/theme.h"

namespace {

constexpr float kOpenSeconds = 0.14f;      // opening or closing the menu takes this long
constexpr float kBarRate = 24.0f;          // how fast the selection bar closes in on the selection
constexpr float kBarSettled = 0.002f;      // closer than this, the bar sits on the selection
constexpr double kWindowCheckSeconds = 0.5;
constexpr LONG kSmallestWindow = 64;       // a client area this small is a window being set up, not the game's
constexpr double kDwellSeconds = 0.6;      // resting this long on a new row counts as having seen it
constexpr double kSeenSaveSeconds = 5.0;   // while the menu stays open the seen set is written at most this often
constexpr double kEscHeldSeconds = 0.25;   // a captured Esc still held keeps the game from keys this much longer
constexpr int kEsc = 27;

// What the menu step keeps between frames: the UI script's alone.
struct State {
    // The last entry is the page on screen; closing the menu keeps the stack, so it reopens there.
    std::vector<navigation::NavEntry> stack;
    bool open = false;
    // Set when the menu closes: the game gets its keys back only once every menu button is up, so the
    // release of the closing press doesn't reach it.
    bool keepUntilReleased = false;
    // Until this clock time the game gets no key or pad button at all (after a captured Esc).
    double keepAllUntil = 0.0;
    float openAmount = 0.0f;
    float barPosition = 0.0f;
    // The bar jumps to its place on the next frame instead of easing: after a page change or a wrap.
    bool snap = true;
    double nextWindowCheck = 0.0;
    std::function<void(int, int)> pendingBinding;
    // Up and Down as the poll before this frame's left them: Windows' auto-repeat messages count as
    // presses in the key tables, and a held key must not wrap the selection round at the repeat rate.
    bool upHeldBefore = false;
    bool downHeldBefore = false;
    // The row the selection rests on and since when.
    int dwellPage = -1;
    int dwellRow = -1;
    double dwellStart = 0.0;
    double seenSaveTime = 0.0;
};
State state;

const keyboard::ButtonState& button(keyboard::MenuButton which) { return keyboard::menuButton(which); }

// The theme's rows_visible: paging and scrolling go by the rows the drawing shows.
int rowsShown() { return theme::theme().rowsVisible; }

int rowCount(int page) {
    const menu::Menu* menu = menu::pageAt(page);
    return menu ? static_cast<int>(menu->rows.size()) : 0;
}

void clampTop() {
    if (state.stack.empty()) return;
    navigation::NavEntry& entry = state.stack.back();
    entry.clamp(rowCount(entry.page));
}

bool editsValue(menu::RowKind kind) {
    return kind == menu::RowKind::Toggle || kind == menu::RowKind::Int || kind == menu::RowKind::Float ||
           kind == menu::RowKind::List;
}

// The binding leaves its slot before it runs, so it may set a new one.
void takePendingBinding(int page, int row) {
    const std::function<void(int, int)> binding = std::move(state.pendingBinding);
    state.pendingBinding = nullptr;
    binding(page, row);
}

bool anyButtonHeld() {
    for (int i = 0; i < keyboard::kMenuButtons; ++i)
        if (keyboard::menuButton(static_cast<keyboard::MenuButton>(i)).held) return true;
    return false;
}

void keepKeysFromGame(double now) {
    // A captured Esc held on would reach the game (its pause menu) the moment the capture ends.
    if (text_entry::consumedKey() == kEsc && keyboard::keyDown(kEsc))
        state.keepAllUntil = std::max(state.keepAllUntil, now + kEscHeldSeconds);
    const bool keepAll = text_entry::isCapturingKey() || now < state.keepAllUntil;
    if (state.open || keepAll) {
        keep_input::keepInputFromGame(keepAll ? keep_input::kKeepKeyboard | keep_input::kKeepPads : keep_input::kKeepMenuKeys | keep_input::kKeepPads);
        return;
    }
    if (state.keepUntilReleased) {
        if (anyButtonHeld()) {
            keep_input::keepInputFromGame(keep_input::kKeepMenuKeys | keep_input::kKeepPads);
            return;
        }
        state.keepUntilReleased = false;
    }
    // Said every frame that keeps nothing, so that the game gets back what an earlier frame kept.
    keep_input::keepInputFromGame(0);
}

void easeOpenFraction(float dt) {
    const float target = state.open ? 1.0f : 0.0f;
    const float step = dt / kOpenSeconds;
    state.openAmount = state.openAmount < target ? std::min(target, state.openAmount + step) : std::max(target, state.openAmount - step);
}

void easeSelectionBar(float dt) {
    if (state.stack.empty()) return;
    clampTop();
    const navigation::NavEntry& entry = state.stack.back();
    const float goal = static_cast<float>(entry.selection - entry.top);
    if (state.snap) {
        state.snap = false;
        state.barPosition = goal;
        return;
    }
    if (state.barPosition != goal) state.barPosition += (1.0f - std::exp(-kBarRate * dt)) * (goal - state.barPosition);
    if (std::fabs(goal - state.barPosition) < kBarSettled) state.barPosition = goal;
}

// The drawing converts pixels with the game window's size; it follows the window when the game is in
// front, and keeps what it had (1920 x 1080 at first) otherwise.
void followWindow(double now) {
    if (now < state.nextWindowCheck) return;
    state.nextWindowCheck = now + kWindowCheckSeconds;
    HWND window = GetForegroundWindow();
    if (!window) return;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return;
    RECT client{};
    if (!GetClientRect(window, &client)) return;
    const LONG width = client.right - client.left, height = client.bottom - client.top;
    if (width > kSmallestWindow && height > kSmallestWindow)
        draw::setWindowSize(static_cast<float>(width), static_cast<float>(height));
}

void markDwelledRowSeen(double now) {
    if (!state.open || state.stack.empty()) return;
    const navigation::NavEntry& entry = state.stack.back();
    menu::Menu* menu = menu::pageAt(entry.page);
    if (!menu || entry.selection < 0 || entry.selection >= static_cast<int>(menu->rows.size())) return;
    if (entry.page != state.dwellPage || entry.selection != state.dwellRow) {
        state.dwellPage = entry.page;
        state.dwellRow = entry.selection;
        state.dwellStart = now;
        return;
    }
    const menu::Row& row = menu->rows[static_cast<size_t>(entry.selection)];
    if (now - state.dwellStart >= kDwellSeconds && badges::rowIsNew(entry.page, row))
        badges::markSeen(badges::rowSeenHash(entry.page, row));
}

// Closing the menu writes at once; while it stays open, a run of rows seen one after another costs
// one write every few seconds instead of one each.
void saveSeen(double now) {
    if (!badges::seenChanged()) return;
    if (state.open && now - state.seenSaveTime <= kSeenSaveSeconds) return;
    state.seenSaveTime = now;
    badges::clearSeenChanged();
    if (slots::slots().saveSettings) slots::slots().saveSettings();
}

// Up, Down, Left, Right and Select on a page of n rows (n > 0); true when the step ends there.
bool handleRows(int n) {
    const keyboard::ButtonState& up = button(keyboard::MenuButton::Up);
    const keyboard::ButtonState& down = button(keyboard::MenuButton::Down);
    const keyboard::ButtonState& left = button(keyboard::MenuButton::Left);
    const keyboard::ButtonState& right = button(keyboard::MenuButton::Right);
    const bool select = button(keyboard::MenuButton::Select).pressed;
    navigation::NavEntry& entry = state.stack.back();
    // Holding a key steps at the repeat rate but stops at the ends; only a fresh press wraps.
    if (up.fired) {
        if (entry.selection > 0)
            --entry.selection;
        else if (up.pressed && !state.upHeldBefore) {
            entry.selection = n - 1;
            state.snap = true;
        }
    }
    if (down.fired) {
        if (entry.selection < n - 1)
            ++entry.selection;
        else if (down.pressed && !state.downHeldBefore) {
            entry.selection = 0;
            state.snap = true;
        }
    }
    entry.clamp(n);
    const int page = entry.page;
    const int selection = entry.selection;
    menu::Row& row = menu::pageAt(page)->rows[static_cast<size_t>(selection)];

    if (state.pendingBinding && row.kind == menu::RowKind::Link && right.pressed && !select) {
        takePendingBinding(page, selection);
        return true;
    }
    if (row.onRight && right.pressed && !select) {
        if (row.available()) {
            const std::function<void()> second = row.onRight;
            second();
        }
        return true;
    }
    if (editsValue(row.kind)) {
        // The on-change action may rebuild the page: the row is not touched after adjust.
        if (left.fired)
            row.adjust(-1);
        else if (right.fired)
            row.adjust(+1);
    } else if (n > rowsShown()) {
        const int jump = rowsShown() - 1;
        if (left.fired) {
            entry.selection = std::max(0, entry.selection - jump);
            state.snap = true;
        }
        if (!row.onRight && right.fired) {
            entry.selection = std::min(n - 1, entry.selection + jump);
            state.snap = true;
        }
        entry.clamp(n);
    }
    if (!select) return false;
    // An on-change action above may have moved to another page or emptied this one: Select then
    // waits for the next press rather than hitting whatever row now sits there.
    if (state.stack.empty() || state.stack.back().page != page) return true;
    clampTop();
    const int chosenIndex = state.stack.back().selection;
    if (chosenIndex >= rowCount(page)) return true;
    menu::Row& chosen = menu::pageAt(page)->rows[static_cast<size_t>(chosenIndex)];
    if (state.pendingBinding && chosen.kind != menu::RowKind::Link)
        takePendingBinding(page, chosenIndex);
    else
        chosen.activate();
    return true;
}

// The row may have been rebuilt by what it ran: only a row still under the same key says its value.
void notifyBound(int page, int row, const std::string& label, const std::string& key) {
    const menu::Menu* menu = menu::pageAt(page);
    if (!menu || row >= static_cast<int>(menu->rows.size())) return;
    const menu::Row& now = menu->rows[static_cast<size_t>(row)];
    if (now.key != key) return;
    std::string text;
    if (now.kind == menu::RowKind::Toggle) {
        if (now.toggle) text = i18n::translate(*now.toggle ? "on" : "off");
    } else {
        text = now.valueText();
    }
    if (!text.empty()) util::notify("%s: %s", label.c_str(), text.c_str());
}

// One step forward, or from the last value back to the first: what pressing a bound key does.
int boundIntSteps(const menu::Row& row) {
    const int64_t step = row.intStep > 1 ? row.intStep : 1;
    if (static_cast<int64_t>(*row.intValue) + step <= row.intMax) return 1;
    const int64_t back = -((static_cast<int64_t>(row.intMax) - row.intMin) / step) - 1;
    return static_cast<int>(std::clamp<int64_t>(back, -INT32_MAX, INT32_MAX));
}

int boundFloatSteps(const menu::Row& row) {
    const float step = row.floatStep > 0 ? row.floatStep : 1.0f;
    const float value = *row.floatValue;
    if (!(value >= row.floatMax - step * 0.01f)) return 1;
    // The grid index may be huge on an odd row: enough steps back always land on the minimum.
    const float k = std::round((value - row.floatMin) / step);
    return static_cast<int>(std::clamp(-static_cast<double>(k) - 1.0, -1e9, -1.0));
}

int boundListSteps(const menu::Row& row) {
    const int n = static_cast<int>(row.options.size());
    return row.wrap || *row.intValue < n - 1 ? 1 : 1 - n;
}

// Runs the row; false when the row or its link target doesn't exist.
bool runRowForBinding(menu::Row& row, int page, int index) {
    const std::string label = row.label;
    const std::string key = row.key;
    switch (row.kind) {
        case menu::RowKind::Action:
            row.activate();
            return true;
        case menu::RowKind::Toggle:
            if (row.available()) {
                row.adjust(+1);
                notifyBound(page, index, label, key);
            }
            return true;
        case menu::RowKind::Int:
            if (row.available() && row.intValue) {
                row.adjust(boundIntSteps(row));
                notifyBound(page, index, label, key);
            }
            return true;
        case menu::RowKind::Float:
            if (row.available() && row.floatValue) {
                row.adjust(boundFloatSteps(row));
                notifyBound(page, index, label, key);
            }
            return true;
        case menu::RowKind::List:
            if (row.onEnter) {
                row.activate();
            } else if (row.available() && row.intValue && !row.options.empty()) {
                row.adjust(boundListSteps(row));
                notifyBound(page, index, label, key);
            }
            return true;
        case menu::RowKind::Link: {
            if (row.availability == menu::Availability::Unavailable) {
                row.available();
                return true;
            }
            const int target = row.targetPage;
            if (!menu::pageAt(target)) return false;
            if (row.action) {
                const std::function<void()> beforeOpen = row.action;
                beforeOpen();
            }
            if (!state.open) navigation::openMenu();
            if (navigation::currentPage() != target) navigation::openPage(target);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

namespace navigation {

void NavEntry::clamp(int rowCount) {
    if (rowCount <= 0) {
        selection = 0;
        top = 0;
        return;
    }
    selection = std::clamp(selection, 0, rowCount - 1);
    if (selection < top) top = selection;
    const int shown = std::min(rowsShown(), rowCount);
    if (selection >= top + shown) top = selection - shown + 1;
    top = std::clamp(top, 0, rowCount - shown);
}

void tick(double now, float dt) {
    state.upHeldBefore = button(keyboard::MenuButton::Up).held;
    state.downHeldBefore = button(keyboard::MenuButton::Down).held;
    overlay::applyCaptureHiding(now);
    // The overlay check looks at the window before this frame's input; the poll itself knows nothing
    // of the menu.
    overlay::diagnoseOverlay(now, state.open);
    keyboard::pollInput(now);
    text_entry::captureTick(now);
    if (text_entry::textEntryActive()) {
        // Typing owns every key this frame: no navigation, and nothing reaches the game.
        text_entry::textEntryTick();
        keep_input::keepInputFromGame(keep_input::kKeepKeyboard | keep_input::kKeepPads);
    } else {
        const int pageBefore = currentPage();
        if (button(keyboard::MenuButton::Menu).pressed) {
            if (state.open)
                closeMenu();
            else
                openMenu();
        } else if (state.open) {
            navigate();
        }
        markDwelledRowSeen(now);
        // A page opened this frame was built and is drawn the first time: the seen set it may have
        // changed is written the frame after, so no first opening carries that file too.
        if (currentPage() == pageBefore) saveSeen(now);
        keepKeysFromGame(now);
    }
    easeOpenFraction(dt);
    easeSelectionBar(dt);
    followWindow(now);
    // Drawn while it fades out too, so the closing animation runs to its end.
    if (state.openAmount > 0.001f) menu_draw::drawMenu();
}

void navigate() {
    if (state.stack.empty()) return;
    const int n = rowCount(state.stack.back().page);
    if (n > 0 && handleRows(n)) return;
    if (button(keyboard::MenuButton::Back).pressed) goBack();
}

void openMenu() {
    if (state.stack.empty()) {
        openPage(0);
    } else {
        menu::buildPage(state.stack.back().page);
        clampTop();
    }
    state.open = true;
    // Theme files dropped in while the game runs show up in the list the next time the menu opens.
    theme::scanThemes();
    state.snap = true;
}

void closeMenu() {
    state.open = false;
    state.keepUntilReleased = true;
    if (state.pendingBinding) {
        state.pendingBinding = nullptr;
        util::notify("Key binding cancelled");
    }
}

void openPage(int page) {
    const menu::Menu* menu = menu::pageAt(page);
    if (!menu) return;
    if (badges::isNewTag(menu->newIn)) badges::markSeen(badges::pageSeenHash(page));
    menu::buildPage(page);
    state.stack.push_back(NavEntry{page, 0, 0});
    state.snap = true;
}

void goBack() {
    if (state.stack.size() <= 1) {
        closeMenu();
        return;
    }
    state.stack.pop_back();
    menu::buildPage(state.stack.back().page);
    clampTop();
    state.snap = true;
}

void refreshPage() {
    if (state.stack.empty()) return;
    menu::buildPage(state.stack.back().page);
    clampTop();
}

int currentPage() { return state.stack.empty() ? -1 : state.stack.back().page; }

const std::vector<NavEntry>& navStack() { return state.stack; }

bool menuOpen() { return state.open; }

bool hudHidden() { return runtime::cleanRecordingMode && !state.open; }

float openFraction() { return state.openAmount; }

float selectionBarPosition() { return state.barPosition; }

bool runBoundRow(int page, int row) {
    menu::Menu* menu = menu::pageAt(page);
    if (!menu || row < 0 || row >= static_cast<int>(menu->rows.size())) return false;
    menu::Row& bound = menu->rows[static_cast<size_t>(row)];
    if (bound.kind == menu::RowKind::Info) return false;
    const size_t depthBefore = state.stack.size();
    if (!runRowForBinding(bound, page, row)) return false;
    // What the row started needs the menu (it waits for a row, or opened a page): bring it up there.
    if (!state.open && (text_entry::textEntryActive() || text_entry::isCapturingKey() || state.pendingBinding || state.stack.size() > depthBefore)) {
        if (state.stack.size() <= depthBefore && currentPage() != page) openPage(page);
        if (currentPage() == page && row < rowCount(page)) {
            state.stack.back().selection = row;
            clampTop();
        }
        state.open = true;
        state.snap = true;
    }
    return true;
}

void setPendingRowBinding(std::function<void(int page, int row)> binding) { state.pendingBinding = std::move(binding); }

bool rowBindingPending() { return static_cast<bool>(state.pendingBinding); }

void keepGameInputUntil(double deadline) { state.keepAllUntil = std::max(state.keepAllUntil, deadline); }

void releaseGameInput() { keep_input::releaseInputToGame(); }

void resetNavigationState() { state = State{}; }

}  // namespace navigation
