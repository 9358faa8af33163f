#pragma once
// One copy of the plug-in runs the game per process: copies agree through a small named shared
// record; the owner bumps a heartbeat every frame, another copy waits and takes over when it stops.
// The owner also scans the loaded modules to stop older copies and to find other plug-ins.
#include <windows.h>

#include <string>

namespace instance {

// Claims the game for this copy, waiting frame by frame while another live copy holds it; returns at
// once when there is no shared memory.
void acquire();
// Every frame, first of all: false when another copy has taken the game.
bool heartbeat(double now);
// At library detach: frees the game for the next copy.
void release();
// Another copy holds the game.
bool otherCopyOwns();
// One line for the Diagnostics page: who runs the game and how often it changed hands.
std::string statusText();
// Looks at every loaded module once: older copies are stopped, copies that wait are logged, other
// modules of the plug-in folder are handed on, a twice-loaded RiriVode is warned about. A scan that
// finds no module it hasn't looked at makes no heap allocation.
void scanModules();
// 0 not a copy, 1 an older copy (no one-copy marker), 2 a copy that knows the one-copy record.
int classifyModule(HMODULE module);
// Forgets everything this module learned or was handed since load (each test starts from it): the
// modules looked at, the scans' times, the RiriVode warning and the heartbeat watch. The shared record
// and this copy's hold on it stay, as other copies read it; release() gives them up.
void resetState();

}  // namespace instance
