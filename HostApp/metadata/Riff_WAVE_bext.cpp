#include "Riff_WAVE_bext.h"

#include "ChunkExceptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
// The text fields at the start of the payload, in order, with their widths in bytes.
struct TextField
{
    const char* key;
    std::size_t widthBytes;
};
constexpr TextField textFields[] = {
    {"description", 256},    {"originator", 32},     {"originatorreference", 32},
    {"originationdate", 10}, {"originationtime", 8},
};

constexpr std::size_t timeReferenceOffset = 338;
constexpr std::size_t versionOffset = 346;
constexpr std::size_t umidOffset = 348;
constexpr std::size_t umidBytes = 64;
constexpr std::size_t loudnessOffset = 412;
constexpr std::size_t reservedOffset = 422;
constexpr std::size_t reservedBytes = 180;

// What a version-2 chunk stores for a loudness value nobody measured (EBU
// Tech 3285): 0 is a real loudness, this word is none.
constexpr std::uint16_t unsetLoudnessWord = 0x7FFF;

// The loudness words at offset 412, in order.
constexpr const char* loudnessKeys[] = {
    "loudnessvalue", "loudnessrange", "maxtruepeaklevel", "maxmomentaryloudness", "maxshorttermloudness",
};

// Every key whose value keeps the chunk alive. The translated time reference is
// the file handler's; it counts here but is never written.
constexpr const char* allKeys[] = {
    "description",          "originator",           "originatorreference",
    "originationdate",      "originationtime",      "timereference (translated)",
    "timereference",        "bextversion",          "umid",
    "loudnessvalue",        "loudnessrange",        "maxtruepeaklevel",
    "maxmomentaryloudness", "maxshorttermloudness", "codinghistory",
};

// The label of a basic SMPTE UMID (SMPTE 330M) built around a UUID.
constexpr std::array<std::uint8_t, 16> umidLabelForUuid = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                                           0x01, 0x01, 0x02, 0x10, 0x13, 0x00, 0x00, 0x00};

// CR LF, a lone CR and a lone LF all become CR LF.
std::u16string withCrLfLineEnds(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index)
    {
        const char16_t character = text[index];
        if (character == u'\r' || character == u'\n')
        {
            if (character == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
            {
                ++index;
            }
            result += u"\r\n";
        }
        else
        {
            result += character;
        }
    }
    return result;
}

std::u16string hexDigits(const std::uint8_t* bytes, std::size_t countBytes)
{
    std::u16string text;
    for (std::size_t index = 0; index < countBytes; ++index)
    {
        text += u"0123456789ABCDEF"[bytes[index] >> 4];
        text += u"0123456789ABCDEF"[bytes[index] & 0xF];
    }
    return text;
}

bool anyNonZero(const std::uint8_t* bytes, std::size_t countBytes)
{
    for (std::size_t index = 0; index < countBytes; ++index)
    {
        if (bytes[index] != 0)
        {
            return true;
        }
    }
    return false;
}

unsigned hexDigitValue(char16_t digit)
{
    if (digit >= u'0' && digit <= u'9')
    {
        return static_cast<unsigned>(digit - u'0');
    }
    if (digit >= u'A' && digit <= u'F')
    {
        return static_cast<unsigned>(digit - u'A' + 10);
    }
    return 0; // not a digit: validation refuses such texts before they get here
}

// The UMID bytes of a text of hexadecimal digits, two per byte (first digit in
// the high half), at most 64 bytes; the rest is zero.
std::array<std::uint8_t, umidBytes> umidBytesOfDigits(std::u16string_view text)
{
    std::array<std::uint8_t, umidBytes> bytes{};
    const std::u16string digits = Wide_Text::toUpper(text);
    for (std::size_t index = 0; index < umidBytes && 2 * index + 1 < digits.size(); ++index)
    {
        bytes[index] =
            static_cast<std::uint8_t>(hexDigitValue(digits[2 * index]) << 4 | hexDigitValue(digits[2 * index + 1]));
    }
    return bytes;
}
} // namespace

std::int16_t Riff_WAVE_bext::loudnessHundredths(std::u16string_view text)
{
    // floor(x + 0.5) of the float's exact value: -23.46 is read as
    // -23.4599990845, whose hundredths -2345.99990845 round to -2346.
    const double hundredths = std::floor(static_cast<double>(Wide_Text::toFloat(text)) * 100.0 + 0.5);
    if (std::isnan(hundredths))
    {
        return 0;
    }
    if (hundredths >= std::numeric_limits<std::int16_t>::max())
    {
        return std::numeric_limits<std::int16_t>::max();
    }
    if (hundredths <= std::numeric_limits<std::int16_t>::min())
    {
        return std::numeric_limits<std::int16_t>::min();
    }
    return static_cast<std::int16_t>(hundredths);
}

void Riff_WAVE_bext::Read()
{
    Chunk_Global& global = *owner_;
    if (global.bextFields)
    {
        throw exception_valid("2 bext chunks");
    }
    readPayload();
    Chunk_Fields& fields = global.bextFields.emplace();
    const auto store = [&fields](const char* key, std::u16string value) { fields[key] = withCrLfLineEnds(value); };

    // Text that is not UTF-8 is taken as Windows-1252, which many Windows
    // programs store. Its bytes are kept to be written back while unchanged,
    // and so are those of text whose line ends read as CR LF: a lone CR or LF
    // made two characters would no longer fit a field it filled.
    const auto storeText = [&fields, &store](const char* key, const std::string& bytes)
    {
        bool utf8 = true;
        const std::u16string text = Wide_Text::fromUtf8OrWindows1252(bytes, &utf8);
        if (text.empty())
        {
            return;
        }
        store(key, text);
        if (!utf8 || fields.valueOf(key) != text)
        {
            fields.setBytesAsRead(key, bytes, fields.valueOf(key));
        }
    };
    for (const TextField& field : textFields)
    {
        storeText(field.key, readFixedText(field.widthBytes));
    }

    setCursor(timeReferenceOffset);
    const std::uint64_t timeReference = readUInt<std::uint64_t>();
    if (timeReference != 0)
    {
        store("timereference", Wide_Text::fromNumber(timeReference));
    }

    setCursor(versionOffset);
    const std::uint16_t version = readUInt<std::uint16_t>();
    store("bextversion", Wide_Text::fromNumber(version));

    std::u16string umid;
    setCursor(umidOffset);
    const std::uint8_t* umidField = takeField(umidBytes);
    if (version >= 1 && umidField != nullptr)
    {
        if (anyNonZero(umidField + 32, 32))
        {
            umid = hexDigits(umidField, 64);
        }
        else if (anyNonZero(umidField, 32))
        {
            umid = hexDigits(umidField, 32);
        }
    }
    store("umid", std::move(umid));

    if (version >= 2)
    {
        setCursor(loudnessOffset);
        for (const char* key : loudnessKeys)
        {
            const std::uint16_t word = readUInt<std::uint16_t>();
            const auto hundredths = static_cast<std::int16_t>(word);
            if (hundredths != 0 && word != unsetLoudnessWord)
            {
                store(key, Wide_Text::fromFixed2(hundredths / 100.0));
            }
        }
    }

    if (payload_.size() > codingHistoryOffset)
    {
        setCursor(codingHistoryOffset);
        storeText("codinghistory", readFixedText(payload_.size() - codingHistoryOffset));
    }
    setCursor(0);
}

void Riff_WAVE_bext::Modify()
{
    const std::optional<Chunk_Fields>& record = owner_->bextFields;
    bool anyValue = false;
    for (const char* key : allKeys)
    {
        anyValue = anyValue || (record && !record->valueOf(key).empty());
    }
    if (!anyValue)
    {
        markRemoved();
        return;
    }
    const Chunk_Fields& fields = *record;

    // The loudness words of a version-2 chunk as the file holds them: a word
    // that already says "none" (0 or 0x7FFF) is kept for an empty value, so an
    // untouched field keeps its bytes.
    std::optional<std::array<std::uint16_t, std::size(loudnessKeys)>> wordsRead;
    if (headerOffset() >= 0 && payload_.size() >= reservedOffset)
    {
        setCursor(versionOffset);
        if (readUInt<std::uint16_t>() >= 2)
        {
            setCursor(loudnessOffset);
            std::uint16_t* word = wordsRead.emplace().data();
            for (std::size_t index = 0; index < std::size(loudnessKeys); ++index)
            {
                word[index] = readUInt<std::uint16_t>();
            }
        }
    }

    const std::string history = fields.bytesToStore("codinghistory", fields.valueOf("codinghistory"));
    std::uint64_t newSize = payloadSize_ != 0 ? payloadSize_ : newPayloadBytes;
    if (newSize <= codingHistoryOffset + history.size())
    {
        newSize = codingHistoryOffset + history.size();
    }
    // An even size: some readers (libsndfile's RF64 reader among them) do not
    // skip a pad byte, so the zero after the history is counted in the chunk.
    newSize += newSize % 2;
    if (newSize > 0xFFFFFFFF)
    {
        return; // no chunk can be that big; it stays as it is
    }
    payload_.resize(static_cast<std::size_t>(newSize), 0);
    payloadSize_ = newSize;
    setCursor(0);

    std::int16_t loudness[std::size(loudnessKeys)];
    bool anyLoudness = false;
    for (std::size_t index = 0; index < std::size(loudnessKeys); ++index)
    {
        loudness[index] = loudnessHundredths(fields.valueOf(loudnessKeys[index]));
        anyLoudness = anyLoudness || loudness[index] != 0;
    }
    std::uint16_t version = Wide_Text::toUInt16(fields.valueOf("bextversion"));
    if (version == 0 && !fields.valueOf("umid").empty())
    {
        version = 1; // the UMID field exists from version 1
    }
    if (version < 2 && anyLoudness)
    {
        version = 2; // the loudness fields exist from version 2
    }

    for (const TextField& field : textFields)
    {
        writeFixedBytes(field.widthBytes, fields.bytesToStore(field.key, fields.valueOf(field.key)));
    }
    writeUInt64(Wide_Text::toUInt64(fields.valueOf("timereference")));
    writeUInt<std::uint16_t>(version);

    const std::u16string umid = fields.valueOf("umid");
    if (Wide_Text::find(umid, u'-') >= 0)
    {
        // A UUID text: a basic UMID of the label, the UUID most significant byte
        // first, and zeros (an invalid UUID gives a zero UUID).
        const std::array<std::uint8_t, umidBytes - umidLabelForUuid.size() - 16> zeros{};
        writeFieldBytes(umidLabelForUuid.data(), umidLabelForUuid.size());
        writeUInt128(Wide_Text::toUuid128(umid));
        writeFieldBytes(zeros.data(), zeros.size());
    }
    else
    {
        const std::array<std::uint8_t, umidBytes> bytes = umidBytesOfDigits(umid);
        writeFieldBytes(bytes.data(), bytes.size());
    }

    for (std::size_t index = 0; index < std::size(loudnessKeys); ++index)
    {
        std::uint16_t word = static_cast<std::uint16_t>(loudness[index]);
        if (version >= 2 && fields.valueOf(loudnessKeys[index]).empty())
        {
            const bool readAsNone =
                wordsRead && ((*wordsRead)[index] == 0 || (*wordsRead)[index] == unsetLoudnessWord);
            word = readAsNone ? (*wordsRead)[index] : unsetLoudnessWord;
        }
        writeUInt<std::uint16_t>(word);
    }
    if (version <= 2)
    {
        // Reserved in these versions; a later version's use of the bytes is kept.
        const std::array<std::uint8_t, reservedBytes> zeros{};
        writeFieldBytes(zeros.data(), zeros.size());
    }

    // The coding history, then zeros to the end (a shorter history leaves no
    // trace of the longer one).
    std::fill(payload_.begin() + codingHistoryOffset, payload_.end(), std::uint8_t{0});
    std::copy(history.begin(), history.end(), payload_.begin() + codingHistoryOffset);
    setCursor(0);
    markModifiedAndResized();
}

void Riff_WAVE_bext::Write()
{
    writePayloadFromMemory();
}
