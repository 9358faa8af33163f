# Shared set-up of tools/test, tools/demo and the benchmarks: packages, build, wine.
# Sourced, not run.
set -euo pipefail
# A step that fails says so: a command never ends on an error without a word.
set -E
trap 'status=$?; echo "error: $(basename "$0") stopped: \"$BASH_COMMAND\" failed (exit $status)" >&2' ERR

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUORVANE_BUILD:-$ROOT/build}"

# Wine maps file names through the Unix locale: without a UTF-8 one, non-ASCII names break.
# C.UTF-8 is in every Debian 12, whatever the caller has set.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# What each command starts, and the package that puts it there. On Debian 12 `wine64` alone puts
# no wine command on PATH: the wrappers come with `wine`.
PROGRAMS=(
    "x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix"
    "x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix"
    "cmake cmake"
    "ninja ninja-build"
    "wine wine"
    "wineboot wine"
    "wineserver wine"
    "python3 python3"
)
# Files the build and the pictures read, and their packages.
FILES=(
    "/usr/src/googletest/googletest/CMakeLists.txt googletest"
    "/usr/include/stb/stb_image.h libstb-dev"
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts-dejavu-core"
)
PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 cmake ninja-build googletest libstb-dev fonts-dejavu-core python3)

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then
            command -v sudo >/dev/null || { echo "error: installing needs root or sudo (missing: ${missing[*]})" >&2; exit 1; }
            sudo="sudo"
        fi
        # A first install fetches some hundred megabytes and takes minutes: apt-get's own lines (what
        # it fetches, unpacks and sets up) show that it is moving.
        echo "Installing with apt-get (once; some minutes on a new machine): ${missing[*]}"
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get update
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
        echo "Installed: ${missing[*]}"
    fi
    # A package can be installed and still not give what we run: check what we run.
    local entry
    for entry in "${PROGRAMS[@]}"; do
        set -- $entry
        command -v "$1" >/dev/null || { echo "error: $1 is not on PATH (it comes with the package $2)" >&2; exit 1; }
    done
    for entry in "${FILES[@]}"; do
        set -- $entry
        [ -f "$1" ] || { echo "error: $1 is missing (it comes with the package $2)" >&2; exit 1; }
    done
}

# Configure options a command adds to the build (tools/test: warnings as errors); the build folder's
# cache keeps what an earlier command set.
CONFIGURE_OPTIONS=()

build_all() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-posix.cmake" \
        "${CONFIGURE_OPTIONS[@]}" >/dev/null
    cmake --build "$BUILD" "$@"
}

# A wine prefix inside the build folder, made once; a persistent wineserver for the run, ended on exit.
start_wine() {
    export WINEPREFIX="$BUILD/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    if [ ! -f "$WINEPREFIX/.quorvane-prefix-2" ]; then
        echo "Making the wine prefix in $WINEPREFIX (once; about 15 s)"
        rm -rf "$WINEPREFIX"
        # wineboot's own exit status says little here (no display); the registry it writes says more.
        wineboot -i >"$BUILD/wineboot.log" 2>&1 || true
        wineserver -w
        [ -f "$WINEPREFIX/system.reg" ] || { echo "error: wine could not make its prefix (see $BUILD/wineboot.log)" >&2; exit 1; }
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        # No display here: the null driver still lets the overlay tests create and measure windows.
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.quorvane-prefix-2"
    fi
    # One already serving this prefix (a run that is still ending, a test run by hand) serves as well:
    # -p then says so and fails, which must not end the command without a word.
    wineserver -p >/dev/null 2>&1 || true
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    # The first program of a session starts wine's own services, which stay with the server and
    # would hold on to whatever output they inherited: start them here, with nowhere to write.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
