/*
 * Reads, changes and compares the bext and INFO field values held in the root's global chunk
 * state. Every change flows set or setCopied, then setText (decode), then setValue (line ends,
 * time reference redirect, validation), then storeValue. storeValue logs each change and adds the
 * replaced value to the key's history. The first history item is the value at open, and isOriginal
 * and keyModified compare against it. get answers through fieldValue, which builds the joined bext
 * and INFO lines and the time reference defaults rather than reading them as stored keys.
 */
#include "Bwf_File.h"

#include "Bwf_Field_Table.h"
#include "TimeReferenceText.h"
#include "Wide_Text_List.h"

#include <algorithm>

namespace
{
const std::string timeReferenceKey = "timereference";
const std::string translatedKey = "timereference (translated)";
const std::string translatedDisplayName = "TimeReference (translated)";
const std::string bextVersionKey = "bextversion";

// The bext keys of row 1, in table order.
const std::vector<std::string>& bextKeys()
{
    // Built once, on first use. fieldKey puts each table name into the same form as the keys used
    // by get, set and storeValue.
    static const std::vector<std::string> keys = []
    {
        std::vector<std::string> list;
        for (const char* name : Bwf_Field_Table::bextNames)
        {
            list.push_back(Bwf_File::fieldKey(name));
        }
        return list;
    }();
    return keys;
}

bool isXmlKey(const std::string& key)
{
    return key == "xmp" || key == "axml" || key == "ixml";
}

// The value of a change line: XML as "(XML data)", line breaks as spaces.
std::string changeLineValue(const std::string& key, const std::u16string& value, const char* emptyText)
{
    if (value.empty())
    {
        return emptyText;
    }
    if (isXmlKey(key))
    {
        return "(XML data)";
    }
    return Wide_Text::toUtf8(value);
}

std::string withoutLineBreaks(std::string text)
{
    // Each break becomes its own space, so "a\r\nb" turns into "a  b" with two spaces.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The value a key held when the file was opened: the first of its history,
// or, never changed, its value.
std::u16string originalValue(const Chunk_Fields& fields, const std::string& key)
{
    // storeValue pushes a key's old value into its history before the first change, so the
    // history's front item is the value the file was opened with.
    const auto history = fields.history().find(key);
    if (history != fields.history().end() && !history->second.items().empty())
    {
        return history->second.items().front();
    }
    return fields.valueOf(key);
}
} // namespace

// --- Reading ---------------------------------------------------------------------------

std::string Bwf_File::get(const std::string& name) const
{
    const std::string key = fieldKey(name);
    // The errors, information and sample rate keys are answered even before a parse; every other
    // key needs a parsed file.
    if (key == "errors")
    {
        return fileErrors.text();
    }
    if (key == "information")
    {
        return fileInformation.text();
    }
    if (key == "sample rate" || key == "samplerate")
    {
        const std::uint32_t rate = sampleRate();
        // A zero rate means there is no fmt data, and it is shown as empty rather than "0".
        return rate == 0 ? std::string() : std::to_string(rate);
    }
    if (!parsed_)
    {
        return {};
    }
    return Wide_Text::toUtf8(fieldValue(key, chunkFieldsFor(name)));
}

std::u16string Bwf_File::fieldValue(const std::string& key, FieldRecord record) const
{
    const Chunk_Fields* fields = recordOf(record);
    if (fields == nullptr)
    {
        return {};
    }
    // The bext and INFO keys name whole comma-joined lines, not stored values.
    if (key == "bext")
    {
        return joinedBextLine();
    }
    if (key == "INFO")
    {
        return joinedInfoLine();
    }
    if (key == timeReferenceKey)
    {
        return timeReferenceValue();
    }
    if (key == translatedKey)
    {
        return translatedTimeReferenceValue();
    }
    return fields->valueOf(key);
}

std::u16string Bwf_File::joinedBextLine() const
{
    const Chunk_Fields& fields = *root_->global().bextFields;
    Wide_Text_List line;
    line.setSeparator(u",");
    bool anyValue = false;
    for (const std::string& key : bextKeys())
    {
        const std::u16string value = fields.valueOf(key);
        line.items().push_back(value);
        // The translation and the version do not count as content. A chunk holding only a version
        // therefore yields a line of empty items, just commas.
        anyValue = anyValue || (key != translatedKey && key != bextVersionKey && !value.empty());
    }
    // Once any real value exists, an empty time reference shows as "0" and an empty translation as
    // "00:00:00.000". These are the same defaults that timeReferenceValue and
    // translatedTimeReferenceValue give.
    for (std::size_t index = 0; index < bextKeys().size(); ++index)
    {
        std::u16string& item = line.items()[index];
        if (!anyValue)
        {
            item.clear();
        }
        else if (item.empty() && bextKeys()[index] == translatedKey)
        {
            item = u"00:00:00.000";
        }
        else if (item.empty() && bextKeys()[index] == timeReferenceKey)
        {
            item = u"0";
        }
    }
    return line.join();
}

std::u16string Bwf_File::joinedInfoLine() const
{
    const Chunk_Fields& fields = *root_->global().infoFields;
    Wide_Text_List line;
    line.setSeparator(u",");
    for (const char* id : Bwf_Field_Table::infoNames)
    {
        line.items().push_back(fields.valueOf(id));
    }
    return line.join();
}

std::u16string Bwf_File::timeReferenceValue() const
{
    const std::u16string stored = root_->global().bextFields->valueOf(timeReferenceKey);
    if (!stored.empty())
    {
        return stored;
    }
    // An absent time reference reads as "0" only when some other bext field is set; otherwise it
    // reads as empty.
    return anyBextValue() ? u"0" : u"";
}

std::u16string Bwf_File::translatedTimeReferenceValue() const
{
    // No translation can be formed without a sample rate, even when a sample count is stored.
    const std::uint32_t rate = sampleRate();
    if (rate == 0)
    {
        return {};
    }
    const std::u16string samples = root_->global().bextFields->valueOf(timeReferenceKey);
    if (samples.empty())
    {
        return anyBextValue() ? u"00:00:00.000" : u"";
    }
    return TimeReferenceText::fromSamples(Wide_Text::toUInt64(samples), rate);
}

bool Bwf_File::anyBextValue() const
{
    const Chunk_Fields& fields = *root_->global().bextFields;
    return std::any_of(bextKeys().begin(), bextKeys().end(), [&fields](const std::string& key)
                       { return key != bextVersionKey && !fields.valueOf(key).empty(); });
}

const Chunk_Fields* Bwf_File::recordOf(FieldRecord record) const
{
    if (!root_ || record == nullptr)
    {
        return nullptr;
    }
    // The record is a pointer to one optional member of the global state, and an absent optional
    // yields null.
    const std::optional<Chunk_Fields>& fields = root_->global().*record;
    return fields ? &*fields : nullptr;
}

std::uint32_t Bwf_File::sampleRate() const
{
    if (!root_ || !root_->global().fmtValues)
    {
        return 0;
    }
    return root_->global().fmtValues->sampleRate;
}

bool Bwf_File::isLoudnessKey(const std::string& key)
{
    return key == "loudnessvalue" || key == "loudnessrange" || key == "maxtruepeaklevel" ||
           key == "maxmomentaryloudness" || key == "maxshorttermloudness";
}

std::vector<std::pair<std::string, std::string>> Bwf_File::listFields() const
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (const std::size_t row : {Bwf_Field_Table::bextRow, Bwf_Field_Table::infoRow})
    {
        for (const char* name : Bwf_Field_Table::row(row))
        {
            fields.emplace_back(name, get(name));
        }
    }
    return fields;
}

std::u16string Bwf_File::withCrLfLineEnds(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index)
    {
        const char16_t character = text[index];
        if (character != u'\r' && character != u'\n')
        {
            result += character;
            continue;
        }
        // A lone CR, a lone LF, or a CRLF or LFCR pair each become a single CRLF. For example,
        // "a\nb\r\n\rc" becomes "a\r\nb\r\n\r\nc".
        const char16_t partner = character == u'\r' ? u'\n' : u'\r';
        if (index + 1 < text.size() && text[index + 1] == partner)
        {
            ++index;
        }
        result += u"\r\n";
    }
    return result;
}

// --- Changing --------------------------------------------------------------------------

bool Bwf_File::set(const std::string& name, const std::string& value, Bwf_Rules rules)
{
    return setText(name, value, rules, ValueOrigin::typed);
}

bool Bwf_File::setCopied(const std::string& name, const std::string& value, Bwf_Rules rules)
{
    return setText(name, value, rules, ValueOrigin::copied);
}

bool Bwf_File::setText(const std::string& name, const std::string& value, const Bwf_Rules& rules,
                       ValueOrigin origin, const Chunk_Fields* sourceFields)
{
    if (!root_)
    {
        reportNoFile();
        return false;
    }
    std::u16string text;
    // A value that fails to decode stops here, and nothing is stored.
    return decodeValue(fieldKey(name), value, text) && setValue(name, std::move(text), rules, origin, sourceFields);
}

bool Bwf_File::setValue(const std::string& name, std::u16string value, const Bwf_Rules& rules, ValueOrigin origin,
                        const Chunk_Fields* sourceFields)
{
    std::string key = fieldKey(name);
    // These keys cannot be set; the call reports success and stores nothing.
    if (key == "filename" || key == "version" || key == "errors" || key == "information")
    {
        return true;
    }
    // Only typed input treats "NOCHANGE" as a no-op; a copied value with that text is stored like
    // any other.
    if (origin == ValueOrigin::typed && value == u"NOCHANGE")
    {
        return true;
    }
    value = withCrLfLineEnds(value);
    // A time reference given as a clock time is handled as the translation, which becomes a sample
    // count further down.
    if (key == timeReferenceKey && TimeReferenceText::endsWithTime(value))
    {
        key = translatedKey;
    }
    // A value the rules refuse is still taken when the file holds it already:
    // a file is never blocked from keeping what it has.
    if (!validateText(key, value, rules, sourceFields) && !isOriginal(key, Wide_Text::toUtf8(value)))
    {
        return false;
    }
    if (key == translatedKey)
    {
        return setTranslatedTimeReference(value, rules, origin);
    }
    if (key == timeReferenceKey && value == u"0")
    {
        value.clear(); // a zero time reference is stored as none
    }
    // A bext value of "0" or "1" sets the bext version instead of a field.
    if (key == "bext" && (value == u"0" || value == u"1"))
    {
        return setValue(bextVersionKey, value, rules, origin);
    }
    const FieldRecord record = chunkFieldsFor(key);
    const bool stored = storeValue(key, value, record);
    // The record is tested for presence because the store may have emptied a value without ever
    // creating the record.
    if (stored && sourceFields != nullptr && root_->global().*record)
    {
        // Taken only once the field holds the source's value: a refused value
        // leaves the field as it was, with the bytes it was read from.
        (root_->global().*record)->takeBytesAsRead(key, *sourceFields);
    }
    // Only a store that succeeds is followed to IARL, and only when an INFO record already exists.
    if (stored && key == "originator" && rules.fadgiRecommendations && root_->global().infoFields)
    {
        // The archival location follows the originator (FADGI); its own result
        // does not change the Originator's.
        setValue("IARL", value, rules, origin);
    }
    return stored;
}

bool Bwf_File::setTranslatedTimeReference(const std::u16string& value, const Bwf_Rules& rules, ValueOrigin origin)
{
    const std::string prefix = "malformed input, " + translatedDisplayName + " ";
    if (value.empty())
    {
        return setValue(timeReferenceKey, u"", rules, origin);
    }
    // HH:MM:SS.mmm is twelve characters, so anything shorter cannot be a time.
    if (value.size() < 12)
    {
        // Not a time: kept under its own key, which nothing writes.
        return storeValue(translatedKey, value, &Chunk_Global::bextFields);
    }
    const std::uint32_t rate = sampleRate();
    if (rate == 0)
    {
        refuse(prefix + "can not be translated without the sample rate of a fmt chunk");
        return false;
    }
    const TimeReferenceText::Samples samples = TimeReferenceText::toSamples(value, rate);
    switch (samples.outcome)
    {
    case TimeReferenceText::Samples::Outcome::hoursNotDigits:
        refuse(prefix + "format must be HH:MM:SS.mmm");
        return false;
    case TimeReferenceText::Samples::Outcome::outOfRange:
        refuse(prefix + "must be less than 2^63 samples");
        return false;
    case TimeReferenceText::Samples::Outcome::translated:
        break;
    }
    // When the time reads back as the current translation, nothing is stored. This keeps a sample
    // count whose translation already gives this text.
    if (value == fieldValue(translatedKey, &Chunk_Global::bextFields))
    {
        return true;
    }
    // The result goes back through setValue as a plain sample count, where it is validated and a
    // count of zero is cleared.
    return setValue(timeReferenceKey, Wide_Text::fromNumber(samples.count), rules, origin);
}

bool Bwf_File::setInternal(const std::string& key, const std::string& value, FieldRecord record)
{
    if (!root_)
    {
        reportNoFile();
        return false;
    }
    std::u16string text;
    return decodeValue(key, value, text) && storeValue(key, text, record);
}

bool Bwf_File::storeValue(const std::string& key, const std::u16string& value, FieldRecord record)
{
    // Returns false when the file is not parsed or the key maps to no record.
    if (!parsed_ || record == nullptr)
    {
        return false;
    }
    std::optional<Chunk_Fields>& fields = root_->global().*record;
    const std::u16string old = fields ? fields->valueOf(key) : u"";
    // An unchanged value, or clearing a record that does not exist, succeeds without logging and
    // without creating the record.
    if ((fields && old == value) || (!fields && value.empty()))
    {
        return true;
    }
    // With noOverwrite set, any non-empty value is protected, against clearing as well as
    // replacing.
    if (noOverwrite && !old.empty())
    {
        logError("overwriting is not authorized (" + key + ")");
        return false;
    }
    // For example, "description, (empty) --> Take 1". XML values are logged as "(XML data)" so
    // their text never reaches the log.
    logInformation(key + ", " + changeLineValue(key, old, "(empty)") + " --> " +
                   withoutLineBreaks(changeLineValue(key, value, "(removed)")));
    if (!fields)
    {
        // The record is created on its first non-empty value.
        fields.emplace();
    }
    const bool isBext = record == &Chunk_Global::bextFields && key != bextVersionKey;
    if (isBext)
    {
        // The version is raised before the value is written. The nested stores use the version
        // key, which is not counted as bext, so they do not recurse further.
        raiseBextVersion(key, value);
    }
    std::vector<std::u16string>& history = fields->history()[key].items();
    // Each old value is recorded only once, so returning to an earlier value does not reorder the
    // history and its front item stays the value at open.
    if (std::find(history.begin(), history.end(), old) == history.end())
    {
        history.push_back(old);
    }
    (*fields)[key] = value;

    // The nested call passes the version key, which skips this branch, so the clearing stops after
    // one level.
    if (isBext && !anyBextValue())
    {
        // A bext chunk without any field loses its version too, and with it
        // the chunk itself.
        storeValue(bextVersionKey, u"", record);
    }
    return true;
}

void Bwf_File::raiseBextVersion(const std::string& key, const std::u16string& value)
{
    if (value.empty())
    {
        return;
    }
    const auto version = [this] { return root_->global().bextFields->valueOf(bextVersionKey); };
    // The UMID exists from version 1, the loudness values from version 2.
    if (key == "umid" && Wide_Text::toUInt16(version()) == 0)
    {
        storeValue(bextVersionKey, u"1", &Chunk_Global::bextFields);
    }
    if (isLoudnessKey(key) && Wide_Text::toUInt16(version()) <= 1)
    {
        storeValue(bextVersionKey, u"2", &Chunk_Global::bextFields);
    }
    if (version().empty())
    {
        storeValue(bextVersionKey, Wide_Text::fromNumber(defaultBextVersion), &Chunk_Global::bextFields);
    }
}

bool Bwf_File::remove(const std::string& key)
{
    if (!root_)
    {
        reportNoFile();
        return false;
    }
    // The name "core", in any case, clears every bext and INFO table field; any other key clears
    // just that key.
    if (Wide_Text::toLower(Wide_Text::fromUtf8(key)) != u"core")
    {
        return storeValue(key, u"", chunkFieldsFor(key));
    }
    bool allCleared = true;
    for (const std::size_t row : {Bwf_Field_Table::bextRow, Bwf_Field_Table::infoRow})
    {
        for (const char* name : Bwf_Field_Table::row(row))
        {
            // storeValue is called before the && so every field is still tried after one fails.
            allCleared = storeValue(fieldKey(name), u"", chunkFieldsFor(name)) && allCleared;
        }
    }
    return allCleared;
}

// --- Comparing with the file -------------------------------------------------------------

bool Bwf_File::isOriginal(const std::string& name, const std::string& value) const
{
    const Chunk_Fields* fields = recordOf(chunkFieldsFor(name));
    if (!parsed_ || fields == nullptr)
    {
        // Without a parsed record, only an empty value counts as what the file holds.
        return value.empty();
    }
    // The translation is not stored: it is as in the file when the time
    // reference is. Asked with the key (by set), a value is compared with the
    // time reference's original.
    if (name == translatedDisplayName && fields->contains(timeReferenceKey))
    {
        return originalValue(*fields, timeReferenceKey) == fields->valueOf(timeReferenceKey);
    }
    // A value set under the translation key is compared with the time reference's original sample
    // count.
    const std::string key = name == translatedKey ? timeReferenceKey : fieldKey(name);
    return Wide_Text::fromUtf8(value) == originalValue(*fields, key);
}

bool Bwf_File::fieldModified(const std::string& name) const
{
    const std::string key = fieldKey(name);
    const auto anyInRow = [this](std::size_t row)
    {
        const auto names = Bwf_Field_Table::row(row);
        return std::any_of(names.begin(), names.end(), [this](const char* field) { return fieldModified(field); });
    };
    if (key == "bext")
    {
        return anyInRow(Bwf_Field_Table::bextRow);
    }
    if (key == "INFO")
    {
        return anyInRow(Bwf_Field_Table::infoRow);
    }
    if (key == translatedKey)
    {
        const Chunk_Fields* fields = recordOf(&Chunk_Global::bextFields);
        // The translation counts as modified only through its time reference, and only when that
        // key is present.
        return fields != nullptr && fields->contains(timeReferenceKey) &&
               keyModified(timeReferenceKey, &Chunk_Global::bextFields);
    }
    return keyModified(key, chunkFieldsFor(name));
}

bool Bwf_File::keyModified(const std::string& key, FieldRecord record) const
{
    const Chunk_Fields* fields = recordOf(record);
    if (!parsed_ || fields == nullptr)
    {
        return false;
    }
    const auto history = fields->history().find(key);
    if (history == fields->history().end() || history->second.items().empty())
    {
        return false;
    }
    const std::u16string current = fields->valueOf(key);
    // A version 0 is what a bext chunk without a version is written with.
    if (key == bextVersionKey && current == u"0")
    {
        return false;
    }
    // A field that was changed and then set back to its value at open reads as unmodified.
    return history->second.items().front() != current;
}

std::vector<std::string> Bwf_File::fieldsToSave() const
{
    std::vector<std::string> names;
    for (std::size_t row = 0; row < Bwf_Field_Table::rowCount; ++row)
    {
        for (const char* name : Bwf_Field_Table::row(row))
        {
            names.emplace_back(name);
        }
    }
    // INFO items beyond the table's ids ("ITRK") are written like the others.
    if (const Chunk_Fields* info = recordOf(&Chunk_Global::infoFields))
    {
        for (const auto& [key, value] : info->values())
        {
            const auto ids = Bwf_Field_Table::infoNames;
            // Keeps INFO keys that are already normalized, that map to the INFO record, and that
            // are not table ids. The compound "INFO" key is excluded.
            if (key != "INFO" && fieldKey(key) == key && chunkFieldsFor(key) == &Chunk_Global::infoFields &&
                std::find(ids.begin(), ids.end(), key) == ids.end())
            {
                names.push_back(key);
            }
        }
    }
    return names;
}
