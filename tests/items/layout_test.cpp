// The item window as a person sees it, on the demo shop at its designed size:
// no label is cut short, every shown column of the item list is wide enough
// for its heading, and Tab walks the editor in reading order. With the
// environment variable ITEM_WINDOW_PICTURE set to a file name, the window is
// also saved there as a picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPixmap>
#include <filesystem>
#include <set>

#include "app/startup/DemoShop.h"
#include "core/Connections.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/ui/Keys.h"
#include "core/ui/Prompt.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/ShopDb.h"
#include "items/frmItemManager.h"

namespace {

namespace fs = std::filesystem;

TEST(ItemWindowLayout, ReadsWholeOnTheDemoShop) {
    const fs::path data = fs::path(fixtures::Folder()) / "item_layout";
    fs::remove_all(data);
    core::Settings settings = core::Settings::Defaults(data.string());
    core::startup::DemoOptions o;
    o.adminPassword = "layout-1";
    o.items = 300;
    core::startup::CreateDemoShop(settings, o);

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    settings.ApplyTo(session);
    session.LoggedUserName = "Administrator";
    session.MainConnection =
        sql::DataSources(settings.DataSourceConfig()).Make(core::MainProperties(session));
    session.MainConnection->Open();
    session.MainConnectionString = session.MainConnection->ConnectionString();

    items::frmItemManager w(session);
    w.Show();
    w.activateWindow();
    w.btnNew_Click();
    int key = ui::kKeyF5;
    w.DepartmentId_KeyStroke(key, 0);
    ASSERT_GT(w.ItemGrid.Rows(), 300);  // items, aliases and packs
    std::set<std::string> barcodes;
    for (int r = 0; r < w.ItemGrid.Rows(); ++r) barcodes.insert(w.ItemGrid.CellText(r, "BARCODE"));
    EXPECT_EQ(barcodes.size(), static_cast<size_t>(w.ItemGrid.Rows()));  // each item listed once
    w.ItemGrid.ChooseCell(8, w.ItemGrid.FindColumn("Description"));
    w.Names.ChooseRow(1);
    w.Timer1_Timer();
    QApplication::processEvents();

    for (ui::Label* l : w.findChildren<ui::Label*>()) {
        if (!l->isVisibleTo(&w) || l->text().isEmpty()) continue;
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
    }
    const QFontMetrics fm(w.ItemGrid.horizontalHeader()->font());
    for (int c = 0; c < w.ItemGrid.Cols(); ++c) {
        if (!w.ItemGrid.ColumnVisible(c)) continue;
        EXPECT_GE(w.ItemGrid.ColumnWidth(c),
                  fm.horizontalAdvance(QString::fromStdString(w.ItemGrid.ColumnCaption(c))))
            << w.ItemGrid.ColumnName(c);
    }
    // Tab from the UAN box walks the editor in reading order.
    std::vector<std::string> walk;
    QWidget* at = &w.UAN;
    for (int i = 0; i < 8; ++i) {
        at = at->nextInFocusChain();
        while (at &&
               (!at->isVisibleTo(&w) || !(at->focusPolicy() & Qt::TabFocus) || at->focusProxy()))
            at = at->nextInFocusChain();
        walk.push_back(at ? at->objectName().toStdString() : "");
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"Names", "Description", "CRate", "PackingUnit",
                                              "DepartmentId", "CategoryId", "SectionId", "Cost"}));

    if (const char* file = std::getenv("ITEM_WINDOW_PICTURE"); file && *file) {
        EXPECT_TRUE(w.grab().save(QString::fromLocal8Bit(file), "PNG"));
    }
}

}  // namespace
