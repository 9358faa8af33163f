# Shared set-up of tools/test, tools/demo and the benchmarks: packages, build, wine.
# Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUORVANE_BUILD:-$ROOT/build}"
PACKAGES=(g++-mingw-w64-x86-64-posix wine64 cmake ninja-build googletest libstb-dev fonts-dejavu-core)

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build_all() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-posix.cmake" >/dev/null
    cmake --build "$BUILD" "$@"
}

# A wine prefix inside the build folder, made once; a persistent wineserver for the run, ended on exit.
start_wine() {
    export WINEPREFIX="$BUILD/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    if [ ! -f "$WINEPREFIX/.quorvane-prefix-2" ]; then
        rm -rf "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        # No display here: the null driver still lets the overlay tests create and measure windows.
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.quorvane-prefix-2"
    fi
    wineserver -p >/dev/null 2>&1
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    # The first program of a session starts wine's own services, which stay with the server and
    # would hold on to whatever output they inherited: start them here, with nowhere to write.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
