#pragma once
// Running drawing code inside one frame of a script of the test executable, as the UI script would,
// and reading back what reached the host.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ririvode.h"
#include "sim.h"

namespace draw_support {

// One draw call as the sim recorded it, with its text copied out of the frame's list.
struct Drawn {
    SimDraw call;
    std::string text;
};

inline std::function<void()>& pendingDrawing() {
    static std::function<void()> drawing;
    return drawing;
}

inline void runPendingDrawing() { pendingDrawing()(); }

// Runs the drawing in the next frame and returns that frame's draw list.
inline std::vector<Drawn> drawnBy(std::function<void()> drawing) {
    pendingDrawing() = std::move(drawing);
    scriptRegister(GetModuleHandleW(nullptr), runPendingDrawing);
    sim_runFrames(1);
    std::vector<Drawn> calls;
    for (int i = 0; i < sim_drawCount(); ++i) calls.push_back({*sim_draw(i), sim_draw(i)->text});
    return calls;
}

// The texts among the calls that read exactly so.
inline std::vector<Drawn> textsOf(const std::vector<Drawn>& calls, const std::string& text) {
    std::vector<Drawn> found;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.text == text) found.push_back(d);
    return found;
}

}  // namespace draw_support
