#include "core/ui/Prompt.h"

namespace ui {

namespace {
Answer FirstButton(Buttons b) {
    switch (b) {
        case Buttons::Ok:
        case Buttons::OkCancel: return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel: return Answer::Yes;
        case Buttons::RetryCancel: return Answer::Retry;
        case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    return Answer::Ok;
}
}  // namespace

Answer ScriptedPrompt::Message(const std::string& text, Buttons buttons, Icon icon,
                               const std::string& title) {
    shown.push_back({Shown::Kind::Message, text, title.empty() ? programTitle_ : title, buttons, icon, {}});
    if (answers.empty()) return FirstButton(buttons);
    Answer a = answers.front();
    answers.erase(answers.begin());
    return a;
}

std::string ScriptedPrompt::Input(const std::string& text, const std::string& title,
                                  const std::string& defaultText) {
    shown.push_back({Shown::Kind::Input, text, title.empty() ? programTitle_ : title, Buttons::OkCancel,
                     Icon::None, defaultText});
    if (inputs.empty()) return defaultText;
    std::string s = inputs.front();
    inputs.erase(inputs.begin());
    return s;
}

}  // namespace ui
