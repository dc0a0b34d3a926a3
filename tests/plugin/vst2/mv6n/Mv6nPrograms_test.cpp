// Programs of the Mv6n effect: program 0 is the one that follows changes; a change made in the
// editor while the host has another program current starts program 0 afresh from that program.
#include "Mv6nTestSupport.h"

#include "CControl.h"
#include "CSRVMivoGUIEditorVST.h"
#include "CSRVMivoVST2.h"
#include "ProductParameters.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

constexpr int kCDMaster = 6; // Target -15 LUFS where "Default" has -24

class Mv6nPrograms : public testing::Test {
protected:
    // A change through a control of the product's editor, as a user makes it.
    void changeInEditor(int parameter, float value)
    {
        auto* editor = static_cast<CSRVMivoGUIEditorVST*>(mivo->GetOwnEditor());
        mivokit::CControl control(mivokit::CRect(0, 0, 10, 10), editor, parameter);
        control.setValueNormalized(value);
        editor->valueChanged(&control);
    }
    const std::map<int, float>& programValues(int program) const { return mivo->GetPrograms().at(program).values; }

    Vst2TestHost host;
    CSRVMivoVST2* mivo = new CSRVMivoVST2(Vst2TestHost::callback());
    Vst2Effect effect{mivo->getAeffect()};
};

TEST_F(Mv6nPrograms, LeaveTheStoredProgramsAloneWhileAnotherThanZeroIsCurrent)
{
    const std::map<int, float> programZero = programValues(0);
    const std::map<int, float> cdMaster = programValues(kCDMaster);
    effect.dispatch(effSetProgram, 0, kCDMaster);
    EXPECT_EQ(effect.get()->getParameter(effect.get(), ParamTarget), cdMaster.at(ParamTarget));

    effect.get()->setParameter(effect.get(), ParamSMax, 0.3f);
    EXPECT_EQ(effect.get()->getParameter(effect.get(), ParamSMax), 0.3f);
    EXPECT_EQ(programValues(kCDMaster), cdMaster);
    EXPECT_EQ(programValues(0), programZero);

    effect.dispatch(effSetProgram, 0, 0);
    effect.get()->setParameter(effect.get(), ParamSMax, 0.3f);
    EXPECT_EQ(programValues(0).at(ParamSMax), 0.3f);
}

TEST_F(Mv6nPrograms, AnEditorChangeMakesProgramZeroCurrentWithTheValuesOfTheProgramBefore)
{
    effect.dispatch(effSetProgram, 0, kCDMaster);
    const std::map<int, float> cdMaster = programValues(kCDMaster);
    ASSERT_NE(programValues(0), cdMaster);
    host.clearCalls();

    changeInEditor(ParamTarget, 0.6f);
    EXPECT_EQ(effect.dispatch(effGetProgram), 0);
    std::map<int, float> expected = cdMaster;
    expected[ParamTarget] = 0.6f;
    EXPECT_EQ(programValues(0), expected);
    EXPECT_EQ(programValues(kCDMaster), cdMaster);
    EXPECT_EQ(effect.text(effGetProgramName, 0, 24).text, "Mv6n : Default") << "program 0 keeps its name";
    // The host reads the program anew, and records the change.
    EXPECT_EQ(host.calls(audioMasterUpdateDisplay).size(), 1u);
    const std::vector<mivotest::HostCall> automation = host.calls(audioMasterAutomate);
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0].index, ParamTarget);
    EXPECT_FLOAT_EQ(automation[0].opt, 0.6f);

    // Program 0 is current now: a further change is stored there and copies nothing.
    changeInEditor(ParamMaxBoost, 0.2f);
    EXPECT_EQ(programValues(0).at(ParamMaxBoost), 0.2f);
    EXPECT_EQ(programValues(0).at(ParamTarget), 0.6f);
    EXPECT_EQ(host.calls(audioMasterUpdateDisplay).size(), 1u);
}

} // namespace
