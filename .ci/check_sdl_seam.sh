#!/bin/sh
# Fails when code outside src/platform/sdl2/ includes SDL or uses its identifiers: the game,
# tests, tools, benchmarks and fuzzers must build without SDL.
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
found=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"]SDL|\bSDL_[A-Za-z]' \
    src tools tests bench fuzz 2>/dev/null | grep -v '^src/platform/sdl2/')
if [ -n "$found" ]; then
    echo "SDL used outside src/platform/sdl2/:"
    echo "$found"
    exit 1
fi
echo "SDL seam clean"
