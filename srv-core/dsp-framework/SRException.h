#pragma once

// Exception objects of the DSP framework.
//
// Most framework failures are thrown as a pointer to a constant text (see
// FormatErrorText.h). Only the value-stream reader throws these objects: an
// SRStringException for a malformed stream and an SRSocketException for a
// stream that ends too early. Neither class owns its texts; all are literals.

class SRException
{
public:
    SRException() = default;
    SRException(const SRException&) = default;
    SRException& operator=(const SRException&) = default;
    virtual ~SRException() = default;

    // The message text, or null when the exception carries none.
    virtual const char* GetText() const = 0;

    const char* GetFirstDetail() const { return firstDetail_; }
    const char* GetSecondDetail() const { return secondDetail_; }

private:
    // Two further texts that travel with the object; "" in every throw of this system.
    const char* firstDetail_ = "";
    const char* secondDetail_ = "";
};

class SRStringException : public SRException
{
public:
    // message: a string literal (it is not copied).
    explicit SRStringException(const char* message) : message_(message) {}

    const char* GetText() const override { return message_; }

private:
    const char* message_;
};

class SRSocketException : public SRException
{
public:
    const char* GetText() const override { return nullptr; }
};
