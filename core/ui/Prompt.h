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
    bool defaultNo = false;   // a Yes/No question whose default button is No
    std::string details;      // what a Details button shows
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
    // A Yes/No question before something that destroys data: No is the
    // default button, so Enter does not destroy anything. Without an
    // implementation of its own a prompt asks it as a plain Yes/No box.
    virtual Answer AskDestructive(const std::string& text, Icon icon = Icon::Question,
                                  const std::string& title = {}) {
        return Message(text, Buttons::YesNo, icon, title);
    }

    // A message with an OK button whose details (statements, error texts)
    // stay behind a Details button. Without an implementation of its own a
    // prompt shows them under the text.
    virtual void MessageWithDetails(const std::string& text, const std::string& details,
                                    Icon icon = Icon::None, const std::string& title = {}) {
        Message(details.empty() ? text : text + "\n\n" + details, Buttons::Ok, icon, title);
    }

    // The program's title shown on boxes without a title of their own.
    void SetProgramTitle(std::string t) { programTitle_ = std::move(t); }
    const std::string& ProgramTitle() const { return programTitle_; }

  protected:
    std::string programTitle_ = "Brivalto Inventory";
};

}  // namespace ui
