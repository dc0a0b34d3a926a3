// The message boxes of the job: shown on the GUI thread, modal, and answered.
#pragma once

#include <cstdint>
#include <string>

// Kinds of message box.
inline constexpr std::int32_t kMessageBoxRetryCancel = 0;  // Retry and Cancel buttons
inline constexpr std::int32_t kMessageBoxOk = 1;           // an OK button

class IMessageBoxShower
{
public:
    virtual ~IMessageBoxShower() = default;

    // Shows a warning box (caption and text in UTF-8) and waits for the user. True exactly when
    // the user chose Retry; an OK box always gives false. GUI thread only.
    virtual bool showMessageBox(const std::string& caption, const std::string& text, std::int32_t kind) = 0;
};
