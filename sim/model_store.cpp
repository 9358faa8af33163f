// The game's model store. A model the store knows loads a number of frames after it was first
// requested and stays loaded until it is released; a key it doesn't know is invalid and never loads.
#include <unordered_map>

#include "internal.h"

namespace {

std::unordered_map<ModelKey, model_store::Model> models;
// Boxes are kept apart from the models: a test may give a box to a key the store doesn't know, as
// the game measures models it hasn't loaded.
struct Box {
    Vec3 minimum;
    Vec3 maximum;
};
std::unordered_map<ModelKey, Box> boxes;

}  // namespace

namespace model_store {

const Model* find(ModelKey key) {
    auto it = models.find(key);
    return it == models.end() ? nullptr : &it->second;
}

void request(ModelKey key) {
    auto it = models.find(key);
    if (it == models.end() || it->second.requested) return;
    it->second.requested = true;
    it->second.requestedAt = scripts::frameIndex();
}

bool loaded(ModelKey key) {
    const Model* model = find(key);
    return model && model->requested &&
           scripts::frameIndex() >= model->requestedAt + static_cast<uint64_t>(model->loadFrames);
}

void release(ModelKey key) {
    auto it = models.find(key);
    if (it != models.end()) it->second.requested = false;
}

bool box(ModelKey key, Vec3* minimum, Vec3* maximum) {
    auto it = boxes.find(key);
    if (it == boxes.end()) return false;
    *minimum = it->second.minimum;
    *maximum = it->second.maximum;
    return true;
}

void reset() {
    models.clear();
    boxes.clear();
    // The player wears its model from the start.
    models[world::kPlayerModel] = Model{SIM_PED, false, 0, true, 0};
}

}  // namespace model_store

SIM_API int sim_addModel(ModelKey key, int type, int boat, int loadFrames) {
    if (!key || type < SIM_PED || type > SIM_OBJECT || (boat && type != SIM_VEHICLE) || loadFrames < 0) return 0;
    models[key] = model_store::Model{type, boat != 0, loadFrames, false, 0};
    return 1;
}

SIM_API void sim_removeModel(ModelKey key) {
    if (key != world::kPlayerModel) models.erase(key);
}

SIM_API int sim_modelLoaded(ModelKey key) { return model_store::loaded(key) ? 1 : 0; }

SIM_API int sim_setModelGroups(ModelKey key, uint32_t side, uint32_t home) {
    auto it = models.find(key);
    if (it == models.end()) return 0;
    it->second.side = side;
    it->second.home = home;
    return 1;
}

SIM_API void sim_setModelBox(ModelKey model, const Vec3* minimum, const Vec3* maximum) {
    if (minimum && maximum) boxes[model] = Box{*minimum, *maximum};
}
