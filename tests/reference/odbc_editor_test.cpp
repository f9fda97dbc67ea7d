// A reference editor's save on the ODBC backend (the SQLite ODBC driver):
// the department editor writes the same row as on the embedded backend.

#include <gtest/gtest.h>

#include <string>

#include "core/Session.h"
#include "fixtures/OdbcPaths.h"
#include "fixtures/ScriptedPrompt.h"
#include "reference/FrmDepartment.h"

namespace {

TEST(OdbcReferenceEditor, ADepartmentSaveWritesItsRowThroughTheDriver) {
    // OdbcSqliteMissing returns the reason the ODBC driver for SQLite cannot be used, or empty
    // text when it can. The test is then skipped with that reason rather than failing.
    const std::string missing = fixtures::OdbcSqliteMissing();
    if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    session.MainConnection = fixtures::NewOdbcShopDatabase("odbc_department");
    session.MainConnectionString = session.MainConnection->ConnectionString();
    // The table is emptied so the saved department is the only row: the count of 1 and the
    // DepartmentID of 1 checked below depend on it.
    session.MainConnection->Execute("delete from Department");

    auto w = std::make_unique<reference::FrmDepartment>(session);
    w->Load();
    // The name is typed with spaces around it. The check on DepartmentName expects plain
    // "Grocery", so the save must trim it.
    w->Description.SetText("  Grocery ");
    w->DDiscount.SetText("2.5");
    w->types.SetText("3");
    w->btnSave_Click();
    EXPECT_FALSE(w->IsLoaded()) << "a save closes the window";
    sql::Recordset rs = session.MainConnection->Execute(
        "select DepartmentID, DepartmentName, Status, Margin, DDiscount, Types from Department");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs["DepartmentID"].Int(), 1);
    EXPECT_EQ(rs["DepartmentName"].Text(), "Grocery");
    // Status is never filled in on the form, yet the saved row holds 1.
    EXPECT_EQ(rs["Status"].Int(), 1);
    EXPECT_DOUBLE_EQ(rs["DDiscount"].Number(), 2.5);
    EXPECT_EQ(rs["Types"].Int(), 3);
}

}  // namespace
