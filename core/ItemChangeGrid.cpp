// The bulk-change grid: direct edits of ITEMS, dated and logged.

#include "core/ItemChangeGrid.h"

#include <QDate>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/ItemChangeLog.h"
#include "core/ItemRules.h"
#include "core/QueryRoutines.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Shown.h"
#include "core/sql/Trim.h"
#include "core/ui/Adodc.h"
#include "core/ui/Clock.h"

namespace core {

namespace {

// Blanks and tabs around a typed value are not part of it.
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

bool IsCost(const Editable& e) {
    return ui::SameName(e.grid, "Cost");
}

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

}  // namespace

ItemChangeGrid::ItemChangeGrid(QWidget* parent, const char* name) : ui::BoundGrid(parent, name) {
    for (const auto& [col, caption] : kCaptions) AddColumn(col, caption);
    SetAllowUpdate(true);
    InitColumns = [this] { LockColumns(); };
}

void ItemChangeGrid::LockColumns() {
    for (int c = 0; c < Cols(); ++c) {
        const Editable* e = EditableColumn(ColumnName(c));
        SetColumnLocked(c, e == nullptr || (IsCost(*e) && !CostAllowed()));
    }
}

bool ItemChangeGrid::BeforeCellEdit(int row, int col, const std::string& text) {
    const Editable* e = EditableColumn(ColumnName(col));
    if (!e || FindColumn("BarCode") < 0) return false;
    if (IsCost(*e) && !CostAllowed()) throw std::runtime_error(kCostRefused);
    sql::Connection* c = DataSource() ? DataSource()->Connection() : nullptr;
    if (!c)
        throw sql::DbError("The data control of " + objectName().toStdString() +
                           " has no connection");
    if (row < 0 || row >= Rows())
        throw std::runtime_error("A new item cannot be added in this list.");
    const std::string barcode = sql::TrimBlanksAndTabs(CellText(row, "BarCode"));
    if (!core::IsNumberText(barcode)) return false;
    const std::string key = sql::NumberLiteral(ui::NumberOf(barcode));

    std::string value;
    double number = 0;
    switch (e->kind) {
        case Kind::Number:
            if (!core::IsNumberText(text))
                throw std::runtime_error("The column " + ColumnCaption(col) +
                                         " takes a number: \"" + text + "\" is not one.");
            number = ui::NumberOf(text);
            {
                // A fraction in a whole-number column (a department, a
                // row) is refused, not cut off.
                std::string stored = e->column;
                std::erase(stored, '[');
                std::erase(stored, ']');
                const std::string why = core::TypedNumberRefusal(
                    "Row " + std::to_string(row + 1) + ", " + ColumnCaption(col), text,
                    core::NumericColumnOf(*c, "ITEMS", stored));
                if (!why.empty()) throw std::runtime_error(why);
            }
            value = sql::NumberLiteral(number);
            break;
        case Kind::Text:
            value = sql::Quote(sql::TrimBlanksAndTabs(text));
            break;
        case Kind::UnicodeText:
            value = sql::QuoteN(sql::TrimBlanksAndTabs(text));
            break;
        case Kind::Date: {
            // As the grid shows it (YYYY-MM-DD) or the operator types it
            // (day first): the screen's one rule.
            const std::optional<QDate> d = core::ReadScreenDate(text);
            if (!d)
                throw std::runtime_error("The column " + ColumnCaption(col) +
                                         " takes a date (DD/MM/YYYY): \"" + text +
                                         "\" is not one.");
            value = core::SqlDateLiteral(*d);
            break;
        }
    }

    const std::string today = core::SqlDateLiteral(ui::Today());
    sql::Transaction t(*c);
    sql::Recordset old = c->Execute("Select Description,COST,Price," + std::string(e->column) +
                                    " as Shown from ITEMS where BARCODE=" + key);
    if (old.Eof())
        throw std::runtime_error("The item " + barcode + " is no longer in the item table.");
    // The list shows the value the edit replaces; another computer's change
    // since the list was read is not written over unseen.
    if (!sql::ShownAs(old.Field("Shown"), CellText(row, col)))
        throw std::runtime_error(
            "Item " + barcode +
            " was changed in another window or on another computer after this list "
            "was read: its " +
            ColumnCaption(col) + " is now " + old.Text("Shown") +
            ". Nothing was written: read the list again.");
    const std::string oldDescription = old.Text("Description");
    const double oldCost = old.Number("COST"), oldPrice = old.Number("Price");
    c->Execute("update ITEMS set " + std::string(e->column) + "=" + value + ", ItemDate=" + today +
               " where BARCODE=" + key);
    // The item window's rule for an item's groups: its category is one of
    // its department's, its section one of that category's, or the item
    // drops out of every list (ItemView joins all three). Nothing is
    // written otherwise.
    if (ui::SameName(e->grid, "Departmentid") || ui::SameName(e->grid, "Categoryid") ||
        ui::SameName(e->grid, "Sectionid")) {
        sql::Recordset g = c->Execute(
            "select DepartmentID, CategoryID, SectionID from ITEMS where BARCODE=" + key);
        const std::string d = sql::NumberLiteral(g.Field(0).Number()),
                          k = sql::NumberLiteral(g.Field(1).Number()),
                          s = sql::NumberLiteral(g.Field(2).Number());
        const std::string place = "Row " + std::to_string(row + 1) + ", " + ColumnCaption(col);
        if (c->Execute("select count(*) from Category where DepartmentID=" + d +
                       " and CategoryID=" + k)
                .Field(0)
                .Number() == 0)
            throw std::runtime_error(place + ": the item's category " + k +
                                     " is not a category of department " + d +
                                     ". Nothing was written: choose one of its categories.");
        if (c->Execute("select count(*) from Sections where DepartmentID=" + d +
                       " and CategoryID=" + k + " and SectionID=" + s)
                .Field(0)
                .Number() == 0)
            throw std::runtime_error(place + ": the item's section " + s +
                                     " is not a section of department " + d + " / category " + k +
                                     ". Nothing was written: choose one of the sections under "
                                     "that department and category.");
    }
    // A price, cost or description change is logged as the item save logs it.
    double cost = oldCost, price = oldPrice;
    std::string description = oldDescription;
    if (IsCost(*e)) cost = number;
    if (ui::SameName(e->grid, "Price")) price = number;
    if (ui::SameName(e->grid, "Description")) description = sql::TrimBlanksAndTabs(text);
    if (cost != oldCost || price != oldPrice || description != oldDescription) {
        ItemChange change;
        change.name = ChangedBy ? ChangedBy() : std::string();
        change.oldDescription = oldDescription;
        change.newDescription = description;
        change.user = LoggedUser ? LoggedUser() : std::string();
        change.barcode = std::llround(ui::NumberOf(barcode));
        change.cost = cost;
        change.price = price;
        change.oldCost = oldCost;
        change.oldPrice = oldPrice;
        change.date = ui::Today();
        LogItemChange(*c, change);
    }
    t.Commit();
    return true;
}

}  // namespace core

#include "moc_ItemChangeGrid.cpp"
