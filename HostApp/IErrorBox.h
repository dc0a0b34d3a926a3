// The fatal start-up messages: shown before any window exists, after which the program ends.
#pragma once

#include <string>

class IErrorBox
{
public:
    virtual ~IErrorBox() = default;

    // An error box with no owner, on top of other windows; returns when the user closed it.
    // caption and text are UTF-8. GUI (main) thread only.
    virtual void showErrorBox(const std::string& caption, const std::string& text) = 0;
};
