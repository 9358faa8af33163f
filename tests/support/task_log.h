#pragma once
// The orders the sim's task log holds for a ped, as values a test compares: each task native with
// the words that came after the ped's two. Main thread.
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "sim.h"

namespace task_log {

struct Task {
    uint64_t native;
    std::vector<uint64_t> words;
    bool operator==(const Task&) const = default;
};

// The ped's log, oldest first.
inline std::vector<Task> tasksOf(const Entity& ped) {
    std::vector<Task> all;
    for (int i = 0; i < sim_pedTaskCount(ped); ++i) {
        SimPedTask line{};
        sim_pedTask(ped, i, &line);
        all.push_back({line.native, std::vector<uint64_t>(line.word, line.word + line.words)});
    }
    return all;
}

}  // namespace task_log
