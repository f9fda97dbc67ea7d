#include <gtest/gtest.h>

#include <QApplication>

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
    const report::RowsRead::ShortRead wait(report::RowsRead::kShortRows, 1000);
    return RUN_ALL_TESTS();
}
