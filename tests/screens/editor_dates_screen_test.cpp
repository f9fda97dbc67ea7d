// The editors' date boxes (the supplier's and the customer's SDate, the
// user's JoinDate): a date typed that the box refuses stays typed, and Save
// goes no further while it does, never storing the date the box held before.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/frmCustomers.h"
#include "fixtures/GridOperator.h"
#include "reference/LookupKeys.h"
#include "reference/frmSupplier.h"
#include "reference/frmUser.h"
#include "screens/DemoScreen.h"
#include "screens/TypedEntry.h"

namespace editor_dates_screen {

using screens::Settle;
using screens::TypeIntoBox;

// Returns the table's row count as the text of the first field, so a count taken before and after
// a save shows whether the save wrote a row.
std::string Count(core::Session& s, const std::string& table) {
    return s.MainConnection->Execute("select count(*) from " + table).Field(0).Text();
}

TEST(EditorDatesScreen, ASaveNeverGoesOnWhileADateBoxHoldsNoDate) {
    screens::DemoScreen screen("editor_dates",
                               {reference::RegisterWindows, customer_accounts::RegisterWindows});
    auto& s = screen.session;
    // Each editor pairs the table its Save would write with a step that builds the window on the
    // shared session and types a new record around the date.
    struct Editor {
        const char* name;
        const char* table;
        // Opens the editor, types a new record with the date given, presses
        // Save with the mouse; the window is returned open.
        std::function<std::unique_ptr<ui::Window>(const std::string& date)> typeAndSave;
    };
    // Load runs before show, and the window must become active so that the typed keys and the
    // click reach its boxes.
    const auto shown = [](ui::Window* w) {
        w->Load();
        w->show();
        EXPECT_TRUE(fixtures::ShowActive(*w));
    };
    const std::vector<Editor> editors = {
        {"supplier", "Supplier",
         [&](const std::string& date) {
             auto w = std::make_unique<reference::frmSupplier>(s);
             shown(w.get());
             TypeIntoBox(w->SupplierName, "Noor Flour Mills 12");
             TypeIntoBox(w->SDate, date);
             QTest::mouseClick(&w->btnSave, Qt::LeftButton);
             Settle();
             // The window is handed back still open, so the loop can read what was shown before it
             // unloads it.
             return std::unique_ptr<ui::Window>(std::move(w));
         }},
        {"user", "UserMaster",
         [&](const std::string& date) {
             auto w = std::make_unique<reference::frmUser>(s);
             shown(w.get());
             TypeIntoBox(w->UserName, "Noor 12");
             TypeIntoBox(w->UserPassword, "k3y");
             TypeIntoBox(w->JoinDate, date);
             QTest::mouseClick(&w->btnSave, Qt::LeftButton);
             Settle();
             return std::unique_ptr<ui::Window>(std::move(w));
         }},
        {"customer", "Customer",
         [&](const std::string& date) {
             auto w = std::make_unique<customer_accounts::frmCustomers>(s);
             shown(w.get());
             TypeIntoBox(w->SupplierName, "Amal Bakers 12");
             TypeIntoBox(w->SDate, date);
             QTest::mouseClick(&w->btnSave, Qt::LeftButton);
             Settle();
             return std::unique_ptr<ui::Window>(std::move(w));
         }},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.name);
        // The count is taken before the window opens, so any row the Save writes, under any date,
        // changes it.
        const std::string before = Count(s, e.table);
        screen.prompt.Clear();
        // April has 30 days, so 31/04/2026 reads like a date but is not one, and the box must
        // refuse it rather than keep its earlier value.
        auto w = e.typeAndSave("31/04/2026");
        ASSERT_GT(screen.prompt.Count(), 0u) << "the save said nothing";
        bool refused = false;
        // Every message shown is searched, not only the last, since Save may say more than the
        // refusal.
        for (const ui::Shown& m : screen.prompt.shown)
            refused = refused || m.text.find("31/04/2026 is not a date") != std::string::npos;
        EXPECT_TRUE(refused) << screen.prompt.Last().text;
        // An unchanged count means Save stopped at the refused date.
        EXPECT_EQ(Count(s, e.table), before) << "a record was written with another date";
        w->Unload();
        Settle();
    }
    // The main window is dropped while the screen still exists.
    screen.main.reset();
    Settle();
}

}  // namespace editor_dates_screen
