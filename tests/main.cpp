#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "core/ListFill.h"
#include "core/report/ReportViewer.h"
#include "fixtures/SteppedChild.h"

// Windows under test need an application object; the platform is offscreen.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Started by a kill test as its child (fixtures::SteppedChild): the
    // child's work, then the end; no test runs.
    fixtures::ChildRole::RunIfChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Reports and lists are waited for as the program waits for them
    // (report::RowsRead::kShortWait, core::ListFill::kWaitMs): a test that
    // reads one after an action waits for it to be in (fixtures::ListsIn,
    // fixtures::ShownLinesOf), never for the window's short wait.
    //
    // BACKOFFICE_LATE_READS set (scripts/load-test.sh -l): every list and
    // every report is read off the window's thread and comes late, as on a
    // machine too busy to read it within the window's short wait. A test
    // that reads a list or a report before it is in fails at once, not once
    // in a hundred runs.
    std::unique_ptr<report::RowsRead::ShortRead> lateReports;
    std::unique_ptr<core::ListFill::AlwaysOffThread> lateLists;
    if (qEnvironmentVariableIsSet("BACKOFFICE_LATE_READS")) {
        lateReports = std::make_unique<report::RowsRead::ShortRead>(0, 0);
        lateLists = std::make_unique<core::ListFill::AlwaysOffThread>();
    }
    return RUN_ALL_TESTS();
}
