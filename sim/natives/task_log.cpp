// The task log: every task the natives gave a ped (fight, go to a point beside an entity, stand still,
// clear its tasks, get in a seat, get out), oldest first, so a test reads what a ped was told and in
// which frame, where the ped's state keeps only the last.
#include <vector>

#include "internal.h"

namespace {

// Reset with the natives.
std::vector<SimTaskEntry> taskLog;

}  // namespace

namespace natives {

void logTask(const Entity& ped, uint64_t by, const Entity& target, const Vec3& offset, float value) {
    if (!world::find(ped)) return;
    taskLog.push_back({ped, by, target, offset, value, scripts::frameIndex()});
}

void resetTaskLog() { taskLog.clear(); }

}  // namespace natives

SIM_API int sim_taskLogCount(Entity ped) {
    int count = 0;
    for (const SimTaskEntry& entry : taskLog) count += entry.ped == ped;
    return count;
}

SIM_API int sim_taskLogEntry(Entity ped, int index, SimTaskEntry* out) {
    for (const SimTaskEntry& entry : taskLog) {
        if (entry.ped != ped || index-- > 0) continue;
        if (out) *out = entry;
        return 1;
    }
    return 0;
}
