// The speedometer and Vehicle Jump in the real plug-in, driven with keys: the speedometer drawn at each
// of its places with the speed in the drawn frame, the measured speed taking over from a broken game
// speed, its page's rows saving settings.ini; the jump key kicking the car up once a second and
// refusing aircraft and the player on foot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr DWORD kJumpKey = 'J';
constexpr ModelKey kCar = 0x7DA1D5000000E001ULL;
constexpr ModelKey kHeli = 0x7DA1D5000000E002ULL;
constexpr char kVehicles[] =
    "Sports|e2eaidcar|0x7DA1D5000000E001|title=Aid Car\n"
    "Helicopters|e2eaidheli|0x7DA1D5000000E002\n";
constexpr float kBoxWidth = 0.17f / (1920.0f / 1080.0f);

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;

void start(const char* name, const std::string& settings) {
    folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", settings);
    session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt", kVehicles);
    ASSERT_NE(session::start(folder), nullptr);
}

// The player drives a car the game moves at that speed along +y.
Entity driveCar(ModelKey model, float speed) {
    sim_addModel(model, SIM_VEHICLE, 0, 0);
    const Vec3 at{0, 0, sim_groundHeight(), 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, model, &at, 0);
    EXPECT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    const Vec3 velocity{0, speed, 0, 0};
    EXPECT_TRUE(sim_setVehicleMoving(car, &velocity));
    return car;
}

// The one way to the Speedometer page from the closed menu.
void openSpeedometerPage() { session::openPage({"Vehicle", "Speedometer"}); }

// The text drawn in the last frame, null when none.
const SimDraw* drawnText(const std::string& text) {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* item = sim_draw(i);
        if (item->kind == SIM_DRAW_TEXT && text == item->text) return item;
    }
    return nullptr;
}

// The white speed number of the last frame (its shadow is drawn first, in black).
const SimDraw* drawnNumber(const std::string& text) {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* item = sim_draw(i);
        if (item->kind == SIM_DRAW_TEXT && text == item->text && item->rgba == 0xFFFFFFFFu) return item;
    }
    return nullptr;
}

// The speedometer's box of the last frame, null when none.
const SimDraw* drawnBox() {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* item = sim_draw(i);
        if (item->kind == SIM_DRAW_RECT && item->rgba == 0x0A0713C8u) return item;
    }
    return nullptr;
}

float heightOf(const Entity& entity) {
    Vec3 at{};
    sim_entityPosition(entity, &at);
    return at.z;
}

TEST(DrivingAidsE2E, TheSpeedometerIsDrawnAtEachOfItsPlacesWithTheSpeedInTheFrame) {
    struct Case {
        int position;
        float boxX, boxY;
    } const cases[] = {
        {0, 1.0f - kBoxWidth - 0.03f / (1920.0f / 1080.0f), 0.851f},
        {1, 0.5f - kBoxWidth / 2, 0.866f},
        {2, 1.0f - kBoxWidth - 0.03f / (1920.0f / 1080.0f), 0.05f},
    };
    for (const Case& c : cases) {
        start("speedometer_places", "speedo_on=1\nspeedo_units=mph\nspeedo_pos=" + std::to_string(c.position) + "\n");
        driveCar(kCar, 20.0f);  // 44.7 mph
        sim_runFrames(90);
        const SimDraw* number = drawnNumber("45");
        ASSERT_NE(number, nullptr) << "position " << c.position;
        EXPECT_NEAR(number->x, c.boxX + 0.6f * kBoxWidth, 0.002f) << "position " << c.position;
        const SimDraw* box = drawnBox();
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->x, c.boxX, 0.002f) << "position " << c.position;
        EXPECT_NEAR(box->y, c.boxY, 0.002f) << "position " << c.position;
        EXPECT_EQ(number->align, 2);
        EXPECT_NE(drawnText("MPH"), nullptr);
        EXPECT_NE(drawnText("PEAK 45"), nullptr);
    }
}

TEST(DrivingAidsE2E, TheDrawnSpeedIsRemadeAtMostTenTimesASecond) {
    start("speedometer_texts", "speedo_on=1\nspeedo_units=mph\nspeedo_pos=0\n");
    const Entity car = driveCar(kCar, 0.0f);
    sim_runFrames(30);
    const Vec3 velocity{0, 20.0f, 0, 0};
    ASSERT_TRUE(sim_setVehicleMoving(car, &velocity));
    // The shown speed eases up over these frames; the drawn number follows it in steps of 0.1 s.
    std::string held;
    int heldFor = 0;
    bool sawChange = false;  // the first change ends a run held since before the first frame here
    for (int frame = 0; frame < 60; ++frame) {
        sim_runFrames(1);
        // The number is the white text drawn straight after its black shadow.
        const SimDraw* number = nullptr;
        for (int i = 1; i < sim_drawCount() && !number; ++i)
            if (sim_draw(i)->kind == SIM_DRAW_TEXT && sim_draw(i)->rgba == 0xFFFFFFFFu &&
                sim_draw(i - 1)->rgba == 0x000000B0u && std::string(sim_draw(i)->text) == sim_draw(i - 1)->text)
                number = sim_draw(i);
        ASSERT_NE(number, nullptr) << "frame " << frame;
        if (number->text == held) {
            ++heldFor;
            continue;
        }
        if (sawChange) {
            EXPECT_GE(heldFor, 5) << held << " then " << number->text << " at frame " << frame;
        }
        sawChange = !held.empty();
        held = number->text;
        heldFor = 1;
    }
    EXPECT_EQ(held, "45");
}

TEST(DrivingAidsE2E, TheMeasuredSpeedTakesOverFromABrokenGameSpeedAfterASecond) {
    start("speedometer_broken", "speedo_on=1\nspeedo_units=km/h\nspeedo_pos=0\n");
    const Entity car = driveCar(kCar, 20.0f);  // 72 km/h
    sim_setVehicleSpeedReading(car, 1, NAN);
    sim_runFrames(40);
    EXPECT_NE(drawnNumber("0"), nullptr);
    EXPECT_EQ(drawnNumber("72"), nullptr);
    sim_runFrames(80);
    EXPECT_NE(drawnNumber("72"), nullptr);
    EXPECT_EQ(session::logCount("speedometer: the game's speed reads nan while Aid Car moves at 20.00 m/s; showing "
                                "the measured speed"),
              1);
    sim_runFrames(60);
    EXPECT_EQ(session::logCount("showing the measured speed"), 1);
}

TEST(DrivingAidsE2E, TheSpeedometerPageSwitchesItAndSavesItsPlaceAndUnits) {
    start("speedometer_page", "");
    driveCar(kCar, 20.0f);
    openSpeedometerPage();
    session::choose(kKeys, "Show Speedometer");
    ASSERT_TRUE(session::goToRow(kKeys, "Units"));
    keypress::tap(kKeys, VK_RIGHT);
    ASSERT_TRUE(session::goToRow(kKeys, "Position"));
    keypress::tap(kKeys, VK_RIGHT, 2);
    const std::string saved =
        session::readFileOnceItHolds(folder, L"mods\\Quorvane\\settings.ini", "speedo_pos=2\n");
    EXPECT_NE(saved.find("speedo_on=1\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("speedo_units=km/h\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("speedo_pos=2\n"), std::string::npos) << saved;
    sim_runFrames(60);
    EXPECT_EQ(session::drawnValue("Peak Speed"), "72 km/h");
    session::choose(kKeys, "Reset Peak Speed");
    EXPECT_EQ(session::notified("Peak speed reset"), 1);
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(10);
    ASSERT_NE(drawnNumber("72"), nullptr);
    ASSERT_NE(drawnBox(), nullptr);
    EXPECT_NEAR(drawnBox()->y, 0.05f, 0.002f);
}

TEST(DrivingAidsE2E, TheJumpKeyKicksTheCarUpOnceASecond) {
    start("vehicle_jump", "vehicle_jump_key=J\n");
    const Entity car = driveCar(kCar, 10.0f);
    sim_runFrames(5);
    const float ground = heightOf(car);
    keypress::tap(kKeys, kJumpKey);
    float highest = ground;
    for (int i = 0; i < 30; ++i) {
        sim_runFrames(1);
        highest = std::max(highest, heightOf(car));
    }
    keypress::tap(kKeys, kJumpKey);  // in the air, within the second: nothing, and nothing said
    for (int i = 0; i < 60; ++i) {
        sim_runFrames(1);
        highest = std::max(highest, heightOf(car));
    }
    EXPECT_NEAR(highest - ground, 3.0f, 0.15f);
    EXPECT_EQ(session::logCount("vjump: 3.0 m asked, rose "), 1);
    EXPECT_EQ(session::logCount("(kick 7.67 m/s, 0.00 m/s added after it; at the top)"), 1);
    for (const std::string& shown : session::notifications())
        EXPECT_EQ(shown.find("Vehicle Jump"), std::string::npos) << shown;
    sim_runFrames(60);  // landed, and the second is long past
    keypress::tap(kKeys, kJumpKey);
    sim_runFrames(60);
    EXPECT_EQ(session::logCount("vjump: 3.0 m asked"), 2);
}

TEST(DrivingAidsE2E, TheJumpKeyRefusesAircraftAndThePlayerOnFootWithAReason) {
    start("vehicle_jump_refused", "vehicle_jump_key=J\n");
    keypress::tap(kKeys, kJumpKey);
    EXPECT_EQ(session::notified("Vehicle Jump: get in a vehicle first"), 1);
    const Entity heli = driveCar(kHeli, 0.0f);
    keypress::tap(kKeys, kJumpKey);
    EXPECT_EQ(session::notified("Vehicle Jump: not on boats, aircraft or trailers"), 1);
    sim_runFrames(30);
    EXPECT_EQ(heightOf(heli), sim_groundHeight());
}

}  // namespace
