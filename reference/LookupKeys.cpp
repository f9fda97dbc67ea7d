#include "reference/LookupKeys.h"

#include <QApplication>
#include <QPointer>
#include <functional>

#include "core/Session.h"
#include "core/SessionWindow.h"
#include "core/WindowRegistry.h"
#include "core/ui/Bound.h"
#include "core/ui/DataCombo.h"
#include "core/ui/Keys.h"
#include "core/ui/WindowHost.h"
#include "core/ui/WindowRoutines.h"
#include "reference/FrmDepartment.h"
#include "reference/frmBranch.h"
#include "reference/frmCategory.h"
#include "reference/frmOption.h"
#include "reference/frmOption2.h"
#include "reference/frmSections.h"
#include "reference/frmSupplier.h"
#include "reference/frmUser.h"

namespace reference {

void RegisterWindows(core::WindowRegistry& registry) {
    registry.Register("frmOption", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmOption(s);
    });
    registry.Register("frmOption2", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmOption2(s);
    });
    registry.Register("FrmDepartment", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new FrmDepartment(s);
    });
    registry.Register("frmCategory", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmCategory(s);
    });
    registry.Register("frmSections", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmSections(s);
    });
    registry.Register("frmSupplier", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmSupplier(s);
    });
    registry.Register("frmBranch", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmBranch(s);
    });
    // Opened by a double-click on the item window's "." label; the window
    // itself refuses an operator who is not an administrator.
    registry.Register("frmUser",
                      [](core::Session& s, ui::WindowHost&) -> QWidget* { return new frmUser(s); });
}

QWidget* OpenCodeTableEditor(QWidget& from, core::Session& session, const std::string& table,
                             const std::string& keyColumn) {
    ui::WindowHost* main = ui::HostOf(from);
    if (!main) return nullptr;
    session.OptionTable = table;
    session.OptionKeyColumn = keyColumn;
    return main->OpenNew("frmOption");
}

QWidget* ShowEditor(QWidget& from, const std::string& name) {
    ui::WindowHost* main = ui::HostOf(from);
    return main ? main->ShowShared(name) : nullptr;
}

QWidget* OpenSupplierEditor(QWidget& from) {
    return ShowEditor(from, "frmSupplier");
}

namespace {

struct LookupInfo {
    const char* editor;  // a shared editor, or nullptr for the code-table editor
    const char* table;   // the code table
    const char* keyColumn;
    const char* refill;  // F3's query for a combo filled row by row
};

LookupInfo InfoOf(LookupCombo which) {
    switch (which) {
        case LookupCombo::ItemDepartment:
            return {"FrmDepartment", nullptr, nullptr,
                    "Select DepartmentID,DepartmentName from Department Order by DepartmentName "};
        // Categories and sections are stored with their parents: their own
        // editors keep them, never the two-column code-table editor.
        case LookupCombo::ItemCategory:
            return {"frmCategory", nullptr, nullptr,
                    "Select CategoryId,CategoryName from Category Order by CategoryName "};
        case LookupCombo::ItemSection:
            return {"frmSections", nullptr, nullptr,
                    "Select SectionId,SectionName from Sections Order by SectionName "};
        case LookupCombo::City:
            return {nullptr, "City", "CityID", " Select City From city Order by City "};
        case LookupCombo::Country:
            return {nullptr, "Country", "CountryID",
                    " Select Country from Country Order by Country "};
    }
    return {};
}

}  // namespace

namespace {

// F3's reading of a lookup combo's list again, keeping what the box shows.
void RefillLookup(const LookupInfo& info, ui::DataCombo& combo, core::Session& session) {
    const std::string shown = combo.Text();
    if (auto* bound = dynamic_cast<ui::BoundCombo*>(&combo); bound && bound->DataSource()) {
        bound->DataSource()->Refresh();
    } else if (session.MainConnection) {
        ui::FillCombo(combo, *session.MainConnection, info.refill);
    }
    if (combo.Text() != shown) combo.SetText(shown);
}

}  // namespace

void WhenEditorCloses(QWidget* editor, QObject& list, std::function<void()> reread) {
    if (!editor) return;
    // Every editor window goes once it is closed; the list may have gone
    // first, and then nothing is read.
    QObject::connect(editor, &QObject::destroyed, &list,
                     [reread = std::move(reread)] { reread(); });
}

bool LookupComboKeyStroke(LookupCombo which, ui::DataCombo& combo, QWidget& owner, int keyCode) {
    if (keyCode != ui::kKeyF2 && keyCode != ui::kKeyF3) return false;
    const LookupInfo info = InfoOf(which);
    core::Session* session = core::SessionOf(owner);
    if (!session) return true;
    if (keyCode == ui::kKeyF2) {
        QWidget* editor = info.editor
                              ? ShowEditor(owner, info.editor)
                              : OpenCodeTableEditor(owner, *session, info.table, info.keyColumn);
        // The list reads itself again when the editor closes, so that a row
        // saved there is in it without F3.
        const QPointer<QWidget> window(&owner);
        WhenEditorCloses(editor, combo, [info, &combo, window] {
            if (core::Session* s = window ? core::SessionOf(*window) : nullptr)
                RefillLookup(info, combo, *s);
        });
        return true;
    }
    RefillLookup(info, combo, *session);
    return true;
}

}  // namespace reference
