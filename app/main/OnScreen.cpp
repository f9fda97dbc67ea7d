/*
 * Installs a prompt-backed error reporter for this object's lifetime and puts back the previous
 * one afterwards.
 */
#include "app/main/OnScreen.h"

#include "core/ui/Prompt.h"

namespace core {

ProgramOnScreen::ProgramOnScreen(ui::Prompt& prompt)
    : reporterBefore_(ui::SetErrorReporter([&prompt](const std::string& message) {
          prompt.Message(message, ui::Buttons::Ok, ui::Icon::Critical);
      })) {}

ProgramOnScreen::~ProgramOnScreen() {
    ui::SetErrorReporter(std::move(reporterBefore_));
}

}  // namespace core
