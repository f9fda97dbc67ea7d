// What a double-click on a box, or a click or double-click on a label, does,
// the keyboard does too: Ctrl+Enter in a box whose double-click does
// something (as in a grid), and a window key for a label's action where no
// button or key of the window does it already.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/main/CoreWindows.h"
#include "app/startup/Main.h"
#include "core/Connections.h"
#include "core/DocumentReport.h"
#include "core/ItemTools.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Quote.h"
#include "core/sql/Value.h"
#include "core/ui/Clock.h"
#include "core/ui/DataCombo.h"
#include "customer_accounts/AccountDesigns.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/DemoAccounts.h"
#include "customer_accounts/frmCustomers.h"
#include "customer_accounts/frmVouchers.h"
#include "day_closing/CounterReport.h"
#include "day_closing/FrmDailyReport.h"
#include "fixtures/ListsIn.h"
#include "fixtures/ShownReport.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "goods_received/DemoNotes.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/GrnPrint.h"
#include "goods_received/TestPrint.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemReports.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "rules/DocumentTypes.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

// Builds the screen with Reports::Yes, so cases that end in a report have a viewer to read. It
// adds query helpers over the session's main connection.
struct BoxShop : EveryWindowScreen {
    explicit BoxShop(const std::string& name) : EveryWindowScreen(name, Reports::Yes) {}

    sql::Recordset Rows(const std::string& query) const {
        return session.MainConnection->Execute(query);
    }
    // Reads the first field of the first row as a number. It returns -1 when the query gives no
    // row at all; a count(*) query always gives one row.
    long long Count(const std::string& query) const {
        sql::Recordset r = Rows(query);
        return r.Eof() ? -1 : static_cast<long long>(r.Field(0).Number());
    }
    // Runs a statement whose result is not needed, such as an insert, update or delete.
    void Exec(const std::string& statement) const { session.MainConnection->Execute(statement); }
};

// Every box of every window whose double-click does something: Ctrl+Enter in
// the box does it, once; in a drop-down box also while its list is down.
TEST(BoxKeys, CtrlEnterDoesWhatTheDoubleClickDoesInEveryBox) {
    BoxShop shop("box_keys_every_box");
    // Holds only the boxes where Ctrl+Enter ran the handler exactly once. The fixed list at the
    // end checks it, so a run that skips every box still fails.
    std::set<std::string> tried;
    // Collects the boxes that could not take focus, shown in the failure message of the final
    // check.
    std::string passedBy;
    ForEveryRegisteredWindow(
        shop, passedBy,
        [&](const std::string& name, ui::Window& window, const QPointer<ui::Window>& alive) {
            // The item window's boxes take the keyboard once New is pressed.
            if (name == "frmItemManager") AccessKey(Qt::Key_N);
            // findChildren returns every descendant, not only direct children. The loop stops as
            // soon as the guard shows that a key closed the window.
            for (QWidget* w : window.findChildren<QWidget*>()) {
                if (!alive) break;
                // Only widgets that expose FocusEvents with a DblClick handler set are tried; all
                // other widgets are passed over.
                auto* events = dynamic_cast<ui::FocusEvents*>(w);
                if (!events || !events->DblClick) continue;
                const std::string box = name + "." + w->objectName().toStdString();
                // A box that cannot take focus is recorded as hidden rather than failed, and the
                // final list catches any required box lost this way.
                if (!FocusOn(*w)) {
                    passedBy += " " + box + " (hidden)";
                    continue;
                }
                // The double-click's own work is the next test's: here, that
                // the key reaches it.
                auto runs = std::make_shared<int>(0);
                const std::function<void()> own = events->DblClick;
                events->DblClick = [runs] { ++*runs; };
                {
                    SCOPED_TRACE(box + ", Ctrl+Enter");
                    Key(Qt::Key_Return, Qt::ControlModifier);
                    // One run is required. Zero means the key never reached the handler; two means
                    // it was handled twice along the way.
                    EXPECT_EQ(*runs, 1);
                    // A box counts as tried only when Ctrl+Enter ran its handler exactly once.
                    if (*runs == 1) tried.insert(box);
                }
                // The combo is focused again because the first key may have moved focus. F4 drops
                // the list, and Ctrl+Enter must then still run the handler once and close the
                // popup.
                if (auto* combo = dynamic_cast<ui::DataCombo*>(w); combo && FocusOn(*combo)) {
                    SCOPED_TRACE(box + ", Ctrl+Enter with the list down");
                    *runs = 0;
                    Key(Qt::Key_F4);
                    Key(Qt::Key_Return, Qt::ControlModifier);
                    EXPECT_EQ(*runs, 1);
                    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                    // Closes a popup left open, so it does not take the keys meant for the next
                    // box.
                    if (QApplication::activePopupWidget()) Key(Qt::Key_Escape);
                }
                // Puts the real handler back, so the window behaves as before for any later use.
                events->DblClick = own;
            }
        });
    // Each required name is "registry name.object name", matching the form of the entries in
    // tried.
    for (const char* box : {"frmFloorSale.BarNo",
                            "frmFloorSale.PoNo",
                            "frmPurchaseOrder.BarNo",
                            "frmPurchaseOrder.SupplierID",
                            "frmPurchaseOrder.PoNo",
                            "frmCustomers.SupplierName",
                            "frmVouchers.ColCap",
                            "frmVouchers.SearchV",
                            "frmItemManager.Cost",
                            "frmItemManager.NetCost",
                            "frmItemManager.UAN",
                            "frmItemManager.Price",
                            "frmItemManager.cPono",
                            "frmItemManager.Less",
                            "frmItemManager.BarCode",
                            "frmItemManager.Description",
                            "frmItemManager.txtPercents",
                            "frmPurchase.TotalItems",
                            "frmPurchase.G",
                            "frmPurchase.FileNo",
                            "FrmDailyReport.CounterList"})
        EXPECT_TRUE(tried.count(box)) << box << " was not tried; passed by:" << passedBy;
    shop.main.reset();
    Settle();
}

// Each box's (and label's) own action, run by its key with the keyboard in
// the window: the window it opens, the list or box it fills.
struct BoxKeyCase {
    // The case's label, used in the trace.
    const char* what;
    const char* window;  // the registry's name
    const char* box;     // the box the keyboard is in; "" for a window key
    // Defaults to Return through add, with Ctrl as the modifier. The window-key cases replace
    // both.
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // Makes the shop and window ready; the check after the key.
    std::function<void(BoxShop&, ui::Window&)> before;
    // Runs only when the window is still open after the reads have finished.
    std::function<void(BoxShop&, ui::Window&)> after;
};

// Finds a data control by object name. When it is missing, it records a failure naming it.
ui::Adodc* Ado(ui::Window& w, const char* name) {
    auto* found = w.findChild<ui::Adodc*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A reference dynamic_cast throws std::bad_cast when the window is not of type W.
template <class W>
W& As(ui::Window& w) {
    return dynamic_cast<W&>(w);
}

// Gives the name of the report source now in the viewer. It gives "(none)" when there is no
// viewer, the viewer is hidden, or it has no source, so a case that shows nothing fails on the
// name.
std::string ShownDesign(BoxShop& shop) {
    report::frmPrint* viewer = shop.session.reports->OpenViewer();
    if (!viewer || !viewer->isVisible() || !viewer->CRV->ReportSource()) return "(none)";
    return viewer->CRV->ReportSource()->Name();
}

// What a key shows or fills is read off the window's thread and may come in
// after the key returns: a case looks once neither the report window nor the
// window's lists are read any more.
bool ReadsDone(BoxShop& shop, const QPointer<ui::Window>& window) {
    // A window that has closed counts as having finished its list reads; only the report run is
    // then waited for.
    return fixtures::ReportRunEnded(*shop.session.reports) &&
           (!window || fixtures::ListsIn(*window));
}

// The rows the report window was given. A long read leaves none in the
// session's shared recordset, so the window is where a case finds them.
sql::Recordset ShownRows(BoxShop& shop) {
    // Returns a copy of the viewer's data. It returns an empty recordset when there is no viewer,
    // no source or no data.
    report::frmPrint* viewer = shop.session.reports->OpenViewer();
    if (!viewer || !viewer->CRV->ReportSource() || !viewer->CRV->ReportSource()->Data())
        return sql::Recordset();
    return *viewer->CRV->ReportSource()->Data();
}

// Drops blank cells and merges repeated texts. A grid with an empty trailing line or repeated
// barcodes therefore compares equal to a set of distinct query values.
std::set<std::string> Column(const ui::DataGrid& g, const char* col) {
    std::set<std::string> out;
    for (int r = 0; r < g.Rows(); ++r)
        if (!g.CellText(r, col).empty()) out.insert(g.CellText(r, col));
    return out;
}

// Formats each first field with FormatNumber, so these strings match the grid texts they are
// compared with.
std::set<std::string> Column(BoxShop& shop, const std::string& query) {
    std::set<std::string> out;
    for (sql::Recordset r = shop.Rows(query); !r.Eof(); r.MoveNext())
        out.insert(sql::FormatNumber(r.Field(0).Number()));
    return out;
}

// The shop's first item with a positive barcode.
std::string AnItem(BoxShop& shop) {
    // Repeated calls return the same barcode as long as no case adds or removes items.
    return sql::FormatNumber(
        shop.Rows("select min(BARCODE) from ITEMS where BARCODE > 0").Field(0).Number());
}

// A bar code typed some times over by the repeat box: the entry grid gets
// that many lines of it.
void RepeatBarcode(BoxKeyCase& c, const char* window) {
    c.window = window;
    c.box = "BarNo";
    // Puts the item in the barcode box and the repeat count 3 in BarNo. The key in BarNo must then
    // add that many lines.
    c.before = [](BoxShop& shop, ui::Window& w) {
        w.ControlAs<ui::TextBox>("txtBarCode")->SetText(AnItem(shop));
        w.ControlAs<ui::TextBox>("BarNo")->SetText("3");
    };
    c.after = [](BoxShop& shop, ui::Window& w) {
        auto* g = w.ControlAs<ui::DataGrid>("GrdDetails");
        int lines = 0;
        // Counts every line with the item, not only new ones. A grid that already held the item
        // would give more than 3.
        for (int r = 0; r < g->Rows(); ++r)
            if (g->CellText(r, "BarCode") == AnItem(shop)) ++lines;
        EXPECT_EQ(lines, 3);
    };
}

// The number box's list becomes the documents of the date in the header.
void DocumentsOfTheDay(BoxKeyCase& c, const char* window, int type) {
    c.window = window;
    c.box = "PoNo";
    c.before = [type](BoxShop& shop, ui::Window& w) {
        // Inserts two documents, one on the chosen day and one on the day before. The list must
        // take the first and leave out the second.
        const QDate day = ui::Today().addDays(-4);
        for (const auto& [number, date] :
             {std::pair{7700001, day}, std::pair{7700002, day.addDays(-1)}})
            shop.Exec("insert into PoMaster (PoNo, Types, PoDate, SupplierID) values (" +
                      std::to_string(number) + ", " + std::to_string(type) + ", '" +
                      date.toString("yyyy-MM-dd").toStdString() + " 00:00:00', 1)");
        w.ControlAs<ui::DateBox>("PoDate")->SetValue(day);
        // Resets the list to every document of the type before the key. A list already narrowed to
        // the day could then not pass without the key doing the work.
        auto* list = Ado(w, "adoPoNo");
        list->SetRecordSource("Select * from PoMasterView where Types=" + std::to_string(type));
        list->Refresh();
    };
    c.after = [type](BoxShop& shop, ui::Window& w) {
        auto* box = w.ControlAs<ui::DataCombo>("PoNo");
        std::set<std::string> listed;
        for (int r = 0; r < box->Rows(); ++r) listed.insert(box->CellText(r, "PoNo"));
        // Compares only the first 10 characters of PoDate, the yyyy-MM-dd date. This matches the
        // time of day the inserts give.
        const std::set<std::string> expected =
            Column(shop, "select PoNo from PoMaster where Types=" + std::to_string(type) +
                             " and substr(PoDate, 1, 10)='" +
                             ui::Today().addDays(-4).toString("yyyy-MM-dd").toStdString() + "'");
        // The inserted document must be expected. This stops the case from passing with both sets
        // empty.
        EXPECT_TRUE(expected.count("7700001"));
        EXPECT_EQ(listed, expected);
    };
}

// An item report of the item window, with its rows.
void ItemReport(BoxKeyCase& c, const char* box, std::string rowsQuery) {
    c.window = "frmItemManager";
    c.box = box;
    c.before = [](BoxShop&, ui::Window&) {};
    // rowsQuery is captured by value, so the check outlives the helper's argument.
    c.after = [rowsQuery](BoxShop& shop, ui::Window&) {
        EXPECT_EQ(ShownDesign(shop), "ItemReports");
        EXPECT_EQ(ShownRows(shop).RecordCount(), shop.Count(rowsQuery));
    };
}

// The item window's bulk list (ChangeItem) shows the expected barcodes.
void BulkList(BoxKeyCase& c, const char* box, std::function<void(BoxShop&, ui::Window&)> ready,
              std::function<std::string(BoxShop&)> barcodesQuery) {
    c.window = "frmItemManager";
    c.box = box;
    // Empties the bulk list with a query that returns no rows, so only the key can fill it. The
    // case's own setup then runs.
    c.before = [ready](BoxShop& shop, ui::Window& w) {
        auto* list = Ado(w, "adoItems");
        list->SetRecordSource("select * from ItemView where 1=0");
        list->Refresh();
        ready(shop, w);
    };
    c.after = [barcodesQuery](BoxShop& shop, ui::Window& w) {
        const std::set<std::string> expected = Column(shop, barcodesQuery(shop));
        // A non-empty expectation stops an empty grid from matching an empty query.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Column(*w.ControlAs<ui::DataGrid>("ChangeItem"), "BarCode"), expected);
    };
}

// The goods-received window's list of notes (GrnList) shows the notes found
// for the month of the last note (the date put into GrnDate).
QDate LastNoteDay(BoxShop& shop) {
    // Gives an invalid QDate when there is no note, because max returns null and does not parse.
    // NoteFinder asserts against that.
    return QDate::fromString(
        QString::fromStdString(
            shop.Rows("select max(substr(GrnDate, 1, 10)) from Purchase where Types=1")
                .Field(0)
                .Text()),
        "yyyy-MM-dd");
}

void NoteFinder(BoxKeyCase& c, const char* box, std::function<void(BoxShop&)> ready,
                std::string notesWhere) {
    c.window = "frmPurchase";
    c.box = box;
    c.before = [ready](BoxShop& shop, ui::Window& w) {
        {
            auto accounts = sql::DataSources(shop.settings.DataSourceConfig())
                                .Make(core::AccountsProperties(shop.session));
            accounts->Open();
            goods_received::ReceiveDemoOrders(*shop.session.MainConnection, *accounts, ui::Today());
        }
        // Runs the case's own change (the FileNo update) before the date is read, so both see the
        // same notes.
        ready(shop);
        // An ASSERT in a lambda returns only from the lambda, so the rest of this setup is skipped
        // on failure.
        ASSERT_TRUE(LastNoteDay(shop).isValid());
        w.ControlAs<ui::DateBox>("GrnDate")->SetValue(LastNoteDay(shop));
        auto* list = Ado(w, "adoGrnList");
        list->SetRecordSource("Select GrnNo from PurchaseMaster where 1=0");
        list->Refresh();
    };
    c.after = [notesWhere](BoxShop& shop, ui::Window& w) {
        // Expects the notes in the month of the last note (yyyy-MM, the first seven characters)
        // that satisfy notesWhere. These are compared with GrnGrid's GrnNo column as sets.
        const std::set<std::string> expected =
            Column(shop, "select GrnNo from Purchase where Types=1 and " + notesWhere +
                             " and substr(GrnDate, 1, 7)='" +
                             LastNoteDay(shop).toString("yyyy-MM").toStdString() + "'");
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Column(*w.ControlAs<ui::DataGrid>("GrnGrid"), "GrnNo"), expected);
    };
}

std::vector<BoxKeyCase> Cases() {
    std::vector<BoxKeyCase> cases;
    // Each case starts as Ctrl+Return with no window, no box and empty hooks. The returned
    // reference is good only until the next push_back, so each caller finishes with it before
    // calling add again.
    auto add = [&cases](const char* what) -> BoxKeyCase& {
        cases.push_back({what, "", "", Qt::Key_Return, Qt::ControlModifier, {}, {}});
        return cases.back();
    };
    RepeatBarcode(add("floor: BarNo repeats the bar code"), "frmFloorSale");
    RepeatBarcode(add("order: BarNo repeats the bar code"), "frmPurchaseOrder");
    {
        BoxKeyCase& c = add("order: SupplierID lists the fixed supplier's ordered items");
        c.window = "frmPurchaseOrder";
        c.box = "SupplierID";
        c.before = [](BoxShop& shop, ui::Window&) {
            // Sets the fixed supplier to the supplier of the first PoReport row with a positive
            // barcode, so the expected list cannot be empty.
            shop.settings.Set(
                purchase_orders::kFixedSupplierSetting,
                shop.Rows("select SupplierName from PoReport where BarCode > 0").Field(0).Text());
        };
        c.after = [](BoxShop& shop, ui::Window& w) {
            const std::string supplier =
                shop.settings.Value(purchase_orders::kFixedSupplierSetting, "");
            const std::set<std::string> expected = Column(
                shop, "select BarCode from PoReport where SupplierName=" + sql::QuoteN(supplier));
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(Column(*w.ControlAs<ui::DataGrid>("GrdDetails"), "BarCode"), expected);
            // Clears the setting again so later cases open the order window without a fixed
            // supplier.
            shop.settings.Set(purchase_orders::kFixedSupplierSetting, "");
        };
    }
    // Uses document type 1 for orders. The floor window uses kSaleToFloor, matching the
    // OrderFormMode the test loop sets.
    DocumentsOfTheDay(add("order: PoNo lists the day's orders"), "frmPurchaseOrder", 1);
    DocumentsOfTheDay(add("floor: PoNo lists the day's documents"), "frmFloorSale",
                      rules::floor::kSaleToFloor);
    {
        BoxKeyCase& c = add("customers: the customer's name shows the party balances");
        c.window = "frmCustomers";
        c.box = "SupplierName";
        c.before = [](BoxShop& shop, ui::Window&) {
            customer_accounts::FillDemoAccounts(*shop.session.MainConnection, ui::Today());
        };
        c.after = [](BoxShop& shop, ui::Window&) {
            ASSERT_GT(shop.Count("select count(*) from Customer"), 0);
            EXPECT_EQ(ShownDesign(shop), "PartyBalanceReport");
            // The party balance report must have one row for each customer.
            EXPECT_EQ(ShownRows(shop).RecordCount(), shop.Count("select count(*) from Customer"));
        };
    }
    {
        BoxKeyCase& c = add("vouchers: ColCap captions the chosen column");
        c.window = "frmVouchers";
        c.box = "ColCap";
        c.before = [](BoxShop&, ui::Window& w) {
            // The column number is given through the label and the caption through ColCap. Column
            // 3 of Grd must then carry the caption.
            As<customer_accounts::frmVouchers>(w).lblcolNo.SetCaption("3");
            As<customer_accounts::frmVouchers>(w).ColCap.SetText("Paid Rs");
        };
        c.after = [](BoxShop&, ui::Window& w) {
            EXPECT_EQ(As<customer_accounts::frmVouchers>(w).Grd.ColumnCaption(3), "Paid Rs");
        };
    }
    ItemReport(add("items: Cost shows the items never ordered"), "Cost",
               "select count(*) from ItemView where BARCODE not in (select barcode from PoDetail "
               "where types=1)");
    ItemReport(add("items: NetCost shows the items never received"), "NetCost",
               "select count(*) from ItemView where BARCODE not in (select barcode from "
               "PurchaseDetail where types=1)");
    ItemReport(add("items: UAN shows every item"), "UAN", "select count(*) from ItemView");
    BulkList(
        add("items: Price puts the item into the rate list"), "Price",
        [](BoxShop& shop, ui::Window& w) {
            // LessTable is emptied and the item put in BarCode. The expected query selects that
            // one barcode as a constant, so the list must hold exactly that item.
            shop.Exec("delete from LessTable");
            w.ControlAs<ui::TextBox>("BarCode")->SetText(AnItem(shop));
        },
        [](BoxShop& shop) { return "select " + AnItem(shop); });
    BulkList(
        add("items: cPono lists the order's items"), "cPono",
        [](BoxShop&, ui::Window& w) { w.ControlAs<ui::TextBox>("cPono")->SetText("1000001"); },
        [](BoxShop&) {
            return std::string(
                "select BARCODE from ITEMS where BARCODE in (select BarCode from PoDetail where "
                "PoNo=1000001 and Types=1)");
        });
    BulkList(
        add("items: Less lists the items with a less"), "Less",
        [](BoxShop& shop, ui::Window&) {
            // Gives one item a positive Less so the expected list is not empty.
            shop.Exec("update ITEMS set Less=2 where BARCODE=" + AnItem(shop));
        },
        [](BoxShop&) { return std::string("select BARCODE from ITEMS where Less > 0"); });
    {
        BoxKeyCase& c = add("items: BarCode moves its text to Description");
        c.window = "frmItemManager";
        c.box = "BarCode";
        c.before = [](BoxShop&, ui::Window& w) {
            w.ControlAs<ui::TextBox>("Description")->SetText("");
            w.ControlAs<ui::TextBox>("BarCode")->SetText("98765");
        };
        c.after = [](BoxShop&, ui::Window& w) {
            EXPECT_EQ(w.ControlAs<ui::TextBox>("Description")->Text(), "98765");
            EXPECT_EQ(w.ControlAs<ui::TextBox>("BarCode")->Text(), "");
        };
    }
    {
        BoxKeyCase& c = add("items: Description's number goes to UAN");
        c.window = "frmItemManager";
        c.box = "Description";
        c.before = [](BoxShop&, ui::Window& w) {
            w.ControlAs<ui::TextBox>("UAN")->SetText("");
            // From "4455 green tea", UAN must receive only the leading number, 4455.
            w.ControlAs<ui::TextBox>("Description")->SetText("4455 green tea");
        };
        c.after = [](BoxShop&, ui::Window& w) {
            EXPECT_EQ(w.ControlAs<ui::TextBox>("UAN")->Text(), "4455");
        };
    }
    {
        BoxKeyCase& c = add("items: txtPercents runs the tidy-up");
        c.window = "frmItemManager";
        c.box = "txtPercents";
        c.before = [](BoxShop& shop, ui::Window&) { shop.prompt.Clear(); };
        c.after = [](BoxShop& shop, ui::Window&) {
            ASSERT_GE(shop.prompt.Count(), 1);
            // Only the first message is checked, and it must mention the tidy-up or a repair.
            const std::string text = shop.prompt.shown.front().text;
            EXPECT_TRUE(text.find("tidy-up") != std::string::npos ||
                        text.find("repair") != std::string::npos)
                << text;
        };
    }
    {
        BoxKeyCase& c = add("goods received: TotalItems opens the checking window");
        c.window = "frmPurchase";
        c.box = "TotalItems";
        c.before = [](BoxShop& shop, ui::Window&) {
            // Checks that no checking window is open before the key, so one open afterwards must
            // be the key's doing.
            EXPECT_EQ(shop.Child<goods_received::TestPrint>(), nullptr);
        };
        c.after = [](BoxShop& shop, ui::Window&) {
            auto* checking = shop.Child<goods_received::TestPrint>();
            ASSERT_NE(checking, nullptr);
            EXPECT_TRUE(checking->isVisible());
        };
    }
    // "1=1" keeps every note of the month.
    NoteFinder(
        add("goods received: G lists the month's notes"), "G", [](BoxShop&) {}, "1=1");
    NoteFinder(
        add("goods received: FileNo lists the month's notes not filed"), "FileNo",
        [](BoxShop& shop) {
            // The latest note gets a FileNo other than '0', so the filter must leave it out.
            shop.Exec(
                "update Purchase set FileNo='17' where GrnNo=(select max(GrnNo) from "
                "Purchase where Types=1)");
        },
        "FileNo='0'");
    {
        BoxKeyCase& c = add("day closing: CounterList checks the counters");
        c.window = "FrmDailyReport";
        c.box = "CounterList";
        c.before = [](BoxShop& shop, ui::Window& w) {
            shop.settings.Set("Counters/List", "12");
            w.ControlAs<ui::DataCombo>("CounterList")->SetText("");
        };
        c.after = [](BoxShop& shop, ui::Window&) {
            // Exactly one message is allowed, and it must name both counters.
            ASSERT_EQ(shop.prompt.Count(), 1);
            for (const char* counter : {"Counter 1 (", "Counter 2 ("})
                EXPECT_NE(shop.prompt.Last().text.find(counter), std::string::npos)
                    << shop.prompt.Last().text;
        };
    }
    {
        BoxKeyCase& c = add("goods received: Shift+F12 shows the check panel (the label \".\")");
        c.window = "frmPurchase";
        c.box = "";
        c.key = Qt::Key_F12;
        c.mods = Qt::ShiftModifier;
        c.before = [](BoxShop&, ui::Window& w) {
            // The panel must be hidden before the key. Afterwards it must be shown with focus on
            // FChkGrn.
            EXPECT_FALSE(As<goods_received::frmPurchase>(w).CheckFrame.isVisible());
        };
        c.after = [](BoxShop&, ui::Window& w) {
            auto& p = As<goods_received::frmPurchase>(w);
            EXPECT_TRUE(p.CheckFrame.isVisible());
            EXPECT_EQ(FocusName(), "FChkGrn");
        };
    }
    // The labels that act on a single click: their key runs the same
    // handler, from wherever the keyboard is in the window.
    auto windowKey = [&add](const char* what, const char* window, Qt::Key key,
                            Qt::KeyboardModifiers mods) -> BoxKeyCase& {
        BoxKeyCase& c = add(what);
        c.window = window;
        c.box = "";
        c.key = key;
        c.mods = mods;
        return c;
    };
    {
        BoxKeyCase& c = windowKey("vouchers: F12 keeps the grid's columns (the label \"Setting\")",
                                  "frmVouchers", Qt::Key_F12, Qt::NoModifier);
        c.before = [](BoxShop& shop, ui::Window& w) {
            // Removes the layout file, so a file found afterwards proves F12 wrote it.
            QFile::remove(
                QString::fromStdString(core::GridLayoutPath(shop.session, "VoucherList.grd")));
            As<customer_accounts::frmVouchers>(w).Grd.SetColumnCaption(3, "Paid Rs");
        };
        c.after = [](BoxShop& shop, ui::Window& w) {
            QFile file(
                QString::fromStdString(core::GridLayoutPath(shop.session, "VoucherList.grd")));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString kept = QString::fromUtf8(file.readAll());
            // The caption must be stored between tabs, as one field of the kept layout.
            EXPECT_TRUE(kept.contains("\tPaid Rs\t")) << kept.toStdString();
            // Read back, it gives a grid the caption.
            auto& v = As<customer_accounts::frmVouchers>(w);
            // Changes the caption to something else first. Loading the file must then restore
            // "Paid Rs", which shows the file is read back and not just written.
            v.Grd.SetColumnCaption(3, "DD");
            ASSERT_TRUE(v.Grd.LoadLayout(file.fileName().toStdString()));
            EXPECT_EQ(v.Grd.ColumnCaption(3), "Paid Rs");
            EXPECT_EQ(v.lblSetting.toolTip().toStdString(),
                      "Click or F12: keep the voucher grid's columns as they are now");
        };
    }
    {
        // An item of the demo orders, received, with its notes' lines.
        BoxKeyCase& c =
            windowKey("items: Shift+F12 shows the item's goods received (the label Cost)",
                      "frmItemManager", Qt::Key_F12, Qt::ShiftModifier);
        c.before = [](BoxShop& shop, ui::Window& w) {
            {
                auto accounts = sql::DataSources(shop.settings.DataSourceConfig())
                                    .Make(core::AccountsProperties(shop.session));
                accounts->Open();
                goods_received::ReceiveDemoOrders(*shop.session.MainConnection, *accounts,
                                                  ui::Today());
            }
            // Takes the largest barcode among received lines, so the item has at least one line to
            // report.
            const std::string item = sql::FormatNumber(
                shop.Rows("select max(d.BarCode) from PurchaseDetail d join Purchase p on "
                          "p.GrnNo=d.GrnNo where p.Types=1")
                    .Field(0)
                    .Number());
            w.ControlAs<ui::TextBox>("BarCode")->SetText(item);
        };
        c.after = [](BoxShop& shop, ui::Window& w) {
            const std::string item = w.ControlAs<ui::TextBox>("BarCode")->Text();
            const long long lines = shop.Count(
                "select count(*) from PurchaseDetail d join Purchase p on "
                "p.GrnNo=d.GrnNo where p.Types=1 and d.BarCode=" +
                item);
            EXPECT_GT(lines, 0);
            EXPECT_EQ(ShownDesign(shop), "ItemPurchaseReport");
            sql::Recordset rows = ShownRows(shop);
            // The report must show one row for each received line of the item, and each row must
            // carry that barcode.
            EXPECT_EQ(rows.RecordCount(), lines);
            for (int r = 0; r < rows.RecordCount(); ++r) {
                rows.Move(r);
                EXPECT_EQ(sql::FormatNumber(rows.Field("BarCode").Number()), item);
            }
            EXPECT_EQ(w.ControlAs<ui::Label>("lblCost")->toolTip().toStdString(),
                      "Click or Shift+F12: the goods received of the item in Bar Code");
        };
    }
    {
        BoxKeyCase& c = windowKey("items: F11 shows the item's sales (the label Sale)",
                                  "frmItemManager", Qt::Key_F11, Qt::NoModifier);
        c.before = [](BoxShop& shop, ui::Window& w) {
            // Two bills of the item (a cash and a credit bill) and one of
            // another item, on a day whose day and month differ.
            const std::string item = AnItem(shop);
            // The other item is the next barcode above the chosen one. Its bill must not appear in
            // the report.
            const std::string other = sql::FormatNumber(
                shop.Rows("select min(BARCODE) from ITEMS where BARCODE > " + item)
                    .Field(0)
                    .Number());
            const std::tuple<int, int, std::string> bills[] = {
                {501, 1, item}, {502, 3, item}, {503, 1, other}};
            // Each bill gets a master and one detail line for two units. The bill types are 1 for
            // the item's first bill and the other item's bill, and 3 for the item's second bill.
            for (const auto& [no, type, barcode] : bills) {
                shop.Exec(
                    "insert into BillMaster (BillNo, BillDate, BillTime, UserName, "
                    "CounterID, Types, UserID) values (" +
                    std::to_string(no) + ", '03/05/2026', '03/05/2026', 'Asif', 1, " +
                    std::to_string(type) + ", 1)");
                shop.Exec(
                    "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, "
                    "Types, CounterID) values ('03/05/2026', " +
                    std::to_string(no) + ", " + barcode + ", 2, 25, 20, " + std::to_string(type) +
                    ", 1)");
            }
            w.ControlAs<ui::TextBox>("BarCode")->SetText(item);
        };
        c.after = [](BoxShop& shop, ui::Window& w) {
            EXPECT_EQ(ShownDesign(shop), "AllBillReportClear");
            sql::Recordset rows = ShownRows(shop);
            // Exactly the item's two bills are expected. Their bill types differ, so the report
            // must include both.
            ASSERT_EQ(rows.RecordCount(), 2);
            std::set<std::string> bills;
            for (int r = 0; r < 2; ++r) {
                rows.Move(r);
                bills.insert(sql::FormatNumber(rows.Field("BillNo").Number()));
                EXPECT_EQ(sql::FormatNumber(rows.Field("BarCode").Number()), AnItem(shop));
            }
            EXPECT_EQ(bills, (std::set<std::string>{"501", "502"}));
            EXPECT_EQ(w.ControlAs<ui::Label>("lblSale")->toolTip().toStdString(),
                      "Click or F11: the sales of the item in Bar Code");
        };
    }
    // The day closing's UnPost button: an administrator's, shown by F12 as
    // by a click on "Counter"; to anyone else neither shows it.
    for (const int admin : {1, 0}) {
        BoxKeyCase& c = windowKey(admin ? "day closing: F12 shows UnPost to an administrator"
                                        : "day closing: F12 shows UnPost to no one else",
                                  "FrmDailyReport", Qt::Key_F12, Qt::NoModifier);
        c.before = [admin](BoxShop& shop, ui::Window& w) {
            // The button must be hidden before the key; only then is the user's admin flag set for
            // this run.
            EXPECT_FALSE(w.ControlAs<ui::CommandButton>("btnUnPost")->isVisible());
            shop.session.UserAdmin = admin;
        };
        c.after = [admin](BoxShop& shop, ui::Window& w) {
            // Resets the flag before any ASSERT can return early, so the cases that follow always
            // run as an administrator.
            shop.session.UserAdmin = 1;
            auto* unpost = w.ControlAs<ui::CommandButton>("btnUnPost");
            EXPECT_EQ(unpost->isVisible(), admin == 1);
            if (admin != 1) return;
            // The keyboard reaches it: Tab from the counter's box.
            ASSERT_TRUE(FocusOn(*w.Control("CounterList")));
            bool reached = false;
            // Presses Tab at most eight times from the counter box; failing to land on the button
            // in that many steps fails the case.
            for (int i = 0; i < 8 && !reached; ++i) {
                Key(Qt::Key_Tab);
                reached = FocusName() == "btnUnPost";
            }
            ASSERT_TRUE(reached);
            // Space presses it: the button's own checks run (no shift is
            // chosen yet, so nothing is taken back).
            shop.prompt.Clear();
            Key(Qt::Key_Space);
            // Exactly one message is expected: the request to choose a shift.
            ASSERT_EQ(shop.prompt.Count(), 1);
            EXPECT_EQ(shop.prompt.Last().text,
                      "Choose the shift to take back (Morning or Evening).");
        };
    }
    {
        BoxKeyCase& c =
            windowKey("day closing: Shift+F12 opens the closing tools (the label on Tab 2)",
                      "FrmDailyReport", Qt::Key_F12, Qt::ShiftModifier);
        c.before = [](BoxShop&, ui::Window& w) {
            // The closing button must be disabled before the key, so its being enabled afterwards
            // is the key's work.
            EXPECT_FALSE(w.ControlAs<ui::CommandButton>("btnPacking2")->isEnabled());
        };
        c.after = [](BoxShop&, ui::Window& w) {
            EXPECT_TRUE(w.ControlAs<ui::CommandButton>("btnPacking2")->isEnabled());
            EXPECT_TRUE(w.ControlAs<ui::CommandButton>("btnClosing")->isVisible());
            // Its page came forward, the keyboard on it.
            EXPECT_EQ(w.ControlAs<ui::TabControl>("SSIndexTab1")->currentIndex(), 2);
            EXPECT_TRUE(FocusInside(*w.ControlAs<ui::TabControl>("SSIndexTab1")->widget(2)))
                << FocusName();
        };
    }
    {
        BoxKeyCase& c = windowKey("day closing: F11 reads the posted sale from the master tables",
                                  "FrmDailyReport", Qt::Key_F11, Qt::NoModifier);
        // The mode starts at 0 so that 1 afterwards shows the key set it. It is reset to 0
        // afterwards for the cases that follow.
        c.before = [](BoxShop& shop, ui::Window&) { shop.session.MasterSaleMode = 0; };
        c.after = [](BoxShop& shop, ui::Window&) {
            EXPECT_EQ(shop.session.MasterSaleMode, 1);
            shop.session.MasterSaleMode = 0;
        };
    }
    return cases;
}

TEST(BoxKeys, EachBoxAndLabelActionRunsByItsKey) {
    BoxShop shop("box_keys_actions");
    for (BoxKeyCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        shop.prompt.Clear();
        // Queues three No answers for any questions the window or the key asks.
        shop.prompt.answers = {ui::Answer::No, ui::Answer::No, ui::Answer::No};
        // The windows' document types, as their menu items give them.
        shop.session.OrderFormMode =
            std::string(c.window) == "frmFloorSale" ? rules::floor::kSaleToFloor : 1;
        shop.session.PurchaseFormMode = 1;
        // Opens the window by its registry name, as the menu items do.
        QWidget* opened = shop.main->ShowShared(c.window);
        Settle();
        auto* window = dynamic_cast<ui::Window*>(opened);
        ASSERT_NE(window, nullptr);
        // The item window's boxes take the keyboard once New is pressed.
        if (std::string(c.window) == "frmItemManager") AccessKey(Qt::Key_N);
        // The key may close the window, so after() and CloseOpened go through this guard.
        QPointer<ui::Window> alive(window);
        c.before(shop, *window);
        // A non-empty box name means focus goes to that control. An empty one means a window key.
        if (*c.box) {
            QWidget* box = window->Control(c.box);
            ASSERT_NE(box, nullptr) << c.box;
            ASSERT_TRUE(FocusOn(*box)) << c.box;
        } else {
            ASSERT_NE(FocusWindow(), nullptr);
        }
        // Clears again so messages raised by before() and by opening the window do not count
        // against the key.
        shop.prompt.Clear();
        Key(c.key, c.mods);
        // Waits for the report and list reads, which can finish after the key returns, before
        // checking.
        ASSERT_TRUE(ReadsDone(shop, alive));
        std::string told;
        // Joins every message into the trace, so a failing check shows what the window said.
        for (const auto& shown : shop.prompt.shown) told += " [" + shown.text + "]";
        SCOPED_TRACE("told:" + told);
        if (alive) c.after(shop, *alive);
        // Closes the window and whatever the key opened before the next case begins.
        CloseOpened(shop, alive);
    }
    shop.main.reset();
    Settle();
}

}  // namespace
