// How the DOS view and its naming fill and sort their per-entry buffers, which for a
// folder of many thousand files are most of the memory and time they take.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform::dosview {

// Makes `v` hold `n` elements, whose values are all given anew: an old buffer of another
// size goes before the new one comes, so that two never take memory at once. Room for
// a few more is kept (memory not yet touched costs nothing), so that the files the
// program creates are named in place rather than by copying the whole buffer.
template <typename T>
void resizeAfresh(std::vector<T>& v, std::size_t n) {
    constexpr std::size_t Headroom = 64;
    if (v.size() == n) return;
    if (n > v.capacity() || n + 4 * Headroom < v.capacity()) {
        std::vector<T>().swap(v);
        v.reserve(n + Headroom);
    }
    v.resize(n);
}

// Sorts a range that is mostly in order already, as the host order leaves the groups
// and the DOS names of most folders: by insertion while the disorder stays small
// (a cost in the range's length). False when it is larger: the range is then left
// unsorted, for a sort of the caller's.
template <typename T, typename Less>
bool sortIfMostlySorted(std::vector<T>& v, Less less) {
    std::size_t budget = 4 * v.size() + 64;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const T item = v[i];
        std::size_t j = i;
        for (; j > 0 && less(item, v[j - 1]); --j) {
            v[j] = v[j - 1];
            if (--budget == 0) {
                v[j - 1] = item;
                return false;
            }
        }
        v[j] = item;
    }
    return true;
}

// The same, a full sort where the disorder is large.
template <typename T, typename Less>
void sortMostlySorted(std::vector<T>& v, Less less) {
    if (!sortIfMostlySorted(v, less)) std::sort(v.begin(), v.end(), less);
}

}  // namespace platform::dosview
