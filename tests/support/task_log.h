#pragma once
// The orders the sim's task log holds for a ped, as values a test compares: each task native with
// the words that came after the ped's two, and the frame it was given in. Main thread.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/types.h"
#include "sim.h"

namespace task_log {

struct Task {
    uint64_t native;
    std::vector<uint64_t> words;
    uint64_t frame = 0;  // not compared: tests that look at timing read it themselves

    bool operator==(const Task& other) const { return native == other.native && words == other.words; }
    uint64_t word(size_t at) const { return at < words.size() ? words[at] : 0; }
    // The entity in the words at and at + 1 (whom the ped fights, goes to or flees from at 0).
    Entity entity(size_t at) const { return Entity{word(at), word(at + 1)}; }
    // The 32-bit float in the word.
    float number(size_t at) const {
        const auto bits = static_cast<uint32_t>(word(at));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A vector pushed as {x, y} then {z, w}.
    Vec3 vector(size_t at) const {
        const uint64_t xy = word(at);
        const uint64_t zw = word(at + 1);
        Vec3 value;
        std::memcpy(&value.x, &xy, sizeof xy);
        std::memcpy(&value.z, &zw, sizeof zw);
        return value;
    }
};

// The ped's log, oldest first.
inline std::vector<Task> tasksOf(const Entity& ped) {
    std::vector<Task> all;
    for (int i = 0; i < sim_pedTaskCount(ped); ++i) {
        SimPedTask line{};
        sim_pedTask(ped, i, &line);
        all.push_back({line.native, std::vector<uint64_t>(line.word, line.word + line.words), line.frame});
    }
    return all;
}

// The ped's lines of one native, oldest first.
inline std::vector<Task> tasksOf(const Entity& ped, uint64_t native) {
    std::vector<Task> found;
    for (Task& task : tasksOf(ped))
        if (task.native == native) found.push_back(std::move(task));
    return found;
}

}  // namespace task_log
