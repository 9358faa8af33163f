#pragma once
// Catalog files for the benchmarks, made up in the shape a user's own peds.txt and vehicles.txt have
// (names, categories, keys and tags of our own; no game data), with the model key of every line.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "core/hash.h"
#include "sim.h"

namespace bench {

struct Catalog {
    std::string text;
    std::vector<ModelKey> keys;
};

// Peds as people and classed animals, by name only, so the load hashes every name.
inline Catalog pedsFile(int lines) {
    Catalog catalog{"# peds for the bench\n", {}};
    for (int i = 0; i < lines; ++i) {
        char name[48], line[128];
        std::snprintf(name, sizeof name, "a_m_y_bench_%04d", i);
        if (i % 10 == 0)
            std::snprintf(line, sizeof line, "Animals/Mammals/Land|%s||name=Bench Animal %d\r\n", name, i);
        else
            std::snprintf(line, sizeof line, "Ambient Male %d|%s\r\n", i % 8, name);
        catalog.text += line;
        catalog.keys.push_back(util::murmurLower(name));
    }
    return catalog;
}

// Vehicles in 16 categories, every fourth with a key and tags; every twentieth a boat in a car class.
inline Catalog vehiclesFile(int lines) {
    Catalog catalog{"# vehicles for the bench\n", {}};
    for (int i = 0; i < lines; ++i) {
        char name[48], line[160];
        std::snprintf(name, sizeof name, "benchcar%03d", i);
        const ModelKey key = i % 4 == 0 ? 0x5000000000000000ULL + static_cast<ModelKey>(i) : util::murmurLower(name);
        if (i % 4 == 0)
            std::snprintf(line, sizeof line, "Class %d|%s|0x%016llX|name=Bench %d;presets=0x1FD2CC6C\n", i % 16, name,
                          static_cast<unsigned long long>(key), i);
        else
            std::snprintf(line, sizeof line, "Class %d|%s\n", i % 16, name);
        catalog.text += line;
        catalog.keys.push_back(key);
    }
    return catalog;
}

// A fresh game folder bench/<name> beside the benchmark with the plug-in in its mods folder and, when
// given, the catalog files in its data folder; the sim reset and pointed at it.
inline std::filesystem::path prepareGame(const char* name, const Catalog* peds, const Catalog* vehicles) {
    const std::filesystem::path game = freshGame(name, nullptr);
    if (peds) writeWhole(game / "mods" / "Quorvane" / "peds.txt", peds->text);
    if (vehicles) writeWhole(game / "mods" / "Quorvane" / "vehicles.txt", vehicles->text);
    return game;
}

}  // namespace bench
