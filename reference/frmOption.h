#pragma once

#include "core/ui/Controls.h"
#include "core/ui/DataGrid.h"
#include "windows/EditorCommon.h"

namespace reference {

// The editor of the shop's two-column code tables (a whole-number code and a
// text): salesmen, credit customers, cities, countries, statuses. The opener
// names the table and its key column in the session; the window keeps them
// from its load on, so later openers cannot redirect it.
class frmOption : public EditorWindow {
    Q_OBJECT
  public:
    explicit frmOption(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdClose_Click() { Unload(); }
    void txtDescription_KeyPress(int& keyAscii);
    void grid_InitColumns();
    void grid_CellChosen(int lastRow, int lastCol);
    void grid_KeyPress(int& keyAscii);

    // The table and key column this window works on.
    const std::string& Table() const { return table_; }
    const std::string& KeyColumn() const { return key_; }

    ui::Label lblCode{this, "lblCode", "Code :"};
    ui::TextBox IntCode{this, "IntCode"};
    ui::Label lblDescription{this, "lblDescription", "Description :"};
    ui::TextBox txtDescription{this, "txtDescription"};
    ui::DataGrid grid{this, "grid"};
    ui::CommandButton cmdSave{this, "cmdSave", "&Save"};
    ui::CommandButton cmdDelete{this, "cmdDelete", "&Delete"};
    ui::CommandButton cmdClose{this, "cmdClose", "&Close"};

  private:
    void FillList();
    void PickRow();
    // Shows the next free code in the code box, as the number a new row is
    // offered.
    void OfferNextCode();
    // The rows of other tables kept under the code (none for most tables):
    // a delete is refused while there are any.
    RowOwns OwnedRows(const std::string& code) const;

    std::string table_, key_;
    std::string offered_;  // the code the window itself put in the code box
    EditorList list_;
};

}  // namespace reference
