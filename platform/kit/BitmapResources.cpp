/*
 * Keeps one table per copy of the kit, mapping resource ids to spans over PNG bytes that the
 * caller owns. A mutex guards every registration, removal and lookup. A lookup hands back a copy
 * of the span, so the bytes must stay valid for as long as that span is used.
 */
#include "BitmapResources.h"

#include <map>
#include <mutex>

namespace mivokit {

namespace {

struct ResourceTable {
    std::mutex mutex;
    std::map<std::int32_t, std::span<const std::uint8_t>> images;
};

// Made on first use, so that a library can register its images from its static initialisers.
ResourceTable& table()
{
    static ResourceTable resources;
    return resources;
}

} // namespace

void registerBitmapResource(std::int32_t id, std::span<const std::uint8_t> pngBytes)
{
    ResourceTable& resources = table();
    std::lock_guard lock(resources.mutex);
    // Registering an id that is already present replaces its span instead of being ignored.
    resources.images.insert_or_assign(id, pngBytes);
}

void registerBitmapResources(std::span<const EmbeddedPng> entries)
{
    for (const EmbeddedPng& entry : entries) {
        registerBitmapResource(entry.id, {entry.bytes, entry.sizeInBytes});
    }
}

void unregisterBitmapResource(std::int32_t id)
{
    ResourceTable& resources = table();
    std::lock_guard lock(resources.mutex);
    resources.images.erase(id);
}

std::span<const std::uint8_t> findBitmapResource(std::int32_t id)
{
    ResourceTable& resources = table();
    std::lock_guard lock(resources.mutex);
    const auto found = resources.images.find(id);
    // An unknown id gives an empty span, which CBitmap's resource constructor takes to mean no
    // image.
    return found == resources.images.end() ? std::span<const std::uint8_t>() : found->second;
}

} // namespace mivokit
