// Every operator new and delete of the process counted: the bytes live now
// and the most that were live at once since reset(). For measuring what a
// calculation allocates, in its own test program (it replaces the global
// allocation functions).
#pragma once

#include <atomic>
#include <cstddef>

namespace talwen::testing {

struct AllocationCount {
    static std::atomic<long long>& live() {
        static std::atomic<long long> n{0};
        return n;
    }
    static std::atomic<long long>& peak() {
        static std::atomic<long long> n{0};
        return n;
    }
    static void add(long long bytes) {
        const long long now = live().fetch_add(bytes, std::memory_order_relaxed) + bytes;
        long long high = peak().load(std::memory_order_relaxed);
        while (now > high && !peak().compare_exchange_weak(high, now, std::memory_order_relaxed)) {
        }
    }
    static void sub(long long bytes) { live().fetch_sub(bytes, std::memory_order_relaxed); }
    // The peak from now on starts at what is live now.
    static void reset() { peak().store(live().load()); }
};

}  // namespace talwen::testing
