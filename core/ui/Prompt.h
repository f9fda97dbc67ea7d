#pragma once

#include <string>

namespace ui {

// Buttons and answers of a message box, as the windows test them.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };
enum class Icon { None, Information, Question, Exclamation, Critical };

// One message box or input box that was shown, as tests read it back.
struct Shown {
    enum class Kind { Message, Input } kind = Kind::Message;
    std::string text;
    std::string title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    std::string defaultText;  // input boxes
};

// Every message box and input box of the program goes through a Prompt. The
// desktop shows Qt dialogs (QtPrompt); tests put a scripted double in place.
class Prompt {
public:
    virtual ~Prompt() = default;
    // title empty: the program's title.
    virtual Answer Message(const std::string& text, Buttons buttons = Buttons::Ok,
                           Icon icon = Icon::None, const std::string& title = {}) = 0;
    // The typed text; the empty text when cancelled.
    virtual std::string Input(const std::string& text, const std::string& title = {},
                              const std::string& defaultText = {}) = 0;

    // The program's title shown on boxes without a title of their own.
    void SetProgramTitle(std::string t) { programTitle_ = std::move(t); }
    const std::string& ProgramTitle() const { return programTitle_; }

protected:
    std::string programTitle_ = "Brivalto Inventory";
};

}  // namespace ui
