// A process that ends with a dynamic TLS block 16 bytes past a page boundary, the place where the
// LeakSanitizer runtime of clang 14 (and of GCC 12) takes the block for one of the C library's old
// layout and reads its size and start from the 16 bytes before it: here the allocator's own chunk
// header. Its tracer then scans from that made-up start at the leak check of the exit, faults and
// fails the process ("Tracer caught signal 11"). A small heap block lands there one time in 64 to
// 256, by its size, so processes that load a library with thread-local data (Mesa's OpenGL driver,
// the LLVM it loads) met it now and then. This one puts the block there every time, and passes only when the
// sanitizer options it runs with keep the runtime from reading that header.
//
//   leak-check-dynamic-tls <module with thread-local data>
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// A freed block goes straight back to the allocator's cache and is the next one handed out for its
// size: the AddressSanitizer's quarantine would hold it back. Options from the environment still
// apply over these.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

namespace {

constexpr std::uintptr_t kPageSizeInBytes = 4096;
// The size of the header of the C library's old TLS blocks (a size and a start) that the runtime
// looks for in front of a block this far past a page boundary.
constexpr std::uintptr_t kOldTlsHeaderSizeInBytes = 16;
// Heap blocks to try before giving up: one in 256 of them or more lands at the place.
constexpr std::size_t kMaxProbes = 1 << 16;

struct TlsSegment {
    ElfW(Addr) loadAddress = 0;
    std::size_t sizeInBytes = 0;
};

int findTlsSegment(dl_phdr_info* info, std::size_t, void* data)
{
    auto* segment = static_cast<TlsSegment*>(data);
    if (info->dlpi_addr != segment->loadAddress)
        return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_TLS)
            segment->sizeInBytes = info->dlpi_phdr[i].p_memsz;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <module with thread-local data>\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    link_map* loaded = nullptr;
    auto* dynamicTlsBlock = reinterpret_cast<unsigned char* (*)()>(dlsym(module, "dynamicTlsBlock"));
    if (dlinfo(module, RTLD_DI_LINKMAP, &loaded) != 0 || dynamicTlsBlock == nullptr) {
        std::fprintf(stderr, "%s: no dynamicTlsBlock()\n", argv[1]);
        return 2;
    }
    TlsSegment segment;
    segment.loadAddress = loaded->l_addr;
    dl_iterate_phdr(findTlsSegment, &segment);
    if (segment.sizeInBytes == 0) {
        std::fprintf(stderr, "%s: no TLS segment\n", argv[1]);
        return 2;
    }

    // Blocks of the TLS block's size until one lands 16 bytes past a page boundary; that one is
    // freed, and the first access of this thread gets it as its block.
    std::vector<void*> probes;
    probes.reserve(kMaxProbes);
    void* placed = nullptr;
    while (placed == nullptr && probes.size() < kMaxProbes) {
        void* block = std::malloc(segment.sizeInBytes);
        if (reinterpret_cast<std::uintptr_t>(block) % kPageSizeInBytes == kOldTlsHeaderSizeInBytes)
            placed = block;
        else
            probes.push_back(block);
    }
    if (placed == nullptr) {
        std::fprintf(stderr, "no block of %zu bytes 16 bytes past a page boundary in %zu tries\n",
                     segment.sizeInBytes, kMaxProbes);
        return 1;
    }
    std::free(placed);
    const unsigned char* block = dynamicTlsBlock();
    for (void* probe : probes)
        std::free(probe);
    if (block != placed) {
        std::fprintf(stderr, "the dynamic TLS block is at %p, not at the freed block %p\n",
                     static_cast<const void*>(block), placed);
        return 1;
    }
    std::printf("dynamic TLS block of %zu bytes at %p; the leak check runs at the exit\n",
                segment.sizeInBytes, static_cast<const void*>(block));
    // Written out before the check, which ends the process without flushing when its tracer faults.
    std::fflush(stdout);
    return 0;
}
