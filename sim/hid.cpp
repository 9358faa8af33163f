// HID pads, XInput pads and library loads as redirected plug-ins see them. SetupAPI lists the scripted
// HID devices, hid.dll describes them, and the file calls open and read them: a device sends its
// current report once a frame to a read waiting on it, as a real pad reports steadily. Any path or
// handle that isn't a scripted device goes to the real call. XInputGetState, when a plug-in looks it up
// in an XInput DLL, answers the scripted XInput pads and counts the calls per DLL. The calls come from
// plug-in threads as well as from script fibers, so everything here is behind one lock.
#include <windows.h>
#include <setupapi.h>
#include <xinput.h>
extern "C" {
#include <hidsdi.h>
}

#include <cstddef>
#include <cwctype>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "internal.h"

namespace {

// The one interface class simSetupDiGetClassDevsW lists devices for, and the one simHidGetHidGuid
// hands out; the two must agree or a plug-in's search comes back empty.
constexpr GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr int kXInputUsers = 4;

// A scripted device. Its usage and reportBytes are what simHidPGetCaps tells, while report is what
// a read gets; nothing here ties the length of one to the other.
struct Device {
    std::wstring path;
    uint16_t vendor = 0, product = 0, usagePage = 0, usage = 0, reportBytes = 0;
    // Empty until sim_hidSetReport fills it; while it is empty a read stays waiting.
    std::vector<uint8_t> report;
    bool plugged = true;
    bool readable = true;
    bool faulting = false;  // describing it reads a page that faults
};

// A handle a plug-in opened on a device: a real event object stands for it, so that it never
// collides with a real handle and closes like one.
struct Open {
    // An id, not a pointer, so that the handle may outlive its device: after reset the lookup
    // finds nothing. Ids start at 1, so 0 names no device.
    int device = 0;
    bool readAccess = false;
    // Set from simReadFile until simGetOverlappedResult collects the outcome. A read that is
    // finished but not collected has both pending and done set, and blocks the next read on the
    // handle.
    bool pending = false;
    bool done = false;
    DWORD doneBytes = 0;
    DWORD doneError = 0;
    // The caller's memory, as is overlapped below. Both are written when the read finishes,
    // perhaps frames later, so they must stay valid until then.
    uint8_t* buffer = nullptr;
    DWORD capacity = 0;
    OVERLAPPED* overlapped = nullptr;
    // The start value equals no real frame index, so the first read on a new handle can be
    // answered at once.
    uint64_t deliveredFrame = UINT64_MAX;  // the frame whose report this handle got last
};

// The paths of the devices plugged in when the list was asked for. A device unplugged later keeps
// its entry, and opening it then fails.
struct DeviceSet {
    std::vector<std::wstring> paths;
};

// Carries just the id, so data a plug-in keeps past a reset leads to a failed lookup and not to a
// freed device.
struct Preparsed {
    int device;
};

struct XInputPad {
    PadReport report;
    bool connected = false;
};

struct LibraryLoad {
    std::wstring name;
    DWORD flags;
};

// Not recursive. The helpers deviceOf, deviceAt, openOf, setOf, finish, deliver and
// answerXInputPad take no lock and count on their caller holding it; the pointers they return hold
// good only while it is held.
std::mutex lock;
std::map<int, Device> devices;
// Not put back by reset: a handle left from before would otherwise find a new device under its old
// id.
int nextDevice = 1;
std::map<HANDLE, Open> opens;
// The lists handed out and not yet destroyed; setOf checks a plug-in's handle against them.
std::set<DeviceSet*> sets;
int writes = 0;
XInputPad xinputPads[kXInputUsers];
std::vector<LibraryLoad> libraryLoads;
// Owns the text sim_lastLibraryLoad returns, so the pointer survives changes to libraryLoads and
// lasts until a later call finds a match.
std::wstring lastLoadAnswer;

std::wstring lowered(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

Device* deviceOf(int id) {
    const auto found = devices.find(id);
    return found == devices.end() ? nullptr : &found->second;
}

// Compares without regard to case, as Windows does with paths, since a plug-in may change the case
// of the path it was given.
Device* deviceAt(const wchar_t* path) {
    if (!path) return nullptr;
    const std::wstring wanted = lowered(path);
    for (auto& [id, device] : devices)
        if (lowered(device.path) == wanted) return &device;
    return nullptr;
}

Open* openOf(HANDLE handle) {
    const auto found = opens.find(handle);
    return found == opens.end() ? nullptr : &found->second;
}

// Ends a read with either outcome. It leaves pending set, because the caller still has to collect
// the result through simGetOverlappedResult.
void finish(Open& open, DWORD bytes, DWORD error) {
    open.done = true;
    open.doneBytes = bytes;
    open.doneError = error;
    if (open.overlapped) {
        // The OVERLAPPED only tells success from failure here; the exact error code is kept in
        // doneError. These fields are filled before the event is set, so a thread woken by it
        // finds them complete.
        open.overlapped->Internal = error ? static_cast<ULONG_PTR>(0xC0000001) : 0;
        open.overlapped->InternalHigh = bytes;
        if (open.overlapped->hEvent) SetEvent(open.overlapped->hEvent);
    }
}

// Hands the device's report to the read, once per frame and handle.
bool deliver(Open& open, const Device& device) {
    // Example: a read in frame 10 is answered at once, a second one in frame 10 is left waiting,
    // and beginFrame fills it in frame 11. Without the frame check a plug-in reading in a loop
    // would never have to wait.
    const uint64_t frame = scripts::frameIndex();
    if (device.report.empty() || open.deliveredFrame == frame) return false;
    // A short buffer gets the start of the report: 64 bytes into a buffer of 32 give 32, and the
    // rest is dropped.
    const DWORD bytes = static_cast<DWORD>(device.report.size() < open.capacity ? device.report.size() : open.capacity);
    for (DWORD i = 0; i < bytes; ++i) open.buffer[i] = device.report[i];
    open.deliveredFrame = frame;
    finish(open, bytes, 0);
    return true;
}

// Lets a BOOL function set its error and fail in one return statement.
BOOL refuse(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// ---- kernel32 -----------------------------------------------------------------------------------

HANDLE WINAPI simCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile) {
    {
        // The block ends the lock before the real CreateFileW is called, so a slow open elsewhere
        // doesn't hold up other threads. The other file calls are built the same way.
        std::lock_guard<std::mutex> hold(lock);
        if (Device* device = deviceAt(path)) {
            if (!device->plugged) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return INVALID_HANDLE_VALUE;
            }
            // Opening without GENERIC_READ works even on an unreadable device, so a plug-in can
            // still ask for its attributes; simReadFile then refuses that handle.
            const bool readAccess = (access & GENERIC_READ) != 0;
            if (readAccess && !device->readable) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            HANDLE token = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            if (!token) return INVALID_HANDLE_VALUE;
            Open open;
            // deviceAt gives the device without its id, so the id is found again by comparing
            // addresses, which a std::map keeps stable.
            for (const auto& [id, known] : devices)
                if (&known == device) open.device = id;
            open.readAccess = readAccess;
            opens[token] = open;
            return token;
        }
    }
    return CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

// Answers a read at once when this handle hasn't had a report this frame, and otherwise leaves it
// for beginFrame, or for a cancel, to finish.
BOOL WINAPI simReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (Open* open = openOf(handle)) {
            const Device* device = deviceOf(open->device);
            if (!device || !device->plugged) return refuse(ERROR_DEVICE_NOT_CONNECTED);
            if (!open->readAccess) return refuse(ERROR_ACCESS_DENIED);
            // Reads must be overlapped, and one at a time: even a read that returned TRUE has to
            // be collected before the next is accepted.
            if (!overlapped || open->pending) return refuse(ERROR_INVALID_PARAMETER);
            // The whole request is stored before deliver is tried, since deliver and finish work
            // from these fields.
            open->pending = true;
            open->done = false;
            open->buffer = static_cast<uint8_t*>(buffer);
            open->capacity = bytes;
            open->overlapped = overlapped;
            if (deliver(*open, *device)) {
                if (read) *read = open->doneBytes;
                return TRUE;
            }
            // Set while the lock is still held, so beginFrame can't finish the read first and have
            // its status overwritten.
            overlapped->Internal = STATUS_PENDING;
            return refuse(ERROR_IO_PENDING);
        }
    }
    return ReadFile(handle, buffer, bytes, read, overlapped);
}

// Writes to a scripted device are counted and refused, so sim_hidWrites can show that a plug-in
// tried.
BOOL WINAPI simWriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (openOf(handle)) {
            ++writes;
            return refuse(ERROR_ACCESS_DENIED);
        }
    }
    return WriteFile(handle, buffer, bytes, written, overlapped);
}

BOOL WINAPI simGetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD bytes, BOOL wait) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (Open* open = openOf(handle)) {
            // Nothing to collect: no read was started, or its result was already taken.
            if (!open->pending) return refuse(ERROR_INVALID_PARAMETER);
            // Only a cancelled read is ever waited for, and the cancel has finished it.
            if (!open->done && !wait) return refuse(ERROR_IO_INCOMPLETE);
            // A wait here doesn't block. beginFrame needs the lock this thread holds, so the read
            // could never finish meanwhile; it is ended as aborted instead.
            if (!open->done) finish(*open, 0, ERROR_OPERATION_ABORTED);
            // Frees the handle for its next read, whether this one worked or failed. doneBytes and
            // doneError stay readable for the lines below.
            open->pending = false;
            open->done = false;
            if (open->doneError) return refuse(open->doneError);
            if (bytes) *bytes = open->doneBytes;
            return TRUE;
        }
    }
    return GetOverlappedResult(handle, overlapped, bytes, wait);
}

// The overlapped argument isn't compared for a scripted device, as a handle has one read at most.
// A cancelled read still has to be collected, and then reports ERROR_OPERATION_ABORTED.
BOOL WINAPI simCancelIoEx(HANDLE handle, LPOVERLAPPED overlapped) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (Open* open = openOf(handle)) {
            if (!open->pending || open->done) return refuse(ERROR_NOT_FOUND);
            finish(*open, 0, ERROR_OPERATION_ABORTED);
            return TRUE;
        }
    }
    return CancelIoEx(handle, overlapped);
}

BOOL WINAPI simCloseHandle(HANDLE handle) {
    {
        std::lock_guard<std::mutex> hold(lock);
        // The entry goes before the handle is closed, and both under the lock: Windows may reuse
        // the value at once, and a stale entry would then catch calls meant for another object. A
        // waiting read is forgotten with it, so its buffer is no longer written.
        if (opens.erase(handle) != 0) return CloseHandle(handle);
    }
    return CloseHandle(handle);
}

// Noted before the load is tried, so a load that fails is recorded too. The load itself runs
// outside the lock, because a DLL's start-up code could call back into these functions.
HMODULE WINAPI recordedLoadLibraryW(LPCWSTR name) {
    {
        std::lock_guard<std::mutex> hold(lock);
        libraryLoads.push_back({name ? name : L"", 0});
    }
    return LoadLibraryW(name);
}

HMODULE WINAPI recordedLoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags) {
    {
        std::lock_guard<std::mutex> hold(lock);
        libraryLoads.push_back({name ? name : L"", flags});
    }
    return LoadLibraryExW(name, file, flags);
}

// ---- hid.dll ------------------------------------------------------------------------------------

void WINAPI simHidGetHidGuid(LPGUID guid) {
    if (guid) *guid = kHidInterfaceClass;
}

// Outside the lock: a fault abandons this frame, and the lock with it.
void faultIfAsked(HANDLE handle) {
    bool faulting = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        const Open* open = openOf(handle);
        const Device* device = open ? deviceOf(open->device) : nullptr;
        faulting = device && device->faulting;
    }
    if (faulting) (void)*static_cast<volatile const int*>(game_image::faultingPage());
}

BOOLEAN WINAPI simHidGetAttributes(HANDLE handle, PHIDD_ATTRIBUTES attributes) {
    // Must come before the lock below: it takes the same lock itself.
    faultIfAsked(handle);
    std::lock_guard<std::mutex> hold(lock);
    const Open* open = openOf(handle);
    const Device* device = open ? deviceOf(open->device) : nullptr;
    if (!device || !attributes) return FALSE;
    attributes->VendorID = device->vendor;
    attributes->ProductID = device->product;
    attributes->VersionNumber = 0x0100;
    return TRUE;
}

// The result is allocated here and belongs to the caller until simHidFreePreparsedData deletes it.
BOOLEAN WINAPI simHidGetPreparsedData(HANDLE handle, PHIDP_PREPARSED_DATA* data) {
    std::lock_guard<std::mutex> hold(lock);
    const Open* open = openOf(handle);
    if (!open || !deviceOf(open->device) || !data) return FALSE;
    *data = reinterpret_cast<PHIDP_PREPARSED_DATA>(new Preparsed{open->device});
    return TRUE;
}

BOOLEAN WINAPI simHidFreePreparsedData(PHIDP_PREPARSED_DATA data) {
    delete reinterpret_cast<Preparsed*>(data);
    return TRUE;
}

// Doesn't look at plugged: an unplugged device is still described, while one removed by reset
// gives HIDP_STATUS_INVALID_PREPARSED_DATA.
NTSTATUS WINAPI simHidPGetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps) {
    std::lock_guard<std::mutex> hold(lock);
    const Device* device = data ? deviceOf(reinterpret_cast<Preparsed*>(data)->device) : nullptr;
    if (!device || !caps) return HIDP_STATUS_INVALID_PREPARSED_DATA;
    *caps = HIDP_CAPS{};
    caps->UsagePage = device->usagePage;
    caps->Usage = device->usage;
    caps->InputReportByteLength = device->reportBytes;
    return HIDP_STATUS_SUCCESS;
}

// ---- SetupAPI -----------------------------------------------------------------------------------

HDEVINFO WINAPI simSetupDiGetClassDevsW(const GUID* guid, PCWSTR, HWND, DWORD) {
    std::lock_guard<std::mutex> hold(lock);
    auto* set = new DeviceSet;
    // For another class the list stays empty but is still a valid handle, which the caller has to
    // destroy like any other.
    if (guid && IsEqualGUID(*guid, kHidInterfaceClass))
        for (const auto& [id, device] : devices)
            if (device.plugged) set->paths.push_back(device.path);
    sets.insert(set);
    return static_cast<HDEVINFO>(set);
}

DeviceSet* setOf(HDEVINFO handle) {
    auto* set = static_cast<DeviceSet*>(handle);
    // The pointer is only looked up, not followed, so a handle that is unknown or already
    // destroyed is turned away without touching its memory.
    return sets.count(set) ? set : nullptr;
}

BOOL WINAPI simSetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA, const GUID* guid, DWORD index,
                                           PSP_DEVICE_INTERFACE_DATA data) {
    std::lock_guard<std::mutex> hold(lock);
    const DeviceSet* set = setOf(handle);
    if (!set || !data || data->cbSize != sizeof *data) return refuse(ERROR_INVALID_PARAMETER);
    // The normal end of a plug-in's loop, which counts index up from 0 until it gets this error.
    if (index >= set->paths.size()) return refuse(ERROR_NO_MORE_ITEMS);
    data->InterfaceClassGuid = guid ? *guid : kHidInterfaceClass;
    data->Flags = SPINT_ACTIVE;
    // Carries the row over to simSetupDiGetDeviceInterfaceDetailW, which has no index argument of
    // its own.
    data->Reserved = index;
    return TRUE;
}

BOOL WINAPI simSetupDiGetDeviceInterfaceDetailW(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA data,
                                                PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size,
                                                PDWORD required, PSP_DEVINFO_DATA) {
    std::lock_guard<std::mutex> hold(lock);
    const DeviceSet* set = setOf(handle);
    if (!set || !data || data->Reserved >= set->paths.size()) return refuse(ERROR_INVALID_PARAMETER);
    const std::wstring& path = set->paths[data->Reserved];
    // Header, text and closing zero, in bytes: with DevicePath at offset 4 and two-byte
    // characters, a path of 80 characters needs 4 + 81 * 2 = 166.
    const DWORD need =
        static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + (path.size() + 1) * sizeof(wchar_t));
    if (required) *required = need;
    // Plug-ins call twice: first without a buffer to learn the size from required, then with one
    // that big. The first call is meant to fail this way.
    if (!detail || size < need) return refuse(ERROR_INSUFFICIENT_BUFFER);
    // cbSize is the size of the declared structure, not of the whole buffer, which comes in size.
    if (detail->cbSize != sizeof *detail) return refuse(ERROR_INVALID_USER_BUFFER);
    for (size_t i = 0; i <= path.size(); ++i) detail->DevicePath[i] = path.c_str()[i];
    return TRUE;
}

BOOL WINAPI simSetupDiDestroyDeviceInfoList(HDEVINFO handle) {
    std::lock_guard<std::mutex> hold(lock);
    DeviceSet* set = setOf(handle);
    if (!set) return refuse(ERROR_INVALID_HANDLE);
    sets.erase(set);
    delete set;
    return TRUE;
}

// ---- XInput -------------------------------------------------------------------------------------

// Each XInput DLL has its own XInputGetState, as the real ones are separate functions: a test can
// tell which DLL's a plug-in calls.
constexpr const wchar_t* kXInputDlls[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};
constexpr size_t kXInputDllCount = std::size(kXInputDlls);
int xinputCalls[kXInputDllCount + 1] = {};  // the last for an XInput DLL of another name

// Looks at the connection before the state pointer, so an empty slot or a user above 3 reads as
// not connected even when state is null.
DWORD answerXInputPad(DWORD user, XINPUT_STATE* state) {
    if (user >= kXInputUsers || !xinputPads[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    if (!state) return ERROR_BAD_ARGUMENTS;
    const PadReport& pad = xinputPads[user].report;
    // Moves on with the frame, even if the pad's values are the same as before.
    state->dwPacketNumber = static_cast<DWORD>(scripts::frameIndex());
    state->Gamepad.wButtons = pad.buttons;
    state->Gamepad.bLeftTrigger = pad.leftTrigger;
    state->Gamepad.bRightTrigger = pad.rightTrigger;
    state->Gamepad.sThumbLX = pad.thumbLX;
    state->Gamepad.sThumbLY = pad.thumbLY;
    state->Gamepad.sThumbRX = pad.thumbRX;
    state->Gamepad.sThumbRY = pad.thumbRY;
    return ERROR_SUCCESS;
}

// Dll is a row of xinputCalls. One instance per row gives each DLL a function that knows which
// counter is its own.
template <size_t Dll>
DWORD WINAPI simXInputGetState(DWORD user, XINPUT_STATE* state) {
    std::lock_guard<std::mutex> hold(lock);
    ++xinputCalls[Dll];
    return answerXInputPad(user, state);
}

using XInputGetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
constexpr XInputGetStateFn kXInputGetStates[] = {simXInputGetState<0>, simXInputGetState<1>, simXInputGetState<2>,
                                                 simXInputGetState<3>};
// A DLL name added to the list without its function here would leave a row with no function; this
// stops the build instead.
static_assert(std::size(kXInputGetStates) == kXInputDllCount + 1);

// The row of a DLL file name (any folder, any case), the last row for another name.
size_t xinputDllRow(const std::wstring& path) {
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is taken
    // whole. A path ending in \XInput1_3.dll gives xinput1_3.dll, row 1.
    const std::wstring name = lowered(path.substr(path.find_last_of(L"\\/") + 1));
    for (size_t row = 0; row < kXInputDllCount; ++row)
        if (name == kXInputDlls[row]) return row;
    return kXInputDllCount;
}

// The id makes the path unique, so two pads of the same model stay apart in deviceAt. Vendor
// 0x1234, product 0x00ab and id 7 give vid_1234&pid_00ab#7&sim&0&0007, or over Bluetooth
// vid&00021234_pid&00ab#8&sim&0&0007.
std::wstring pathFor(uint16_t vendor, uint16_t product, int id, bool bluetooth) {
    wchar_t text[256];
    if (bluetooth)
        swprintf(text, 256,
                 L"\\\\?\\hid#{00001124-0000-1000-8000-00805f9b34fb}_vid&0002%04x_pid&%04x#8&sim&0&%04d#"
                 L"{4d1e55b2-f16f-11cf-88cb-001111000030}",
                 vendor, product, id);
    else
        swprintf(text, 256, L"\\\\?\\hid#vid_%04x&pid_%04x#7&sim&0&%04d#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                 vendor, product, id);
    return text;
}

}  // namespace

namespace hid {

void* replacement(const char* name) {
    static const redirect::Replacement entries[] = {
        {"HidD_GetHidGuid", reinterpret_cast<void*>(simHidGetHidGuid)},
        {"HidD_GetAttributes", reinterpret_cast<void*>(simHidGetAttributes)},
        {"HidD_GetPreparsedData", reinterpret_cast<void*>(simHidGetPreparsedData)},
        {"HidD_FreePreparsedData", reinterpret_cast<void*>(simHidFreePreparsedData)},
        {"HidP_GetCaps", reinterpret_cast<void*>(simHidPGetCaps)},
        {"SetupDiGetClassDevsW", reinterpret_cast<void*>(simSetupDiGetClassDevsW)},
        {"SetupDiEnumDeviceInterfaces", reinterpret_cast<void*>(simSetupDiEnumDeviceInterfaces)},
        {"SetupDiGetDeviceInterfaceDetailW", reinterpret_cast<void*>(simSetupDiGetDeviceInterfaceDetailW)},
        {"SetupDiDestroyDeviceInfoList", reinterpret_cast<void*>(simSetupDiDestroyDeviceInfoList)},
    };
    return redirect::replacementNamed(entries, name);
}

void* kernelReplacement(const char* name) {
    static const redirect::Replacement entries[] = {
        {"CreateFileW", reinterpret_cast<void*>(simCreateFileW)},
        {"ReadFile", reinterpret_cast<void*>(simReadFile)},
        {"WriteFile", reinterpret_cast<void*>(simWriteFile)},
        {"GetOverlappedResult", reinterpret_cast<void*>(simGetOverlappedResult)},
        {"CancelIoEx", reinterpret_cast<void*>(simCancelIoEx)},
        {"CloseHandle", reinterpret_cast<void*>(simCloseHandle)},
        {"LoadLibraryW", reinterpret_cast<void*>(recordedLoadLibraryW)},
        {"LoadLibraryExW", reinterpret_cast<void*>(recordedLoadLibraryExW)},
    };
    return redirect::replacementNamed(entries, name);
}

void* xinputReplacement(const std::wstring& dllPath, const char* name) {
    if (std::strcmp(name, "XInputGetState") != 0) return nullptr;
    return reinterpret_cast<void*>(kXInputGetStates[xinputDllRow(dllPath)]);
}

// Finishes the reads left waiting, at most one report per handle and frame. A read whose device
// has no report yet goes on waiting.
void beginFrame() {
    std::lock_guard<std::mutex> hold(lock);
    for (auto& [handle, open] : opens) {
        if (!open.pending || open.done) continue;
        const Device* device = deviceOf(open.device);
        // Unplugging only sets a flag; a read already waiting learns of it here, at the next
        // frame.
        if (!device || !device->plugged)
            finish(open, 0, ERROR_DEVICE_NOT_CONNECTED);
        else
            deliver(open, *device);
    }
}

void reset() {
    std::lock_guard<std::mutex> hold(lock);
    // Handles a plug-in's thread still holds read as unplugged devices from now on.
    devices.clear();
    // Open handles and device lists are left alone, since plug-ins may still hold them and will
    // close them in their own time.
    writes = 0;
    for (XInputPad& pad : xinputPads) pad = XInputPad{};
    for (int& calls : xinputCalls) calls = 0;
    libraryLoads.clear();
}

}  // namespace hid

// Returns the id the other sim_hid calls take. The device is plugged in and readable from the
// start, but sends nothing until it is given a report.
SIM_API int sim_hidAddDevice(uint16_t vendor, uint16_t product, uint16_t usagePage, uint16_t usage,
                             uint16_t inputReportBytes, int bluetooth) {
    std::lock_guard<std::mutex> hold(lock);
    const int id = nextDevice++;
    Device device;
    device.path = pathFor(vendor, product, id, bluetooth != 0);
    device.vendor = vendor;
    device.product = product;
    device.usagePage = usagePage;
    device.usage = usage;
    device.reportBytes = inputReportBytes;
    devices[id] = device;
    return id;
}

SIM_API void sim_hidSetReport(int device, const uint8_t* bytes, int length) {
    std::lock_guard<std::mutex> hold(lock);
    // The report is copied and sent again each frame until replaced. A null pointer or a length of
    // 0 or less empties it, and reads then wait.
    if (Device* found = deviceOf(device)) found->report.assign(bytes, bytes + (bytes && length > 0 ? length : 0));
}

// There is no way back for this id: a pad plugged in again is a new device with a new id and path.
SIM_API void sim_hidUnplug(int device) {
    std::lock_guard<std::mutex> hold(lock);
    if (Device* found = deviceOf(device)) found->plugged = false;
}

// Checked when a handle is opened, so handles already open for reading go on reading.
SIM_API void sim_hidSetReadable(int device, int readable) {
    std::lock_guard<std::mutex> hold(lock);
    if (Device* found = deviceOf(device)) found->readable = readable != 0;
}

SIM_API void sim_hidSetFaulting(int device, int faulting) {
    std::lock_guard<std::mutex> hold(lock);
    if (Device* found = deviceOf(device)) found->faulting = faulting != 0;
}

// Counts the handles opened for reading and not yet closed, including those on an unplugged
// device, so a handle a plug-in leaves open shows up here.
SIM_API int sim_hidOpenReaders(int device) {
    std::lock_guard<std::mutex> hold(lock);
    int count = 0;
    for (const auto& [handle, open] : opens)
        if (open.device == device && open.readAccess) ++count;
    return count;
}

SIM_API int sim_hidWrites() {
    std::lock_guard<std::mutex> hold(lock);
    return writes;
}

// A user outside 0 to 3 is ignored, and a null report stands for a pad at rest.
SIM_API void sim_setXInputPad(int user, const PadReport* report, int connected) {
    std::lock_guard<std::mutex> hold(lock);
    if (user < 0 || user >= kXInputUsers) return;
    xinputPads[user].report = report ? *report : PadReport{};
    xinputPads[user].connected = connected != 0;
}

SIM_API int sim_xinputCalls(const wchar_t* dllName) {
    std::lock_guard<std::mutex> hold(lock);
    return xinputCalls[xinputDllRow(dllName ? dllName : L"")];
}

SIM_API const wchar_t* sim_lastLibraryLoad(const wchar_t* nameEnd, DWORD* flags) {
    std::lock_guard<std::mutex> hold(lock);
    const std::wstring end = lowered(nameEnd ? nameEnd : L"");
    // Searches from the newest load back, so a DLL loaded twice answers with the flags of its last
    // load.
    for (auto it = libraryLoads.rbegin(); it != libraryLoads.rend(); ++it) {
        const std::wstring name = lowered(it->name);
        // Compares the end of the name without regard to case: "input.dll" matches a load of
        // "C:\Game\XInput.dll". The length check comes first, as the subtraction would wrap for a
        // name shorter than the ending.
        if (name.size() < end.size() || name.compare(name.size() - end.size(), end.size(), end) != 0) continue;
        if (flags) *flags = it->flags;
        lastLoadAnswer = it->name;
        return lastLoadAnswer.c_str();
    }
    return nullptr;
}
