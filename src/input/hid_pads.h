#pragma once
// The HID reader: a thread of the pads module that reads PlayStation (DualShock 4, DualSense) and
// Switch Pro pads directly through Windows HID, over USB and Bluetooth, read only, and keeps the latest
// state of each in a shared report list that readHidPads merges for the menu. It also checks every 30 s
// whether a real XInput pad is connected.
// Uses SetupAPI and hid.dll for discovery, overlapped ReadFile for the reports, the fault guard around
// the reader's loop, the pads mutex (input/pads.h) for the shared lists and input/thread_start.h for
// the thread.
// readHidPads and activePadKind run on the UI script, stopReader at the detach; everything else here on
// the reader thread.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "input/pads.h"

namespace hid_pads {

// How long a decoded report counts: a pad that stops reporting drops out of the merge after this.
constexpr uint64_t kReportFreshMs = 500;

// One own-reader pad in the shared report list.
struct PadReport {
    int device = 0;     // the reader's device id
    int kind = 0;       // kDualShock4, kDualSense or kSwitchPro
    pads::PadState state;
    uint64_t tick = 0;  // GetTickCount64 of the last decoded report
};

// A report of this tick still counts at now (a tick in the future counts too).
bool isFresh(uint64_t tick, uint64_t now);
// Decodes one input report of a pad of this kind read into a buffer of bufferBytes, n bytes long;
// false (out untouched) for a report id the kind doesn't send or a report too short.
bool decodeReport(int kind, size_t bufferBytes, const uint8_t* bytes, size_t n, pads::PadState& out);
// The pad kind of a vendor and product id, 0 when it is no pad the reader knows.
int kindOfDevice(uint16_t vendor, uint16_t product);

// Starts the reader when it isn't running, refreshes its heartbeat and merges every fresh report into
// merged, and tells the emulated pad the buttons and kind of the fresh pads the layer doesn't read;
// true when one was fresh. kind (may be null) gets the family of the first fresh report with
// a button down (kFamilySwitch or kFamilyPlayStation) and is left alone when none has one.
bool readHidPads(pads::PadState& merged, int* kind);
// kFamilyPlayStation while a DualShock 4 or DualSense reports fresh, else kFamilySwitch while a
// Switch Pro pad does, else kFamilyXbox.
int activePadKind();
// Visits every report of the shared list (of any age) under the pads mutex.
void forEachReport(const std::function<void(const PadReport&)>& visit);
// Tells the reader to end and waits, at most 1 s and without the loader lock, until its thread has
// left this module's code (a thread not yet begun is called off; one still in after the wait pins
// the module for the run); it is never started again in this run. The detach's: the thread holds no
// reference on the module, so this is what keeps its code in place while it runs.
void stopReader();
// The reader thread is running.
bool readerRunning();
// The pads the reader has open now.
int openDeviceCount();
// The real XInputGetState (not a filter) for the reader's 30 s check of a connected XInput pad.
void setRealXInputGetState(void* function);
// The real XInputGetState was handed over.
bool realXInputGetStateKnown();
// The last check found an XInput pad connected.
bool xinputPadConnected();
// Forgets the texts said once (each test starts from it), under the pads mutex. The reports, the
// reader's devices and its start and stop flags stay: the reader thread may be running and owns them.
void resetHidPadsState();

}  // namespace hid_pads
