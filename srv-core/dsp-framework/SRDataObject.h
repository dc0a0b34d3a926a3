#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Element type codes of an SRDataObject.
enum SRDataType : int
{
    SRDataTypeString = 1,  // std::string, empty after sizing
    SRDataTypeDouble = 2,  // double, 0.0 after sizing
    SRDataTypeComplex = 3, // two doubles (real, imaginary), both 0.0 after sizing
    SRDataTypeObject = 4,  // owning pointer to a nested SRDataObject, null after sizing
};

struct SRComplex
{
    double real = 0.0;
    double imaginary = 0.0;
};

// The one value type of the DSP framework: an n-dimensional array whose
// elements are all of one type. Elements are stored with the first index
// varying fastest. Dimensions [] and [0] both mean an array without elements.
//
// A value owns its elements, nested values included, and is never shared
// between two owners. Any type code other than 1 to 4 is accepted and gets no
// element storage.
//
// Copying, comparing and freeing walk nested values without recursion, so a
// value of any depth is safe for them (the stream reader limits the depth of
// what it reads, see SRDataQueue::ReadDataObject).
//
// Not thread-safe; values are built and read on the thread that configures an
// algorithm.
class SRDataObject
{
public:
    using Dimensions = std::vector<std::int64_t>;

    explicit SRDataObject(double value);
    explicit SRDataObject(const std::string& text);
    explicit SRDataObject(const char* text);
    SRDataObject(const Dimensions& dimensions, int type);
    // An array [count] of the type; count 0 gives the empty array of that type.
    SRDataObject(std::uint64_t count, int type);
    SRDataObject(const SRDataObject& other);
    SRDataObject& operator=(const SRDataObject& other);
    ~SRDataObject();

    // Sizes a value that holds no elements: copies the dimensions, sets the
    // type, allocates default elements and sets the fill cursor to 0.
    void Resize(const Dimensions& dimensions, int type);
    // Deep copy of other; the fill cursor becomes the element count.
    void Assign(const SRDataObject& other);
    // Frees every element (nested values recursively).
    void FreeElements();

    // Product of the dimensions (0 for [] and [0]). A negative dimension or a
    // product beyond 64 bits cannot be allocated: throws std::bad_alloc.
    static std::uint64_t CountElements(const Dimensions& dimensions);

    bool operator==(const SRDataObject& other) const;
    bool operator!=(const SRDataObject& other) const { return !(*this == other); }

    bool IsEmpty() const { return dimensions_.empty() || elementCount_ == 0; }
    bool IsScalarDouble() const
    {
        return type_ == SRDataTypeDouble && dimensions_.size() == 1 && dimensions_[0] == 1;
    }

    int GetType() const { return type_; }
    const Dimensions& GetDimensions() const { return dimensions_; }
    std::uint64_t GetElementCount() const { return elementCount_; }
    std::uint64_t GetFillCursor() const { return fillCursor_; }
    void SetFillCursor(std::uint64_t cursor) { fillCursor_ = cursor; }

    // Typed element access; the caller checks the type (asserted in debug builds).
    std::string* Strings();
    const std::string* Strings() const;
    double* Doubles();
    const double* Doubles() const;
    SRComplex* Complexes();
    const SRComplex* Complexes() const;
    // Nested values; an element may be null (absent). The array owns them.
    SRDataObject** Objects();
    SRDataObject* const* Objects() const;

    // Stores a nested value at index, taking ownership and deleting any value there.
    void SetObject(std::uint64_t index, SRDataObject* value);

private:
    // The parts of Assign, operator== and FreeElements for this value alone;
    // nested values are handed on through pending (Assign: newly made copies
    // to fill, each owned by this value already; operator==: pairs still to compare).
    void copyOwnLevel(const SRDataObject& other, std::vector<std::pair<SRDataObject*, const SRDataObject*>>& pending);
    bool equalOwnLevel(const SRDataObject& other,
                       std::vector<std::pair<const SRDataObject*, const SRDataObject*>>& pending) const;
    // Frees the element array, whose nested values (if any) are already deleted.
    void freeOwnArray();

    Dimensions dimensions_;
    std::uint64_t elementCount_ = 0; // product of the dimensions
    std::uint64_t fillCursor_ = 0;   // next element to fill while a value is being built
    int type_ = 0;                   // SRDataType code
    void* elements_ = nullptr;       // element array of the type's storage; null without elements
};
