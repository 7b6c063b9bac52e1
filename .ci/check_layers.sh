#!/bin/sh
# Fails when a folder under src/ includes a folder of its own rank or above: each layer builds
# only on those below it, and render and music never include each other. The one way up is
# main() of the SDL backend, which starts the shell.
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src | awk '
    BEGIN {
        split("platform state archive records content render race frontend shell", order, " ")
        for (i in order) rank[order[i]] = i + 0
        rank["music"] = rank["render"]
    }
    {
        split($0, at, ":")
        file = at[1]
        split(file, parts, "/")
        from = parts[2]
        line = $0
        sub(/^[^"]*"/, "", line)
        sub(/".*$/, "", line)
        if (index(line, "/") == 0) next # beside the including file
        to = substr(line, 1, index(line, "/") - 1)
        if (to == from) next
        if (file == "src/platform/sdl2/main.cpp" && line == "shell/startup.h") next
        if (!(to in rank) || !(from in rank) || rank[to] >= rank[from]) print
    }')
if [ -n "$found" ]; then
    echo "Includes against the layer order (platform < state < archive < records < content <"
    echo "render | music < race < frontend < shell):"
    echo "$found"
    exit 1
fi
echo "Layer order kept"
