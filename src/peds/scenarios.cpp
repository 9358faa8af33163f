#include "peds/scenarios.h"

#include "core/files.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/text.h"
#include "game/slots.h"

namespace {

constexpr const wchar_t* kFileName = L"scenarios.txt";
// The addons' lines of this kind are their scenarios.
constexpr int kAddonScenarioLines = 2;
// A hand-made list is a few hundred lines; these bounds keep a wrong file from filling the menu.
constexpr size_t kMostBytes = 1024 * 1024;
constexpr size_t kLongestLine = 1024;
constexpr size_t kMostScenarios = 5000;
constexpr uint64_t kLargestId = 0xFFFFFFFFULL;

struct State {
    std::vector<scenarios::Scenario> list;
};
State state;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digits after "0x" up to the first that isn't one; past 32 bits the largest id.
uint32_t hexId(const std::string& name) {
    uint64_t value = 0;
    for (size_t i = 2; i < name.size() && hexDigit(name[i]) >= 0; ++i) {
        value = value * 16 + static_cast<uint64_t>(hexDigit(name[i]));
        if (value > kLargestId) return static_cast<uint32_t>(kLargestId);
    }
    return static_cast<uint32_t>(value);
}

// Cut at the limit, backed up to the start of a UTF-8 character so no half of one is left.
bool cutLong(std::string& line) {
    if (line.size() <= kLongestLine) return false;
    size_t at = kLongestLine;
    while (at > 0 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
    line.resize(at);
    return true;
}

}  // namespace

namespace scenarios {

bool parseLine(const std::string& line, Scenario* out) {
    const std::string text = util::trim(line);
    if (text.empty() || text[0] == '#') return false;
    const std::vector<std::string> pieces = util::split(text, '|');
    out->label = util::trim(pieces[0]);
    const std::string name = pieces.size() >= 2 ? util::trim(pieces[1]) : out->label;
    const bool hex = name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X');
    out->id = hex ? hexId(name) : util::joaat(name.c_str());
    return true;
}

void load() {
    state.list.clear();
    bool tooBig = false;
    std::vector<std::string> lines = util::readLinesUpTo(util::dataDir() + kFileName, kMostBytes, &tooBig);
    if (tooBig) util::log("scenarios: scenarios.txt is larger than 1 MB: only its first 1 MB is read");
    if (game::slots().addonCatalogLines)
        for (std::string& line : game::slots().addonCatalogLines(kAddonScenarioLines)) lines.push_back(std::move(line));
    int cut = 0;
    bool full = false;
    for (std::string& line : lines) {
        cut += cutLong(line) ? 1 : 0;
        Scenario scenario;
        if (!parseLine(line, &scenario)) continue;
        if (state.list.size() >= kMostScenarios) {
            full = true;
            break;
        }
        state.list.push_back(std::move(scenario));
    }
    if (cut > 0) util::log("scenarios: %d line%s longer than 1024 bytes cut there", cut, cut == 1 ? "" : "s");
    if (full) util::log("scenarios: more than 5000 scenarios: the first 5000 are kept");
}

const std::vector<Scenario>& list() { return state.list; }

void resetState() { state = State{}; }

}  // namespace scenarios
