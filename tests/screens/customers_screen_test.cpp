// The customer window on the demo shop as the operator sees it: a demo
// customer picked from the list, with an identity card in the picture
// boxes. With BACKOFFICE_SCREENSHOTS set, written there as a picture (run
// under a real display server, such as xvfb-run with QT_QPA_PLATFORM=xcb, to
// look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <filesystem>

#include "core/QueryRoutines.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/DemoAccounts.h"
#include "customer_accounts/frmCustomers.h"
#include "rules/Customers.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

// Builds demo accounts, gives customer 101 a zip code, writes two card pictures named after that
// zip code, then picks 101 in the list by double click and checks that its name and both picture
// boxes fill without any prompt.
TEST(CustomersScreen, ADemoCustomerPicked) {
    screens::DemoScreen screen("customers_screen", {customer_accounts::RegisterWindows});
    auto& c = *screen.session.MainConnection;
    customer_accounts::FillDemoAccounts(c, QDate::currentDate());
    const std::filesystem::path cards = std::filesystem::path(screen.folder.File("cards"));
    std::filesystem::create_directories(cards);
    // The folder is given with a trailing slash and is tied to this computer's name from the
    // screen's settings.
    rules::accounts::GivePictureFolder(c, screen.settings.ComputerName(), cards.string() + "/");
    // This zip code is the stem of both card file names saved below, so the picture boxes fill
    // only if the window finds the files by it.
    c.Execute("update Customer set ZipCode = '35202-1234567-1' where SupplierID = 101");
    // The "-1" and "-2" sides differ in colour and caption, so the two boxes can be told apart in
    // a screenshot.
    for (auto [side, color] : {std::pair<const char*, Qt::GlobalColor>{"-1.jpg", Qt::darkCyan},
                               {"-2.jpg", Qt::darkYellow}}) {
        QImage card(340, 210, QImage::Format_RGB32);
        card.fill(color);
        QPainter p(&card);
        p.setPen(Qt::white);
        p.drawText(card.rect(), Qt::AlignCenter, QString("IDENTITY CARD ") + side);
        // Painting is ended before the save, so the file holds the finished picture.
        p.end();
        ASSERT_TRUE(card.save(
            QString::fromStdString((cards / ("35202-1234567-1" + std::string(side))).string()),
            "JPG"));
    }
    screen.main->mnuCustomers_Click();
    auto* w = screen.Child<customer_accounts::frmCustomers>();
    ASSERT_NE(w, nullptr);
    Settle();
    // The demo accounts give at least eight customers; fewer means the list did not load.
    ASSERT_GE(w->SupplierGrid.Rows(), 8);
    // If no row reads "101", the current cell stays where it was and the name check below fails.
    for (int r = 0; r < w->SupplierGrid.Rows(); ++r)
        if (w->SupplierGrid.CellText(r, "SupplierID") == "101")
            w->SupplierGrid.SetCurrentCell(r, 0);
    w->SupplierGrid_DblClick();
    Settle();
    EXPECT_EQ(w->SupplierName.Text(), "Karim Stores");
    EXPECT_FALSE(w->Picture1.pixmap().isNull());
    EXPECT_FALSE(w->Picture2.pixmap().isNull());
    EXPECT_EQ(screen.prompt.Count(), 0);
    // Every control inside the window and wide enough for its text.
    for (QWidget* ctl : std::initializer_list<QWidget*>{
             &w->lblSupplier, &w->SupplierId, &w->SupplierName, &w->lblContactPerson,
             &w->lblCreditLimit, &w->CreditLimit, &w->lblWebSite, &w->WebSite, &w->Picture1,
             &w->Picture2, &w->btnSave, &w->btnClose, &w->btnDelete, &w->SupplierGrid}) {
        SCOPED_TRACE(ctl->objectName().toStdString());
        // mapTo gives the control's place in window coordinates, so controls nested in tabs or
        // frames are compared against the window's own rectangle.
        const QRect r(ctl->mapTo(w, QPoint(0, 0)), ctl->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_GE(ctl->width(), ctl->minimumSizeHint().width());
        // Labels showing a picture have no text to fit, so only text labels get the width check.
        if (auto* l = qobject_cast<QLabel*>(ctl); l && l->pixmap().isNull()) {
            EXPECT_GE(ctl->width(), l->fontMetrics().horizontalAdvance(l->text()));
        }
    }
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(screen.main->grab().save(QDir(folderName).filePath("customers.png")));
        w->CustomerTab.SetTab(2);
        Settle();
        EXPECT_TRUE(screen.main->grab().save(QDir(folderName).filePath("customers_tab2.png")));
    }
    // The main window goes first and events settle, so its child windows close before the screen
    // is torn down.
    screen.main.reset();
    Settle();
}

}  // namespace
