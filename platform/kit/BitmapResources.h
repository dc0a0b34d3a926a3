// The table of PNG images embedded in the library that links this kit, by resource id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace mivokit {

// One embedded image: its resource id and its PNG bytes.
struct EmbeddedPng {
    std::int32_t id;
    const std::uint8_t* bytes;
    std::size_t sizeInBytes;
};

// Each shared library links its own copy of the kit (with hidden symbols), so each has its own
// table, and the same id may stand for different images in different libraries. The table does
// not copy the bytes: they must stay valid while registered (static arrays of the library, or a
// test's fixture until it removes them). Registering an id again replaces its entry.
// Safe from any thread.
void registerBitmapResource(std::int32_t id, std::span<const std::uint8_t> pngBytes);
void registerBitmapResources(std::span<const EmbeddedPng> table);
void unregisterBitmapResource(std::int32_t id);

// The PNG bytes of the id, or an empty span when the id is not registered.
std::span<const std::uint8_t> findBitmapResource(std::int32_t id);

} // namespace mivokit
