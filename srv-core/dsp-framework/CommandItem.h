#pragma once

#include <memory>
#include <string>

class SRDataObject;

// A parameter change queued for the processing thread: which block, which of
// its data parameters, and the new value. The record owns the value until the
// consumer hands it to the block.
struct ParameterUpdateRecord
{
    std::string blockName;
    std::string parameterName;
    std::unique_ptr<SRDataObject> value;

    ParameterUpdateRecord(std::string block, std::string parameter, std::unique_ptr<SRDataObject> newValue);
    ~ParameterUpdateRecord();
};

// Codes of the commands that travel through the command ring.
enum CommandCode : int
{
    kCommandSetMode = 1,         // name: the mode name; no payload
    kCommandUpdateParameter = 3, // name: kUpdateParameterCommandName; payload: the change
};

// Name carried by every parameter-update command. It fits the small-string
// buffer of std::string, so copying it on the processing thread allocates nothing.
inline constexpr const char* kUpdateParameterCommandName = "CMD_UPDATEPARAM";

// One entry of the command ring. The payload is owned: an item that is
// destroyed before anyone took its payload frees the change with it.
struct CommandItem
{
    int command = 0;
    std::string name;
    std::unique_ptr<ParameterUpdateRecord> payload;
};
