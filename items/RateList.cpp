// The rate list (the items the counters always receive, kept in LessTable)
// and the bulk-change grid with its lists.

#include "items/RateList.h"

#include <QDate>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/ui/Adodc.h"
#include "items/ItemRules.h"
#include "items/ItemSearch.h"
#include "items/frmItemManager.h"
#include "reference/EditorCommon.h"

namespace items {

using reference::Trim;

namespace {

enum class Kind { Number, Text, UnicodeText, Date };

// The columns of the bulk-change grid an edit may change: the grid's name,
// the ITEMS column and what it holds. The barcode is the key and GPrice is
// computed, so neither is here.
struct Editable {
    const char* grid;
    const char* column;
    Kind kind;
};
const Editable kEditable[] = {
    {"Row", "[Row]", Kind::Number},
    {"Fix", "CRate", Kind::Number},
    {"iDiscount", "iDiscount", Kind::Number},
    {"Uan", "UAN", Kind::Text},
    {"Description", "Description", Kind::UnicodeText},
    {"Packing", "Packing", Kind::UnicodeText},
    {"Cost", "COST", Kind::Number},
    {"Less", "Less", Kind::Number},
    {"Price", "Price", Kind::Number},
    {"Stocked", "Stocked", Kind::Number},
    {"StockDate", "StockDate", Kind::Date},
    {"OpeningQty", "OpeningQty", Kind::Number},
    {"Departmentid", "DepartmentID", Kind::Number},
    {"Categoryid", "CategoryID", Kind::Number},
    {"Sectionid", "SectionID", Kind::Number},
};

const Editable* EditableColumn(const std::string& gridColumn) {
    for (const Editable& e : kEditable)
        if (ui::SameName(e.grid, gridColumn)) return &e;
    return nullptr;
}

// The captions of the grid's columns.
const std::pair<const char*, const char*> kCaptions[] = {
    {"Row", "Row"},
    {"Fix", "Fix"},
    {"IDiscount", "Disc%"},
    {"Uan", "Uan"},
    {"BarCode", "BarCode"},
    {"Description", "Description"},
    {"Packing", "P"},
    {"Cost", "Cost"},
    {"Less", "Less"},
    {"Price", "Price"},
    {"GPrice", "GPrice"},
    {"Stocked", "Stocked"},
    {"StockDate", "StockDate"},
    {"OpeningQty", "OpeningQty"},
    {"Departmentid", "Dept_ID"},
    {"Categoryid", "Cate_ID"},
    {"Sectionid", "Sect_ID"},
};

// A date as the grid shows one (YYYY-MM-DD, a time after it) or as the
// operator types one (DD/MM/YYYY).
std::optional<QDate> DateOf(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    QDate d = QDate::fromString(t.left(10), "yyyy-MM-dd");
    if (!d.isValid()) d = QDate::fromString(t, "dd/MM/yyyy");
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

ItemChangeGrid::ItemChangeGrid(QWidget* parent, const char* name) : ui::BoundGrid(parent, name) {
    for (const auto& [col, caption] : kCaptions) AddColumn(col, caption);
    SetAllowUpdate(true);
    InitColumns = [this] { LockColumns(); };
}

void ItemChangeGrid::LockColumns() {
    for (int c = 0; c < Cols(); ++c) SetColumnLocked(c, EditableColumn(ColumnName(c)) == nullptr);
}

bool ItemChangeGrid::BeforeCellEdit(int row, int col, const std::string& text) {
    const Editable* e = EditableColumn(ColumnName(col));
    if (!e || FindColumn("BarCode") < 0) return false;
    sql::Connection* c = DataSource() ? DataSource()->Connection() : nullptr;
    if (!c)
        throw sql::DbError("The data control of " + objectName().toStdString() +
                           " has no connection");
    if (row < 0 || row >= Rows())
        throw std::runtime_error("A new item cannot be added in this list.");
    const std::string barcode = Trim(CellText(row, "BarCode"));
    if (!IsNumberText(barcode)) return false;
    const std::string key = sql::NumberLiteral(ui::NumberOf(barcode));

    std::string value;
    double number = 0;
    switch (e->kind) {
        case Kind::Number:
            if (!IsNumberText(text))
                throw std::runtime_error("The column " + ColumnCaption(col) +
                                         " takes a number: \"" + text + "\" is not one.");
            number = ui::NumberOf(text);
            value = sql::NumberLiteral(number);
            break;
        case Kind::Text:
            value = sql::Quote(Trim(text));
            break;
        case Kind::UnicodeText:
            value = sql::QuoteN(Trim(text));
            break;
        case Kind::Date: {
            const std::optional<QDate> d = DateOf(text);
            if (!d)
                throw std::runtime_error("The column " + ColumnCaption(col) +
                                         " takes a date (DD/MM/YYYY): \"" + text +
                                         "\" is not one.");
            value = sql::Quote(core::FormatDate(*d, 2));
            break;
        }
    }

    const std::string today = sql::Quote(core::FormatDate(QDate::currentDate(), 2));
    sql::Transaction t(*c);
    sql::Recordset old =
        c->Execute("Select Description,COST,Price from ITEMS where BARCODE=" + key);
    if (old.Eof())
        throw std::runtime_error("The item " + barcode + " is no longer in the item table.");
    const std::string oldDescription = old.Text("Description");
    const double oldCost = old.Number("COST"), oldPrice = old.Number("Price");
    c->Execute("update ITEMS set " + std::string(e->column) + "=" + value + ", ItemDate=" + today +
               " where BARCODE=" + key);
    // A price, cost or description change is logged as the item save logs it.
    double cost = oldCost, price = oldPrice;
    std::string description = oldDescription;
    if (ui::SameName(e->grid, "Cost")) cost = number;
    if (ui::SameName(e->grid, "Price")) price = number;
    if (ui::SameName(e->grid, "Description")) description = Trim(text);
    if (cost != oldCost || price != oldPrice || description != oldDescription) {
        c->Execute(
            "Insert into ChangeRate "
            "(Name,OldDescription,NewDescription,userid,BarCode,Cost,Price,ItemDate,Deleted,"
            "OldCost,OldPrice) values(" +
            sql::QuoteN(ChangedBy ? ChangedBy() : std::string()) + "," +
            sql::QuoteN(oldDescription) + "," + sql::QuoteN(description) + "," +
            sql::QuoteN(LoggedUser ? LoggedUser() : std::string()) + "," + key + "," +
            sql::NumberLiteral(cost) + "," + sql::NumberLiteral(price) + "," + today + ",0," +
            sql::NumberLiteral(oldCost) + "," + sql::NumberLiteral(oldPrice) + " ) ");
    }
    t.Commit();
    return true;
}

// ---------------------------------------------------------------------------
// The window's rate-list tools

bool frmItemManager::AddToRateList() {
    // An empty or non-numeric box names no item: barcode 0 never enters the
    // rate list.
    const std::string typed = Trim(BarCode.Text());
    if (!IsNumberText(typed) || ui::NumberOf(typed) == 0) {
        Prompt().Message("Choose an item first: the Bar Code box names no item.", ui::Buttons::Ok,
                         ui::Icon::Information);
        return false;
    }
    const std::string b = sql::NumberLiteral(ui::NumberOf(typed));
    sql::Connection& c = Main();
    sql::Transaction t(c);
    c.Execute("delete from LessTable where barcode=" + b);
    c.Execute("insert into LessTable values(" + b + ")");
    t.Commit();
    return true;
}

void frmItemManager::Price_DblClick() {
    if (!AddToRateList()) return;
    btnRateList_Click();
}

void frmItemManager::btnRateList_Click() {
    try {
        ShowBulk(std::string(kBulkSelection) +
                 " where    barcode in (select barcode from LessTable )order by Row,Description ");
    } catch (const std::exception&) {
    }
}

void frmItemManager::cPono_DblClick() {
    try {
        ShowBulk(std::string(kBulkSelection) +
                 " where    barcode in (select barcode from poDetail where Pono=" +
                 sql::NumberLiteral(cPono.Number()) + " and Types=1 )order by Row,Description ");
    } catch (const std::exception&) {
    }
}

void frmItemManager::btnLessItems_Click() {
    ShowBulk(std::string(kBulkSelection) +
             " where    barcode in (select barcode from poDetail where Pono=" +
             sql::NumberLiteral(cPono.Number()) + " and Types=1 )order by Row,Description ");
    AddToRateList();
}

void frmItemManager::btnChangeBarcode_Click() {
    try {
        ShowBulk(std::string(kBulkSelection) +
                 " where barcode>=" + sql::NumberLiteral(cFbarcode.Number()) +
                 " and barcode<=" + sql::NumberLiteral(cTBarcode.Number()) + "  order by Barcode ");
    } catch (const std::exception&) {
    }
}

void frmItemManager::Less_DblClick() {
    ShowBulk(std::string(kBulkSelection) + " where Less>0  order by Description ");
}

void frmItemManager::ChangeItem_DblClick() {
    if (ChangeItem.Row() < 0 || ChangeItem.Row() >= ChangeItem.Rows()) return;
    const std::string rowBarcode = sql::NumberLiteral(ui::NumberOf(ChangeItem.Text("BarCode")));
    const std::string editorBarcode = sql::NumberLiteral(BarCode.Number());
    RunIgnoringErrors([&] {
        adoHistory.SetRecordSource("Select * from Changerate where barcode=" + rowBarcode +
                                   " order by ItemDate desc");
        adoHistory.Refresh();
    });
    RunIgnoringErrors([&] {
        adoSupplier.SetRecordSource(
            " SELECT     LEFT(CAST(GrnDate AS char), 12) AS GrnDate , SupplierName, Packing, Cost, "
            "cast(NetCost as int) as NetCast, R, Price, G as Bookno   FROM         PurchaseReport  "
            "WHERE   BarCode = " +
            editorBarcode + " AND  Types = 1   ORDER BY GrnDate, GrnNo ");
        adoSupplier.Refresh();
    });
    if (ChangeItem.Col() < 0) return;
    const std::string& col = ChangeItem.ColumnName(ChangeItem.Col());
    if (ui::SameName(col, "BarCode")) {
        Main().Execute(" Delete from  LessTable where barcode=" + rowBarcode);
    } else if (ui::SameName(col, "Description")) {
        BarCode.SetText(Trim(ChangeItem.Text("BarCode")));
        provisional_.reset();
        Description.SetText(ChangeItem.Text("Description"));
        ShowItems("Select * from ItemView where Description LIKE " +
                  sql::QuoteN(Trim(Description.Text()) + "%") + " or barcode=" +
                  sql::NumberLiteral(BarCode.Number()) + " Order by Description,Price,Cost ");
    }
}

}  // namespace items
