#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Random.h"

struct IListExtensions {
    // In-place forward shuffle on the shared random source: for each place but the last, swap
    // in an entry drawn from that place onwards.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        const int32_t count = static_cast<int32_t>(list.size());
        for (int32_t i = 0; i + 1 < count; ++i) {
            const int32_t j = engine::Random::Range(i, count);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }
};
