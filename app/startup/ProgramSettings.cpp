/*
 * Turns the desktop program's command line into its settings, reporting each warning or failure
 * both on standard error and through the prompt, and supplies the help check and the usage text
 * that goes with it.
 */
#include "app/startup/ProgramSettings.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "core/ui/Prompt.h"

namespace core::startup {

std::optional<Settings> LoadProgramSettings(std::vector<std::string>& args, ui::Prompt& prompt) {
    try {
        // The options are taken out of args before the settings are loaded, so the caller sees
        // only what is left.
        const Settings::Overrides overrides = Settings::TakeCommandLineOptions(args);
        Settings settings = Settings::LoadNamed(overrides);
        const std::string exposed = settings.ExposureWarning();
        // An exposure warning is only reported: the settings are still returned.
        if (!exposed.empty()) {
            std::fprintf(stderr, "backoffice: %s\n", exposed.c_str());
            prompt.Message(exposed, ui::Buttons::Ok, ui::Icon::Exclamation);
        }
        return settings;
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "backoffice: %s\n", e.what());
        prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical);
        return std::nullopt;
    }
}

bool AsksForHelp(const std::vector<std::string>& args) {
    // Any argument in any position counts, "-?" included.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h" || a == "-?") return true;
    return false;
}

const char* ProgramUsage() {
    return "usage: backoffice [--settings <ini>] [--data <folder>]\n"
           "\n"
           "The shop's back-office program: shows the log-on window, then the main window.\n"
           "\n"
           "  --settings <ini>   the installation's settings file (also BACKOFFICE_SETTINGS)\n"
           "  --data <folder>    the data folder holding the databases (also BACKOFFICE_DATA)\n"
           "  --help             prints this and ends\n"
           "\n"
           "backoffice-cli creates a shop database or the demo shop; see backoffice-cli --help.\n";
}

}  // namespace core::startup
