// WAV, RF64 and Broadcast-Wave files as programs write them, a few with the faults real files
// carry; each small, so that the fuzzer spends its time on the metadata.
#include "SeedFolder.h"
#include "WavFixtureBuilder.h"

namespace {

BextFields broadcastFields()
{
    BextFields bext;
    bext.description = "Evening news, final mix";
    bext.originator = "Mivo";
    bext.originatorReference = "CHMIV20240506120000123456789";
    bext.originationDate = "2024-05-06";
    bext.originationTime = "12:00:00";
    bext.timeReference = 48000ull * 3600;
    bext.version = 2;
    bext.umid = patternBytes(32, 7);
    bext.loudnessValue = -2300;
    bext.loudnessRange = 750;
    bext.maxTruePeakLevel = -100;
    bext.maxMomentaryLoudness = -1825;
    bext.maxShortTermLoudness = -2050;
    bext.codingHistory = "A=PCM,F=48000,W=16,M=stereo,T=original\r\n";
    return bext;
}

const std::vector<std::pair<std::string, std::string>> kInfoItems = {
    {"IART", "Mivo"}, {"ICMT", "Final mix"}, {"ICRD", "2024-05-06"}, {"INAM", "Evening news"}, {"ISFT", "MivoHost"}};

// 16 bytes of an MD5 chunk.
Bytes digestPayload()
{
    return patternBytes(16, 5);
}

} // namespace

void writeBwfFileSeeds(const SeedFolder& seeds)
{
    const FmtFields stereo = FmtFields::pcm(2, 48000, 16);
    const Bytes audio = patternBytes(256);

    seeds.write("plain-pcm.wav", WavFixtureBuilder().fmt(stereo).data(audio).bytes());

    seeds.write("broadcast-wave.wav",
                WavFixtureBuilder().fmt(stereo).bext(broadcastFields()).info(kInfoItems).data(audio).bytes());

    seeds.write("rf64.wav", WavFixtureBuilder(WavFixtureBuilder::Form::rf64)
                                .ds64()
                                .fmt(stereo)
                                .bext(broadcastFields())
                                .data(audio)
                                .bytes());

    // The XML chunks and a stored digest, behind a filler, as editors lay them out.
    seeds.write("xml-and-digest.wav",
                WavFixtureBuilder()
                    .fmt(stereo)
                    .chunk("JUNK", Bytes(28, 0))
                    .chunk("iXML", bytesOf("<?xml version=\"1.0\"?><BWFXML><PROJECT>News</PROJECT></BWFXML>"))
                    .chunk("axml", bytesOf("<ebuCoreMain><coreMetadata/></ebuCoreMain>"))
                    .chunk("_PMX", bytesOf("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"))
                    .chunk("MD5 ", digestPayload())
                    .data(audio)
                    .bytes());

    // What libsndfile writes for a float output (fact and PEAK), with the metadata behind the audio.
    Bytes peak = patternBytes(24, 3);
    seeds.write("float-metadata-after-audio.wav", WavFixtureBuilder()
                                                      .fmt({3, 1, 44100, 44100 * 4, 4, 32})
                                                      .chunk("fact", Bytes{64, 0, 0, 0})
                                                      .chunk("PEAK", peak)
                                                      .data(patternBytes(256, 2))
                                                      .info(kInfoItems)
                                                      .chunk("levl", patternBytes(40, 4))
                                                      .bytes());

    // Faults real files carry: an odd item without its pad byte, an odd bext size, a form size
    // that does not match the file, bytes after the form.
    seeds.write("missing-pad-byte.wav", WavFixtureBuilder()
                                            .fmt(stereo)
                                            .list("INFO", {{"INAM", bytesOf("Odd"), Pad::omit}})
                                            .data(audio)
                                            .bytes());
    Bytes oddBext = bextPayload(broadcastFields());
    oddBext.push_back('x');
    seeds.write("odd-bext-wrong-form-size.wav",
                WavFixtureBuilder().fmt(stereo).chunk("bext", oddBext).data(audio).formSizeField(100).bytes());
    seeds.write("trailing-bytes.wav", WavFixtureBuilder().fmt(stereo).data(audio).trailing(patternBytes(9, 6)).bytes());
    seeds.write("cut-audio.wav", WavFixtureBuilder().fmt(stereo).bext(broadcastFields()).data(audio).truncateTo(900).bytes());
}
