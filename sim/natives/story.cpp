// The story characters as the game keeps them: one persistent record per character (a 16-byte
// handle), the ped the record has in the world, which comes some frames after it is brought in, the
// character the game ties a ped to (one ped a character: tying another unties the one before), the
// game's current player character and the other lead, control of the player
// moving to another ped some frames after it was given (by mode), loading screens and switches, and
// the per-ped flags the story-character manager sets (freeze, collision) and reads (population type),
// and the script cameras (those that hold the view while a character is built afresh and the
// freecam's): a type the game makes but never renders, the camera rendered while RENDER_SCRIPT_CAMS is
// on, the game's camera handed the view back, and where the world streams in for a detached view.
#include <iterator>
#include <set>

#include "internal.h"

namespace {

constexpr uint32_t kJason = 0x072B3FF4;
constexpr uint32_t kLucia = 0xD058819F;
// Records and character handles carry tags of their own, so that no entity handle names one.
constexpr uint64_t kRecordTag = 0x0000000300000000ULL;
constexpr uint64_t kRecordWord = 0x5EC0DE;
constexpr uint64_t kCharacterHandleTag = 0x0000000400000000ULL;
constexpr int kModes = 2;
constexpr int kNever = -1;
// Where a brought-in character appears when no spot was set: beside the player.
constexpr float kBesidePlayer = 2.0f;

constexpr uint64_t kRecordOf = 0xCFF4391AEED220A9ULL;
constexpr uint64_t CREATE_PERSISTENT_CHARACTER = 0x9A7C26AEB0891C98ULL;
constexpr uint64_t kRecordValid = 0x6ECCAA0C7FF20C03ULL;
constexpr uint64_t kRecordPed = 0x9351E011CE38F58EULL;
constexpr uint64_t kRecordDown = 0x59F8BD2814674C73ULL;
constexpr uint64_t kRevive = 0x687EADEAB6573D32ULL;
constexpr uint64_t kBringIn = 0x88668B8DF3523C56ULL;
constexpr uint64_t kTakeOut = 0x093C2D7884DFB077ULL;
constexpr uint64_t kCharacterHandle = 0xC2AFEF69CD5E1C47ULL;
constexpr uint64_t kCharacterOfHandle = 0xE14D40F7F7B2B95DULL;
constexpr uint64_t kDefaultModel = 0x39FE8C2E5FF208F9ULL;
constexpr uint64_t kPlayerCharacter = 0x6BB683FC651CCE47ULL;
constexpr uint64_t kLoadingScreen = 0x20D007B80AB8D37FULL;
constexpr uint64_t kSwitchUnderWay = 0xAD6886E212DF34E0ULL;
constexpr uint64_t kGiveControl = 0x0AB768C90340657CULL;
constexpr uint64_t kReadyCheck = 0x317FC19343F91A7BULL;
constexpr uint64_t kSettleTest = 0x273014C35F437051ULL;
constexpr uint64_t kPopulationType = 0x492847A4521D779DULL;
constexpr uint64_t kIsVisible = 0x805BFB3500369134ULL;
constexpr uint64_t kCollision = 0xF6BAC47309907DF6ULL;
constexpr uint64_t kHandBack = 0xE9D4698BB68E2D07ULL;
constexpr uint64_t kMoveEntity = 0x53E25C7ADC65CCAEULL;
constexpr uint64_t kOtherProtagonist = 0x11826210DD9800F0ULL;
constexpr uint64_t kOtherProtagonistPed = 0xDA47D31E9BE29968ULL;
constexpr uint64_t kGameplayCameraFov = 0x311391AF095691A5ULL;
constexpr uint64_t CREATE_CAMERA = 0x15B993B9A8320786ULL;
constexpr uint64_t kSetCameraPosition = 0x611B6219061182BEULL;
constexpr uint64_t kSetCameraRotation = 0xF52878E69C20597EULL;
constexpr uint64_t kSetCameraFov = 0x77262BD6D89991A6ULL;
constexpr uint64_t kCameraActive = 0x3AC92C60BBEA0759ULL;
constexpr uint64_t kSetCameraActive = 0x9EC7FF3778D6A435ULL;
constexpr uint64_t kDestroyCamera = 0x2802AEBAB1981F49ULL;
constexpr uint64_t RENDER_SCRIPT_CAMS = 0x1B6BD1B0CCD7EE98ULL;
constexpr uint64_t kGameCameraBack = 0x1B6C104179335083ULL;
constexpr uint64_t kSetFocus = 0x99BABF1DDA091077ULL;
constexpr float kGameplayFov = 50.0f;

struct Character {
    uint32_t id = 0;
    bool listed = true;     // the record native answers the record
    bool creatable = true;  // _CREATE_PERSISTENT_CHARACTER answers it (and lists it from then on)
    bool valid = true;
    bool down = false;
    bool dropsOnTakeOut = true;
    Entity ped;
    ModelKey defaultModel = 0;
    ModelKey spawnModel = 0;  // the model a brought-in ped has; the default model when 0
    int bringInFrames = 2;    // kNever: bringing in does nothing
    int64_t appearsAt = kNever;
    bool spotSet = false;
    Vec3 spot;
    // For this many frames after it appears the game keeps putting a brought-in ped back where it
    // appeared, as a respawn that drifts off the spot it was moved to.
    int driftFrames = 0;
    int64_t driftUntil = kNever;
    Vec3 appearedAt;
};

struct Camera {
    uint32_t type = 0;
    Vec3 position;
    Vec3 rotation;
    float fov = 0;
    bool active = false;
};

Character characters[2];
int controlFrames[kModes] = {2, 2};
Entity pendingControl;
int64_t controlAt = kNever;
uint32_t currentCharacter = 0;
uint64_t loadingUntil = 0;
uint64_t switchUntil = 0;
bool ready = true;
bool settles = true;
uint64_t handBacks = 0;
std::map<int32_t, Camera> cameras;
int32_t nextCamera = 1;
bool renderingScriptCams = false;
// CREATE_CAMERA makes nothing (answers -1) while set.
bool camerasRefused = false;
// The game drops the script cameras' active flag once after this many frames (the view coming back).
int cameraDropFrames = kNever;
int64_t cameraDropAt = kNever;
// Types the game makes a camera of but never switches on: such a camera stays inactive, and the
// view stays the game's own.
std::set<uint32_t> silentTypes;
// The camera switched on last: the one the game renders while RENDER_SCRIPT_CAMS is on.
int32_t shownCamera = 0;

int64_t frameNow() { return static_cast<int64_t>(scripts::frameIndex()); }

Character* characterOf(uint32_t id) {
    for (Character& c : characters)
        if (c.id == id) return &c;
    return nullptr;
}

Entity recordOf(const Character& c) {
    return Entity{kRecordTag | static_cast<uint64_t>(&c - characters + 1), kRecordWord};
}

Character* recordAt(const uint64_t* args, int count) {
    const Entity record = natives::entityAt(args, count, 0);
    if ((record.w0 >> 32) != (kRecordTag >> 32) || record.w1 != kRecordWord) return nullptr;
    const uint64_t index = record.w0 & 0xFFFFFFFFULL;
    return index >= 1 && index <= std::size(characters) ? &characters[index - 1] : nullptr;
}

world::Body* livePed(const Character& c) { return world::find(c.ped); }

// The character's ped from now on; the game no longer ties the one before to it.
void tie(Character& c, Entity ped) {
    if (world::Body* before = livePed(c); before && before->character == c.id) before->character = 0;
    c.ped = ped;
    if (world::Body* body = world::find(ped)) body->character = c.id;
}

// The lead the player isn't: Jason while the game's current player character is Lucia, else Lucia.
Character& otherLead() { return *characterOf(currentCharacter == kLucia ? kJason : kLucia); }

void answerRecord(uint64_t* result, const Character* c) {
    if (c) natives::answerEntity(result, recordOf(*c));
}

void recordOfCharacter(const uint64_t* args, int count, uint64_t* result) {
    const Character* c = characterOf(natives::u32At(args, count, 0));
    answerRecord(result, c && c->listed ? c : nullptr);
}

void createPersistent(const uint64_t* args, int count, uint64_t* result) {
    Character* c = characterOf(natives::u32At(args, count, 0));
    if (!c || !c->creatable) return;
    c->listed = true;
    answerRecord(result, c);
}

void recordValid(const uint64_t* args, int count, uint64_t* result) {
    const Character* c = recordAt(args, count);
    natives::answer32(result, c && c->valid ? 1 : 0);
}

void recordPed(const uint64_t* args, int count, uint64_t* result) {
    if (const Character* c = recordAt(args, count); c && livePed(*c)) natives::answerEntity(result, c->ped);
}

void recordDown(const uint64_t* args, int count, uint64_t* result) {
    const Character* c = recordAt(args, count);
    natives::answer32(result, c && c->down ? 1 : 0);
}

void revive(const uint64_t* args, int count, uint64_t*) {
    Character* c = recordAt(args, count);
    if (!c) return;
    c->down = false;
    if (world::Body* ped = livePed(*c)) {
        ped->dead = false;
        ped->health = ped->maxHealth;
    }
}

void bringIn(const uint64_t* args, int count, uint64_t*) {
    Character* c = recordAt(args, count);
    if (!c || livePed(*c) || c->bringInFrames == kNever || c->appearsAt != kNever) return;
    c->appearsAt = frameNow() + c->bringInFrames;
}

// The game never takes the player's own body out of the world.
void takeOut(const uint64_t* args, int count, uint64_t*) {
    Character* c = recordAt(args, count);
    if (!c) return;
    c->appearsAt = kNever;
    if (!c->dropsOnTakeOut || !livePed(*c) || c->ped == world::player()) return;
    sim_removeEntity(c->ped);
    c->ped = Entity{};
}

void characterHandle(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (body && body->character) natives::answerEntity(result, Entity{kCharacterHandleTag, body->character});
}

void characterOfHandle(const uint64_t* args, int count, uint64_t* result) {
    const Entity handle = natives::entityAt(args, count, 0);
    natives::answer32(result, handle.w0 == kCharacterHandleTag ? static_cast<uint32_t>(handle.w1) : 0);
}

void defaultModel(const uint64_t* args, int count, uint64_t* result) {
    const Character* c = characterOf(natives::u32At(args, count, 0));
    result[0] = c ? c->defaultModel : 0;
}

void playerCharacter(const uint64_t*, int, uint64_t* result) { natives::answer32(result, currentCharacter); }

void loadingScreen(const uint64_t*, int, uint64_t* result) {
    natives::answer32(result, scripts::frameIndex() < loadingUntil ? 1 : 0);
}

void switchUnderWay(const uint64_t*, int, uint64_t* result) {
    natives::answer32(result, scripts::frameIndex() < switchUntil ? 1 : 0);
}

// Player index, ped (two words), mode, 0, 0.
void giveControl(const uint64_t* args, int count, uint64_t*) {
    const uint32_t mode = natives::u32At(args, count, 3);
    const int frames = controlFrames[mode ? 1 : 0];
    pendingControl = natives::entityAt(args, count, 1);
    controlAt = frames == kNever ? kNever : frameNow() + frames;
}

void readyCheck(const uint64_t* args, int count, uint64_t* result) {
    natives::answer32(result, natives::bodyAt(args, count, 0) && ready ? 1 : 0);
}

void settleTest(const uint64_t* args, int count, uint64_t* result) {
    natives::answer32(result, natives::bodyAt(args, count, 0) && settles ? 1 : 0);
}

void populationType(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    natives::answer32(result, body ? body->populationType : 0);
}

void isVisible(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    natives::answer32(result, body && body->visible ? 1 : 0);
}

// Entity, on, on, 0.
void collision(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0)) body->collision = natives::u32At(args, count, 2) != 0;
}

// The address of a 16-byte copy of the handle.
void handBack(const uint64_t* args, int count, uint64_t*) {
    const uint64_t address = natives::wordAt(args, count, 0);
    if (!address) return;
    Entity ped;
    std::memcpy(&ped, reinterpret_cast<const void*>(address), sizeof ped);
    if (world::Body* body = world::find(ped)) {
        body->state.flags &= ~SIM_MISSION;
        ++handBacks;
    }
}

// Entity, position (two words), 1, 1, 0, -1.0.
void moveEntity(const uint64_t* args, int count, uint64_t*) {
    world::Body* body = natives::bodyAt(args, count, 0);
    if (!body) return;
    world::leaveVehicle(natives::entityAt(args, count, 0));
    Vec3 at = natives::vectorAt(args, count, 2);
    at.w = 0.0f;
    body->position = at;
}

void otherProtagonist(const uint64_t*, int, uint64_t* result) { natives::answer32(result, 0); }

void otherProtagonistPed(const uint64_t*, int, uint64_t* result) {
    if (const Character& c = otherLead(); livePed(c)) natives::answerEntity(result, c.ped);
}

void gameplayFov(const uint64_t*, int, uint64_t* result) { natives::answer32(result, natives::bitsOf(kGameplayFov)); }

Camera* cameraAt(const uint64_t* args, int count) {
    const auto found = cameras.find(static_cast<int32_t>(natives::u32At(args, count, 0)));
    return found == cameras.end() ? nullptr : &found->second;
}

// Type hash, 0; the handle, -1 when none was made.
void createCamera(const uint64_t* args, int count, uint64_t* result) {
    if (camerasRefused) {
        natives::answer32(result, static_cast<uint32_t>(-1));
        return;
    }
    Camera camera;
    camera.type = natives::u32At(args, count, 0);
    cameras[nextCamera] = camera;
    natives::answer32(result, static_cast<uint32_t>(nextCamera++));
    if (cameraDropFrames != kNever) cameraDropAt = frameNow() + cameraDropFrames;
}

// Camera, position (two words), 0.
void setCameraPosition(const uint64_t* args, int count, uint64_t*) {
    if (Camera* camera = cameraAt(args, count)) camera->position = natives::vectorAt(args, count, 1);
}

// Camera, rotation (two words), order, 0.
void setCameraRotation(const uint64_t* args, int count, uint64_t*) {
    if (Camera* camera = cameraAt(args, count)) camera->rotation = natives::vectorAt(args, count, 1);
}

void setCameraFov(const uint64_t* args, int count, uint64_t*) {
    if (Camera* camera = cameraAt(args, count)) camera->fov = natives::floatAt(args, count, 1);
}

void cameraActive(const uint64_t* args, int count, uint64_t* result) {
    const Camera* camera = cameraAt(args, count);
    natives::answer32(result, camera && camera->active ? 1 : 0);
}

void setCameraActive(const uint64_t* args, int count, uint64_t*) {
    Camera* camera = cameraAt(args, count);
    if (!camera) return;
    const int32_t id = static_cast<int32_t>(natives::u32At(args, count, 0));
    const bool on = natives::u32At(args, count, 1) != 0;
    if (on && silentTypes.count(camera->type)) return;
    camera->active = on;
    if (on) shownCamera = id;
}

void destroyCamera(const uint64_t* args, int count, uint64_t*) {
    cameras.erase(static_cast<int32_t>(natives::u32At(args, count, 0)));
}

// Nothing the sim keeps: the game's camera simply renders again once script cameras don't.
void gameCameraBack(const uint64_t*, int, uint64_t*) {}

// Position (two words), velocity (two words): where the world streams in; the sim streams it all.
void setFocus(const uint64_t*, int, uint64_t*) {}

// Render, ease, ease time, 1, 0, 0.
void renderScriptCams(const uint64_t* args, int count, uint64_t*) {
    renderingScriptCams = natives::u32At(args, count, 0) != 0;
}

void appear(Character& c) {
    c.appearsAt = kNever;
    const Entity player = world::player();
    const world::Body* playerBody = world::find(player);
    Vec3 at = c.spot;
    if (!c.spotSet && playerBody) {
        at = world::positionOf(*playerBody);
        at.x += kBesidePlayer;
    }
    tie(c, world::add(SIM_PED, c.spawnModel ? c.spawnModel : c.defaultModel, at, 0.0f));
    c.appearedAt = at;
    c.driftUntil = c.driftFrames ? frameNow() + c.driftFrames : kNever;
}

void drift(Character& c) {
    if (c.driftUntil == kNever) return;
    if (frameNow() >= c.driftUntil) {
        c.driftUntil = kNever;
        return;
    }
    if (world::Body* body = livePed(c)) {
        world::leaveVehicle(c.ped);
        body->position = c.appearedAt;
    }
}

}  // namespace

namespace story {

void beginFrame() {
    if (controlAt != kNever && frameNow() >= controlAt) {
        controlAt = kNever;
        if (const world::Body* body = world::find(pendingControl)) {
            world::setPlayer(pendingControl);
            if (body->character) currentCharacter = body->character;
        }
    }
    for (Character& c : characters) {
        if (c.appearsAt != kNever && frameNow() >= c.appearsAt) appear(c);
        drift(c);
    }
    if (cameraDropAt != kNever && frameNow() >= cameraDropAt) {
        cameraDropAt = kNever;
        for (auto& [id, camera] : cameras) camera.active = false;
    }
}

void reset() {
    characters[0] = Character{};
    characters[0].id = kJason;
    characters[1] = Character{};
    characters[1].id = kLucia;
    controlFrames[0] = controlFrames[1] = 2;
    pendingControl = Entity{};
    controlAt = kNever;
    currentCharacter = 0;
    loadingUntil = switchUntil = 0;
    ready = settles = true;
    handBacks = 0;
    cameras.clear();
    nextCamera = 1;
    renderingScriptCams = false;
    camerasRefused = false;
    cameraDropFrames = kNever;
    cameraDropAt = kNever;
    silentTypes.clear();
    shownCamera = 0;
}

bool renderedScriptCamera(Vec3* position) {
    if (!renderingScriptCams) return false;
    const auto shown = cameras.find(shownCamera);
    if (shown == cameras.end() || !shown->second.active) return false;
    *position = shown->second.position;
    return true;
}

}  // namespace story

namespace natives {

void registerStory() {
    add(kRecordOf, 1, recordOfCharacter);
    add(CREATE_PERSISTENT_CHARACTER, 1, createPersistent);
    add(kRecordValid, 2, recordValid);
    add(kRecordPed, 2, recordPed);
    add(kRecordDown, 2, recordDown);
    add(kRevive, 2, revive);
    add(kBringIn, 2, bringIn);
    add(kTakeOut, 2, takeOut);
    add(kCharacterHandle, 2, characterHandle);
    add(kCharacterOfHandle, 2, characterOfHandle);
    add(kDefaultModel, 1, defaultModel);
    add(kPlayerCharacter, 1, playerCharacter);
    add(kLoadingScreen, 0, loadingScreen);
    add(kSwitchUnderWay, 0, switchUnderWay);
    add(kGiveControl, 6, giveControl);
    add(kReadyCheck, 2, readyCheck);
    add(kSettleTest, 2, settleTest);
    add(kPopulationType, 2, populationType);
    add(kIsVisible, 2, isVisible);
    add(kCollision, 5, collision);
    add(kHandBack, 1, handBack);
    add(kMoveEntity, 8, moveEntity);
    add(kOtherProtagonist, 0, otherProtagonist);
    add(kOtherProtagonistPed, 0, otherProtagonistPed);
    add(kGameplayCameraFov, 0, gameplayFov);
    add(CREATE_CAMERA, 2, createCamera);
    add(kSetCameraPosition, 4, setCameraPosition);
    add(kSetCameraRotation, 5, setCameraRotation);
    add(kSetCameraFov, 2, setCameraFov);
    add(kCameraActive, 1, cameraActive);
    add(kSetCameraActive, 2, setCameraActive);
    add(kDestroyCamera, 2, destroyCamera);
    add(RENDER_SCRIPT_CAMS, 6, renderScriptCams);
    add(kGameCameraBack, 0, gameCameraBack);
    add(kSetFocus, 4, setFocus);
}

}  // namespace natives

SIM_API void sim_setStoryPed(uint32_t character, Entity ped) {
    if (Character* c = characterOf(character)) tie(*c, ped);
}

SIM_API void sim_setOtherProtagonist(Entity ped) { tie(otherLead(), ped); }

SIM_API Entity sim_storyPed(uint32_t character) {
    const Character* c = characterOf(character);
    return c && livePed(*c) ? c->ped : Entity{};
}

SIM_API void sim_setStoryRecord(uint32_t character, int listed, int creatable, int valid, int down) {
    if (Character* c = characterOf(character)) {
        c->listed = listed != 0;
        c->creatable = creatable != 0;
        c->valid = valid != 0;
        c->down = down != 0;
    }
}

SIM_API void sim_setStoryModels(uint32_t character, ModelKey defaultModel, ModelKey spawnModel) {
    if (Character* c = characterOf(character)) {
        c->defaultModel = defaultModel;
        c->spawnModel = spawnModel;
    }
}

SIM_API void sim_setStoryBringIn(uint32_t character, int frames, const Vec3* at, int dropsOnTakeOut) {
    if (Character* c = characterOf(character)) {
        c->bringInFrames = frames < 0 ? kNever : frames;
        c->spotSet = at != nullptr;
        if (at) c->spot = *at;
        c->dropsOnTakeOut = dropsOnTakeOut != 0;
    }
}

SIM_API int sim_storyRecordDown(uint32_t character) {
    const Character* c = characterOf(character);
    return c && c->down ? 1 : 0;
}

SIM_API void sim_setControlFrames(int mode, int frames) {
    if (mode >= 0 && mode < kModes) controlFrames[mode] = frames < 0 ? kNever : frames;
}

SIM_API void sim_setPlayerCharacter(uint32_t character) { currentCharacter = character; }

SIM_API void sim_givePlayerPed(Entity ped) {
    world::setPlayer(ped);
    if (const world::Body* body = world::find(ped); body && body->character) currentCharacter = body->character;
}

SIM_API void sim_setLoadingScreen(int frames) { loadingUntil = scripts::frameIndex() + static_cast<uint64_t>(frames); }

SIM_API void sim_setCharacterSwitch(int frames) { switchUntil = scripts::frameIndex() + static_cast<uint64_t>(frames); }

SIM_API void sim_setReadyChecks(int readyCheck, int settleTest) {
    ready = readyCheck != 0;
    settles = settleTest != 0;
}

SIM_API int sim_setPedCharacter(Entity ped, uint32_t character) {
    world::Body* body = world::find(ped);
    if (!body) return 0;
    body->character = character;
    return 1;
}

SIM_API int sim_setPopulationType(Entity ped, uint32_t type) {
    world::Body* body = world::find(ped);
    if (!body) return 0;
    body->populationType = type;
    return 1;
}

SIM_API int sim_entityFrozen(Entity entity) {
    const world::Body* body = world::find(entity);
    return body && body->vitals.frozen ? 1 : 0;
}

SIM_API int sim_entityCollision(Entity entity) {
    const world::Body* body = world::find(entity);
    return body && body->collision ? 1 : 0;
}

SIM_API uint64_t sim_handBackCount() { return handBacks; }

SIM_API void sim_setStoryDrift(uint32_t character, int frames) {
    if (Character* c = characterOf(character)) c->driftFrames = frames > 0 ? frames : 0;
}

SIM_API int sim_scriptCameraCount() { return static_cast<int>(cameras.size()); }

SIM_API int sim_renderingScriptCams() { return renderingScriptCams ? 1 : 0; }

SIM_API void sim_setScriptCameras(int refused, int dropAfterFrames) {
    camerasRefused = refused != 0;
    cameraDropFrames = dropAfterFrames < 0 ? kNever : dropAfterFrames;
}

SIM_API int sim_liveEntities(Entity* out, int max) {
    const std::vector<Entity> live = world::liveEntities();
    const int n = static_cast<int>(live.size());
    for (int i = 0; i < n && i < max && out; ++i) out[i] = live[static_cast<size_t>(i)];
    return n;
}

SIM_API void sim_setCameraTypeRenders(uint32_t type, int renders) {
    if (renders)
        silentTypes.erase(type);
    else
        silentTypes.insert(type);
}

SIM_API int sim_scriptCamera(int32_t handle, SimScriptCamera* out) {
    const auto found = cameras.find(handle);
    if (found == cameras.end()) return 0;
    if (out) {
        out->type = found->second.type;
        out->position = found->second.position;
        out->rotation = found->second.rotation;
        out->fov = found->second.fov;
        out->active = found->second.active ? 1 : 0;
    }
    return 1;
}
