// The desktop's message boxes: the default button of a destructive question
// and the details of a report.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "core/ui/QtPrompt.h"

namespace {

// Reads the box that opens next, then closes it with Enter (its default
// button) as a hasty operator would.
struct BoxReader {
    QString defaultText;
    QString detailedText;
    void ReadNext() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (box->defaultButton()) defaultText = box->defaultButton()->text();
            detailedText = box->detailedText();
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->accept();
        });
    }
};

TEST(QtPrompt, ADestructiveQuestionDefaultsToNo) {
    ui::QtPrompt prompt;
    BoxReader reader;
    reader.ReadNext();
    EXPECT_EQ(prompt.AskDestructive("Every row of the rate list will be deleted. Go on?"),
              ui::Answer::No);
    EXPECT_EQ(reader.defaultText.remove('&'), "No");
}

TEST(QtPrompt, DetailsStayBehindTheDetailsButton) {
    ui::QtPrompt prompt;
    BoxReader reader;
    reader.ReadNext();
    prompt.MessageWithDetails("Setting \"8\" finished; 1 of 1 statements failed.",
                              "ALTER TABLE Department ...");
    EXPECT_EQ(reader.detailedText, "ALTER TABLE Department ...");
}

}  // namespace
