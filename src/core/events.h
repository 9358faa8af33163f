#pragma once
// Events that a lower layer tells whoever listens above it, numbered as the addons know them (1 to
// 8): each is posted where it happens and handed to the one subscriber, which the addons' host fills
// with its queue. Nobody listening is the ordinary case, and then an event goes nowhere.
//
// Owns the subscriber slot. Uses nothing.
// Posted on the two RiriVode scripts; the subscriber is filled once at start-up (tests fill it and
// empty it after).
#include <cstdint>
#include <functional>

#include "core/types.h"

namespace events {

// The addons' event numbers. The menu's opening and closing (1, 2) and Clean Recording Mode (8) are
// watched by the addons' own step, the teleport's result (7) is told by the teleport.
enum class Kind : int32_t {
    MenuOpened = 1,
    MenuClosed = 2,
    EntityCreated = 3,
    ModelChanged = 4,
    EffectsOff = 5,
    DataReloaded = 6,
    Teleported = 7,
    CleanRecording = 8,
};

// What an EntityCreated event was made.
enum class EntityKind : int32_t { Ped = 0, Vehicle = 1 };

struct Event {
    Kind kind = Kind::EffectsOff;
    EntityKind entityKind = EntityKind::Ped;  // EntityCreated
    ModelKey model = 0;     // EntityCreated: the new entity's model; ModelChanged: the player's model now
    ModelKey oldModel = 0;  // ModelChanged: the player's model before
    Entity entity;          // EntityCreated: the new entity
    Vec3 position;          // Teleported: where the player was put (x, y, z)
    bool inWater = false;   // Teleported: put on a water surface
};

struct Slots {
    // The addons' host fills it with its event queue; empty, the event goes nowhere.
    std::function<void(const Event&)> subscriber;
};

// The one set of event slots.
Slots& slots();
// Someone listens: a poster whose event needs reads of its own makes them only then, so that without
// an addon the event costs nothing.
inline bool anyoneListening() { return static_cast<bool>(slots().subscriber); }

// Hands the event to the subscriber, when there is one.
void post(const Event& event);
// An event without anything to say beyond its number (EffectsOff, DataReloaded).
void postPlain(Kind kind);
// The system made a ped or a vehicle.
void postEntityCreated(EntityKind kind, ModelKey model, const Entity& entity);
// The player's model went from before to now; nothing is posted when the two are the same.
void postModelChanged(ModelKey before, ModelKey now);
// A teleport put the player (or the player's vehicle) at the position, on water or not.
void postTeleported(const Vec3& position, bool inWater);

}  // namespace events
