#pragma once

// The fixed table of the plug-in's interface texts: the parameter names, the editor's labels and
// status words, and the long and short names of the surround channel orders.
//
// The texts are constant, process-wide data; a table object only binds an accessor to them, so
// any number of objects may exist and any thread may read them.
class UITextTable
{
public:
    // Number of texts: valid indices are 0 to kTextCount - 1.
    static constexpr int kTextCount = 22;

    UITextTable();

    // Text i (ASCII, zero-terminated, never freed) for 0 <= i < kTextCount; null for any
    // other index.
    const char* getText(int i) const;

private:
    const char* const* texts_; // the constant table, kTextCount entries
};
