/*
 * Replaces every global operator new and delete so that each allocation's requested bytes are
 * added to AllocationCount and each release subtracts them. take reserves a front of at least
 * kHeader bytes, stores the size in the size_t just before the returned pointer, and counts it.
 * give reads that size back, uncounts it and frees from the start of the front. A block must be
 * given back with the alignment it was taken with, since give recomputes the front from it.
 */
#include "memory/counting_allocator.hpp"

#include <cstdlib>
#include <new>

// Each block carries its size in front of what it hands out.
namespace {

using talwen::testing::AllocationCount;

// Room for the stored size; also the front for any alignment up to it.
constexpr std::size_t kHeader = 16;

void* take(std::size_t size, std::size_t align) {
    const std::size_t front = align > kHeader ? align : kHeader;
    // aligned_alloc takes a multiple of the alignment: align 64, size 100 needs 164 bytes, rounded
    // up to 192.
    void* base = align > kHeader ? std::aligned_alloc(align, (size + front + align - 1) / align * align)
                                 : std::malloc(size + front);
    // Nothing is counted for a failed block; the nothrow forms turn this throw into nullptr.
    if (base == nullptr) throw std::bad_alloc();
    char* p = static_cast<char*>(base) + front;
    reinterpret_cast<std::size_t*>(p)[-1] = size;
    AllocationCount::add(static_cast<long long>(size));
    return p;
}

void give(void* p, std::size_t align) {
    if (p == nullptr) return;
    const std::size_t front = align > kHeader ? align : kHeader;
    // The size comes from the header, so the sized deletes can ignore their size argument.
    AllocationCount::sub(static_cast<long long>(static_cast<std::size_t*>(p)[-1]));
    std::free(static_cast<char*>(p) - front);
}

}  // namespace

void* operator new(std::size_t n) { return take(n, 0); }
void* operator new[](std::size_t n) { return take(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return take(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return take(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return take(n, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return take(n, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { give(p, 0); }
void operator delete[](void* p) noexcept { give(p, 0); }
void operator delete(void* p, std::size_t) noexcept { give(p, 0); }
void operator delete[](void* p, std::size_t) noexcept { give(p, 0); }
void operator delete(void* p, std::align_val_t a) noexcept { give(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { give(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { give(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { give(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p, 0); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p, 0); }
