#include "core/startup/ProgramSettings.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "core/ui/Prompt.h"

namespace core::startup {

std::optional<Settings> LoadProgramSettings(std::vector<std::string>& args, ui::Prompt& prompt) {
    try {
        const Settings::Overrides overrides = Settings::TakeCommandLineOptions(args);
        const char* env = std::getenv("BACKOFFICE_SETTINGS");
        const bool named = !overrides.settingsFile.empty() || (env && *env);
        Settings settings = Settings::Load(overrides);
        if (named && !settings.FileFound())
            throw SettingsError("Settings file " + settings.FilePath() + " does not exist.");
        return settings;
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "backoffice: %s\n", e.what());
        prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical);
        return std::nullopt;
    }
}

}  // namespace core::startup
