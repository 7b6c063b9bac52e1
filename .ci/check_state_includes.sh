#!/bin/sh
# Fails when src/state/ includes anything but platform/types.h, its own headers and the
# standard library: the shared records stay plain, with no I/O and no slots.
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include' src/state |
    grep -vE ':[[:space:]]*#[[:space:]]*include[[:space:]]*("platform/types\.h"|"state/[a-z0-9_]+\.h"|<[a-z0-9_]+>)[[:space:]]*(//.*)?$')
if [ -n "$found" ]; then
    echo "src/state/ includes more than platform/types.h, state/ and the standard library:"
    echo "$found"
    exit 1
fi
echo "state/ includes only its own and the standard library"
