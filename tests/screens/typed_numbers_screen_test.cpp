// Every whole-number and money box or cell a clerk types a number into, on
// the demo shop, with the texts a clerk slips into: typed with real keys,
// saved with a click on Save, then the rows read back. Each text is stored
// exactly as typed, or refused naming the box (or the row and cell) and
// nothing is written; never read by its leading digits ("1,500" saved as 1).

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "fixtures/GridOperator.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/FrmDepartment.h"
#include "reference/LookupKeys.h"
#include "reference/frmOption.h"
#include "reference/frmSupplier.h"
#include "screens/DemoScreen.h"

namespace typed_numbers_screen {

using screens::Settle;

// What a place keeps: codes and counts the program keeps as int (the
// vouchers and the tills do), document numbers kept as bigint, and
// quantities kept with decimals.
enum class Holds { Code, Big, Decimal };

// The texts, and what each place does with each: the stored text, or the
// end of the refusal.
struct Typed {
    const char* text;
    const char* code;  // stored, or "!" + the refusal's end
    const char* big;
    const char* decimal;
};
const Typed kTyped[] = {
    {"1,500", "!is not a number this box can take.", "!is not a number this box can take.",
     "!is not a number this box can take."},
    {"7abc", "!is not a number this box can take.", "!is not a number this box can take.",
     "!is not a number this box can take."},
    {"3abc", "!is not a number this box can take.", "!is not a number this box can take.",
     "!is not a number this box can take."},
    {"abc", "!is not a number this box can take.", "!is not a number this box can take.",
     "!is not a number this box can take."},
    {"1e3", "!is not a number this box can take.", "!is not a number this box can take.",
     "!is not a number this box can take."},
    {"1.5", "!this field holds whole numbers only.", "!this field holds whole numbers only.",
     "1.5"},
    {"99999999999", "!The largest is 2147483647.", "99999999999", "99999999999"},
    {" 1,5", "!is not a number this box can take.", "!is not a number this box can take.",
     "!is not a number this box can take."},
    {"4242", "4242", "4242", "4242"},
};

std::string Expected(const Typed& t, Holds h) {
    return h == Holds::Code ? t.code : h == Holds::Big ? t.big : t.decimal;
}

// The keys of a text into the focused control, its old text replaced.
void TypeKeys(const std::string& text) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(to, Qt::Key_Delete);
    for (const char c : text) QTest::keyClick(QApplication::focusWidget(), c);
    Settle();
}

// A click into a box, then the keys.
void TypeIntoBox(QWidget& box, const std::string& text) {
    QWidget* target = &box;
    if (auto* edit = box.findChild<QLineEdit*>()) target = edit;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
    Settle();
    ASSERT_TRUE(QApplication::focusWidget() == target ||
                box.isAncestorOf(QApplication::focusWidget()))
        << box.objectName().toStdString() << " takes no click";
    TypeKeys(text);
}

// A click on a cell, the keys (the first opens the cell's editor), Enter.
// A click on the cell that is already current opens its editor once the
// double-click time is over, as on the desktop: the keys wait for it.
void TypeIntoCell(ui::DataGrid& g, int row, const char* col, const std::string& text) {
    const QModelIndex cell = g.model()->index(row, g.ColumnAt(col));
    const bool current = g.currentIndex() == cell;
    fixtures::ClickCell(g, row, col);
    const auto editing = [&g] {
        QWidget* f = QApplication::focusWidget();
        return f && f != &g && g.isAncestorOf(f);
    };
    if (current && !editing()) {
        ASSERT_TRUE(QTest::qWaitFor(editing)) << col << " takes no typing";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    }
    for (const char c : text) QTest::keyClick(fixtures::FocusOr(g), c);
    Settle();
    fixtures::PressKey(g, Qt::Key_Return);
}

// One place a number is typed into: how a fresh record gets the text (the
// place typed with keys, the rest filled as any test fills it) and is saved
// by a click on Save, how many rows its table holds, and the value stored
// for the record just saved.
struct Place {
    std::string name;  // as the refusal names it
    Holds holds;
    std::function<void(const std::string& text)> typeAndSave;
    std::function<std::string()> rows;
    std::function<std::string()> stored;
};

std::string Scalar(core::Session& s, const std::string& sqlText) {
    sql::Recordset rs = s.MainConnection->Execute(sqlText);
    if (rs.Eof() || rs.Field(0).IsNull()) return "(none)";
    return rs.Field(0).IsNumber() ? sql::FormatNumber(rs.Field(0).Number()) : rs.Field(0).Text();
}

void CheckPlace(screens::DemoScreen& screen, const Place& p) {
    for (const Typed& t : kTyped) {
        SCOPED_TRACE(p.name + " <- \"" + t.text + "\"");
        const std::string expected = Expected(t, p.holds);
        const std::string before = p.rows();
        screen.prompt.Clear();
        p.typeAndSave(t.text);
        if (::testing::Test::HasFailure()) return;
        std::string said;
        for (const ui::Shown& s : screen.prompt.shown)
            if (s.text != "Record is saved" && s.text.find("saved as") == std::string::npos)
                said = said.empty() ? s.text : said;
        if (expected[0] == '!') {
            EXPECT_EQ(said.rfind(p.name + ": ", 0), 0u) << said;
            EXPECT_NE(said.find(expected.substr(1)), std::string::npos) << said;
            EXPECT_EQ(p.rows(), before) << "a refused text wrote a row";
        } else {
            EXPECT_EQ(said, "");
            EXPECT_EQ(p.stored(), expected);
        }
    }
}

struct Order {
    screens::DemoScreen& screen;
    purchase_orders::frmPurchaseOrder* w = nullptr;
    std::string supplier, barcode;

    void Open() {
        auto& s = screen.session;
        screen.main->mnuPurchaseOrder_Click();
        w = screen.Child<purchase_orders::frmPurchaseOrder>();
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        w->chkAuto.SetValue(0);
        supplier = Scalar(s, "select SupplierName from Supplier order by SupplierID");
        barcode = Scalar(s, "select min(BARCODE) from ITEMS where BARCODE > 1000");
    }
    // New, the supplier and one line of 2 cartons of 12.
    void Fresh() {
        w->BtnNew_Click();  // the question whether to clear a refused line: yes
        w->chkAuto.SetValue(0);
        Settle();
        screen.prompt.Clear();
        ASSERT_TRUE(w->SupplierID.ChooseRowWhere("SupplierName", supplier));
        Settle();
        auto& g = w->GrdDetails;
        g.SetCurrentCell(0, g.ColumnAt("BarCode"));
        g.SetText("BarCode", barcode);
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
        g.EditCell(0, g.ColumnAt("Packing"), "12");
        g.EditCell(0, g.ColumnAt("Ctn"), "2");
        g.EditCell(0, g.ColumnAt("Cost"), "3");
        w->UpdateTotal();
        Settle();
    }
    void Save() {
        QTest::mouseClick(&w->btnSave, Qt::LeftButton);
        Settle();
    }
    std::string Number() const { return sql::TrimBlanksAndTabs(w->PoNo.Text()); }
};

TEST(TypedNumbersScreen, EveryNumberTypedIntoTheOrderWindowIsStoredExactlyOrRefused) {
    screens::DemoScreen screen("typed_numbers_order",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows});
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    auto& s = screen.session;
    Order o{screen, nullptr, {}, {}};
    o.Open();
    ASSERT_NE(o.w, nullptr);
    const auto headers = [&] { return Scalar(s, "select count(*) from PoMaster"); };
    const auto lines = [&] { return Scalar(s, "select count(*) from PODetail"); };
    const auto cell = [&](const char* col) {
        return [&o, col](const std::string& text) {
            o.Fresh();
            TypeIntoCell(o.w->GrdDetails, 0, col, text);
            o.Save();
        };
    };
    const auto totals = [&](const char* col) {
        return [&o, col](const std::string& text) {
            o.Fresh();
            o.w->PurchaseTab.SetTab(0);
            Settle();
            TypeIntoCell(o.w->NetGrid, 0, col, text);
            o.Save();
        };
    };
    const auto header = [&](const char* column) {
        return [&s, &o, column] {
            return Scalar(s, std::string("select ") + column +
                                 " from PoMaster where Types=1 and PoNo=" + o.Number());
        };
    };
    const std::vector<Place> places = {
        {"Po No", Holds::Big,
         [&](const std::string& text) {
             o.Fresh();
             TypeIntoBox(o.w->PoNo, text);
             o.Save();
         },
         headers, header("PoNo")},
        {"Row 1, Pack", Holds::Decimal, cell("Packing"), lines,
         [&] {
             // the pack multiplies the cartons: 2 of them
             return Scalar(s, "select Qty / 2 from PODetail where Types=1 and PoNo=" + o.Number());
         }},
        {"Row 1, Ctn", Holds::Decimal, cell("Ctn"), lines,
         [&] {
             return Scalar(s, "select Ctn from PODetail where Types=1 and PoNo=" + o.Number());
         }},
        {"BookNo", Holds::Code, totals("BookNo"), headers, header("Bookno")},
        {"BillPages", Holds::Code, totals("BillPages"), headers, header("BillPages")},
    };
    for (const Place& p : places) CheckPlace(screen, p);
    screen.main.reset();
    Settle();
}

TEST(TypedNumbersScreen, EveryNumberTypedIntoTheFloorWindowIsStoredExactlyOrRefused) {
    screens::DemoScreen screen("typed_numbers_floor", {floor_transfers::RegisterWindows});
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    auto& s = screen.session;
    screen.main->mnuPurchaseSaleFloor_Click();
    auto* w = screen.Child<floor_transfers::frmFloorSale>();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    const std::string supplier = Scalar(s, "select SupplierName from Supplier order by SupplierID");
    const std::string barcode = Scalar(s, "select min(BARCODE) from ITEMS where BARCODE > 1000");
    const auto fresh = [&] {
        w->BtnNew_Click();  // the question whether to clear a refused line: yes
        Settle();
        screen.prompt.Clear();
        ASSERT_TRUE(w->SupplierId.ChooseRowWhere("SupplierName", supplier));
        Settle();
        auto& g = w->GrdDetails;
        g.SetCurrentCell(0, g.ColumnAt("BarCode"));
        g.SetText("BarCode", barcode);
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
        g.EditCell(0, g.ColumnAt("Unit"), "4");
        Settle();
    };
    const auto save = [&] {
        QTest::mouseClick(&w->btnSave, Qt::LeftButton);
        Settle();
    };
    const auto number = [&] { return sql::TrimBlanksAndTabs(w->PoNo.Text()); };
    const auto headers = [&] { return Scalar(s, "select count(*) from PoMaster"); };
    const std::vector<Place> places = {
        {"Book No", Holds::Big,
         [&](const std::string& text) {
             fresh();
             TypeIntoBox(w->G, text);
             save();
         },
         headers,
         [&] {
             return Scalar(s, "select GrnNo from PoMaster where Types=5 and PoNo=" + number());
         }},
        {"Row 1, Ctn", Holds::Decimal,
         [&](const std::string& text) {
             fresh();
             TypeIntoCell(w->GrdDetails, 0, "Ctn", text);
             save();
         },
         headers,
         [&] { return Scalar(s, "select Ctn from PODetail where Types=5 and PoNo=" + number()); }},
    };
    for (const Place& p : places) CheckPlace(screen, p);
    screen.main.reset();
    Settle();
}

// The editors' code and position boxes: a code every other part of the
// program can keep, or a refusal naming the largest.
TEST(TypedNumbersScreen, EveryCodeTypedIntoTheEditorsIsStoredExactlyOrRefused) {
    screens::DemoScreen screen("typed_numbers_editors", {reference::RegisterWindows});
    auto& s = screen.session;
    const auto open = [&](auto* w) {
        w->Load();
        w->show();
        EXPECT_TRUE(fixtures::ShowActive(*w));
        return std::unique_ptr<std::remove_pointer_t<decltype(w)>>(w);
    };
    int named = 0;
    // A fresh department named "Dept n" with the text in one box.
    const auto department = [&](ui::TextBox reference::FrmDepartment::*box) {
        return [&, box](const std::string& text) {
            auto w = open(new reference::FrmDepartment(s));
            TypeIntoBox(w->Description, "Dept " + std::to_string(++named));
            TypeIntoBox((*w).*box, text);
            QTest::mouseClick(&w->btnSave, Qt::LeftButton);
            Settle();
        };
    };
    const auto lastDepartment = [&](const char* column) {
        return [&, column] {
            return Scalar(s, std::string("select ") + column +
                                 " from Department where DepartmentName='Dept " +
                                 std::to_string(named) + "'");
        };
    };
    const auto departments = [&] { return Scalar(s, "select count(*) from Department"); };
    s.OptionTable = "City";
    s.OptionKeyColumn = "CityID";
    const std::vector<Place> places = {
        {"Department", Holds::Code, department(&reference::FrmDepartment::DepartmentId),
         departments, lastDepartment("DepartmentID")},
        {"Sale Report Position", Holds::Code, department(&reference::FrmDepartment::types),
         departments, lastDepartment("Types")},
        {"Supplier", Holds::Code,
         [&](const std::string& text) {
             auto w = open(new reference::frmSupplier(s));
             TypeIntoBox(w->SupplierName, "Supplier " + std::to_string(++named));
             TypeIntoBox(w->SupplierId, text);
             QTest::mouseClick(&w->btnSave, Qt::LeftButton);
             Settle();
         },
         [&] { return Scalar(s, "select count(*) from Supplier"); },
         [&] {
             return Scalar(s, "select SupplierID from Supplier where SupplierName='Supplier " +
                                  std::to_string(named) + "'");
         }},
        {"Code", Holds::Code,
         [&](const std::string& text) {
             auto w = open(new reference::frmOption(s));
             TypeIntoBox(w->txtDescription, "City " + std::to_string(++named));
             TypeIntoBox(w->IntCode, text);
             QTest::mouseClick(&w->cmdSave, Qt::LeftButton);
             Settle();
         },
         [&] { return Scalar(s, "select count(*) from City"); },
         [&] {
             return Scalar(
                 s, "select CityID from City where City='City " + std::to_string(named) + "'");
         }},
    };
    for (const Place& p : places) CheckPlace(screen, p);
    screen.main.reset();
    Settle();
}

}  // namespace typed_numbers_screen
