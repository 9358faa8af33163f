#!/usr/bin/env bash
# Rebuilds the pictures in data/ from tools/make-art: the heading font (data/pricedown/), the
# holiday decorations (data/xmas/) and data/banner.png. The same sources and font give the same
# bytes on every run, so a changed picture in a diff always means changed code.
#
#   tools/make-art.sh                # writes into data/
#   tools/make-art.sh --preview DIR  # also writes pictures of the menu's banner and title bar to DIR
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
FONT_COPYRIGHT=/usr/share/doc/fonts-dejavu-core/copyright

missing=()
for p in g++ libstb-dev fonts-dejavu-core; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -Wall -Wextra -isystem /usr/include/stb -o "$work/make-art" "$ROOT"/tools/make-art/*.cpp

preview=()
if [ "${1:-}" = "--preview" ] && [ -n "${2:-}" ]; then
    mkdir -p "$2"
    preview=(--preview "$(cd "$2" && pwd)")
fi
"$work/make-art" --font "$FONT" --data "$ROOT/data" "${preview[@]}"

# The letters are drawn from the font, so its licence travels with them: the upstream notice from
# Debian's copyright file, with the file's continuation markup taken off.
{
    echo "The letter pictures in this folder are rendered from DejaVu Sans Condensed Bold"
    echo "($(basename "$FONT"), Debian package fonts-dejavu-core) by tools/make-art.sh."
    echo "They are shipped under the font's licence, reproduced here:"
    echo
    awk '/^Files: \*/ {on = 1; next} /^Files:/ {on = 0} on' "$FONT_COPYRIGHT" |
        sed -e 's/[[:space:]]*$//' -e 's/^Copyright: //' -e 's/^ \.$//' -e 's/^ //'
} >"$ROOT/data/pricedown/LICENSE-font.txt"
echo "make-art: wrote data/pricedown, data/xmas and data/banner.png"
