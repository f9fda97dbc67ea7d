/*
 * Declares an editor window for sections, with department and category combos, a section name box,
 * a section code box, a section grid and New, Save, Delete, Print and Close buttons. Each button
 * and reaction (the department combo's row choice, a change to the name box, a grid double-click)
 * has a public handler. The private helpers read the two combos' keys through ComboKey and build
 * the key condition and the delete statement as SQL text. list_ is an EditorList held by the
 * window.
 */
#pragma once

#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "windows/EditorCommon.h"

namespace reference {

// The sections of each category of each department, numbered within their
// department and category.
class frmSections : public EditorWindow {
    Q_OBJECT
  public:
    explicit frmSections(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void btnNew_Click();
    void btnSave_Click();
    void btnDelete_Click();
    void btnPrint_Click() {}
    // Closing only unloads the window; this handler does no save of its own.
    void btnClose_Click() { Unload(); }
    void DepartmentId_RowChosen();
    void SectionName_Change();
    void SectionGrid_DblClick();

    ui::Label lblDepartment{this, "lblDepartment", "Department"};
    ui::DataCombo DepartmentId{this, "DepartmentId"};
    ui::Label lblCategory{this, "lblCategory", "Category"};
    ui::DataCombo CategoryID{this, "CategoryID"};
    ui::Label lblSection{this, "lblSection", "Section"};
    ui::TextBox SectionName{this, "SectionName"};
    ui::TextBox SectionID{this, "SectionID"};
    ui::DataGrid SectionGrid{this, "SectionGrid"};
    ui::CommandButton btnNew{this, "btnNew", "&New"};
    ui::CommandButton btnSave{this, "btnSave", "&Save"};
    ui::CommandButton btnDelete{this, "btnDelete", "&Delete"};
    ui::CommandButton btnPrint{this, "btnPrint", "&Print"};
    ui::CommandButton btnClose{this, "btnClose", "&Close"};

  private:
    // Both key readers pass ComboKey the combo together with its own control name.
    std::string DepartmentKey() const { return ComboKey(DepartmentId, "DepartmentId"); }
    std::string CategoryKey() const { return ComboKey(CategoryID, "CategoryID"); }
    // The key condition of a section (codes as SQL text).
    static std::string SectionKey(const std::string& department, const std::string& category,
                                  const std::string& section);
    // Built from the window's current state, as SQL text like SectionKey.
    std::string DeleteStatement() const;
    EditorList list_;
};

}  // namespace reference
