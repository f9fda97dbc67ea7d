#pragma once
// What a box the operator types into may hold. Typed texts reach SQL and
// stored rows, where a control character (a NUL, an escape) has no meaning:
// typed or pasted into a one-line box it is refused, naming the box, and the
// box keeps what it held.
#include <QString>
#include <string>

class QLineEdit;
class QWidget;

namespace ui {

// Whether a text holds a control character (tabs and line ends included: a
// one-line box holds none).
bool HasControlCharacter(const QString& text);

// Guards a one-line box against control characters typed or pasted into it;
// `named` is the control the operator knows the box by (an editable list
// for its line). A text the program sets is left as it is.
void RefuseControlCharacters(QLineEdit& line, QWidget& named);

// The caption the operator reads a box by: the label named "lbl" followed
// by the box's name, else the label the window lays out beside it (its form
// label, the label left of it in a grid row, or just before it in a row of
// boxes), else its name in words ("GrnDate": "Grn Date").
std::string CaptionOfBox(const QWidget& box);

// Tells the operator, in the message box of the window the control is on.
void TellAbout(const QWidget& control, const std::string& text);

}  // namespace ui
