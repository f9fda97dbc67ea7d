#pragma once

#include "core/ui/Prompt.h"

class QWidget;

namespace ui {

// The desktop's message and input boxes: QMessageBox and QInputDialog, over
// the active window, titled with the program's title where no title is given.
class QtPrompt : public Prompt {
  public:
    Answer Message(const std::string& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                   const std::string& title = {}) override;
    std::string Input(const std::string& text, const std::string& title = {},
                      const std::string& defaultText = {}) override;
    Answer AskDestructive(const std::string& text, Icon icon = Icon::Question,
                          const std::string& title = {}) override;
    void MessageWithDetails(const std::string& text, const std::string& details,
                            Icon icon = Icon::None, const std::string& title = {}) override;
};

}  // namespace ui
