#pragma once

#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "windows/EditorCommon.h"

namespace reference {

// The editor of a code table whose rows each belong to a row of a parent code
// table (a currency under a country, a designation under a status). The
// opener hands over the table (OptionTable), the list's query (OptionGridSql:
// child key, parent name, Description, parent key) and the parent list's
// query (SqlText); the window keeps them from its load on.
class frmOption2 : public EditorWindow {
    Q_OBJECT
  public:
    explicit frmOption2(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdClose_Click() { Unload(); }
    void Category_InitColumns();
    void Description_Change();
    void Description_KeyPress(int& keyAscii);
    void grid_InitColumns();
    void grid_DblClick();

    const std::string& Table() const { return table_; }

    ui::Label Label1{this, "Label1", "Category :"};
    ui::BoundCombo Category{this, "Category"};
    ui::Label lblCode{this, "lblCode", "Code :"};
    ui::TextBox IntCode{this, "IntCode"};
    ui::Label lblDescription{this, "lblDescription", "Description :"};
    ui::TextBox Description{this, "Description"};
    ui::BoundGrid grid{this, "grid"};
    ui::CommandButton cmdSave{this, "cmdSave", "&Save"};
    ui::CommandButton cmdDelete{this, "cmdDelete", "&Delete"};
    ui::CommandButton cmdClose{this, "cmdClose", "&Close"};
    ui::Adodc ado{this, "ado"};
    ui::Adodc adoGrid{this, "adoGrid"};

  private:
    void RefreshLists();
    std::string ChildKeyColumn() const;
    std::string ParentKeyColumn() const;
    std::string ParentKey() const;
    // The table of the parent list's rows ("Country"), read from its query.
    std::string ParentTable() const;

    std::string table_, gridSql_, parentSql_;
    EditorList list_;
};

}  // namespace reference
