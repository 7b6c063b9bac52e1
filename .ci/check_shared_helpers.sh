#!/bin/sh
# Fails on a private copy of what the platform defines once for everyone: the circle
# constants (platform/types.h) and the little-endian field helpers (platform/bytes.h).
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
pi=$(grep -rnE 'constexpr[[:space:]]+(f32|float)[[:space:]]+[A-Z_]*(TWO_|HALF_|_)?PI(_F)?[[:space:]]*=' \
    src tools tests bench fuzz | grep -v '^src/platform/types.h:')
bytes=$(grep -rnE '^[[:space:]]*(static |inline |constexpr )*[A-Za-z0-9_:<>]+ (get|put|set|read|write|load|store|le)_?(u|i|f)?(16|32|64)(_le)?\((const )?((u8|std::uint8_t|unsigned char|char) ?\*|std::vector<(u8|std::uint8_t)> ?&)' \
    src tools tests bench fuzz | grep -v '^src/platform/bytes.h:')
if [ -n "$pi$bytes" ]; then
    [ -n "$pi" ] && printf 'PI defined again (use platform/types.h):\n%s\n' "$pi"
    [ -n "$bytes" ] && printf 'Little-endian helpers defined again (use platform/bytes.h):\n%s\n' "$bytes"
    exit 1
fi
echo "One PI and one set of byte helpers"
