#include "Bwf_File.h"

bool Bwf_File::setFromFile(const std::string& name, const std::string& path, Bwf_Rules rules)
{
    if (!root_)
    {
        reportNoFile();
        return false;
    }
    std::string content;
    std::string reason = readImport(path, content);
    std::u16string text = Wide_Text::fromUtf8(content);
    if (reason.empty() && (content.find('\0') != std::string::npos || text.empty() != content.empty()))
    {
        reason = "File is not UTF-8 text";
    }
    if (!reason.empty())
    {
        logError("Malformed input (" + fieldKey(name) + "=file://" + path + ", " + reason + ")");
        return false;
    }
    return setValue(name, std::move(text), rules, ValueOrigin::copied);
}

std::string Bwf_File::readImport(const std::string& path, std::string& content) const
{
    const char* const missing = "File does not exist";
    const char* const notRegular = "Not a regular file";
    const char* const tooBig = "File is too big";
    // Looked at before it is opened: opening a pipe for reading would wait for a writer.
    FileStatus status;
    if (!Plain_File::pathStatus(path, status))
    {
        return missing;
    }
    if (!status.isRegularFile)
    {
        return notRegular;
    }
    Plain_File file;
    if (!file.open(path, Plain_File::readMode) || !file.status(status))
    {
        return missing;
    }
    // Again on what was opened, which may not be what the path named a moment ago.
    if (!status.isRegularFile)
    {
        return notRegular;
    }
    if (status.sizeBytes > largestImportBytes)
    {
        return tooBig;
    }
    content.assign(static_cast<std::size_t>(status.sizeBytes), '\0');
    std::size_t filled = 0;
    while (filled < content.size())
    {
        const std::optional<std::size_t> read = file.read(content.data() + filled, content.size() - filled);
        if (!read || *read == 0)
        {
            content.clear();
            return missing; // shortened while read, or unreadable
        }
        filled += *read;
    }
    return {};
}
