// Natives about models: the store's requests and releases and what a key is. The game answers the
// model questions in a single byte.
#include "internal.h"

namespace {

constexpr uint64_t kRequestModel = 0x9DB903CF05D701C5ULL;
constexpr uint64_t kModelLoaded = 0x622A2E49ED7C4747ULL;
constexpr uint64_t kReleaseModel = 0xD742B065B5269106ULL;
constexpr uint64_t kIsModelAPed = 0x292E82253C0F6216ULL;
constexpr uint64_t kIsModelAVehicle = 0xD21824F5CAB09D98ULL;
constexpr uint64_t kIsModelABoat = 0xA48BC4EA86630383ULL;
constexpr uint64_t kIsModelValid = 0xF848F103C6D37271ULL;
constexpr uint64_t kModelDimensions = 0x2FAB58182347222AULL;

const model_store::Model* modelAt(const uint64_t* args, int count) {
    return model_store::find(natives::wordAt(args, count, 0));
}

// Key, then a 0 word.
void requestModel(const uint64_t* args, int count, uint64_t*) { model_store::request(natives::wordAt(args, count, 0)); }

void modelLoaded(const uint64_t* args, int count, uint64_t* result) {
    natives::answerByte(result, model_store::loaded(natives::wordAt(args, count, 0)));
}

void releaseModel(const uint64_t* args, int count, uint64_t*) { model_store::release(natives::wordAt(args, count, 0)); }

void isModelAPed(const uint64_t* args, int count, uint64_t* result) {
    const model_store::Model* model = modelAt(args, count);
    natives::answerByte(result, model && model->type == SIM_PED);
}

// Boats are vehicles too.
void isModelAVehicle(const uint64_t* args, int count, uint64_t* result) {
    const model_store::Model* model = modelAt(args, count);
    natives::answerByte(result, model && model->type == SIM_VEHICLE);
}

void isModelABoat(const uint64_t* args, int count, uint64_t* result) {
    const model_store::Model* model = modelAt(args, count);
    natives::answerByte(result, model && model->boat);
}

void isModelValid(const uint64_t* args, int count, uint64_t* result) {
    natives::answerByte(result, modelAt(args, count) != nullptr);
}

// Key, the address of the minimum vector, the address of the maximum vector: both corners of the
// model's box written as {x, y, z, 0}; a model without a box leaves both as they were.
void modelDimensions(const uint64_t* args, int count, uint64_t*) {
    Vec3 minimum;
    Vec3 maximum;
    auto* low = reinterpret_cast<Vec3*>(natives::wordAt(args, count, 1));
    auto* high = reinterpret_cast<Vec3*>(natives::wordAt(args, count, 2));
    if (!low || !high || !model_store::box(natives::wordAt(args, count, 0), &minimum, &maximum)) return;
    *low = minimum;
    *high = maximum;
}

}  // namespace

namespace natives {

void registerModel() {
    add(kRequestModel, 2, requestModel);
    add(kModelLoaded, 1, modelLoaded);
    add(kReleaseModel, 1, releaseModel);
    add(kIsModelAPed, 1, isModelAPed);
    add(kIsModelAVehicle, 1, isModelAVehicle);
    add(kIsModelABoat, 1, isModelABoat);
    add(kIsModelValid, 1, isModelValid);
    add(kModelDimensions, 3, modelDimensions);
}

}  // namespace natives
