#pragma once
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <unistd.h>

// Writes all of `data` to a file descriptor, again after a short write or an
// interrupted one, in slices of a megabyte; with `stop` given, a stop asked
// for between two slices ends it early. False when the system refused a
// write or it was stopped.
inline bool NVWriteAll(int fd, const char* data, size_t size, const std::atomic<bool>* stop = nullptr)
{
    constexpr size_t slice = 1 << 20;
    while (size > 0)
    {
        if (stop != nullptr && stop->load())
            return false;
        const auto n = ::write(fd, data, std::min(size, slice));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t) n;
    }
    return true;
}
