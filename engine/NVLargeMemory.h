#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

// Large buffers that are about to be filled at once (inflated archive entries,
// decoded audio) are asked to be backed by huge pages: one fault and one clear
// for every 2 MB in place of 512 of each.
namespace NVLargeMemory
{
    inline void adviseHugePages(void* data, size_t size)
    {
        constexpr uintptr_t huge = (uintptr_t) 2 << 20;
        if (data == nullptr || size < 2 * huge)
            return;
        const auto begin = ((uintptr_t) data + huge - 1) & ~(huge - 1);
        const auto end = ((uintptr_t) data + size) & ~(huge - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }

    // Gives the whole pages of the range their memory now, leaving what they
    // hold as it is (safe while another thread writes there). Nothing on
    // kernels older than 5.14.
    inline void populate(void* data, size_t size)
    {
#ifdef MADV_POPULATE_WRITE
        constexpr uintptr_t page = 4096;
        const auto begin = ((uintptr_t) data + page - 1) & ~(page - 1);
        const auto end = ((uintptr_t) data + size) & ~(page - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
        (void) data;
        (void) size;
#endif
    }
}
