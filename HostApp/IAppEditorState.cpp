/*
 * Decides from the editor's state whether a drop is refused and whether Escape aborts the running
 * pass.
 */
#include "IAppEditorState.h"

bool dropsRefused(const IAppEditorState& state)
{
    return state.isWatchMode() || state.isSettingsShown() || state.isBusy();
}

bool abortOnEscape(IAppEditorState& state)
{
    if (state.isWatchMode() || !(state.isAnalyzeRequested() || state.isProcessRequested())) {
        return false;
    }
    state.requestAbort();
    return true;
}
