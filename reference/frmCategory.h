/*
 * Declares the category editor: public handlers, each wired to one control by the constructor, the
 * controls it lays out, and the filter text its grid fill applies.
 */
#pragma once

#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "windows/EditorCommon.h"

namespace reference {

// The categories of each department, numbered within their department.
class frmCategory : public EditorWindow {
    Q_OBJECT
  public:
    explicit frmCategory(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void btnNew_Click();
    void btnSave_Click();
    void btnDelete_Click();
    void btnPrint_Click() {}
    void btnClose_Click() { Unload(); }
    void DepartmentId_RowChosen();
    void Description_Change();
    void Description_KeyPress(int& keyAscii);
    void GrdCategory_DblClick();
    void FillCategoryGrid();

    // The WHERE text, empty or starting with " where ", that FillCategoryGrid hands to list_.
    std::string GridFilter;

    ui::Label lblDepartment{this, "lblDepartment", "Department"};
    ui::DataCombo DepartmentId{this, "DepartmentId"};
    ui::Label lblCode{this, "lblCode", "Category Code"};
    ui::TextBox CategoryId{this, "CategoryId"};
    ui::Label lblCategory{this, "lblCategory", "Category"};
    ui::TextBox Description{this, "Description"};
    ui::DataGrid GrdCategory{this, "GrdCategory"};
    ui::CommandButton btnNew{this, "btnNew", "&New"};
    ui::CommandButton btnSave{this, "btnSave", "&Save"};
    ui::CommandButton btnDelete{this, "btnDelete", "&Delete"};
    ui::CommandButton btnPrint{this, "btnPrint", "&Print"};
    ui::CommandButton btnClose{this, "btnClose", "&Close"};

  private:
    // The chosen department's key, read from the combo's DepartmentId column.
    std::string DepartmentKey() const { return ComboKey(DepartmentId, "DepartmentId"); }
    void FillDepartments();
    // Declared after GrdCategory, so the grid exists before list_ is built over it.
    EditorList list_;
};

}  // namespace reference
