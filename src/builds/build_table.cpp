/*
 * Fills a new table's six number maps one by one, since BuildTable gives those arrays no
 * initializer and their values would otherwise be indeterminate.
 */
#include "builds/build_table.h"

#include <algorithm>
#include <iterator>

namespace {

template <size_t N>
void blank(int32_t (&map)[N]) {
    std::fill(std::begin(map), std::end(map), engine::kNoNumber);
}

}  // namespace

namespace engine {

BuildTable blankBuildTable(uint32_t id, const char* name) {
    BuildTable table;
    table.id = id;
    // Only the pointer is kept, so the text must outlive the table and its copies.
    table.name = name;
    blank(table.combatAttributes);
    blank(table.combatFloats);
    blank(table.setting1Map);
    blank(table.setting0Map);
    blank(table.setting2Map);
    blank(table.setting3Map);
    return table;
}

}  // namespace engine
