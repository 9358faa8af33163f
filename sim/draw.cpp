// The frame's draw list and the textures. A frame collects into `current`; when it ends that list
// becomes `last`, which tests read and the renderer paints until the next frame ends.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/ririvode.h"
#include "internal.h"

namespace {

std::mutex lock;
std::vector<draw::Item> current;
std::vector<draw::Item> last;
std::vector<std::string> texturePaths;  // id n is texturePaths[n - 1]

// Copies the text into the item, so the caller's buffer need not outlive the call; null becomes an
// empty string. The entry's own text pointer stays null until endFrame.
void add(const SimDraw& entry, const char* text) {
    std::lock_guard<std::mutex> hold(lock);
    current.push_back({entry, text ? text : ""});
}

std::wstring widen(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    // With -1 as the input length the count includes the terminator: "abc" gives 4, and the string
    // is made 3 long. 0 means failure and 1 an empty text, so both return empty.
    if (length <= 1) return {};
    std::wstring text(static_cast<size_t>(length - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), length);
    return text;
}

// Compares just the first eight bytes; a file that is missing, shorter or has another signature
// fails, and the rest of it isn't checked.
bool isPng(const char* utf8Path) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::wstring path = widen(utf8Path);
    if (path.empty()) return false;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return false;
    unsigned char head[8] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == sizeof head && std::memcmp(head, signature, sizeof head) == 0;
}

}  // namespace

namespace draw {

void beginFrame() {
    std::lock_guard<std::mutex> hold(lock);
    current.clear();
}

void endFrame() {
    std::lock_guard<std::mutex> hold(lock);
    last.swap(current);
    current.clear();
    // Set only now, because a growing `current` may move its items, and a short string's
    // characters move with it. The swap moves no items.
    for (Item& item : last) item.draw.text = item.text.c_str();
}

// Returned without the lock: the reference sees the next endFrame or reset change the list.
const std::vector<Item>& lastFrame() { return last; }

std::wstring texturePath(int id) {
    std::lock_guard<std::mutex> hold(lock);
    // Ids start at 1, so 0 and createTexture's -1 give an empty path.
    if (id < 1 || id > static_cast<int>(texturePaths.size())) return {};
    return widen(texturePaths[static_cast<size_t>(id - 1)].c_str());
}

void reset() {
    std::lock_guard<std::mutex> hold(lock);
    current.clear();
    last.clear();
    // Numbering starts again at 1, so an id kept from before may name a different texture.
    texturePaths.clear();
}

}  // namespace draw

RIRIVODE_API void drawRect(float x, float y, float width, float height, uint32_t rgba) {
    const scripts::HookCall timed;
    SimDraw entry{};
    entry.kind = SIM_DRAW_RECT;
    entry.x = x;
    entry.y = y;
    entry.width = width;
    entry.height = height;
    entry.rgba = rgba;
    add(entry, nullptr);
}

RIRIVODE_API void drawText(const char* utf8, float x, float y, float size, uint32_t rgba, int align) {
    const scripts::HookCall timed;
    SimDraw entry{};
    entry.kind = SIM_DRAW_TEXT;
    entry.x = x;
    entry.y = y;
    entry.size = size;
    entry.rgba = rgba;
    entry.align = align;
    add(entry, utf8);
}

RIRIVODE_API void drawImage(int texture, float x, float y, float width, float height, float opacity) {
    const scripts::HookCall timed;
    SimDraw entry{};
    entry.kind = SIM_DRAW_IMAGE;
    entry.x = x;
    entry.y = y;
    entry.width = width;
    entry.height = height;
    // The id isn't checked here; an unknown one is still listed.
    entry.texture = texture;
    entry.opacity = opacity;
    add(entry, nullptr);
}

RIRIVODE_API int createTexture(const char* utf8Path) {
    // The file is read before the lock is taken, so drawing doesn't wait on the disk.
    if (!utf8Path || !isPng(utf8Path)) return -1;
    std::lock_guard<std::mutex> hold(lock);
    // A path added twice gets two ids.
    texturePaths.emplace_back(utf8Path);
    return static_cast<int>(texturePaths.size());
}

SIM_API int sim_drawCount() { return static_cast<int>(last.size()); }

SIM_API const SimDraw* sim_draw(int index) {
    // The pointer and its text hold until the next endFrame or reset.
    return index >= 0 && index < static_cast<int>(last.size()) ? &last[static_cast<size_t>(index)].draw : nullptr;
}

SIM_API int sim_textureCount() {
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(texturePaths.size());
}
