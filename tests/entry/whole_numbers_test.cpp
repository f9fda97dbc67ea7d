// Every grid cell and box that feeds a whole-number column (codes, bill and
// row numbers, book numbers, pay days, positions, counts), window by window:
// a fraction typed there is refused by Save, naming the row and column or
// the box, and nothing is written; it is never cut off (a bill number of
// -1.5 stored as -1 would void a voucher).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/EntryShop.h"
#include "fixtures/GridOperator.h"
#include "fixtures/ListsIn.h"
#include "fixtures/Shop.h"
#include "fixtures/TempFolder.h"
#include "floor/frmFloorSale.h"
#include "goods_received/frmPurchase.h"
#include "items/frmItemManager.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/FrmDepartment.h"
#include "reference/frmBranch.h"
#include "reference/frmCategory.h"
#include "reference/frmOption.h"
#include "reference/frmSections.h"
#include "reference/frmSupplier.h"

namespace {

// Runs a table of cases. Each case opens one entry window, fills it until a save would otherwise
// go through, types a fraction into one whole-number cell or box, and saves. The fixture's helpers
// return windows already loaded and filled, and Keep moves each one into the open list so it lives
// until TearDown, after the case's lambda has returned. For every case the test takes a snapshot
// of the rows of one table, clears the recorded prompts, runs the case and settles. It then
// requires that some shown message contains the expected refusal and that the snapshot is
// unchanged. All cases share one database and one session, so each refused save must leave nothing
// behind for the next.
class WholeNumbersTest : public entryshop::EntryShopTest {
  protected:
    void SetUp() override {
        EntryShopTest::SetUp();
        // Settings come from the defaults, with a data folder inside the test's temp folder. The
        // session keeps only the raw pointer, so this unique_ptr member must stay alive while the
        // session uses it.
        settings = std::make_unique<core::Settings>(
            core::Settings::Defaults((folder.Path() / "data").string()));
        session.settings = settings.get();
        fixtures::Shop shop(*session.MainConnection);
        // Customers 101 and 102 are the debit and credit codes every voucher row is filled with,
        // so a voucher refusal can only come from the column under test.
        shop.AddCustomer(101, "Karim Stores").AddCustomer(102, "Bilal Traders");
        // Item 101 is the barcode the purchase-order and floor windows type into their first line.
        AddItem(101, "Tea", 20, 25, "-", "12");
        // This user row is the one Item chooses in the Names list. The salesman case edits the
        // same table, so its snapshot includes this row.
        Exec("insert into BARCODEUSER (Userid, users) values (1, 'Asif')");
        // The branch case chooses this company in CompanyId.
        Exec("insert into Company values (1, 'Brivalto Mart')");
    }
    void TearDown() override {
        // The kept windows are destroyed before fixtures::Settle, which is the same call the test
        // makes after every save.
        open.clear();
        fixtures::Settle();
    }

  public:
    // The cases of the table reach the shop's session and the windows
    // through these.
    core::Session& Session() { return session; }

    // A window the case keeps until the test ends (its message boxes and
    // handlers may still run after Save).
    template <class W>
    W& Keep(std::unique_ptr<W> w) {
        // The reference is taken before the move, since w is empty afterwards. The list holds
        // QWidget pointers, so W must derive from QWidget.
        W& out = *w;
        open.push_back(std::move(w));
        return out;
    }

    // ---- each window made ready to save ----

    customer_accounts::frmVouchers& Vouchers(const char* col, const char* text) {
        auto& w = Keep(std::make_unique<customer_accounts::frmVouchers>(session));
        w.Load();
        ui::DataGrid& g = w.Grd;
        // Adds row 0, the row that the loop and the column under test write to.
        g.AddItem("");
        // Every column a voucher row is filled with is set, so that a refusal can come only from
        // the column under test.
        for (const auto& [c, t] :
             std::vector<std::pair<const char*, const char*>>{{"DD", "5"},
                                                              {"MM", "6"},
                                                              {"YYYY", "2011"},
                                                              {"vDate", "5/6/2011"},
                                                              {"Vname", "Journal Voucher"},
                                                              {"Vid", "JV"},
                                                              {"Narration", "Tea"},
                                                              {"DrCode", "101"},
                                                              {"CrCode", "102"},
                                                              {"Amount", "30"}})
            g.SetCellText(0, c, t);
        // Written last, the text under test replaces a preset value: in the DrCode case "101"
        // becomes "101.5". BillNo, VCode and RNo are not preset and are set only here.
        g.SetCellText(0, col, text);
        return w;
    }

    // Shared by Order and Floor. The supplier combo is passed separately because the two windows
    // name it differently, and the reference is taken before the window moves into Keep, which
    // keeps the object it points into. The window is sized and shown active before the supplier is
    // chosen and barcode 101 is typed into row 0 by simulated click, keys and Return, so the grid
    // holds one looked-up line. EXPECT is used rather than ASSERT because ASSERT cannot return
    // from a function that returns a reference.
    template <class W>
    W& DocumentWindow(std::unique_ptr<W> made, ui::DataCombo& supplier) {
        W& w = Keep(std::move(made));
        w.Load();
        w.BtnNew_Click();
        w.resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(w));
        EXPECT_TRUE(supplier.ChooseRowWhere("SupplierName", "Acme"));
        fixtures::ClickCell(w.GrdDetails, 0, "BarCode");
        fixtures::TypeKeys(w.GrdDetails, "101");
        fixtures::PressKey(w.GrdDetails, Qt::Key_Return);
        return w;
    }

    // The order mode goes on the session before the window is constructed, the same order the
    // floor fixture's NewWindow keeps.
    purchase_orders::frmPurchaseOrder& Order() {
        session.OrderFormMode = purchase_orders::kPurchaseOrder;
        auto w = std::make_unique<purchase_orders::frmPurchaseOrder>(session);
        ui::DataCombo& supplier = w->SupplierID;
        return DocumentWindow(std::move(w), supplier);
    }

    // UserAdmin is set to 1, as the floor fixture's SetUp does, before the sale-to-floor mode and
    // the window.
    floor_transfers::frmFloorSale& Floor() {
        session.UserAdmin = 1;
        session.OrderFormMode = rules::floor::kSaleToFloor;
        auto w = std::make_unique<floor_transfers::frmFloorSale>(session);
        ui::DataCombo& supplier = w->SupplierId;
        return DocumentWindow(std::move(w), supplier);
    }

    goods_received::frmPurchase& GoodsReceived() {
        // Adds order 7000001 with one line for item 101, so the goods-received window has an order
        // to choose in PoNo.
        fixtures::Shop(*session.MainConnection)
            .AddOrder(7000001, 7, 0, 0, {{101, 10, 0, 0, 4.5, 0}});
        session.PurchaseFormMode = goods_received::kGoodsReceived;
        auto& w = Keep(std::make_unique<goods_received::frmPurchase>(session));
        w.Load();
        w.resize(1280, 760);
        EXPECT_TRUE(fixtures::ShowActive(w));
        // fixtures::ListsIn must hold for the shown window before the order is chosen from PoNo.
        EXPECT_TRUE(fixtures::ListsIn(w));
        EXPECT_TRUE(w.PoNo.ChooseRowWhere("PoNo", "7000001"));
        return w;
    }

    // Builds a new item with user, description, department, category and section chosen, so the
    // only box an item case leaves to refuse on is the one it types.
    items::frmItemManager& Item() {
        auto& w = Keep(std::make_unique<items::frmItemManager>(session));
        w.Load();
        w.btnNew_Click();
        EXPECT_TRUE(w.Names.ChooseRowWhere("users", "Asif"));
        w.Description.SetText("Green tea 100g");
        EXPECT_TRUE(w.DepartmentId.ChooseRowWhere("DepartmentName", "Grocery"));
        EXPECT_TRUE(w.CategoryId.ChooseRowWhere("CategoryName", "Rice"));
        EXPECT_TRUE(w.SectionId.ChooseRowWhere("SectionName", "Basmati"));
        return w;
    }

    // Only loads the window; each code-editor case fills its own boxes and saves.
    template <class W>
    W& Editor() {
        auto& w = Keep(std::make_unique<W>(session));
        w.Load();
        return w;
    }

  protected:
    fixtures::TempFolder folder;
    std::unique_ptr<core::Settings> settings;
    // Every window Keep took, in the order the cases made them; emptied in TearDown.
    std::vector<std::unique_ptr<QWidget>> open;
};

// One row of the table. typeAndSave receives the fixture so it can reach the helpers and the
// session.
struct FractionCase {
    const char* where;  // the window and the field
    std::function<void(WholeNumbersTest&)> typeAndSave;
    const char* refusal;    // how the save's message names the field and the text
    const char* unchanged;  // rows a refused save must leave as they were
};

TEST_F(WholeNumbersTest, AFractionInAnyWholeNumberCellOrBoxIsRefusedNamingIt) {
    const FractionCase cases[] = {
        // the voucher grid
        {"vouchers, BillNo", [](auto& t) { t.Vouchers("BillNo", "-1.5").btnOK.Press(); },
         "Row 1, BillNo: \"-1.5\" is not a whole number", "select * from Vouchers"},
        {"vouchers, DrCode", [](auto& t) { t.Vouchers("DrCode", "101.5").btnOK.Press(); },
         "Row 1, DrCode: \"101.5\" is not a whole number", "select * from Vouchers"},
        {"vouchers, CrCode", [](auto& t) { t.Vouchers("CrCode", "102.5").btnOK.Press(); },
         "Row 1, CrCode: \"102.5\" is not a whole number", "select * from Vouchers"},
        {"vouchers, VCode", [](auto& t) { t.Vouchers("VCode", "4.5").btnOK.Press(); },
         "Row 1, VCode: \"4.5\" is not a whole number", "select * from Vouchers"},
        {"vouchers, RNo", [](auto& t) { t.Vouchers("RNo", "1.5").btnOK.Press(); },
         "Row 1, RNo: \"1.5\" is not a whole number", "select * from Vouchers"},
        // the purchase order: its grid's row number and its header
        {"order, R",
         [](auto& t) {
             auto& w = t.Order();
             // The grid's column is R, but the expected message names it RNo, as the voucher
             // grid's RNo case does.
             w.GrdDetails.SetCellText(0, "R", "1.5");
             w.btnSave.Press();
         },
         "Row 1, RNo: \"1.5\" is not a whole number", "select * from PODetail"},
        {"order, Pay Days",
         [](auto& t) {
             auto& w = t.Order();
             w.PayDays.SetText("2.5");
             w.btnSave.Press();
         },
         "Pay Days: \"2.5\" is not a whole number", "select * from PoMaster"},
        {"order, BookNo",
         [](auto& t) {
             auto& w = t.Order();
             // BookNo and BillPages are cells of row 0 of NetGrid, yet the expected refusal names
             // only the column, with no row.
             w.NetGrid.SetCellText(0, "BookNo", "3.5");
             w.btnSave.Press();
         },
         "BookNo: \"3.5\" is not a whole number", "select * from PoMaster"},
        {"order, BillPages",
         [](auto& t) {
             auto& w = t.Order();
             w.NetGrid.SetCellText(0, "BillPages", "1.5");
             w.btnSave.Press();
         },
         "BillPages: \"1.5\" is not a whole number", "select * from PoMaster"},
        // the floor window
        {"floor, R",
         [](auto& t) {
             auto& w = t.Floor();
             w.GrdDetails.SetCellText(0, "R", "1.5");
             w.btnSave.Press();
         },
         "Row 1, RNo: \"1.5\" is not a whole number", "select * from PODetail"},
        {"floor, Pay Days",
         [](auto& t) {
             auto& w = t.Floor();
             w.PayDays.SetText("2.5");
             w.btnSave.Press();
         },
         "Pay Days: \"2.5\" is not a whole number", "select * from PoMaster"},
        {"floor, Book No",
         [](auto& t) {
             auto& w = t.Floor();
             // The floor window's Book No box is its member G; the goods-received window's box has
             // the same name.
             w.G.SetText("57.5");
             w.btnSave.Press();
         },
         "Book No: \"57.5\" is not a whole number", "select * from PoMaster"},
        // the goods-received note
        {"goods received, Book No",
         [](auto& t) {
             auto& w = t.GoodsReceived();
             w.G.SetText("57.5");
             w.btnSave.Press();
         },
         "Book No: \"57.5\" is not a whole number", "select * from Purchase"},
        // the item window
        {"item, Stocked",
         [](auto& t) {
             auto& w = t.Item();
             w.Stocked.SetText("1.5");
             w.btnSave.Press();
         },
         "Stocked: \"1.5\" is not a whole number", "select * from ITEMS"},
        {"item, BarCode Qty",
         [](auto& t) {
             auto& w = t.Item();
             w.txtTBar.SetText("2.5");
             w.btnSave.Press();
         },
         "BarCode Qty: \"2.5\" is not a whole number", "select * from ITEMS"},
        // the code editors
        {"department, code",
         [](auto& t) {
             // t is the auto parameter of a generic lambda, so its type is dependent and the
             // member template call needs the template keyword.
             auto& w = t.template Editor<reference::FrmDepartment>();
             w.Description.SetText("Bakery");
             w.DepartmentId.SetText("3.5");
             w.btnSave.Press();
         },
         "Department: \"3.5\" is not a whole number", "select * from Department"},
        {"department, Sale Report Position",
         [](auto& t) {
             auto& w = t.template Editor<reference::FrmDepartment>();
             w.Description.SetText("Bakery");
             // The box named types is the one the refusal calls Sale Report Position.
             w.types.SetText("1.5");
             w.btnSave.Press();
         },
         "Sale Report Position: \"1.5\" is not a whole number", "select * from Department"},
        {"category, code",
         [](auto& t) {
             auto& w = t.template Editor<reference::frmCategory>();
             EXPECT_TRUE(w.DepartmentId.ChooseRowWhere("DepartmentName", "Grocery"));
             w.Description.SetText("Pulses");
             w.CategoryId.SetText("2.5");
             w.btnSave.Press();
         },
         "Code: \"2.5\" is not a whole number", "select * from Category"},
        {"section, code",
         [](auto& t) {
             auto& w = t.template Editor<reference::frmSections>();
             EXPECT_TRUE(w.DepartmentId.ChooseRowWhere("DepartmentName", "Grocery"));
             EXPECT_TRUE(w.CategoryID.ChooseRowWhere("CategoryName", "Rice"));
             w.SectionName.SetText("Brown");
             w.SectionID.SetText("2.5");
             w.btnSave.Press();
         },
         "Section: \"2.5\" is not a whole number", "select * from Sections"},
        {"supplier, code",
         [](auto& t) {
             auto& w = t.template Editor<reference::frmSupplier>();
             w.SupplierName.SetText("Crescent");
             w.SupplierId.SetText("9.5");
             w.btnSave.Press();
         },
         "Supplier: \"9.5\" is not a whole number", "select * from Supplier"},
        {"branch, code",
         [](auto& t) {
             auto& w = t.template Editor<reference::frmBranch>();
             w.BranchName.SetText("North");
             EXPECT_TRUE(w.CompanyId.ChooseRowWhere("CompanyName", "Brivalto Mart"));
             w.BranchId.SetText("2.5");
             w.btnSave.Press();
         },
         "Branch: \"2.5\" is not a whole number", "select * from Branch"},
        {"salesman, code",
         [](auto& t) {
             // The option editor is pointed at the users table and its key column through the
             // session before it is made. It saves through cmdSave_Click rather than a button
             // press.
             t.Session().OptionTable = "BARCODEUSER";
             t.Session().OptionKeyColumn = "Userid";
             auto& w = t.template Editor<reference::frmOption>();
             w.IntCode.SetText("3.5");
             w.txtDescription.SetText("Kamran");
             w.cmdSave_Click();
         },
         "Code: \"3.5\" is not a whole number", "select * from BARCODEUSER"},
    };
    for (const FractionCase& c : cases) {
        SCOPED_TRACE(c.where);
        // The snapshot is taken before the case runs, so rows left by earlier cases are part of it
        // and only a change by this case fails the comparison.
        const std::vector<std::string> before = Rows(c.unchanged);
        // Prompts from earlier cases are cleared so only this case's messages are counted.
        prompt.Clear();
        c.typeAndSave(*this);
        // Lets the message boxes and handlers that run after Save finish before the prompts are
        // read.
        fixtures::Settle();
        // When nothing was shown, this ASSERT ends the whole test, not just this case.
        ASSERT_GE(prompt.Count(), 1);
        bool named = false;
        // Any shown message may carry the refusal, not only the last one.
        for (const ui::Shown& s : prompt.shown)
            named = named || s.text.find(c.refusal) != std::string::npos;
        EXPECT_TRUE(named) << prompt.Last().text;
        // Equal rows mean the refused save wrote nothing, not even a cut-off value.
        EXPECT_EQ(Rows(c.unchanged), before);
    }
}

}  // namespace
