#include "SRDataObject.h"

#include <cassert>
#include <limits>
#include <new>
#include <utility>
#include <vector>

std::uint64_t SRDataObject::CountElements(const Dimensions& dimensions)
{
    if (dimensions.empty())
        return 0;
    std::uint64_t count = 1;
    for (std::int64_t dimension : dimensions)
    {
        if (dimension < 0)
            throw std::bad_alloc();
        const auto size = static_cast<std::uint64_t>(dimension);
        if (size != 0 && count > std::numeric_limits<std::uint64_t>::max() / size)
            throw std::bad_alloc();
        count *= size;
    }
    return count;
}

SRDataObject::SRDataObject(double value) : SRDataObject(Dimensions{1}, SRDataTypeDouble)
{
    Doubles()[0] = value;
    fillCursor_ = 1;
}

SRDataObject::SRDataObject(const std::string& text) : SRDataObject(Dimensions{1}, SRDataTypeString)
{
    Strings()[0] = text;
    fillCursor_ = 1;
}

SRDataObject::SRDataObject(const char* text) : SRDataObject(std::string(text)) {}

SRDataObject::SRDataObject(const Dimensions& dimensions, int type)
{
    Resize(dimensions, type);
}

SRDataObject::SRDataObject(std::uint64_t count, int type)
{
    Resize(Dimensions{static_cast<std::int64_t>(count)}, type);
}

SRDataObject::SRDataObject(const SRDataObject& other)
{
    try
    {
        Assign(other);
    }
    catch (...)
    {
        FreeElements(); // no destructor runs for a constructor that throws
        throw;
    }
}

SRDataObject& SRDataObject::operator=(const SRDataObject& other)
{
    if (this != &other)
    {
        SRDataObject copy(other); // build first, so a failed copy leaves this value intact
        FreeElements();
        dimensions_ = std::move(copy.dimensions_);
        elementCount_ = copy.elementCount_;
        fillCursor_ = copy.fillCursor_;
        type_ = copy.type_;
        elements_ = copy.elements_;
        copy.elements_ = nullptr;
        copy.elementCount_ = 0;
    }
    return *this;
}

SRDataObject::~SRDataObject()
{
    FreeElements();
}

void SRDataObject::Resize(const Dimensions& dimensions, int type)
{
    const std::uint64_t count = CountElements(dimensions);
    void* elements = nullptr;
    if (count > 0)
    {
        switch (type)
        {
        case SRDataTypeString: elements = new std::string[count]; break;
        case SRDataTypeDouble: elements = new double[count](); break;
        case SRDataTypeComplex: elements = new SRComplex[count](); break;
        case SRDataTypeObject: elements = new SRDataObject*[count](); break;
        default: break;
        }
    }
    FreeElements();
    dimensions_ = dimensions;
    type_ = type;
    fillCursor_ = 0;
    elementCount_ = count;
    elements_ = elements;
}

void SRDataObject::Assign(const SRDataObject& other)
{
    if (this == &other)
        return;
    // Nested values are copied level by level from a work list rather than by
    // recursion, so a value of any depth copies without exhausting the stack.
    std::vector<std::pair<SRDataObject*, const SRDataObject*>> pending;
    copyOwnLevel(other, pending);
    while (!pending.empty())
    {
        const auto [copy, source] = pending.back();
        pending.pop_back();
        copy->copyOwnLevel(*source, pending);
    }
}

void SRDataObject::copyOwnLevel(const SRDataObject& other,
                                std::vector<std::pair<SRDataObject*, const SRDataObject*>>& pending)
{
    Resize(other.dimensions_, other.type_);
    if (elements_ != nullptr)
    {
        switch (type_)
        {
        case SRDataTypeString:
            for (std::uint64_t i = 0; i < elementCount_; ++i)
                Strings()[i] = other.Strings()[i];
            break;
        case SRDataTypeDouble:
            for (std::uint64_t i = 0; i < elementCount_; ++i)
                Doubles()[i] = other.Doubles()[i];
            break;
        case SRDataTypeComplex:
            for (std::uint64_t i = 0; i < elementCount_; ++i)
                Complexes()[i] = other.Complexes()[i];
            break;
        case SRDataTypeObject:
            for (std::uint64_t i = 0; i < elementCount_; ++i)
            {
                const SRDataObject* nested = other.Objects()[i];
                if (nested == nullptr)
                    continue; // absent stays absent
                // Owned by this value from here on, so a failure further down frees it.
                auto* copy = new SRDataObject(Dimensions{}, 0);
                Objects()[i] = copy;
                pending.emplace_back(copy, nested);
            }
            break;
        default: break;
        }
    }
    fillCursor_ = elementCount_;
}

void SRDataObject::FreeElements()
{
    if (elements_ == nullptr)
        return;
    if (type_ != SRDataTypeObject)
    {
        freeOwnArray();
        return;
    }

    // Post-order walk without recursion and without allocation: each value's
    // fill cursor marks the next element to visit, and the element slot through
    // which the walk went down holds the way back up (the parent's parent)
    // until the child is gone. Values below this one are deleted anyway; this
    // value keeps its shape and its fill cursor.
    const std::uint64_t ownFillCursor = fillCursor_;
    fillCursor_ = 0;
    SRDataObject* node = this;
    SRDataObject* parent = nullptr;
    for (;;)
    {
        SRDataObject* child = nullptr;
        if (node->type_ == SRDataTypeObject && node->elements_ != nullptr)
        {
            for (; node->fillCursor_ < node->elementCount_; ++node->fillCursor_)
            {
                child = node->Objects()[node->fillCursor_];
                if (child != nullptr)
                    break;
            }
        }
        if (child != nullptr)
        {
            node->Objects()[node->fillCursor_] = parent;
            parent = node;
            node = child;
            node->fillCursor_ = 0;
            continue;
        }

        // Every element of node is gone: its array can go, and then node itself.
        node->freeOwnArray();
        if (node == this)
            break;
        SRDataObject* finished = node;
        node = parent;
        parent = node->Objects()[node->fillCursor_];
        node->Objects()[node->fillCursor_] = nullptr;
        ++node->fillCursor_;
        delete finished;
    }
    fillCursor_ = ownFillCursor;
}

void SRDataObject::freeOwnArray()
{
    switch (type_)
    {
    case SRDataTypeString: delete[] Strings(); break;
    case SRDataTypeDouble: delete[] Doubles(); break;
    case SRDataTypeComplex: delete[] Complexes(); break;
    case SRDataTypeObject: delete[] Objects(); break; // its elements are already deleted
    default: break;
    }
    elements_ = nullptr;
}

bool SRDataObject::operator==(const SRDataObject& other) const
{
    // Nested values are compared from a work list rather than by recursion, so
    // values of any depth compare without exhausting the stack.
    std::vector<std::pair<const SRDataObject*, const SRDataObject*>> pending;
    if (!equalOwnLevel(other, pending))
        return false;
    while (!pending.empty())
    {
        const auto [mine, theirs] = pending.back();
        pending.pop_back();
        if (!mine->equalOwnLevel(*theirs, pending))
            return false;
    }
    return true;
}

bool SRDataObject::equalOwnLevel(const SRDataObject& other,
                                 std::vector<std::pair<const SRDataObject*, const SRDataObject*>>& pending) const
{
    if (type_ != other.type_ || dimensions_ != other.dimensions_)
        return false;
    if (elements_ == nullptr || other.elements_ == nullptr)
        return elements_ == other.elements_;
    for (std::uint64_t i = 0; i < elementCount_; ++i)
    {
        switch (type_)
        {
        case SRDataTypeString:
            if (Strings()[i] != other.Strings()[i])
                return false;
            break;
        case SRDataTypeDouble:
            if (!(Doubles()[i] == other.Doubles()[i]))
                return false;
            break;
        case SRDataTypeComplex:
            if (!(Complexes()[i].real == other.Complexes()[i].real
                  && Complexes()[i].imaginary == other.Complexes()[i].imaginary))
                return false;
            break;
        case SRDataTypeObject:
        {
            const SRDataObject* mine = Objects()[i];
            const SRDataObject* theirs = other.Objects()[i];
            if ((mine == nullptr) != (theirs == nullptr))
                return false;
            if (mine != nullptr)
                pending.emplace_back(mine, theirs);
            break;
        }
        default: break;
        }
    }
    return true;
}

std::string* SRDataObject::Strings()
{
    assert(type_ == SRDataTypeString);
    return static_cast<std::string*>(elements_);
}

const std::string* SRDataObject::Strings() const
{
    assert(type_ == SRDataTypeString);
    return static_cast<const std::string*>(elements_);
}

double* SRDataObject::Doubles()
{
    assert(type_ == SRDataTypeDouble);
    return static_cast<double*>(elements_);
}

const double* SRDataObject::Doubles() const
{
    assert(type_ == SRDataTypeDouble);
    return static_cast<const double*>(elements_);
}

SRComplex* SRDataObject::Complexes()
{
    assert(type_ == SRDataTypeComplex);
    return static_cast<SRComplex*>(elements_);
}

const SRComplex* SRDataObject::Complexes() const
{
    assert(type_ == SRDataTypeComplex);
    return static_cast<const SRComplex*>(elements_);
}

SRDataObject** SRDataObject::Objects()
{
    assert(type_ == SRDataTypeObject);
    return static_cast<SRDataObject**>(elements_);
}

SRDataObject* const* SRDataObject::Objects() const
{
    assert(type_ == SRDataTypeObject);
    return static_cast<SRDataObject* const*>(elements_);
}

void SRDataObject::SetObject(std::uint64_t index, SRDataObject* value)
{
    assert(index < elementCount_);
    SRDataObject*& slot = Objects()[index];
    if (slot != value)
        delete slot;
    slot = value;
}
