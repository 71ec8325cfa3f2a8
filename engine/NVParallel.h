#pragma once
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Work spread over the machine's cores, for file work on whole songs.
namespace NVParallel
{
    inline int workerCount(int tasks)
    {
        return std::max(1, std::min(tasks, (int) std::max(1u, std::thread::hardware_concurrency())));
    }

    // Runs task(i) for every i in [0, count), on this thread and helpers.
    inline void forEach(int count, const std::function<void(int)>& task)
    {
        std::atomic<int> next { 0 };
        auto work = [&]
        {
            for (int i = next++; i < count; i = next++)
                task(i);
        };
        std::vector<std::thread> helpers;
        for (int w = 1; w < workerCount(count); ++w)
            helpers.emplace_back(work);
        work();
        for (auto& t : helpers)
            t.join();
    }

    // Runs produce(i) for every i on helper threads, at most `ahead` results
    // beyond the one being consumed, and hands each result to consume(i, result)
    // on this thread, in order. consume returning false stops the work; the
    // answer is then false.
    template <typename Result>
    bool inOrder(int count, int ahead, const std::function<Result(int)>& produce,
                 const std::function<bool(int, Result&)>& consume)
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::optional<Result>> results((size_t) std::max(0, count));
        int nextTask = 0, consumed = 0;
        bool stop = false;
        auto work = [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;)
            {
                changed.wait(lock, [&] { return stop || nextTask >= count || nextTask < consumed + ahead; });
                if (stop || nextTask >= count)
                    return;
                const int i = nextTask++;
                lock.unlock();
                auto result = produce(i);
                lock.lock();
                results[(size_t) i].emplace(std::move(result));
                changed.notify_all();
            }
        };
        std::vector<std::thread> helpers;
        for (int w = 0; w < workerCount(count); ++w)
            helpers.emplace_back(work);
        bool completed = true;
        for (int i = 0; i < count; ++i)
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return results[(size_t) i].has_value(); });
            Result result = std::move(*results[(size_t) i]);
            results[(size_t) i].reset();
            lock.unlock();
            const bool goOn = consume(i, result);
            lock.lock();
            consumed = i + 1;
            if (!goOn)
                stop = true;
            changed.notify_all();
            if (!goOn)
            {
                completed = false;
                break;
            }
        }
        for (auto& t : helpers)
            t.join();
        return completed;
    }
} // namespace NVParallel
