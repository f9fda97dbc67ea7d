#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace ui {
class Prompt;
}

namespace core::startup {

// The settings of the desktop program from its command line (--settings,
// --data; the options are taken out of args). A settings file named on the
// command line or in BACKOFFICE_SETTINGS must exist; the file of the default
// place may be missing, and the defaults apply. A file that cannot be used is
// reported through the prompt, naming the file and the fault, and nothing is
// returned.
std::optional<Settings> LoadProgramSettings(std::vector<std::string>& args, ui::Prompt& prompt);

// Whether the command line asks for the usage (--help, -h) instead of the
// program.
bool AsksForHelp(const std::vector<std::string>& args);
// The desktop program's usage, as --help prints it.
const char* ProgramUsage();

}  // namespace core::startup
