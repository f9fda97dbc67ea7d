// The two shared error helpers: the text an error shows, and the back-office
// connection or the one error for its absence, which every routine and window
// that needs it gives alike.

#include "core/Errors.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace {

// DescribeError gives the message a DbError was made with, whether or not it carries an error
// number, and what() for other standard exceptions. An empty message stays empty.
TEST(DescribeError, TheDatabasesMessageOrTheErrorsText) {
    struct Case {
        std::function<void()> raise;
        std::string text;
    } cases[] = {
        {[] { throw sql::DbError("Invalid object name 'Itemz'."); },
         "Invalid object name 'Itemz'."},
        {[] { throw sql::DbError("Violation of PRIMARY KEY", sql::kDuplicateKeyError); },
         "Violation of PRIMARY KEY"},
        {[] { throw std::runtime_error("The backup folder does not exist."); },
         "The backup folder does not exist."},
        {[] { throw std::logic_error(""); }, ""},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            // Compared by exact equality, so no prefix or number may be added to the text.
            EXPECT_EQ(core::DescribeError(e), c.text);
        }
    }
}

// MainConnectionOf hands back the session's own connection, checked by address.
TEST(MainConnectionOf, TheConnectionWhenThereIsOne) {
    QTemporaryDir dir;
    core::Session s;
    sql::ConnectionProperties p;
    p.InitialCatalog = "Brivalto";
    s.MainConnection =
        std::make_unique<sql::SqliteConnection>(p, dir.filePath("shop.sqlite").toStdString(), true);
    EXPECT_EQ(&core::MainConnectionOf(s), s.MainConnection.get());
}

// Each user of the back-office connection, without one: the same error, with
// the provider's text for a closed connection.
TEST(MainConnectionOf, EveryUserGivesTheSameErrorWithoutAConnection) {
    core::Session s;
    // Reports are set so the Show case gets past building its design and fails only for want of a
    // connection.
    s.reports = std::make_unique<report::Reports>();
    const struct {
        const char* user;
        std::function<void()> run;
    } users[] = {
        {"MainConnectionOf", [&] { core::MainConnectionOf(s); }},
        {"NextId", [&] { core::NextId(s, "Department", "DepartmentID"); }},
        {"Show without data",
         [&] {
             report::ShowRequest request;
             // A new design with no data given, so Show needs the back-office connection.
             request.design = s.reports->New("BarCodeReport");
             report::Show(s, std::move(request));
         }},
    };
    for (const auto& u : users) {
        try {
            u.run();
            ADD_FAILURE() << u.user << ": nothing thrown";
        } catch (const sql::DbError& e) {
            // Every user throws a DbError whose text is the shared constant and whose number is
            // kGeneralError.
            EXPECT_STREQ(e.what(), core::kNoMainConnectionText) << u.user;
            EXPECT_EQ(e.Number(), sql::kGeneralError) << u.user;
        } catch (const std::exception& e) {
            ADD_FAILURE() << u.user << ": another error: " << e.what();
        }
    }
}

}  // namespace
