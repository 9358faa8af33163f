/*
 * Builds an Event and hands it to the one subscriber within the poster's own call, so the
 * subscriber has run before the poster goes on. Fields a kind doesn't use keep their defaults.
 */
#include "core/events.h"

namespace {

events::Slots slotSet;

}  // namespace

namespace events {

Slots& slots() { return slotSet; }

void post(const Event& event) {
    // Calling an empty std::function throws, so the slot is tested first.
    if (slotSet.subscriber) slotSet.subscriber(event);
}

void postPlain(Kind kind) {
    Event event;
    event.kind = kind;
    post(event);
}

void postEntityCreated(EntityKind kind, ModelKey model, const Entity& entity) {
    Event event;
    event.kind = Kind::EntityCreated;
    event.entityKind = kind;
    event.model = model;
    event.entity = entity;
    post(event);
}

void postModelChanged(ModelKey before, ModelKey now) {
    if (before == now) return;
    Event event;
    event.kind = Kind::ModelChanged;
    event.oldModel = before;
    event.model = now;
    post(event);
}

void postTeleported(const Vec3& position, bool inWater) {
    Event event;
    event.kind = Kind::Teleported;
    event.position = position;
    event.inWater = inWater;
    post(event);
}

}  // namespace events
