#pragma once

#include <atomic>
#include <cstdint>

// Every heap allocation of the benchmark program is counted, so that a benchmark can report
// how many its loop made.
namespace bench {
extern std::atomic<uint64_t> g_Allocations;
inline uint64_t Allocations() {
    return g_Allocations.load(std::memory_order_relaxed);
}
}  // namespace bench
