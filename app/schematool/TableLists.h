#pragma once

#include <QGroupBox>
#include <string>

#include "core/SessionWindow.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataGrid.h"

namespace core {
struct Session;
class WindowRegistry;
}  // namespace core

namespace core::schematool {

// The schema comparison tool: lists the tables and views of the shop database
// and the columns of one; takes a snapshot of every table, view and column of
// the shop database and of the local comparison database into TableDesign;
// lists what the newer database has and the older one lacks (NewData against
// OldData); shows the margin report over a table named in the window and the
// barcode list.
//
// The comparison database is a second database of this computer's server:
// the catalog Compare/OldDbName on the data source ".", which the embedded
// backend keeps as a file beside the shop database, made empty when missing.
// The snapshot writes into both databases and the comparison rewrites rows of
// TableDesign, so only administrators open the window.
class TableLists : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit TableLists(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void btnTables_Click();
    void TableFind_Change();
    void Grd_DblClick();
    void btnDesign_Click();
    void btnDisplay_Click();
    void btnMargin_Click();
    void Command2_Click();
    void Command1_Click();
    void btnClose_Click() { Unload(); }

    // The catalog name of the table or view `typed` names (blanks around it
    // ignored, case ignored), as the shop database's catalog spells it; empty
    // when the shop database has no such table or view.
    std::string CatalogName(const std::string& typed);

    ui::TabControl SSIndexTab1{this, "SSIndexTab1"};
    // "Tab 0"
    ui::Label lblFind{this, "lblFind", "Find table:"};
    ui::TextBox TableFind{this, "TableFind"};
    ui::BoundGrid Grd{this, "Grd"};
    ui::DataGrid GrdField{this, "GrdField"};
    ui::CommandButton btnTables{this, "btnTables", "TableList"};
    ui::CommandButton btnDesign{this, "btnDesign", "Structure"};
    ui::CommandButton btnDisplay{this, "btnDisplay", "Display"};
    ui::CommandButton btnClose{this, "btnClose", "Close"};
    ui::CommandButton Command2{this, "Command2", "Command2"};
    // "Tab 1"
    ui::BoundGrid GrdDisplay{this, "GrdDisplay"};
    // "Tab 2"
    ui::BoundGrid GrdDiffTable{this, "GrdDiffTable"};
    QGroupBox Frame1{QStringLiteral("Frame1"), this};
    ui::Label lblFrom{this, "lblFrom", "From:"};
    ui::DateBox Fdate{this, "Fdate"};
    ui::Label lblTo{this, "lblTo", "To:"};
    ui::DateBox TDate{this, "TDate"};
    ui::CommandButton btnMargin{this, "btnMargin", "Margin"};
    ui::CommandButton Command1{this, "Command1", "Command1"};
    ui::Label lblTableName{this, "lblTableName", "Table:"};
    ui::TextBox TableName{this, "TableName"};

    ui::Adodc adoTables{this, "adoTables"};
    ui::Adodc adoDisplay{this, "adoDisplay"};
    ui::Adodc adoDiffTable{this, "adoDiffTable"};

    // Where Command1 writes the layout of GrdDisplay: "a.grd" in the
    // program's folder (nothing of the program reads it).
    std::string GridLayoutFile;

  private:
    bool loading_ = false;
};

// The text shown to an operator who is not an administrator.
inline constexpr const char* kTableListsAdminOnlyText =
    "Only an administrator can open the schema comparison tool.";

// A new, unshown TableLists window, or, for an operator who is not an
// administrator, the message above and nullptr.
QWidget* MakeTableLists(core::Session& session);
// Registers MakeTableLists under "TableLists" as a child of the main window.
void RegisterTableLists(core::WindowRegistry& registry);

}  // namespace core::schematool
