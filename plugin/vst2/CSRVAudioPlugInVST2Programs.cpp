// The VST program list: programs made from the DSP object's factory presets, the current
// program's name and values, and the editor's preset choice.
#include "CSRVAudioPlugInVST2.h"

#include "CSRVPlugInDSP.h"

void CSRVAudioPlugInVST2::StoreProgramValue(int program, int index, float value)
{
    // A program holds parameter values only; status values are no state of a program.
    if (program == kNoProgram || !IsParameterIndex(index))
    {
        return;
    }
    // operator[] adds the program and the value when either is missing. An existing value is
    // overwritten in place.
    programs[program].values[index] = value;
}

void CSRVAudioPlugInVST2::setProgram(VstInt32 program)
{
    if (program < 0 || program >= numPrograms)
    {
        return;
    }
    // The program must become current before the loop: setParameter stores into ProgramForChanges,
    // the current program, so these values would otherwise land in the previous one.
    curProgram.store(program);
    const int first = dspObject == nullptr ? 0 : dspObject->GetFirstParameterIndex();
    // A copy: setParameter stores into this very program while the loop reads it.
    const std::map<int, float> values = programs[program].values;
    // With first 10 and numParams 4, indices 10 to 13 are set. An index the program holds no value
    // for gets 0.
    for (int index = first; index < first + numParams; ++index)
    {
        const auto value = values.find(index);
        setParameter(index, value == values.end() ? 0.0f : value->second);
    }
}

void CSRVAudioPlugInVST2::setProgramName(const std::string& name)
{
    // operator[] creates an entry for a current program that has none. getProgramName uses find
    // and answers empty without adding one.
    programs[curProgram.load()].name = name;
}

std::string CSRVAudioPlugInVST2::getProgramName()
{
    const auto program = programs.find(curProgram.load());
    return program == programs.end() ? std::string() : program->second.name;
}

bool CSRVAudioPlugInVST2::getProgramNameIndexed(VstInt32, VstInt32 index, std::string& name)
{
    if (index < 0 || index >= numPrograms)
    {
        return false;
    }
    const auto program = programs.find(index);
    // A number inside numPrograms with no entry still answers true, with an empty name.
    name = program == programs.end() ? std::string() : program->second.name;
    return true;
}

void CSRVAudioPlugInVST2::BuildProgramList()
{
    if (dspObject == nullptr)
    {
        return;
    }
    const std::vector<std::string>& infos = dspObject->GetFactoryPresetInfos();
    for (std::size_t number = 0; number < infos.size(); ++number)
    {
        const int programNumber = static_cast<int>(number);
        // try_emplace leaves an existing program untouched, such as program 0 filled by setChunk
        // or a renamed one.
        programs.try_emplace(programNumber, Program{infos[number], dspObject->GetPresetValues(programNumber)});
    }
    // numPrograms becomes the preset count even when the map holds higher numbers from earlier
    // stores. setProgram and getProgramNameIndexed refuse those numbers.
    setNumPrograms(static_cast<VstInt32>(infos.size()));
    // Each object's first preset, the first object's last: the effect starts on "Default".
    const std::vector<int>& offsets = dspObject->GetPresetOffsets();
    // With offsets {0, 12, 20}, presets 20, 12 and then 0 are loaded, so offset 0 is loaded last.
    for (auto offset = offsets.rbegin(); offset != offsets.rend(); ++offset)
    {
        dspObject->LoadPreset(*offset);
    }
}

void CSRVAudioPlugInVST2::SelectProgram(int number)
{
    if (dspObject == nullptr)
    {
        return;
    }
    dspObject->BeforeLoadPreset(number);
    dspObject->LoadPreset(number);
    // The current program number stays. Only its stored values follow the loaded preset.
    const int program = curProgram.load();
    const int first = dspObject->GetFirstParameterIndex();
    for (int index = first; index < first + numParams; ++index)
    {
        StoreProgramValue(program, index, dspObject->GetParameter(index));
        MarkValueChanged(index);
    }
}

void CSRVAudioPlugInVST2::OnEditorReply()
{
    if (dspObject == nullptr)
    {
        return;
    }
    std::vector<int> indices;
    int kind = 0;
    dspObject->GetExtraValues(indices, kind);
    const int program = curProgram.load();
    const int first = dspObject->GetFirstParameterIndex();
    switch (kind)
    {
    // Indices come from the DSP object unchecked. StoreProgramValue skips any that are not
    // parameter indices, but kind 3 still marks them.
    case 1:
    case 3:
        for (const int index : indices)
        {
            StoreProgramValue(program, index, dspObject->GetParameterNormalised(index));
            if (kind == 3)
            {
                MarkValueChanged(index);
            }
        }
        break;
    case 2:
        for (int index = first; index < first + numParams; ++index)
        {
            StoreProgramValue(program, index, dspObject->GetParameterNormalised(index));
            MarkValueChanged(index);
        }
        break;
    // Any other kind does nothing, including 0 when GetExtraValues leaves kind unset.
    default:
        break;
    }
}
