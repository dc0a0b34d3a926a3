// Whether a job can read a stream through and write it back in its own format.
//
// A job's output keeps its source's container, encoding, channels, rate and length. libsndfile
// opens some streams it cannot carry through a job: an MPEG Layer III stream in a WAV it reads
// with errors and cannot write there at all, and the block-coded encodings (IMA and Microsoft
// ADPCM, GSM 6.10, G.721) it writes only in whole blocks, so their output would end with a
// padded block and be longer than its source. These probes find both before a job starts.
//
// Threads: any thread; nothing is shared.
#pragma once

#include <sndfile.h>

// Reads the first frames of the open stream (its position moves). False when libsndfile
// reports an error for them, or an empty read of a stream that declares frames.
bool firstFramesRead(SNDFILE* file, const SF_INFO& info);

// Writes a few frames of info's format, channels and rate into memory and reads them back: true
// when libsndfile writes that format and reads back exactly the frames written, in that format.
bool encodingRoundTrips(const SF_INFO& info);
