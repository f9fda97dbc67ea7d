#pragma once

// Opening the reference editors: their registration with the main window's
// menus, and the F2 / F3 keys of the lookup combos of other windows (F2 opens
// the editor of the combo's table, F3 refills the combo so that rows added
// there appear).

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace core {
struct Session;
class WindowRegistry;
}  // namespace core
namespace ui {
class DataCombo;
}

namespace reference {

// Registers frmOption, frmOption2, FrmDepartment, frmCategory, frmSections,
// frmSupplier, frmBranch and frmUser.
void RegisterWindows(core::WindowRegistry& registry);

// A new code-table editor on a table and its key column (the hand-over values
// are set just before it opens). nullptr when no main window can open it.
QWidget* OpenCodeTableEditor(QWidget& from, core::Session& session, const std::string& table,
                             const std::string& keyColumn);
// The one shared window of that name, brought forward or opened.
QWidget* ShowEditor(QWidget& from, const std::string& name);

// The lookup combos of the program's windows.
enum class LookupCombo {
    ItemDepartment,  // item window: F2 the department editor
    ItemCategory,    // item window: F2 the category editor
    ItemSection,     // item window: F2 the section editor
    City,            // supplier and customer windows: F2 a code-table editor on City
    Country,         // ... on Country
};

// Runs `reread` once the editor window that F2 opened from a list closes,
// while `list` lives: the list reads itself again, with what was saved there.
void WhenEditorCloses(QWidget* editor, QObject& list, std::function<void()> reread);

// The KeyStroke of a lookup combo: F2 opens its editor, F3 refills the combo
// (a combo bound to a data control refreshes that control); after F2 the
// combo refills itself when the editor closes. Returns true when the key was
// one of them; other keys are left alone.
bool LookupComboKeyStroke(LookupCombo which, ui::DataCombo& combo, QWidget& owner, int keyCode);

// F2 in the order window's supplier box: the supplier editor.
QWidget* OpenSupplierEditor(QWidget& from);

}  // namespace reference
