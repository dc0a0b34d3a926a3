#pragma once

#include "Bwf_Rules.h"
#include "ChunkCodes.h"
#include "Chunk_Global.h"
#include "Riff.h"
#include "TextStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One WAV file (RIFF or RF64) as the metadata engine edits it: it parses the
// file into a chunk tree, shows the file's metadata as named text fields
// (Broadcast-extension, LIST/INFO, XMP, aXML, iXML, the stored MD5 digest),
// checks and records changes, writes them back through the chunk writer and
// reads the written file again to check it.
//
// Everything it has to tell goes as UTF-8 text lines into its five streams;
// its operations answer with a bool and never let an exception of the chunk
// engine through. Error and information lines go once with the file name and
// ": " in front (errorLog, informationLog) and once without (fileErrors,
// fileInformation).
//
// Field names are display names ("Description", "TimeReference (translated)",
// "IART") or keys ("description", "IART"): see fieldKey. Values cross this
// interface as UTF-8 text; text that is not valid UTF-8 is refused.
//
// Calling order: construct, set the options, applyOptions, open, any number of
// get/set/remove, save. open may be called again at any time (save does).
// One object belongs to one thread at a time; it takes no lock.
class Bwf_File
{
public:
    // A field record of a chunk tree (&Chunk_Global::bextFields ...), or null
    // for a name that belongs to no record.
    using FieldRecord = std::optional<Chunk_Fields> Chunk_Global::*;

    // The largest file setFromFile takes, in bytes: far above any XMP, aXML or
    // iXML document, far below what would strain the memory that holds it.
    static constexpr std::uint64_t largestImportBytes = 16ull << 20;

    Bwf_File() = default;
    Bwf_File(const Bwf_File&) = delete;
    Bwf_File& operator=(const Bwf_File&) = delete;

    // --- Options: all off until set; the first five reach the tree through
    // applyOptions (open applies them before parsing) ---------------------------

    // save refuses a rewrite that would need the RF64 form.
    bool rejectRiff2Rf64 = false;
    // A field that holds a non-empty value is not overwritten or cleared.
    bool noOverwrite = false;
    // A chunk whose odd size lacks its pad byte is accepted and rewritten with one.
    bool allowPaddingCorrection = false;
    // New bext and LIST/INFO chunks go to the end of the form, and may be
    // moved behind the audio so that a save stays in place.
    bool metadataAfterData = false;
    // The MD5 digest of the audio is computed while parsing ("md5generated").
    bool generateDataMd5 = false;
    // The stored digest is compared with the computed one, and the result
    // reported; the digest is then always computed.
    bool verifyMd5 = false;
    // The computed digest is stored as "MD5Stored" when no digest is stored.
    bool embedMd5 = false;
    // An emptied stored digest removes the MD5 chunk; with embedMd5 the
    // computed digest also replaces a stored one.
    bool replaceStoredMd5 = false;
    // The version given to a bext chunk that receives its first non-empty
    // field while it has no version.
    std::uint16_t defaultBextVersion = 0;

    // --- Text streams -------------------------------------------------------------

    TextStream errorLog;        // error lines, "<file name>: " in front
    TextStream informationLog;  // notes and change lines, "<file name>: " in front
    TextStream fileErrors;      // the current file's error lines; the pseudo-field "errors"
    TextStream fileInformation; // the current file's notes; the pseudo-field "information"
    TextStream validationText;  // the refusal of the last validation (one text, no line end)

    // --- The file ---------------------------------------------------------------------

    // Discards the tree and every change not saved, and parses the file at path
    // (bytes, as given; they become the file name of every line). Returns false,
    // with the reason in both error streams, when the file is missing or not
    // readable ("File does not exist") or does not parse: the text of the
    // failure, after the four characters of the chunk's code when a chunk
    // could not be held in memory. A file that did not parse has no field
    // values. After a parse: "no-padding correction" when a missing pad byte
    // was accepted, the MD5 report (verifyMd5) and the MD5 embedding (embedMd5).
    bool open(const std::string& path);

    // Writes the changed fields to the file and parses the written file again.
    // Returns true only when the file on disk holds them and parses. False:
    // "(No file name): Internal error" without an open; "Nothing to do" (in
    // the information streams) when no field differs from the file; "File size
    // would be too big (and --reject-riff2rf64 option)"; "File does not exist
    // anymore"; "File changed since it was read" (the file is not the one
    // parsed, or changed since: nothing is written); the writer's failure
    // text (errorLog only); "WARNING, the resulting file can not be validated,
    // file may be CORRUPTED". After a success no change is pending.
    bool save();

    // Copies the options into the tree, then runs the MD5 report (verifyMd5)
    // and the MD5 embedding. Does nothing before the first open.
    void applyOptions();

    // Whether save has something to write: a field differs from its value in
    // the file, or the tree must be rewritten (a pad byte was added). False
    // for a file that did not parse, which save never writes.
    bool isModified() const;

    // Whether the last open parsed the whole file.
    bool parsed() const { return parsed_; }

    // The chunk tree of the last open, or null before it.
    Riff* tree() { return root_.get(); }
    const Riff* tree() const { return root_.get(); }

    // --- Fields -----------------------------------------------------------------------

    // The value of a field, or of a pseudo-field: "errors", "information",
    // "sample rate" (or "samplerate", empty without one). Empty for a file not
    // parsed and for a field the file lacks. "bext" and "INFO" give all fields
    // of that chunk as one comma-separated line. "TimeReference" reads "0" and
    // "TimeReference (translated)" "00:00:00.000" while another bext field
    // holds a value; the translation is empty without a sample rate.
    std::string get(const std::string& name) const;

    // Sets a field to a value typed by a user, after normalising its line ends
    // to CR LF and checking it against rules (validate; a refused value is
    // still taken when it is the field's value in the file). Returns true when
    // the field now holds the value or nothing was to be done:
    // - "filename", "version", "errors" and "information" are accepted and ignored;
    // - the value "NOCHANGE" leaves the field as it is;
    // - a "TimeReference" whose last twelve characters read as a time, or any
    //   "TimeReference (translated)", is translated to samples at the file's
    //   sample rate (refused without one, or when the hours are not digits or
    //   the time passes 2^63 samples); "0" is stored as no time reference;
    // - "bext" "0" or "1" sets the bext version;
    // - with fadgiRecommendations, an Originator is also set as IARL when the
    //   file has a LIST/INFO chunk.
    // Every other value, one beginning "file://" included, is stored as given.
    // False, with a line in errorLog, for a refused value; false without a line
    // for a file not parsed or a name of no chunk.
    bool set(const std::string& name, const std::string& value, Bwf_Rules rules);

    // Sets a field to a value copied from another file, exactly as set does,
    // except that "NOCHANGE" is a value like any other.
    bool setCopied(const std::string& name, const std::string& value, Bwf_Rules rules);

    // Sets a field to source's value of it, as setCopied does. Where the field
    // then holds that value, it takes the bytes source read it from (text that
    // was not UTF-8, lone line ends), so that save writes it as source holds
    // it; a bext text field's width counts those bytes. Without them the value
    // is written as UTF-8.
    bool copyFieldFrom(const Bwf_File& source, const std::string& name, Bwf_Rules rules);

    // Sets a field to the whole content of the file at path (UTF-8 text),
    // as setCopied does. The file must be a regular file of at most
    // largestImportBytes. Otherwise false, with "Malformed input (<key>=file://
    // <path>, <reason>)" in errorLog: "File does not exist", "Not a regular
    // file", "File is too big" or "File is not UTF-8 text".
    bool setFromFile(const std::string& name, const std::string& path, Bwf_Rules rules);

    // Clears the field stored under key exactly as given ("description",
    // "xmp", "IART"), or with "core" every bext and LIST/INFO field (rows 1 and
    // 2 of Bwf_Field_Table). No validation; noOverwrite refuses to clear a
    // field that holds a value. True when the field is now empty ("core":
    // when every clearing succeeded); a display name ("Description") names no
    // stored key and changes nothing.
    bool remove(const std::string& key);

    // (display name, value) of the 32 fields of rows 1 and 2 of Bwf_Field_Table,
    // in table order.
    std::vector<std::pair<std::string, std::string>> listFields() const;

    // Stores value under key in record, without any of set's handling: writes
    // the change line, keeps the earlier value in the key's history, raises
    // the bext version for a UMID (1), a loudness value (2) or any value
    // (defaultBextVersion, while it has none) and clears it with the last bext
    // field. True when the key now holds the value.
    bool setInternal(const std::string& key, const std::string& value, FieldRecord record);

    // Whether value is the field's value in the file as opened.
    bool isOriginal(const std::string& name, const std::string& value) const;
    // Whether the field differs from its value in the file ("bext", "INFO":
    // any of their fields).
    bool fieldModified(const std::string& name) const;
    // Whether the value under key differs from the first one it held.
    bool keyModified(const std::string& key, FieldRecord record) const;

    // Checks value against the rule block of the field's key with rules and
    // their implications (also before any open). A refusal empties
    // validationText, writes its text there ("malformed input, <field> " and
    // the message) and as a line in errorLog, and returns false; an ICMT with
    // a line break is refused with a line of its own in errorLog only.
    bool validate(const std::string& name, const std::string& value, Bwf_Rules rules);

    // --- Copying from another file ---------------------------------------------------

    // Gives destination what source holds beyond its bext and INFO fields,
    // checked against the BWF and INFO requirements:
    // - the XMP, aXML and iXML values (an empty one clears destination's);
    // - a stored MD5 digest of source, as it is when destination's audio has
    //   the same digest as source's, otherwise destination's own computed
    //   digest: a stored digest always describes the audio beside it. Both
    //   digests must have been computed (generateDataMd5); without them no
    //   digest is stored;
    // - the chunks of source's WAVE form that the engine keeps verbatim, in
    //   order, each once, appended to destination's form, except PEAK and
    //   levl (which describe source's samples) and kinds destination's form already has
    //   (libsndfile writes fact and PEAK of its own). Appending them counts as
    //   a change that save writes.
    // Nothing happens unless both files parsed.
    static void copyChunksFrom(Bwf_File& destination, const Bwf_File& source);

    // --- Names --------------------------------------------------------------------------

    // The key of a name: its lower-case form ("history" is "codinghistory"),
    // a known key as such; any other name of four printable ASCII characters
    // in upper case (an INFO item id); anything else lower-cased.
    static std::string fieldKey(const std::string& name);
    // The record, chunk code and INFO item code of a name's key (null and 0
    // for names of no record; the item code is 0 outside LIST/INFO).
    static FieldRecord chunkFieldsFor(const std::string& name);
    static ChunkCode fieldChunkId(const std::string& name);
    static ChunkCode fieldInfoId(const std::string& name);
    // Whether a key is one of the five loudness values of the bext chunk.
    static bool isLoudnessKey(const std::string& key);

private:
    // How set treats the text "NOCHANGE".
    enum class ValueOrigin
    {
        typed,  // "NOCHANGE" leaves the field as it is
        copied, // stored as any other text
    };

    // set, setCopied and copyFieldFrom: the value decoded from UTF-8, then
    // setValue. sourceFields: the record of the file the value is copied from,
    // whose bytes as read the field takes when it holds the value; null when
    // the value has no such source.
    bool setText(const std::string& name, const std::string& value, const Bwf_Rules& rules, ValueOrigin origin,
                 const Chunk_Fields* sourceFields = nullptr);
    bool setValue(const std::string& name, std::u16string value, const Bwf_Rules& rules, ValueOrigin origin,
                  const Chunk_Fields* sourceFields = nullptr);
    bool setTranslatedTimeReference(const std::u16string& value, const Bwf_Rules& rules, ValueOrigin origin);
    bool storeValue(const std::string& key, const std::u16string& value, FieldRecord record);
    void raiseBextVersion(const std::string& key, const std::u16string& value);
    // bytesAsRead: the record whose bytes as read the value will be stored
    // with; null for this file's own record of the key.
    bool validateText(const std::string& key, std::u16string_view value, const Bwf_Rules& rules,
                      const Chunk_Fields* bytesAsRead = nullptr);
    // CR LF, LF CR and a lone CR become LF; then every LF becomes CR LF.
    static std::u16string withCrLfLineEnds(std::u16string_view text);
    // Decodes value from UTF-8 into text, or refuses it (errorLog) and returns false.
    bool decodeValue(const std::string& key, const std::string& value, std::u16string& text);
    // Reads the file at path for setFromFile; the reason of a refusal, or empty.
    std::string readImport(const std::string& path, std::string& content) const;

    // The field's value as get gives it, before the conversion to UTF-8.
    std::u16string fieldValue(const std::string& key, FieldRecord record) const;
    std::u16string joinedBextLine() const;
    std::u16string joinedInfoLine() const;
    std::u16string timeReferenceValue() const;
    std::u16string translatedTimeReferenceValue() const;
    // Whether a bext field other than the version holds a value.
    bool anyBextValue() const;
    const Chunk_Fields* recordOf(FieldRecord record) const;
    std::uint32_t sampleRate() const; // 0 when unknown
    // Table names and the other INFO items set: everything save writes.
    std::vector<std::string> fieldsToSave() const;

    void reportMd5();
    void embedStoredMd5();

    // errorLog (and fileErrors) lines, informationLog (and fileInformation)
    // lines; the first of each pair with the file name in front ("(No file
    // name)" before the first open).
    void logError(const std::string& text);
    void reportError(const std::string& text);
    void logInformation(const std::string& text);
    void reportInformation(const std::string& text);
    void refuse(const std::string& text);
    void reportNoFile();
    const std::string& fileName() const;

    std::unique_ptr<Riff> root_; // the tree of the last open; owns its Chunk_Global
    bool parsed_ = false;        // the last open parsed the whole file
};
