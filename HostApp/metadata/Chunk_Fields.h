#pragma once

#include "Wide_Text_List.h"

#include <map>
#include <string>
#include <utility>

// The field values of one chunk kind (bext, INFO, axml ...), as the file
// handler reads and sets them: wide text under UTF-8 keys ("description",
// "INAM", "md5stored"). The keys of each kind are those its node class reads.
// Beside the values, the handler keeps for each key the list of its earlier
// values; the chunk nodes never touch it.
//
// A plain value type; one object belongs to one thread at a time.
class Chunk_Fields
{
public:
    // The value under key; a missing key is inserted with an empty value.
    std::u16string& operator[](const std::string& key) { return values_[key]; }

    // The value under key, or empty text when the key is absent (nothing is inserted).
    std::u16string valueOf(const std::string& key) const;

    bool contains(const std::string& key) const { return values_.count(key) != 0; }

    const std::map<std::string, std::u16string>& values() const { return values_; }

    // Records the bytes a value was read from when they were not UTF-8
    // (decoded as Windows-1252), with the value they were read as, so that a
    // value nobody changed is written back as it was.
    void setBytesAsRead(const std::string& key, std::string bytes, std::u16string value);

    // The bytes to store value under key: those it was read from when it is
    // still the value they were read as, otherwise its UTF-8 form.
    std::string bytesToStore(const std::string& key, std::u16string_view value) const;

    // Takes source's record of the bytes key was read from, or its lack of
    // one: a value copied from another file is then written as that file
    // holds it, not as the text this record held before.
    void takeBytesAsRead(const std::string& key, const Chunk_Fields& source);

    // Earlier values of each key, oldest first (kept by the file handler).
    std::map<std::string, Wide_Text_List>& history() { return history_; }
    const std::map<std::string, Wide_Text_List>& history() const { return history_; }

private:
    std::map<std::string, std::u16string> values_;
    std::map<std::string, Wide_Text_List> history_;
    std::map<std::string, std::pair<std::string, std::u16string>> bytesAsRead_; // bytes, value read
};
