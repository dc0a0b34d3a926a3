#include "Bwf_File.h"

#include "ChunkExceptions.h"
#include "Riff_WAVE_bext.h"

namespace
{
// The largest size the 32-bit size field of a RIFF form can hold, in bytes.
constexpr std::uint64_t largestRiffFileBytes = 0xFFFFFFFF;

const char* const md5FailedText = "MD5, failed verification";
const char* const md5NoChunkText = "MD5, no existing MD5 chunk";
const char* const md5VerifiedText = "MD5, verified";

// A loudness text as the bext word holds it; the word for "not measured" and
// an empty text both mean none.
std::int16_t storedLoudness(const std::string& text)
{
    const std::int16_t hundredths = Riff_WAVE_bext::loudnessHundredths(Wide_Text::fromUtf8(text));
    return hundredths == 0x7FFF ? 0 : hundredths;
}

std::u16string upperAscii(const std::string& text)
{
    return Wide_Text::toUpper(Wide_Text::fromUtf8(text));
}

// Whether a field read back from the written file holds what was set, as
// its chunk stores it: loudness in hundredths, digests and UMIDs in upper
// case (a UMID given as a UUID comes back as the UMID's digits).
bool readsBackAsSet(const std::string& key, const std::string& set, const std::string& readBack)
{
    if (Bwf_File::isLoudnessKey(key))
    {
        return storedLoudness(set) == storedLoudness(readBack);
    }
    if (key == "umid")
    {
        return set.empty() == readBack.empty() &&
               (set.find('-') != std::string::npos || upperAscii(set) == upperAscii(readBack));
    }
    if (key == "md5stored")
    {
        return upperAscii(set) == upperAscii(readBack);
    }
    return set == readBack;
}
} // namespace

bool Bwf_File::open(const std::string& path)
{
    fileErrors.clear();
    parsed_ = false;
    bool result = true;

    // The new tree replaces the old one, and with it every change not saved.
    root_ = std::make_unique<Riff>();
    Chunk_Global& global = root_->global();
    global.fileName = path;
    if (!Plain_File::exists(path) || !global.inputFile.open(path, Plain_File::readMode))
    {
        reportError("File does not exist");
        return false;
    }
    const std::uint64_t fileSizeBytes = global.inputFile.size();
    applyOptions();

    try
    {
        if (fileSizeBytes == Plain_File::unknown)
        {
            throw exception_read();
        }
        ChunkHeader header = ChunkHeader::forRoot(fileSizeBytes);
        root_->readChunk(header);
        parsed_ = true;
    }
    catch (const exception_read_chunk& failure)
    {
        // A chunk too big for memory leaves the tree without the fields after
        // it: the file is as unreadable as one that breaks the format, and
        // whoever copies its fields must not take the missing ones as empty.
        reportError(Riff_Base::codeText(failure.chunkCode()) + " " + failure.what());
        result = false;
    }
    catch (const std::exception& failure)
    {
        reportError(failure.what());
        result = false;
    }
    global.inputFile.close();

    if (parsed_)
    {
        if (global.paddingCorrected)
        {
            reportInformation("no-padding correction");
        }
        if (verifyMd5)
        {
            reportMd5();
        }
        embedStoredMd5();
    }
    return result;
}

void Bwf_File::applyOptions()
{
    if (!root_)
    {
        return;
    }
    Chunk_Global& global = root_->global();
    global.allowPaddingCorrection = allowPaddingCorrection;
    global.metadataAfterData = metadataAfterData;
    // A digest can only be verified against one computed from the audio.
    global.generateDataMd5 = generateDataMd5 || verifyMd5;
    global.verifyMd5 = verifyMd5;
    global.replaceStoredMd5 = replaceStoredMd5;
    if (verifyMd5)
    {
        reportMd5();
    }
    embedStoredMd5();
}

void Bwf_File::reportMd5()
{
    fileErrors.removeFirst(std::string(md5FailedText) + "\n");
    fileInformation.removeFirst(std::string(md5NoChunkText) + "\n");
    fileInformation.removeFirst(std::string(md5VerifiedText) + "\n");

    const Chunk_Global& global = root_->global();
    const std::u16string stored = global.md5StoredFields ? global.md5StoredFields->valueOf("md5stored") : u"";
    if (stored.empty())
    {
        reportInformation(md5NoChunkText);
        return;
    }
    // Verified only when a digest of the audio was computed and matches: a
    // stored digest that nothing was compared with is not taken on trust.
    const bool matches =
        global.md5GeneratedFields && global.md5GeneratedFields->valueOf("md5generated") == stored;
    if (!matches)
    {
        logError(md5FailedText);
        fileErrors.clear();
        fileErrors.writeLine(md5FailedText);
        return;
    }
    logInformation(md5VerifiedText);
    fileInformation.clear();
    fileInformation.writeLine(md5VerifiedText);
}

void Bwf_File::embedStoredMd5()
{
    const Chunk_Global& global = root_->global();
    if (!embedMd5 || !global.md5GeneratedFields)
    {
        return;
    }
    const std::u16string computed = global.md5GeneratedFields->valueOf("md5generated");
    const bool noneStored = !global.md5StoredFields || global.md5StoredFields->valueOf("md5stored").empty();
    if (!computed.empty() && (noneStored || replaceStoredMd5))
    {
        set("MD5Stored", Wide_Text::toUtf8(computed), Bwf_Rules::requirements());
    }
}

bool Bwf_File::save()
{
    if (!root_)
    {
        reportNoFile();
        return false;
    }
    fileErrors.clear();
    if (!isModified())
    {
        logInformation("Nothing to do");
        return false;
    }
    Chunk_Global& global = root_->global();
    const std::string path = global.fileName; // open replaces global
    // What the written file must hold. The version and the translated time
    // reference follow from the other fields.
    std::vector<std::pair<std::string, std::string>> expected;
    for (const std::string& name : fieldsToSave())
    {
        const std::string key = fieldKey(name);
        if (key != "bextversion" && key != "timereference (translated)")
        {
            expected.emplace_back(name, get(name));
        }
    }
    try
    {
        for (const std::string& name : fieldsToSave())
        {
            if (!isOriginal(name, get(name)))
            {
                root_->modifyPath(ChunkCodes::wave, fieldChunkId(name), fieldInfoId(name));
            }
        }
        if (rejectRiff2Rf64 && !global.ds64Values && root_->computeSize() > largestRiffFileBytes)
        {
            reportError("File size would be too big (and --reject-riff2rf64 option)");
            return false;
        }
        if (!global.inputFile.open(path, Plain_File::readMode))
        {
            reportError("File does not exist anymore");
            return false;
        }
        // The audio is copied from, or kept in, the file on disk: it must be
        // the file the tree was read from, unchanged.
        FileStatus status;
        if (!global.inputFile.status(status) || !global.isFileAsRead(status))
        {
            global.inputFile.close();
            reportError(fileChangedSinceReadText);
            return false;
        }
        root_->writeFile();
    }
    catch (const std::exception& failure)
    {
        global.inputFile.close();
        logError(failure.what());
        return false;
    }
    global.inputFile.close();
    logInformation("Is modified");

    if (!open(path))
    {
        reportError("WARNING, the resulting file can not be validated, file may be CORRUPTED");
        return false;
    }
    std::string notStored;
    for (const auto& [name, value] : expected)
    {
        if (!readsBackAsSet(fieldKey(name), value, get(name)))
        {
            notStored += (notStored.empty() ? "" : ", ") + name;
        }
    }
    if (!notStored.empty())
    {
        reportError("The saved file does not hold the values set (" + notStored + ")");
        return false;
    }
    return true;
}

bool Bwf_File::isModified() const
{
    if (!root_ || !parsed_)
    {
        return false;
    }
    for (const std::string& name : fieldsToSave())
    {
        if (fieldModified(name))
        {
            return true;
        }
    }
    return root_->modified();
}

const std::string& Bwf_File::fileName() const
{
    static const std::string noFileName = "(No file name)";
    return root_ ? root_->global().fileName : noFileName;
}

void Bwf_File::logError(const std::string& text)
{
    errorLog.writeLine(fileName() + ": " + text);
}

void Bwf_File::reportError(const std::string& text)
{
    logError(text);
    fileErrors.writeLine(text);
}

void Bwf_File::logInformation(const std::string& text)
{
    informationLog.writeLine(fileName() + ": " + text);
}

void Bwf_File::reportInformation(const std::string& text)
{
    logInformation(text);
    fileInformation.writeLine(text);
}

void Bwf_File::refuse(const std::string& text)
{
    validationText.clear();
    validationText.write(text);
    logError(text);
}

void Bwf_File::reportNoFile()
{
    logError("Internal error");
}
