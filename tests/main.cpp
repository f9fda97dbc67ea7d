#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "core/ListFill.h"
#include "core/report/ReportViewer.h"

// Windows under test need an application object; the platform is offscreen.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The program waits 120 ms for a report's rows before its
    // report window shows a bar. The tests' small shops are read in a few
    // milliseconds, but a sanitizer build on a busy machine can take longer
    // than that; the tests that show a report at once wait up to a second, as
    // the program once did. A test of the long read makes every read a long
    // one itself (ShortRead(0, 0)).
    std::unique_ptr<report::RowsRead::ShortRead> wait =
        std::make_unique<report::RowsRead::ShortRead>(report::RowsRead::kShortRows, 1000);
    // BACKOFFICE_LATE_READS set (scripts/load-test.sh -l): every list and
    // every report is read off the window's thread and comes late, as on a
    // machine too busy to read it within the window's short wait. A test
    // that reads a list or a report before it is in fails at once, not once
    // in a hundred runs.
    std::unique_ptr<core::ListFill::AlwaysOffThread> lateLists;
    if (qEnvironmentVariableIsSet("BACKOFFICE_LATE_READS")) {
        wait = std::make_unique<report::RowsRead::ShortRead>(0, 0);
        lateLists = std::make_unique<core::ListFill::AlwaysOffThread>();
    }
    return RUN_ALL_TESTS();
}
