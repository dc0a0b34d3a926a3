#pragma once

#include "CommandItem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Bounded FIFO of command items from control threads to the one thread that
// runs an algorithm.
//
// Any number of producer threads may call push_back; a mutex admits one at a
// time. Exactly one consumer thread calls pop_front and empty; it takes no lock
// and never waits. Each side publishes its own index with a release store and
// reads the other side's with an acquire load, so an entry is completely written
// before the consumer can see it and completely taken before a producer can
// reuse it.
//
// One entry always stays free to tell a full ring from an empty one: a ring of
// size n holds at most n - 1 items. Items still queued when the ring is
// destroyed are destroyed with it, which frees their payloads.
class SRRingBuffer
{
public:
    // size: number of entries, at least 1 (a ring of size n holds n - 1 items,
    // so a ring of 1 refuses every push as full). Throws
    // "SRRingBuffer: the ring needs at least 1 entry." when the size is smaller.
    explicit SRRingBuffer(int size);
    ~SRRingBuffer();

    SRRingBuffer(const SRRingBuffer&) = delete;
    SRRingBuffer& operator=(const SRRingBuffer&) = delete;

    // Producer side, any thread. Moves the item into the ring. When the ring is
    // full, throws "SRRingBuffer::push_back: The ring buffer is full. Data was
    // not written." and stores nothing; the item (and its payload) is then
    // destroyed with the argument. May allocate (the name is copied).
    void push_back(CommandItem item);

    // Consumer side, one thread. Takes the oldest item into out and returns
    // true; returns false and leaves out alone when the ring is empty. Lock- and
    // wait-free; allocates only when the name does not fit out's capacity (mode
    // names longer than the small-string buffer). The entry keeps its name text
    // until a later push overwrites it.
    bool pop_front(CommandItem& out);

    // Consumer side: true when no item is queued.
    bool empty() const;

    // Number of entries (one more than the number of items the ring can hold).
    int size() const { return size_; }

private:
    int nextIndex(int index) const { return (index + 1 == size_) ? 0 : index + 1; }

    const int size_;
    std::unique_ptr<CommandItem[]> items_;
    std::atomic<std::int32_t> readIndex_{0};  // next entry to pop; written only by the consumer
    std::atomic<std::int32_t> writeIndex_{0}; // next entry to fill; written only by producers
    std::mutex producerMutex_;                // serialises producers
};
