/*
 * ScriptedPrompt records every box in `shown` and takes its answers from the front of the queued
 * `answers` or `inputs`, in call order. When a queue is empty it answers as the box's first
 * button, or returns the default text. AskDestructive and MessageWithDetails go through Message
 * and then amend the record it just pushed.
 */
#include "core/ui/Prompt.h"

namespace ui {

namespace {
// The leftmost button's answer, e.g. YesNoCancel gives Yes; the final return covers values outside
// the enumeration.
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
    Shown box;
    box.text = text;
    box.title = title.empty() ? programTitle_ : title;
    box.buttons = buttons;
    box.icon = icon;
    shown.push_back(std::move(box));
    if (answers.empty()) return FirstButton(buttons);
    Answer a = answers.front();
    answers.erase(answers.begin());
    return a;
}

Answer ScriptedPrompt::AskDestructive(const std::string& text, Icon icon, const std::string& title) {
    const Answer a = Message(text, Buttons::YesNo, icon, title);
    // back() is the record Message pushed one line above.
    shown.back().defaultNo = true;
    return a;
}

void ScriptedPrompt::MessageWithDetails(const std::string& text, const std::string& details, Icon icon,
                                        const std::string& title) {
    Message(text, Buttons::Ok, icon, title);
    shown.back().details = details;
}

std::string ScriptedPrompt::Input(const std::string& text, const std::string& title,
                                  const std::string& defaultText) {
    Shown box;
    box.kind = Shown::Kind::Input;
    box.text = text;
    box.title = title.empty() ? programTitle_ : title;
    box.buttons = Buttons::OkCancel;
    box.defaultText = defaultText;
    shown.push_back(std::move(box));
    // No queued input: the default text comes back unchanged.
    if (inputs.empty()) return defaultText;
    std::string s = inputs.front();
    inputs.erase(inputs.begin());
    return s;
}

}  // namespace ui
