#!/bin/bash
# Fails unless every global of the game is declared in exactly one header, defined in the .cpp
# of the same name beside it, and set back by a reset of that .cpp, so tests start clean.
# Declaring a global anywhere else (an extern in a .cpp) fails too.
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
status=0
fail() {
    echo "$1"
    status=1
}

declarations=$(grep -rnE '^[[:space:]]*extern[[:space:]]+[^"(]*;' src --include='*.h' |
    sed -E 's@//.*$@@; s@\[[^]]*\][[:space:]]*;@;@' |
    sed -E 's@^([^:]*):[0-9]+:.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*;[[:space:]]*$@\1 \2@')
while read -r header name; do
    [ -z "$header" ] && continue
    count=$(echo "$declarations" | awk -v n="$name" '$2 == n' | wc -l)
    [ "$count" -ne 1 ] && fail "$name: declared in $count headers"
    source="${header%.h}.cpp"
    if [ ! -f "$source" ]; then
        fail "$name ($header): no $source beside it"
        continue
    fi
    grep -qE "^[A-Za-z_][^(]*[^A-Za-z0-9_]$name[[:space:]]*(;|=|\{|\[)" "$source" ||
        fail "$name ($header): not defined in $source"
    resets=$(awk '/^void [a-z0-9_]*_reset\(\) \{/ { inside = 1 } inside { print } /^}/ { inside = 0 }' "$source")
    [ -z "$resets" ] && fail "$name ($header): $source has no reset"
    echo "$resets" | grep -qE "(^|[^A-Za-z0-9_.])$name([^A-Za-z0-9_]|$)" ||
        fail "$name ($header): no reset in $source sets it back"
done <<< "$(echo "$declarations" | sort -u)"

stray=$(grep -rnE '^[[:space:]]*extern[[:space:]]+[^"]' src --include='*.cpp')
[ -n "$stray" ] && fail "Globals declared outside their owner's header:"$'\n'"$stray"

[ "$status" -eq 0 ] && echo "Every global has one header, its own .cpp and a reset"
exit "$status"
