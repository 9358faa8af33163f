#pragma once
// Files in the data folder and frames to draw in, for the theme, heading font and decoration tests.
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/ririvode.h"
#include "draw_support.h"
#include "sim.h"
#include "support/session.h"

namespace theme_support {

// The first bytes of a PNG: signature and IHDR with the size, all the sim and the aspect reader look at.
inline std::string png(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    bytes += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return bytes;
}

// Writes a file under the data folder, creating its folders.
inline void put(const std::wstring& relative, const std::string& bytes) {
    session::writeFile(util::dataDir(), relative, bytes);
}

// Removes a file or a whole folder under the data folder.
inline void remove(const std::wstring& relative) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(util::dataDir()) / relative, ignored);
}

// Runs the drawing inside one frame of a script of this executable, as the UI script would, and
// returns what reached the host.
inline std::vector<SimDraw> drawnBy(std::function<void()> drawing) {
    std::vector<SimDraw> calls;
    for (const draw_support::Drawn& drawn : draw_support::drawnBy(std::move(drawing))) calls.push_back(drawn.call);
    return calls;
}

inline int countKind(const std::vector<SimDraw>& calls, int kind) {
    int n = 0;
    for (const SimDraw& call : calls) n += call.kind == kind ? 1 : 0;
    return n;
}

// Log lines since `from` that contain the text.
inline int logsSince(int from, const char* text) {
    int n = 0;
    for (int at = sim_findLog(text, from); at >= 0; at = sim_findLog(text, at + 1)) ++n;
    return n;
}

}  // namespace theme_support
