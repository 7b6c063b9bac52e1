#pragma once
// In-place quicksort by ascending key: the most negative key (the farthest thing) first.
// Equal keys keep no defined order. Works on any row type with a `depth` field, so the
// scene's draw list and the model sort columns share it.

namespace brisko {

template <typename Row> void depth_sort_rows(Row* rows, int lo, int hi) {
    while (hi > lo) {
        const auto pivot = rows[lo].depth;
        int i = lo;
        int j = hi;
        while (i <= j) {
            while (rows[i].depth < pivot) {
                ++i;
            }
            while (rows[j].depth > pivot) {
                --j;
            }
            if (i > j) {
                break;
            }
            const Row t = rows[i];
            rows[i] = rows[j];
            rows[j] = t;
            ++i;
            --j;
        }
        // Recurse into the smaller part and loop on the larger, so the stack stays shallow.
        if (j - lo < hi - i) {
            depth_sort_rows(rows, lo, j);
            lo = i;
        } else {
            depth_sort_rows(rows, i, hi);
            hi = j;
        }
    }
}

} // namespace brisko
