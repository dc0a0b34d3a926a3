// Which audio files MivoHost takes, and the texts that name a file's format.
//
// Accepted: WAV (also Broadcast Wave), WAVE_FORMAT_EXTENSIBLE, W64 and AIFF files, with 1, 2 or 6
// channels, at 44100, 48000 or 96000 Hz, in an encoding that a job can read through and write
// back with the source's length (AudioEncodingProbe.h): PCM, float, A-law and µ-law; MPEG Layer
// III and the block-coded ADPCM and GSM encodings are refused. RF64, FLAC, CAF and every other
// container are refused, and so is a WAV file that is truncated: its data chunk declares more audio than the file holds,
// or its header still holds the placeholder sizes a writer leaves until it has finished.
// Paths are UTF-8 byte strings.
//
// Threads: any thread; libsndfile's format queries and opens are reentrant, except that the
// error of a failed open is kept per process, so two threads refusing files at the same moment
// may each read the other's reason.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

// What examineAudioFile found.
struct AudioFileVerdict
{
    // checkAudioFile's reason: "" when accepted. Short and fixed in form; usage events carry it.
    std::string reason;
    // Why, in the user's words, on a line of its own: "Sample rate 8000 Hz is not supported
    // (44100, 48000, 96000)", "7 channels: only mono, stereo and 5.1", "not an audio file",
    // "Drums is a folder, and folders are not taken",
    // "the file is empty", ... "" when accepted.
    std::string explanation;
    // The file is a truncated WAV (cut short, or still being written).
    bool truncated = false;
    // The system would not open the file for a cause that is its own and may pass
    // (systemMayAllowLater): its errno; 0 when the file itself was looked at, or for any other cause.
    int systemError = 0;

    bool accepted() const { return reason.empty(); }
};

// Whether an open that failed with error may succeed later without the file changing: a
// permission its copier has not set yet (EACCES, EPERM), too many open files in the process or on
// the system (EMFILE, ENFILE), memory short (ENOMEM). Such a failure is the system's, not the
// file's.
bool systemMayAllowLater(int error);

// Opens path for reading to look at its stream and its WAV header, then closes it.
AudioFileVerdict examineAudioFile(const std::string& path);

// examineAudioFile's verdict as a bool: true when it is accepted, with *reason (when not null)
// emptied. Otherwise false with *reason set to the first that applies:
// - "LIBSND: " and libsndfile's text for its error (the file does not open, is no audio file or
//   is malformed);
// - "Unsupported Format: " and formatDescription of the file's format (also for an encoding
//   that a job cannot carry through: its explanation is "<name> encoding is not supported");
// - "Unsupported Sample Rate: %d Hz" (also when the channel count is refused too);
// - "Unsupported Channels Number: %d";
// - "Truncated File".
bool checkAudioFile(const std::string& path, std::string* reason);

// The refusal reason of an open stream, by the rules of checkAudioFile ("Unsupported ..."), or
// empty when it is accepted.
std::string streamRefusalReason(const SF_INFO& info);

// libsndfile's names of the container and of the sample encoding of format (SF_FORMAT_*), each
// followed by "; ": "WAV (Microsoft); Signed 24 bit PCM; ". A part that libsndfile does not
// name is left out, so an unknown format gives "".
std::string formatDescription(std::int32_t format);
