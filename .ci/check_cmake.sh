#!/bin/sh
# Fails on CMake code that lets a missing file, folder or target drop out silently instead of
# failing at configure time (existence guards, optional includes) and on source globs: every
# source is listed by name.
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
files=$(find . -path './build*' -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print)
found=$(echo "$files" | xargs grep -niE \
    '^[[:space:]]*(else)?if[[:space:]]*\(.*\b(EXISTS|TARGET)\b|\bOPTIONAL\b|TARGET_NAME_IF_EXISTS|TARGET_EXISTS|\bGLOB(_RECURSE)?\b|aux_source_directory' |
    grep -vE ':[0-9]+:[[:space:]]*#')
if [ -n "$found" ]; then
    echo "CMake existence guards or globs:"
    echo "$found"
    exit 1
fi
echo "CMake lists every file, without guards"
