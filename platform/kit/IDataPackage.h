// What is dragged: a list of items, each a file path, a text or other bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace mivokit {

// GUI thread only. The bytes an item hands out stay valid as long as the package lives.
class IDataPackage {
public:
    enum class Type {
        FilePath, // a path as the file system spells it: bytes, usually but not always UTF-8
        Text,     // UTF-8 text
        Binary,
        Error,    // no such item
    };

    struct Item {
        Type type = Type::Error;
        std::string_view bytes; // data() is null for an item without data
    };

    virtual ~IDataPackage() = default;

    virtual std::uint32_t getCount() const = 0;
    // Item `index`; an index at or beyond the count gives {Error, no data}.
    virtual Item getItem(std::uint32_t index) const = 0;
};

} // namespace mivokit
