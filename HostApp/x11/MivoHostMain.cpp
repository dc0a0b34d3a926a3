// MivoHost: the stand-alone program that analyses and corrects audio files through the Mv6n
// plug-in (libMv6n.so beside the program), in its window on X.

#include "AppEditor.h"
#include "AppEditorContent.h"
#include "HostMessageBoxes.h"
#include "HostProductNames.h"
#include "MivoHostProgram.h"
#include "ProgramFileChooser.h"

#include <memory>
#include <string>

int main()
{
    std::unique_ptr<mivodesktop::ProgramFileChooser> chooser;
    MivoHostProgramOptions options;
    options.makeContent = [&chooser](AEffect* effect, HostSettings* settings, HostMessageBoxes& dialogs) {
        chooser = std::make_unique<mivodesktop::ProgramFileChooser>(dialogs, dialogs, std::string(kProductName) + " - Warning");
        AppEditorServices services;
        services.fileChooser = chooser.get();
        services.messageBox = &dialogs;
        return std::make_unique<AppEditorContent>(std::make_unique<AppEditor>(effect, settings, services));
    };
    return runMivoHost(std::move(options));
}
