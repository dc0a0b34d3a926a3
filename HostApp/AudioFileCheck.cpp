#include "AudioFileCheck.h"

namespace {

bool isAcceptedContainer(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
        return true;
    default:
        return false;
    }
}

bool isAcceptedChannelCount(int channels)
{
    return channels == 1 || channels == 2 || channels == 6;
}

bool isAcceptedRate(int samplerate)
{
    return samplerate == 44100 || samplerate == 48000 || samplerate == 96000;
}

// libsndfile's name of one container or encoding code, with "; ", or "" when it has none.
std::string formatPartName(int code)
{
    SF_FORMAT_INFO query{};
    query.format = code;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &query, sizeof(query)) != 0 || query.name == nullptr)
        return {};
    return std::string(query.name) + "; ";
}

} // namespace

std::string streamRefusalReason(const SF_INFO& info)
{
    if (!isAcceptedContainer(info.format))
        return "Unsupported Format: " + formatDescription(info.format);
    if (!isAcceptedRate(info.samplerate))
        return "Unsupported Sample Rate: " + std::to_string(info.samplerate) + " Hz";
    if (!isAcceptedChannelCount(info.channels))
        return "Unsupported Channels Number: " + std::to_string(info.channels);
    return {};
}

bool checkAudioFile(const std::string& path, std::string* reason)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::string refusal;
    if (file == nullptr)
    {
        refusal = std::string("LIBSND: ") + sf_error_number(sf_error(nullptr));
    }
    else
    {
        refusal = streamRefusalReason(info);
        sf_close(file);
    }
    if (reason != nullptr)
        *reason = refusal;
    return refusal.empty();
}

std::string formatDescription(std::int32_t format)
{
    return formatPartName(format & SF_FORMAT_TYPEMASK) + formatPartName(format & SF_FORMAT_SUBMASK);
}
