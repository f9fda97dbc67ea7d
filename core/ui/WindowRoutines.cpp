#include "core/ui/WindowRoutines.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Adodc.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"

namespace ui {

namespace {

// Trims blanks at both ends, as the list fillers do, without a copy.
// A value as a list shows it: trimmed; a null adds nothing, so its column
// stays empty and the next value keeps its place.
void AddListText(RowBatch& rows, const sql::Value& v) {
    if (v.IsNull())
        rows.AddCell({});
    else if (v.IsText())
        rows.AddCell(sql::TrimBlanksView(v.StringView()));
    else
        rows.AddCell(sql::TrimBlanksView(v.Text()));
}

// The rows as the statement steps, straight into the list's packed rows: the
// query's rows are never held beside them, nor a text object per cell.
void AppendTrimmed(RowBatch& rows, sql::RowStream& rs) {
    const int n = rs.FieldCount();
    while (rs.Next()) {
        for (int f = 0; f < n; ++f) AddListText(rows, rs.Field(f));
        rows.EndRow();
    }
}

// The list's columns at the fields' positions take the fields' names; a list
// with fewer columns than fields gets the missing ones.
void NameColumns(ListModel& model, const std::vector<std::string>& names, bool captions) {
    const int n = static_cast<int>(names.size());
    if (model.ColumnCount() < n) model.SetColumnCount(n);
    for (int f = 0; f < n; ++f) {
        ListColumn c = model.Column(f);
        c.name = names[static_cast<size_t>(f)];
        if (captions) c.caption = c.name;
        model.SetColumn(f, c);
    }
}

std::vector<std::string> FieldNames(const sql::RowStream& rs) {
    std::vector<std::string> names;
    for (int f = 0; f < rs.FieldCount(); ++f) names.push_back(rs.FieldName(f));
    return names;
}

}  // namespace

void MoveFormToOrigin(QWidget& window) {
    QWidget* frame = &window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget())) frame = sub;
    if (frame->isWindow()) {
        // A window of its own: the top left corner of its screen's work area.
        QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
        frame->move(screen ? screen->availableGeometry().topLeft() : QPoint(0, 0));
        return;
    }
    frame->move(0, 0);
}

void ClearForm(QWidget& window) {
    const auto children = window.findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (auto* grid = dynamic_cast<DataGrid*>(w)) {
            if (grid->Mode() == DataMode::AddItem) {
                grid->SetRedraw(false);
                grid->SetRedraw(true);
                grid->RemoveAll();
            }
        } else if (auto* combo = dynamic_cast<DataCombo*>(w)) {
            if (combo->Mode() == DataMode::AddItem) {
                combo->RemoveAll();
                combo->ClearValues();
            }
            combo->SetText("");
        } else if (auto* date = dynamic_cast<DateBox*>(w)) {
            date->SetToday();
        } else if (auto* box = dynamic_cast<TextBox*>(w)) {
            box->SetText("");
        }
    }
}

void SetAdodcConnections(QWidget& window, const std::string& connectionString,
                         const std::unique_ptr<sql::Connection>* slot) {
    for (Adodc* a : window.findChildren<Adodc*>()) {
        a->SetConnectionString(connectionString);
        a->SetConnectionSlot(slot);
    }
}

void RefreshAdodcs(QWidget& window) {
    for (Adodc* a : window.findChildren<Adodc*>())
        if (!a->RecordSource().empty()) a->Refresh();
}

void FillCombo(DataCombo& combo, sql::Connection& connection, std::string_view sqlText) {
    // every row is read before the combo changes: a query that fails on
    // the way leaves the combo as it was
    const auto rs = connection.Stream(sqlText);
    RowBatch rows;
    rows.EndRow();  // the blank first row: choosing it chooses nothing
    AppendTrimmed(rows, *rs);
    NameColumns(combo.Model(), FieldNames(*rs), false);
    combo.RemoveAll();
    combo.SetRedraw(false);
    combo.Model().SetRows(std::move(rows));
    combo.SetRedraw(true);
    combo.MoveLast();
    combo.MoveFirst();
    combo.FireInitColumns();
}

void FillGrid(DataGrid& grid, sql::Connection& connection, std::string_view sqlText) {
    // every row is read before the grid changes: a query that fails on the
    // way leaves the grid as it was
    const auto rs = connection.Stream(sqlText);
    RowBatch rows;
    AppendTrimmed(rows, *rs);
    PutListRows(grid, FieldNames(*rs), std::move(rows));
}

void PutListRows(DataGrid& grid, const std::vector<std::string>& names, RowBatch rows) {
    NameColumns(grid.Model(), names, true);
    grid.RemoveAll();
    grid.SetRedraw(false);
    grid.Model().SetRows(std::move(rows));
    grid.SetRedraw(true);
    grid.FireInitColumns();
    grid.MoveLast();
    grid.MoveFirst();
}

void FillComboWithFieldNames(DataCombo& combo, sql::Connection& connection,
                             std::string_view sqlText) {
    const sql::Recordset rs = connection.Execute(sqlText);
    if (combo.Cols() < 2) combo.SetColumnCount(2);
    combo.RemoveAll();
    combo.SetRedraw(false);
    std::vector<ListModel::Row> rows;
    for (int f = 0; f < rs.FieldCount(); ++f) rows.push_back({rs.FieldName(f), rs.FieldName(f)});
    combo.Model().SetRows(std::move(rows));
    combo.SetRedraw(true);
    combo.MoveLast();
    combo.MoveFirst();
}

void SelectCellText(DataGrid& grid) {
    grid.SelectCurrentCellText();
}

int GridColumnIndex(const DataGrid& grid, std::string_view name) {
    const int i = grid.Model().FindLastColumn(name);
    return i < 0 ? 0 : i;
}

std::string TextBeforeDot(std::string_view text) {
    const size_t dot = text.find('.');
    return std::string(dot == std::string_view::npos ? text : text.substr(0, dot));
}

}  // namespace ui
