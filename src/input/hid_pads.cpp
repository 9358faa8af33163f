// The HID pad reader. Sections: report decoding; shared state; the reader thread's own state;
// opening and closing devices; reading; the operations.
#include "input/hid_pads.h"

#include <windows.h>
#include <setupapi.h>
// mingw's HID headers declare the calls without C linkage.
extern "C" {
#include <hidsdi.h>
}
#include <xinput.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/guard.h"
#include "core/instance.h"
#include "core/log.h"
#include "core/text.h"
#include "input/emulated_pad.h"
#include "input/thread_start.h"

namespace {

using XInputGetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

// The reader ends this long after the last menu poll.
constexpr uint64_t kIdleEndMs = 3000;
constexpr uint64_t kDiscoveryMs = 5000;
constexpr uint64_t kXInputCheckMs = 30000;
constexpr DWORD kReadWaitMs = 20;
// How long the detach waits for the reader's sign: a pass ends within its 20 ms wait, the devices'
// reads are cancelled, and what is left is the thread's return.
constexpr DWORD kLeaveWaitMs = 1000;
constexpr DWORD kIdleWaitMs = 50;
constexpr size_t kMostOnceKeys = 64;
constexpr size_t kMostIgnoredPaths = 512;
constexpr size_t kDefaultReportBytes = 128;
// The DualSense's USB input report length; over Bluetooth its short report 0x01 is in DualShock 4 order.
constexpr size_t kDualSenseUsbReportBytes = 64;
constexpr DWORD kXInputUsers = 4;
constexpr USAGE kUsagePageGenericDesktop = 0x01;
constexpr USAGE kUsageJoystick = 0x04;
constexpr USAGE kUsageGamePad = 0x05;
constexpr uint16_t kVendorSony = 0x054C;
constexpr uint16_t kVendorNintendo = 0x057E;

struct DeviceId {
    uint16_t vendor;
    uint16_t product;
    int kind;
};
constexpr DeviceId kKnownPads[] = {
    {kVendorSony, 0x05C4, pads::kDualShock4},   {kVendorSony, 0x09CC, pads::kDualShock4},
    {kVendorSony, 0x0BA0, pads::kDualShock4},   {kVendorSony, 0x0CE6, pads::kDualSense},
    {kVendorSony, 0x0DF2, pads::kDualSense},    {kVendorNintendo, 0x2009, pads::kSwitchPro},
};

// ---- report decoding ----------------------------------------------------------------------------

struct BitMap {
    uint8_t mask;
    uint16_t button;
};

// The hat's eight directions, clockwise from up, as d-pad bits; 8 and above is released.
constexpr uint16_t kHatBits[8] = {
    XINPUT_GAMEPAD_DPAD_UP,
    XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT,
    XINPUT_GAMEPAD_DPAD_RIGHT,
    XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_RIGHT,
    XINPUT_GAMEPAD_DPAD_DOWN,
    XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT,
    XINPUT_GAMEPAD_DPAD_LEFT,
    XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_LEFT,
};
// The hat byte's high half: Square, Cross, Circle, Triangle.
constexpr BitMap kSonyFace[] = {
    {0x10, XINPUT_GAMEPAD_X}, {0x20, XINPUT_GAMEPAD_A}, {0x40, XINPUT_GAMEPAD_B}, {0x80, XINPUT_GAMEPAD_Y}};
// L1, R1, Share/Create, Options, L3, R3; the digital L2 and R2 bits are left out, the triggers' values say it.
constexpr BitMap kSonyShoulder[] = {
    {0x01, XINPUT_GAMEPAD_LEFT_SHOULDER}, {0x02, XINPUT_GAMEPAD_RIGHT_SHOULDER}, {0x10, XINPUT_GAMEPAD_BACK},
    {0x20, XINPUT_GAMEPAD_START},         {0x40, XINPUT_GAMEPAD_LEFT_THUMB},     {0x80, XINPUT_GAMEPAD_RIGHT_THUMB}};
// The Switch Pro's buttons by position, so its bottom button (B) is A.
constexpr BitMap kSwitchRight[] = {{0x01, XINPUT_GAMEPAD_X},
                                   {0x02, XINPUT_GAMEPAD_Y},
                                   {0x04, XINPUT_GAMEPAD_A},
                                   {0x08, XINPUT_GAMEPAD_B},
                                   {0x40, XINPUT_GAMEPAD_RIGHT_SHOULDER}};
constexpr BitMap kSwitchShared[] = {{0x01, XINPUT_GAMEPAD_BACK},
                                    {0x02, XINPUT_GAMEPAD_START},
                                    {0x04, XINPUT_GAMEPAD_RIGHT_THUMB},
                                    {0x08, XINPUT_GAMEPAD_LEFT_THUMB}};
constexpr BitMap kSwitchLeft[] = {{0x01, XINPUT_GAMEPAD_DPAD_DOWN},
                                  {0x02, XINPUT_GAMEPAD_DPAD_UP},
                                  {0x04, XINPUT_GAMEPAD_DPAD_RIGHT},
                                  {0x08, XINPUT_GAMEPAD_DPAD_LEFT},
                                  {0x40, XINPUT_GAMEPAD_LEFT_SHOULDER}};
constexpr BitMap kSwitchSimpleFirst[] = {{0x01, XINPUT_GAMEPAD_A},
                                         {0x02, XINPUT_GAMEPAD_B},
                                         {0x04, XINPUT_GAMEPAD_X},
                                         {0x08, XINPUT_GAMEPAD_Y},
                                         {0x10, XINPUT_GAMEPAD_LEFT_SHOULDER},
                                         {0x20, XINPUT_GAMEPAD_RIGHT_SHOULDER}};
constexpr BitMap kSwitchSimpleSecond[] = {{0x01, XINPUT_GAMEPAD_BACK},
                                          {0x02, XINPUT_GAMEPAD_START},
                                          {0x04, XINPUT_GAMEPAD_LEFT_THUMB},
                                          {0x08, XINPUT_GAMEPAD_RIGHT_THUMB}};
constexpr uint8_t kSwitchZR = 0x80, kSwitchZL = 0x80;
constexpr uint8_t kSwitchSimpleZL = 0x40, kSwitchSimpleZR = 0x80;
constexpr uint8_t kTriggerFull = 255;

template <size_t N>
uint16_t bitsOf(uint8_t byte, const BitMap (&map)[N]) {
    uint16_t bits = 0;
    for (const BitMap& row : map)
        if (byte & row.mask) bits |= row.button;
    return bits;
}

uint16_t hatBits(uint8_t byte) {
    const unsigned hat = byte & 0x0F;
    return hat < 8 ? kHatBits[hat] : 0;
}

int16_t clampAxis(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// The HID axes grow downwards; ours grow upwards.
int16_t byteAxis(uint8_t v) { return clampAxis(v * 257 - 32768); }
int16_t byteAxisFlipped(uint8_t v) { return clampAxis(32767 - v * 257); }

struct SonyOrder {
    int leftTrigger, rightTrigger, hat, shoulder;
};
constexpr SonyOrder kDs4Order = {7, 8, 4, 5};
constexpr SonyOrder kDualSenseOrder = {4, 5, 7, 8};

void decodeSonyBody(const uint8_t* body, const SonyOrder& order, pads::PadState& out) {
    out = pads::PadState{};
    out.thumbLX = byteAxis(body[0]);
    out.thumbLY = byteAxisFlipped(body[1]);
    out.thumbRX = byteAxis(body[2]);
    out.thumbRY = byteAxisFlipped(body[3]);
    out.leftTrigger = body[order.leftTrigger];
    out.rightTrigger = body[order.rightTrigger];
    const uint8_t hat = body[order.hat];
    out.buttons = static_cast<uint16_t>(hatBits(hat) | bitsOf(hat, kSonyFace) | bitsOf(body[order.shoulder], kSonyShoulder));
}

void decodeDs4Layout(const uint8_t* body, pads::PadState& out) { decodeSonyBody(body, kDs4Order, out); }

void decodeDualSenseLayout(const uint8_t* body, pads::PadState& out) { decodeSonyBody(body, kDualSenseOrder, out); }

int16_t twelveBitAxis(int v) { return clampAxis((v - 2048) * 16); }

void decodeSwitchFull(const uint8_t* r, pads::PadState& out) {
    out = pads::PadState{};
    out.buttons = static_cast<uint16_t>(bitsOf(r[3], kSwitchRight) | bitsOf(r[4], kSwitchShared) | bitsOf(r[5], kSwitchLeft));
    out.rightTrigger = (r[3] & kSwitchZR) ? kTriggerFull : 0;
    out.leftTrigger = (r[5] & kSwitchZL) ? kTriggerFull : 0;
    out.thumbLX = twelveBitAxis(r[6] | ((r[7] & 0x0F) << 8));
    out.thumbLY = twelveBitAxis((r[7] >> 4) | (r[8] << 4));
    out.thumbRX = twelveBitAxis(r[9] | ((r[10] & 0x0F) << 8));
    out.thumbRY = twelveBitAxis((r[10] >> 4) | (r[11] << 4));
}

int littleEndian16(const uint8_t* at) { return at[0] | (at[1] << 8); }

void decodeSwitchSimple(const uint8_t* r, pads::PadState& out) {
    out = pads::PadState{};
    out.buttons =
        static_cast<uint16_t>(bitsOf(r[1], kSwitchSimpleFirst) | bitsOf(r[2], kSwitchSimpleSecond) | hatBits(r[3]));
    out.leftTrigger = (r[1] & kSwitchSimpleZL) ? kTriggerFull : 0;
    out.rightTrigger = (r[1] & kSwitchSimpleZR) ? kTriggerFull : 0;
    out.thumbLX = clampAxis(littleEndian16(r + 4) - 32768);
    out.thumbLY = clampAxis(32767 - littleEndian16(r + 6));
    out.thumbRX = clampAxis(littleEndian16(r + 8) - 32768);
    out.thumbRY = clampAxis(32767 - littleEndian16(r + 10));
}

// ---- shared state -------------------------------------------------------------------------------

// Under the pads mutex.
std::vector<hid_pads::PadReport> reports;
std::vector<std::string> onceKeys;

std::atomic<uint64_t> heartbeat{0};
std::atomic<bool> running{false};
std::atomic<bool> stopRequested{false};
std::atomic<bool> startFailed{false};
std::atomic<int> openCount{0};
std::atomic<bool> xinputConnected{false};
std::atomic<XInputGetStateFn> realXInputGetState{nullptr};
// Set with the stop request, so that a waiting reader ends at once instead of after its wait. Made
// before the first start; kept for the run.
HANDLE stopEvent = nullptr;

// The reader's thread, set off outside this module's image: the starting UI script's, and the
// detach's once scripts no longer run. It holds no reference on the module, so the hook's FreeLibrary
// unmaps it at once and the next copy loads fresh; the detach waits for its sign of leaving instead.
thread_start::Thread life;

// ---- the reader thread's own state --------------------------------------------------------------

struct HidDevice {
    std::wstring path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED overlapped{};
    std::vector<uint8_t> buffer;
    bool pending = false;
    int kind = 0;
    int id = 0;
};

struct Reader {
    // Each device stays where it is while a read into its OVERLAPPED is outstanding.
    std::vector<std::unique_ptr<HidDevice>> devices;
    std::vector<std::wstring> ignored;
    std::vector<std::wstring> lastPaths;
    uint64_t nextDiscovery = 0;
    uint64_t nextXInputCheck = 0;
    bool discovered = false;
};

int nextDeviceId = 1;

// A key never seen before. With the list full nothing counts as new: a text said once stays said,
// rather than coming back at every discovery.
bool firstTimeFor(const std::string& key) {
    std::lock_guard<std::mutex> hold(pads::padsMutex());
    if (onceKeys.size() >= kMostOnceKeys) return false;
    if (std::find(onceKeys.begin(), onceKeys.end(), key) != onceKeys.end()) return false;
    onceKeys.push_back(key);
    return true;
}

void storeReport(const HidDevice& device, const pads::PadState& state) {
    const uint64_t now = GetTickCount64();
    std::lock_guard<std::mutex> hold(pads::padsMutex());
    for (hid_pads::PadReport& report : reports)
        if (report.device == device.id) {
            report.kind = device.kind;
            report.state = state;
            report.tick = now;
            return;
        }
    reports.push_back({device.id, device.kind, state, now});
}

// ---- opening and closing devices ----------------------------------------------------------------

void closeHidDevice(HidDevice& device) {
    {
        std::lock_guard<std::mutex> hold(pads::padsMutex());
        reports.erase(std::remove_if(reports.begin(), reports.end(),
                                     [&](const hid_pads::PadReport& report) { return report.device == device.id; }),
                      reports.end());
    }
    if (device.handle != INVALID_HANDLE_VALUE) {
        if (device.pending) {
            CancelIoEx(device.handle, &device.overlapped);
            DWORD bytes = 0;
            GetOverlappedResult(device.handle, &device.overlapped, &bytes, TRUE);
        }
        CloseHandle(device.handle);
    }
    if (device.event) CloseHandle(device.event);
    device.handle = INVALID_HANDLE_VALUE;
    device.event = nullptr;
    device.pending = false;
}

void disconnect(HidDevice& device) {
    pads::queueMessage(util::formatPlain("pads: %s disconnected", pads::padKindName(device.kind)));
    closeHidDevice(device);
}

bool isOpenPath(const Reader& reader, const std::wstring& path) {
    for (const auto& device : reader.devices)
        if (device->handle != INVALID_HANDLE_VALUE && device->path == path) return true;
    return false;
}

bool isBluetoothPath(const std::wstring& path) {
    const std::string lower = util::toLower(util::toUtf8(path));
    return lower.find("00001124-0000-1000-8000-00805f9b34fb") != std::string::npos ||
           lower.find("bthledevice") != std::string::npos;
}

// Probes one interface without access rights and opens it for reading when it is a pad we know.
void considerInterface(Reader& reader, const std::wstring& path) {
    if (isOpenPath(reader, path)) return;
    if (std::find(reader.ignored.begin(), reader.ignored.end(), path) != reader.ignored.end()) return;
    HANDLE probe = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    const bool gotAttributes = HidD_GetAttributes(probe, &attributes) != FALSE;
    const int kind = gotAttributes ? hid_pads::kindOfDevice(attributes.VendorID, attributes.ProductID) : 0;
    bool gotCaps = false, isPad = false;
    size_t reportBytes = 0;
    if (kind != 0) {
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        if (HidD_GetPreparsedData(probe, &preparsed)) {
            HIDP_CAPS caps{};
            if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
                gotCaps = true;
                isPad = caps.UsagePage == kUsagePageGenericDesktop &&
                        (caps.Usage == kUsageJoystick || caps.Usage == kUsageGamePad);
                reportBytes = caps.InputReportByteLength;
            }
            HidD_FreePreparsedData(preparsed);
        }
    }
    CloseHandle(probe);
    if (!isPad) {
        // An interface that answered and is no pad is never probed again; one that didn't answer is.
        if (gotAttributes && (kind == 0 || gotCaps) && reader.ignored.size() < kMostIgnoredPaths)
            reader.ignored.push_back(path);
        return;
    }
    const std::string name = util::toUtf8(path);
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (firstTimeFor("x" + name))
            pads::queueMessage(util::formatPlain(
                "pads: a %s is connected but can't be opened for reading (hidden by HidHide, or held by another "
                "program): it reaches the menu if a remapper shows it as an Xbox pad",
                pads::padKindName(kind)));
        return;
    }
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
        CloseHandle(handle);
        return;
    }
    auto device = std::make_unique<HidDevice>();
    device->path = path;
    device->handle = handle;
    device->event = event;
    device->buffer.assign(reportBytes ? reportBytes : kDefaultReportBytes, 0);
    device->kind = kind;
    device->id = nextDeviceId++;
    if (firstTimeFor("o" + name))
        pads::queueMessage(util::formatPlain("pads: %s (%s) read for the menu by Quorvane itself (HID, read only)",
                                             pads::padKindName(kind), isBluetoothPath(path) ? "Bluetooth" : "USB"));
    reader.devices.push_back(std::move(device));
}

// One discovery pass; true when the set of HID interfaces changed since the last one.
bool enumerateHidPads(Reader& reader) {
    GUID guid;
    HidD_GetHidGuid(&guid);
    std::vector<std::wstring> paths;
    HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set != INVALID_HANDLE_VALUE) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data); ++index) {
            DWORD required = 0;
            SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &required, nullptr);
            if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
            std::vector<uint64_t> storage((required + sizeof(uint64_t) - 1) / sizeof(uint64_t));
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
            detail->cbSize = sizeof *detail;
            if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, required, nullptr, nullptr)) continue;
            paths.emplace_back(detail->DevicePath);
            considerInterface(reader, paths.back());
        }
        SetupDiDestroyDeviceInfoList(set);
    }
    std::sort(paths.begin(), paths.end());
    const bool changed = paths != reader.lastPaths;
    reader.lastPaths = std::move(paths);
    return changed;
}

// ---- reading ------------------------------------------------------------------------------------

void startReads(Reader& reader) {
    for (auto& device : reader.devices) {
        if (device->handle == INVALID_HANDLE_VALUE || device->pending) continue;
        ResetEvent(device->event);
        device->overlapped = OVERLAPPED{};
        device->overlapped.hEvent = device->event;
        if (ReadFile(device->handle, device->buffer.data(), static_cast<DWORD>(device->buffer.size()), nullptr,
                     &device->overlapped) ||
            GetLastError() == ERROR_IO_PENDING)
            device->pending = true;
        else
            disconnect(*device);
    }
}

// The stop event is waited on with the reads, so the detach's wait for the reader is never a read's.
void waitForReports(const Reader& reader) {
    HANDLE events[MAXIMUM_WAIT_OBJECTS];
    events[0] = stopEvent;
    DWORD count = 1;
    bool anyOpen = false;
    for (const auto& device : reader.devices) {
        if (device->handle == INVALID_HANDLE_VALUE) continue;
        anyOpen = true;
        if (device->pending && count < MAXIMUM_WAIT_OBJECTS) events[count++] = device->event;
    }
    WaitForMultipleObjects(count, events, FALSE, anyOpen && count > 1 ? kReadWaitMs : kIdleWaitMs);
}

void finishReads(Reader& reader) {
    for (auto& device : reader.devices) {
        if (device->handle == INVALID_HANDLE_VALUE || !device->pending) continue;
        DWORD bytes = 0;
        if (GetOverlappedResult(device->handle, &device->overlapped, &bytes, FALSE)) {
            device->pending = false;
            pads::PadState state;
            if (hid_pads::decodeReport(device->kind, device->buffer.size(), device->buffer.data(), bytes, state))
                storeReport(*device, state);
        } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
            device->pending = false;
            disconnect(*device);
        }
    }
    reader.devices.erase(std::remove_if(reader.devices.begin(), reader.devices.end(),
                                        [](const auto& device) { return device->handle == INVALID_HANDLE_VALUE; }),
                         reader.devices.end());
    openCount = static_cast<int>(reader.devices.size());
}

void checkXInput() {
    const XInputGetStateFn getState = realXInputGetState.load();
    if (!getState) return;
    bool connected = false;
    for (DWORD user = 0; user < kXInputUsers && !connected; ++user) {
        XINPUT_STATE state{};
        connected = getState(user, &state) == ERROR_SUCCESS;
    }
    xinputConnected = connected;
}

void readerLoop(Reader& reader) {
    while (!stopRequested) {
        const uint64_t now = GetTickCount64();
        // A shown emulated pad needs its feed while this copy owns the game, menu or not.
        if (now > heartbeat.load() + kIdleEndMs && !(emulated_pad::emulatedPadShown() && !instance::otherCopyOwns())) break;
        if (!reader.discovered || now >= reader.nextDiscovery) {
            reader.discovered = true;
            reader.nextDiscovery = now + kDiscoveryMs;
            if (enumerateHidPads(reader)) reader.nextXInputCheck = now;
        }
        startReads(reader);
        waitForReports(reader);
        if (stopRequested) break;
        finishReads(reader);
        emulated_pad::feedEmulatedPad(GetTickCount64());
        if (now >= reader.nextXInputCheck) {
            reader.nextXInputCheck = now + kXInputCheckMs;
            checkXInput();
        }
    }
}

// The reader thread's whole work. Nothing here takes the loader lock once a stop is asked for (the
// detach that asks holds it).
void readerWork() {
    // Owning objects live outside the guard: a fault abandons the loop's frames without unwinding.
    {
        Reader reader;
        guard::Fault fault;
        if (!guard::run([&reader] { readerLoop(reader); }, &fault))
            pads::queueMessage(util::formatPlain(
                "pads: the HID reader stopped (exception 0x%08lX); pads read through RiriVode still work",
                static_cast<unsigned long>(fault.code)));
        for (auto& device : reader.devices) closeHidDevice(*device);
        reader.devices.clear();
    }
    openCount = 0;
    {
        std::lock_guard<std::mutex> hold(pads::padsMutex());
        reports.clear();
    }
    running = false;
}

void startReader() {
    // The one before cleared its running flag and is on its last instructions.
    if (life.handle && thread_start::finish(life, kLeaveWaitMs) == thread_start::Finished::kStillIn) return;
    if (!stopEvent) stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    running = true;
    if (!stopEvent || !thread_start::start(readerWork, life)) {
        running = false;
        startFailed = true;
    }
}

int familyOf(int kind) { return kind == pads::kSwitchPro ? pads::kFamilySwitch : pads::kFamilyPlayStation; }

}  // namespace

// ---- the operations -----------------------------------------------------------------------------

namespace hid_pads {

bool isFresh(uint64_t tick, uint64_t now) { return tick > now || now - tick <= kReportFreshMs; }

bool decodeReport(int kind, size_t bufferBytes, const uint8_t* bytes, size_t n, pads::PadState& out) {
    if (!bytes || n == 0) return false;
    const uint8_t id = bytes[0];
    if (kind == pads::kDualShock4 || kind == pads::kDualSense) {
        if (id == 0x01 && n >= 10) {
            if (kind == pads::kDualSense && bufferBytes == kDualSenseUsbReportBytes && n >= 11)
                decodeDualSenseLayout(bytes + 1, out);
            else
                decodeDs4Layout(bytes + 1, out);
            return true;
        }
        if (id == 0x11 && n >= 12) {
            decodeDs4Layout(bytes + 3, out);
            return true;
        }
        if (id == 0x31 && n >= 12) {
            decodeDualSenseLayout(bytes + 2, out);
            return true;
        }
        return false;
    }
    if (kind == pads::kSwitchPro && n >= 12) {
        if (id == 0x30 || id == 0x21 || id == 0x31) {
            decodeSwitchFull(bytes, out);
            return true;
        }
        if (id == 0x3F) {
            decodeSwitchSimple(bytes, out);
            return true;
        }
    }
    return false;
}

int kindOfDevice(uint16_t vendor, uint16_t product) {
    for (const DeviceId& known : kKnownPads)
        if (known.vendor == vendor && known.product == product) return known.kind;
    return 0;
}

bool readHidPads(pads::PadState& merged, int* kind) {
    // The reader only compares it with its own clock: no ordering beyond the store itself is needed.
    heartbeat.store(GetTickCount64(), std::memory_order_relaxed);
    if (!running && !stopRequested && !startFailed) startReader();
    emulated_pad::noteUnreadPads(0, 0);
    if (openCount == 0) return false;
    const uint64_t now = GetTickCount64();
    bool fresh = false;
    int family = -1;
    uint16_t unread = 0;
    int unreadKind = 0;
    const bool forced = pads::settings().emulation == 2;
    std::lock_guard<std::mutex> hold(pads::padsMutex());
    for (const PadReport& report : reports) {
        if (!isFresh(report.tick, now)) continue;
        pads::merge(merged, report.state);
        fresh = true;
        // An idle pad beside the pressed one is not the one whose presses the layer may be missing.
        if (report.state.buttons == 0) continue;
        if (family < 0) family = familyOf(report.kind);
        if (report.kind != 0 && (forced || !emulated_pad::layerReadsKind(report.kind))) {
            unread |= report.state.buttons;
            unreadKind = report.kind;
        }
    }
    emulated_pad::noteUnreadPads(unread, unreadKind);
    if (family >= 0 && kind) *kind = family;
    return fresh;
}

int activePadKind() {
    const uint64_t now = GetTickCount64();
    bool sony = false, nintendo = false;
    std::lock_guard<std::mutex> hold(pads::padsMutex());
    for (const PadReport& report : reports) {
        if (!isFresh(report.tick, now)) continue;
        sony = sony || report.kind == pads::kDualShock4 || report.kind == pads::kDualSense;
        nintendo = nintendo || report.kind == pads::kSwitchPro;
    }
    return sony ? pads::kFamilyPlayStation : nintendo ? pads::kFamilySwitch : pads::kFamilyXbox;
}

void stopReader() {
    stopRequested = true;
    if (stopEvent) SetEvent(stopEvent);
    if (!life.handle) return;
    switch (thread_start::finish(life, kLeaveWaitMs)) {
        case thread_start::Finished::kCalledOff:
            running = false;
            return;
        case thread_start::Finished::kLeft:
            return;
        case thread_start::Finished::kStillIn: {
            // Held where nothing of ours can free it: its code must not go from under it, so this copy
            // stays in memory for the run.
            HMODULE module = nullptr;
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               reinterpret_cast<LPCWSTR>(&readerWork), &module);
            util::log("pads: the HID reader gave no sign of ending within %lu ms of the unload: this copy stays "
                      "in memory",
                      static_cast<unsigned long>(kLeaveWaitMs));
            return;
        }
    }
}

void forEachReport(const std::function<void(const PadReport&)>& visit) {
    std::lock_guard<std::mutex> hold(pads::padsMutex());
    for (const PadReport& report : reports) visit(report);
}

bool readerRunning() { return running; }

int openDeviceCount() { return openCount; }

void setRealXInputGetState(void* function) { realXInputGetState = reinterpret_cast<XInputGetStateFn>(function); }

bool realXInputGetStateKnown() { return realXInputGetState.load() != nullptr; }

bool xinputPadConnected() { return xinputConnected; }

void resetHidPadsState() {
    std::lock_guard<std::mutex> hold(pads::padsMutex());
    onceKeys.clear();
}

}  // namespace hid_pads
