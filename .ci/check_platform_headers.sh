#!/bin/sh
# Fails when code outside src/platform/ includes more of the platform than its interface
# headers (platform/<name>.h). Tests, tools, benchmarks and fuzzers may also include the
# headless backend and the rasterizer; the platform's own tests may include anything of it.
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/[^"]*/' \
    src tests tools bench fuzz | grep -v '^src/platform/' | grep -v '^tests/platform/' |
    grep -vE '^(tests|tools|bench|fuzz)/[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/(headless|raster)/[^/"]*"')
if [ -n "$found" ]; then
    echo "Platform internals included outside src/platform/:"
    echo "$found"
    exit 1
fi
echo "Only platform interface headers used"
