// Which audio files MivoHost takes, and the texts that name a file's format.
//
// Accepted: WAV (also Broadcast Wave), WAVE_FORMAT_EXTENSIBLE, W64 and AIFF files, with 1, 2 or 6
// channels, at 44100, 48000 or 96000 Hz. RF64, FLAC, CAF and every other container are refused.
// Paths are UTF-8 byte strings.
//
// Threads: any thread; libsndfile's format queries and opens are reentrant, except that the
// error of a failed open is kept per process, so two threads refusing files at the same moment
// may each read the other's reason.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

// Opens path for reading to look at its stream, then closes it. True when it is accepted, with
// *reason (when not null) emptied. Otherwise false with *reason set to the first that applies:
// - "LIBSND: " and libsndfile's text for its error (the file does not open, is no audio file or
//   is malformed);
// - "Unsupported Format: " and formatDescription of the file's format;
// - "Unsupported Sample Rate: %d Hz" (also when the channel count is refused too);
// - "Unsupported Channels Number: %d".
bool checkAudioFile(const std::string& path, std::string* reason);

// The refusal reason of an open stream, by the rules of checkAudioFile ("Unsupported ..."), or
// empty when it is accepted.
std::string streamRefusalReason(const SF_INFO& info);

// libsndfile's names of the container and of the sample encoding of format (SF_FORMAT_*), each
// followed by "; ": "WAV (Microsoft); Signed 24 bit PCM; ". A part that libsndfile does not
// name is left out, so an unknown format gives "".
std::string formatDescription(std::int32_t format);
