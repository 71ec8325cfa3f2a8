/*
 * Runs one background thread that takes jobs from a queue under one mutex and writes each one as a
 * whole file. A job holds bytes from memory, a byte range copied from a source opened when it was
 * queued, a deflated range inflated first, or a folder to remove. Callers queue work with write,
 * copy, inflate or removeFolder, and block on it with waitFor or waitForAll. A job moves from
 * `queue` to `current`, then to `finishing` while its Done runs; a failed write waits in `failed`
 * until waitForAll tries it again, and `changed` wakes both sides after each of these steps.
 */
#include "engine/NVBackgroundWriter.h"

#include "engine/NVLog.h"
#include "engine/NVWriteAll.h"
#include "engine/NVZipFormat.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    // An open file, closed when the last job copying from it is done.
    struct Descriptor
    {
        // The source is opened when the job is queued; if the open fails, fd stays negative, and
        // perform and copyRange then treat the job as failed.
        explicit Descriptor(const juce::File& f)
            : fd(::open(f.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC))
        {
        }
        // The job holds this through a shared_ptr; an inflate job resets it once the range is
        // read, so the source is closed before the output is written.
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
        int fd;
    };

    // In slices, so that a cancel stops it soon.
    constexpr size_t slice = 1 << 20;

    // Copies by the kernel where it can, else through a buffer.
    bool copyRange(int from, juce::int64 offset, juce::int64 length, int to, const std::atomic<bool>& stop)
    {
        // copy_file_range advances `in` itself, so the buffered loop below resumes where the
        // kernel copy stopped: a 3 MiB range that fails after two slices goes on from offset + 2
        // MiB.
        auto in = (off64_t) offset;
        while (length > 0)
        {
            if (stop)
                return false;
            // Each call moves at most one 1 MiB slice and passes a null output offset, so the
            // output position simply advances; a result of 0, or an error other than EINTR, leaves
            // the rest to pread.
            const auto n =
                ::copy_file_range(from, &in, to, nullptr, (size_t) juce::jmin<juce::int64>(length, slice), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            length -= n;
        }
        // The buffered fallback reads with pread at an explicit offset, and NVWriteAll is given
        // `stop`, so a cancel also cuts a long write short.
        std::vector<char> buffer(1 << 20);
        while (length > 0)
        {
            const auto n =
                ::pread(from, buffer.data(), (size_t) juce::jmin<juce::int64>(length, (juce::int64) buffer.size()), in);
            if (n < 0 && errno == EINTR)
                continue;
            // A read of 0 bytes before `length` is used up (a source shorter than the range)
            // counts as a failure.
            if (n <= 0 || !NVWriteAll(to, buffer.data(), (size_t) n, &stop))
                return false;
            in += n;
            length -= n;
        }
        return true;
    }
}

// copy and inflate jobs share source, offset and length, and an inflatedSize of 0 or more marks
// the inflate kind.
struct NVBackgroundWriter::Job
{
    juce::File file;
    bool removeFolder = false; // delete `file`, a folder, with everything in it
    std::shared_ptr<const juce::MemoryBlock> bytes;
    std::shared_ptr<Descriptor> source;
    juce::int64 offset = 0, length = 0;
    juce::int64 inflatedSize = -1; // the range is deflated: this many bytes once inflated
    Done done;
};

NVBackgroundWriter& NVBackgroundWriter::global()
{
    // A function-local static, created on first use; its destructor stops the thread at program
    // exit.
    static NVBackgroundWriter writer;
    return writer;
}

NVBackgroundWriter::NVBackgroundWriter()
    : thread([this] { run(); })
{
}

NVBackgroundWriter::~NVBackgroundWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock so the wait predicate in run cannot miss it; the thread ends after
        // the job in hand, and jobs still queued are not written.
        quitting = true;
    }
    changed.notify_all();
    thread.join();
}

void NVBackgroundWriter::enqueue(std::shared_ptr<Job> job)
{
    // Created now: the name is taken before this returns.
    job->file.deleteFile();
    job->file.create();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A later content for the same file replaces the one still queued.
        for (auto* list : { &queue, &failed })
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [&](const std::shared_ptr<Job>& j) { return j->file == job->file; }),
                        list->end());
        queue.push_back(std::move(job));
    }
    changed.notify_all();
}

void NVBackgroundWriter::write(const juce::File& file, std::shared_ptr<const juce::MemoryBlock> bytes, Done done)
{
    auto job = std::make_shared<Job>();
    job->file = file;
    job->bytes = std::move(bytes);
    job->done = std::move(done);
    enqueue(std::move(job));
}

void NVBackgroundWriter::copy(const juce::File& file, const juce::File& source, juce::int64 offset, juce::int64 length,
                              Done done)
{
    auto job = std::make_shared<Job>();
    job->file = file;
    job->source = std::make_shared<Descriptor>(source);
    job->offset = offset;
    job->length = length;
    job->done = std::move(done);
    enqueue(std::move(job));
}

void NVBackgroundWriter::inflate(const juce::File& file, const juce::File& source, juce::int64 offset,
                                 juce::int64 packedSize, juce::int64 size, Done done)
{
    auto job = std::make_shared<Job>();
    job->file = file;
    job->source = std::make_shared<Descriptor>(source);
    job->offset = offset;
    job->length = packedSize;
    job->inflatedSize = size;
    job->done = std::move(done);
    enqueue(std::move(job));
}

void NVBackgroundWriter::setOnDemand(bool demandOnly)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        onDemand = demandOnly;
    }
    changed.notify_all();
}

bool NVBackgroundWriter::isOnDemand() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return onDemand;
}

std::deque<std::shared_ptr<NVBackgroundWriter::Job>>::iterator NVBackgroundWriter::nextJob()
{
    // In on-demand mode with no waitForAll running, only folder removals and demanded files are
    // taken, in queue order; otherwise the oldest job is taken.
    if (!onDemand || demandAll > 0)
        return queue.begin();
    return std::find_if(queue.begin(), queue.end(),
                        [this](const std::shared_ptr<Job>& j)
                        { return j->removeFolder || demanded.count(j->file.getFullPathName()) > 0; });
}

bool NVBackgroundWriter::perform(Job& job)
{
    if (job.removeFolder)
        return job.file.deleteRecursively();
    if (job.inflatedSize >= 0)
    {
        // Read and inflated now, as it is written.
        juce::MemoryBlock packed((size_t) juce::jmax<juce::int64>(1, job.length));
        auto inflated = std::make_shared<juce::MemoryBlock>((size_t) juce::jmax<juce::int64>(1, job.inflatedSize));
        if (job.source == nullptr || job.source->fd < 0
            || ::pread(job.source->fd, packed.getData(), (size_t) job.length, (off_t) job.offset) != job.length
            || !NVZip::inflate(packed.getData(), (size_t) job.length, inflated->getData(), (size_t) job.inflatedSize))
            return false;
        // The block may have been sized up to one byte; it is cut back to the inflated size, which
        // may be zero.
        inflated->setSize((size_t) job.inflatedSize);
        // From here on the job is a plain bytes write, so a retry by waitForAll reuses the
        // inflated bytes instead of reading the source again.
        job.bytes = inflated;
        job.source.reset();
    }
    const int fd = ::open(job.file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = job.bytes != nullptr
                  ? NVWriteAll(fd, (const char*) job.bytes->getData(), job.bytes->getSize(), &stopCurrent)
                  : job.source != nullptr && job.source->fd >= 0
                        && copyRange(job.source->fd, job.offset, job.length, fd, stopCurrent);
    // A failing close makes the job fail even when every write succeeded.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void NVBackgroundWriter::run()
{
    // Behind everything else: what waits for the writer waits for it explicitly.
    ::setpriority(PRIO_PROCESS, (id_t)::gettid(), 10);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        changed.wait(lock, [this] { return quitting || nextJob() != queue.end(); });
        if (quitting)
            return;
        const auto next = nextJob();
        // `current` holds the job while the lock is released, so isPending, waitFor and cancelAll
        // still see it.
        current = *next;
        queue.erase(next);
        auto job = current;
        stopCurrent = false;
        lock.unlock();
        const bool written = perform(*job);
        // exchange reads and clears the cancel flag in one step, so a cancel meant for this job
        // cannot carry over to the next one.
        const bool stopped = stopCurrent.exchange(false);
        if (stopped && !job->removeFolder)
            job->file.deleteFile(); // cancelled: no half-written file stays
        else if (!written && !job->removeFolder)
            NVLog::write("Could not write " + job->file.getFullPathName() + " (it is tried again before a save)");
        lock.lock();
        // Only real write failures are kept for a retry; cancelled jobs and folder removals never
        // go into `failed`.
        if (!written && !stopped && !job->removeFolder)
            failed.push_back(job);
        current.reset();
        // `finishing` keeps the file visible to waitFor and isIdle while done runs without the
        // lock.
        finishing = job;
        lock.unlock();
        // Told once the file no longer counts as pending (see NVClipCache::putPending),
        // but before anyone waiting for it goes on.
        if (job->done && !stopped)
            job->done(job->file, written);
        lock.lock();
        finishing.reset();
        // Wakes waitFor, waitForAll and cancelAll so they check their conditions again.
        changed.notify_all();
    }
}

bool NVBackgroundWriter::isPending(const juce::File& file) const
{
    std::lock_guard<std::mutex> lock(mutex);
    // A file that sits only in `failed` or `finishing` is not reported as pending.
    if (current != nullptr && current->file == file)
        return true;
    return std::any_of(queue.begin(), queue.end(), [&](const std::shared_ptr<Job>& j) { return j->file == file; });
}

bool NVBackgroundWriter::isIdle() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return current == nullptr && finishing == nullptr && queue.empty();
}

void NVBackgroundWriter::waitFor(const juce::File& file)
{
    std::unique_lock<std::mutex> lock(mutex);
    const auto path = file.getFullPathName();
    // A multiset, so two threads waiting for the same path each add and remove their own entry;
    // the notify lets an on-demand writer see the new demand.
    demanded.insert(path);
    changed.notify_all();
    changed.wait(lock,
                 [&]
                 {
                     return (current == nullptr || current->file != file)
                            && (finishing == nullptr || finishing->file != file)
                            && std::none_of(queue.begin(), queue.end(),
                                            [&](const std::shared_ptr<Job>& j) { return j->file == file; });
                 });
    demanded.erase(demanded.find(path));
}

bool NVBackgroundWriter::waitForAll(juce::String* error)
{
    std::unique_lock<std::mutex> lock(mutex);
    // A counter, so overlapping waitForAll calls keep on-demand filtering off until the last of
    // them has seen the queue empty.
    ++demandAll;
    changed.notify_all();
    changed.wait(lock, [this] { return current == nullptr && finishing == nullptr && queue.empty(); });
    --demandAll;
    // Failed writes once more, here, in order.
    auto retry = std::move(failed);
    failed.clear();
    lock.unlock();
    juce::String reason;
    for (auto& job : retry)
    {
        const bool written = perform(*job);
        if (job->done)
            job->done(job->file, written);
        if (!written)
        {
            reason = "can't write " + job->file.getFullPathName();
            std::lock_guard<std::mutex> relock(mutex);
            failed.push_back(job);
        }
    }
    if (error != nullptr)
        *error = reason;
    return reason.isEmpty();
}

void NVBackgroundWriter::cancelAll()
{
    std::deque<std::shared_ptr<Job>> dropped;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Writes go (and their files with them); folder removals stay queued.
        std::deque<std::shared_ptr<Job>> kept;
        for (auto& job : queue)
            (job->removeFolder ? kept : dropped).push_back(job);
        queue.swap(kept);
        for (auto& job : failed)
            dropped.push_back(job);
        failed.clear();
        // A folder removal in progress is not interrupted. Otherwise this waits until the writer
        // has released the stopped job, and the run loop deletes that job's partial file.
        if (current != nullptr && !current->removeFolder)
            stopCurrent = true;
        changed.wait(lock, [this] { return current == nullptr || current->removeFolder; });
    }
    changed.notify_all();
    // The files of dropped jobs are deleted after the lock is released.
    for (auto& job : dropped)
        job->file.deleteFile();
}

void NVBackgroundWriter::removeFolder(const juce::File& folder)
{
    auto job = std::make_shared<Job>();
    job->file = folder;
    job->removeFolder = true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(job));
    }
    changed.notify_all();
}
