#include "SRRingBuffer.h"

#include <utility>

namespace
{
// Without a single entry a push would write outside the array. A ring of one
// entry is allowed: it is always full, as that entry must stay free.
int checkedSize(int size)
{
    if (size < 1)
        throw "SRRingBuffer: the ring needs at least 1 entry.";
    return size;
}
} // namespace

SRRingBuffer::SRRingBuffer(int size)
    : size_(checkedSize(size)), items_(std::make_unique<CommandItem[]>(static_cast<std::size_t>(size_)))
{
}

SRRingBuffer::~SRRingBuffer() = default;

void SRRingBuffer::push_back(CommandItem item)
{
    const std::lock_guard<std::mutex> lock(producerMutex_);

    // Only producers write the write index, and they hold the mutex.
    const std::int32_t writeIndex = writeIndex_.load(std::memory_order_relaxed);
    const std::int32_t next = nextIndex(writeIndex);
    if (next == readIndex_.load(std::memory_order_acquire))
        throw "SRRingBuffer::push_back: The ring buffer is full. Data was not written.";

    CommandItem& entry = items_[static_cast<std::size_t>(writeIndex)];
    entry.command = item.command;
    entry.name = item.name;
    entry.payload = std::move(item.payload);
    writeIndex_.store(next, std::memory_order_release);
}

bool SRRingBuffer::pop_front(CommandItem& out)
{
    // Only the consumer writes the read index.
    const std::int32_t readIndex = readIndex_.load(std::memory_order_relaxed);
    if (readIndex == writeIndex_.load(std::memory_order_acquire))
        return false;

    CommandItem& entry = items_[static_cast<std::size_t>(readIndex)];
    out.command = entry.command;
    out.name = entry.name;
    out.payload = std::move(entry.payload);
    readIndex_.store(nextIndex(readIndex), std::memory_order_release);
    return true;
}

bool SRRingBuffer::empty() const
{
    return readIndex_.load(std::memory_order_relaxed) == writeIndex_.load(std::memory_order_acquire);
}
