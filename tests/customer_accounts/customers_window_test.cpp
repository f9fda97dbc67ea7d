// The customer window as the operator uses it: opened from the main window's
// menu, a customer typed with real keys through the Enter walk and saved,
// one picked from the list with its identity-card pictures, the search keys,
// the balance list and the party list rebuild.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "core/Settings.h"
#include "core/ShowReport.h"
#include "core/WindowRegistry.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Quote.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "customer_accounts/AccountDesigns.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/frmCustomers.h"
#include "fixtures/GridOperator.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerThreads.h"
#include "rules/Vouchers.h"

namespace {

using customer_accounts::frmCustomers;
using Strings = std::vector<std::string>;

class CustomerWindowTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        settings = std::make_unique<core::Settings>(
            core::Settings::Defaults((folder.Path() / "data").string()));
        settings->Set("Computer/Name", "office1");
        session.settings = settings.get();
        session.reports = std::make_unique<report::Reports>();
        customer_accounts::DeclareAccountDesigns(*session.reports);
        Exec("insert into city (CityID, City) values (1, 'Lahore')");
        Exec("insert into Country (CountryID, Country) values (1, 'Retail')");
        AddCustomer(101, "Karim Stores", "35202-1");
        AddCustomer(102, "Bilal Traders", "35202-2");
        Exec("update Customer set Dr = 100, Cr = 40, PaymentBal = 60 where SupplierID = 101");
        Exec("update Parties set Dr = 100, Cr = 40 where PCode = '101'");
        pictures = folder.Path() / "cards";
        std::filesystem::create_directories(pictures);
        Exec("insert into NicTable (Computers, NicPath, Deleted) values ('OFFICE1', " +
             sql::Quote(pictures.string() + "/") + ", 0)");
        w = std::make_unique<frmCustomers>(session);
        w->Load();
    }
    void TearDown() override {
        w.reset();
        QApplication::processEvents();
    }
    void AddCustomer(long long code, const std::string& name, const std::string& nic) {
        Exec(
            "insert into Customer (SupplierID, SupplierName, ContactPerson, Address, Phone, City, "
            "Country, SDate, PaymentBal, Dr, Cr, CreditLimit, ZipCode) values (" +
            std::to_string(code) + ", " + sql::Quote(name) +
            ", 'Asif', '12 Mall Road', '042-1', 'Lahore', 'Retail', '05/06/2011', 0, 0, 0, 500, " +
            sql::Quote(nic) + ")");
        fixtures::Shop(*db).AddParty(std::to_string(code), name);
    }
    void Card(const std::string& file, Qt::GlobalColor color) {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(color);
        ASSERT_TRUE(img.save(QString::fromStdString((pictures / file).string()), "JPG"));
    }
    bool Painted(const ui::Label& box) {
        return !box.pixmap().isNull() && box.pixmap().size() == box.contentsRect().size();
    }
    void Pick(const std::string& code) {
        auto& g = w->SupplierGrid;
        for (int r = 0; r < g.Rows(); ++r)
            if (g.CellText(r, "SupplierID") == code) {
                g.SetCurrentCell(r, 0);
                w->SupplierGrid_DblClick();
                return;
            }
        ADD_FAILURE() << "no customer " << code;
    }
    void Key(QWidget& on, int key) {
        int k = key;
        if (auto* t = dynamic_cast<ui::TextBox*>(&on)) t->KeyStroke(k, 0);
    }

    fixtures::TempFolder folder;
    std::filesystem::path pictures;
    std::unique_ptr<core::Settings> settings;
    std::unique_ptr<frmCustomers> w;
};

TEST_F(CustomerWindowTest, TheWindowAsItOpens) {
    EXPECT_EQ(w->Caption(), "Customers");
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "SupplierName"),
              (Strings{"Bilal Traders", "Karim Stores"}));
    EXPECT_EQ(w->SupplierGrid.ColumnCaption(0), "Custoemr Ac#");
    EXPECT_EQ(w->SupplierGrid.ColumnName(0), "SupplierID");
    EXPECT_EQ(w->CustomerTab.count(), 3);
    EXPECT_EQ(w->CustomerTab.TabCaption(2), "Tab 2");
    EXPECT_EQ(w->PictureFolder(), pictures.string() + "/");
    EXPECT_EQ(reftest::Column(w->NicGrid, "Computers"), (Strings{"OFFICE1"}));
    EXPECT_EQ(w->SDate.Value(), ui::Today());
    EXPECT_TRUE(w->Dr.isHidden());
}

// The list writes its dates as the screen does, day first, and a picked row
// still gives the date box that day.
TEST_F(CustomerWindowTest, TheListShowsDatesDayFirst) {
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "SDate"), (Strings{"06/05/2011", "06/05/2011"}));
    Exec("update Customer set SDate = '11/03/2012' where SupplierID = 102");
    w->SupplierName.SetText("Bilal");
    int f4 = ui::kKeyF4;
    w->SupplierName_KeyStroke(f4, 0);
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "SDate"), (Strings{"03/11/2012"}));
    Pick("102");
    EXPECT_EQ(w->SDate.Value(), QDate(2012, 11, 3));
}

TEST_F(CustomerWindowTest, ANewCustomerTypedWithKeysAndSaved) {
    w->resize(1000, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    // a blank name: the message titled with the window's caption
    w->btnSave.Press();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.shown.back().text, "Information Missing\nEnter the customer's name.");
    EXPECT_EQ(prompt.shown.back().title, "Customers");
    EXPECT_EQ(Rows("select count(*) from Customer"), (Strings{"2"}));

    w->SupplierName.setFocus();
    for (auto [box, text] : {std::pair<ui::TextBox*, const char*>{&w->SupplierName, "Ali's Mart"},
                             {&w->ContactPerson, "Ali"},
                             {&w->Address, "5 Jail Road"},
                             {&w->PHONE, "042-7"},
                             {&w->Mobile, "0300-7"},
                             {&w->FAX, "-"}}) {
        ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // the types list drops down as it is reached
    EXPECT_TRUE(w->Country.hasFocus() || w->Country.ListView()->isVisible());
    w->Country.hidePopup();
    w->Country.SetText("Retail");
    w->City.SetText("Lahore");
    w->CreditLimit.SetText("12abc");
    w->btnSave.Press();
    EXPECT_NE(prompt.shown.back().text.find("Credit Limit"), std::string::npos);
    EXPECT_EQ(Rows("select count(*) from Customer"), (Strings{"2"}));
    w->CreditLimit.SetText("1500");
    w->PaymentBal.SetText("20");
    w->btnSave.setFocus();
    QTest::keyClick(&w->btnSave, Qt::Key_Return);
    EXPECT_EQ(Rows("select SupplierID, SupplierName, ContactPerson, Country, City, CreditLimit, "
                   "PaymentBal, Dr, Cr from Customer where SupplierID = 103"),
              (Strings{"103|Ali's Mart|Ali|Retail|Lahore|1500|0|0|0"}));
    EXPECT_EQ(Rows("select PCode, PNAME, Area, Phone from Parties where PCode = '103'"),
              (Strings{"103|Ali's Mart|-|0"}));
    // the window is ready for the next customer
    EXPECT_EQ(w->SupplierId.Text(), "");
    EXPECT_EQ(w->SupplierName.Text(), "");
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "SupplierName"),
              (Strings{"Ali's Mart", "Bilal Traders", "Karim Stores"}));
}

TEST_F(CustomerWindowTest, APickedCustomerWithItsPicturesSavedAgain) {
    Card("35202-1-1.jpg", Qt::red);
    Card("35202-1-2.jpg", Qt::blue);
    Pick("101");
    EXPECT_EQ(w->SupplierId.Text(), "101");
    EXPECT_EQ(w->SupplierName.Text(), "Karim Stores");
    EXPECT_EQ(w->Country.Text(), "Retail");
    EXPECT_EQ(w->CreditLimit.Text(), "500");
    EXPECT_EQ(w->SDate.Value(), QDate(2011, 5, 6));
    EXPECT_EQ(w->Dr.Text(), "100");
    EXPECT_EQ(w->Cr.Text(), "40");
    EXPECT_TRUE(Painted(w->Picture2));  // the "-1" side below
    EXPECT_TRUE(Painted(w->Picture1));
    EXPECT_EQ(w->Picture2.pixmap().toImage().pixelColor(5, 5).red() > 200, true);
    // saved again with a new address: the voucher totals stay
    w->Address.SetText("9 Mall Road");
    w->btnSave.Press();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(Rows("select Address, Dr, Cr from Customer where SupplierID = 101"),
              (Strings{"9 Mall Road|100|40"}));
    EXPECT_EQ(Rows("select ADR2, Dr, Cr from Parties where PCode = '101'"),
              (Strings{"9 Mall Road|100|40"}));
    // the pictures stay until the next pick; a customer without the "-1"
    // side shows neither
    EXPECT_TRUE(Painted(w->Picture1));
    Card("35202-2-2.jpg", Qt::green);
    Pick("102");
    EXPECT_TRUE(w->Picture1.pixmap().isNull());
    EXPECT_TRUE(w->Picture2.pixmap().isNull());
}

// Two office computers on one shop. A customer picked here and changed on the
// other computer is not saved from here: the other's phone stays, and the
// window names the customer. A voucher the other computer saved changes only
// the customer's totals: the save goes through, and the payment balance it
// stores is the stored debit less credit, as in Parties, not the figure
// the window showed when the customer was picked.
TEST_F(CustomerWindowTest, ASavedCustomerKeepsAnotherComputersChangeAndItsTrueBalance) {
    const std::string customer =
        "select SupplierName, Phone, Dr, Cr, PaymentBal from Customer where SupplierID = 101";
    {
        Pick("101");
        ASSERT_EQ(w->PaymentBal.Text(), "60");
        auto other = fixtures::OpenAgain(*db);
        other->Execute("update Customer set Phone = '042-999' where SupplierID = 101");
        w->SupplierName.SetText("Karim Stores & Sons");
        prompt.Clear();
        w->btnSave_Click();
        EXPECT_EQ(Rows(customer), (Strings{"Karim Stores|042-999|100|40|60"}));
        EXPECT_TRUE(std::any_of(prompt.shown.begin(), prompt.shown.end(), [](const ui::Shown& m) {
            return m.text.find(
                       "Customer 101 was changed in another window or on another computer") !=
                   std::string::npos;
        })) << (prompt.Count() ? prompt.Last().text : "");
    }
    {
        w->ResetForm();
        Pick("101");
        auto other = fixtures::OpenAgain(*db);
        other->Execute(
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
            "TransType, Store, cDates, Post, RNo) VALUES (7, '05/06/2011', N'Journal Voucher', "
            "N'rice', 101, 102, 100, 0, N'JV', N'Main Store', '05/06/2011', 0, 1)");
        other->Execute(
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
            "TransType, Store, cDates, Post, RNo) VALUES (8, '05/06/2011', N'Journal Voucher', "
            "N'paid', 102, 101, 40, 0, N'JV', N'Main Store', '05/06/2011', 0, 2)");
        rules::accounts::RecalcPartyBalances(*other, {101, 102});
        ASSERT_EQ(Rows(customer), (Strings{"Karim Stores|042-999|100|40|60"}));
        other->Execute(
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
            "TransType, Store, cDates, Post, RNo) VALUES (9, '06/06/2011', N'Journal Voucher', "
            "N'sugar', 101, 102, 100, 0, N'JV', N'Main Store', '06/06/2011', 0, 3)");
        rules::accounts::RecalcPartyBalances(*other, {101, 102});
        w->ContactPerson.SetText("Asif Karim");
        prompt.Clear();
        w->btnSave_Click();
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
        EXPECT_EQ(Rows(customer), (Strings{"Karim Stores|042-999|200|40|160"}));
        EXPECT_EQ(Rows("select ContactPerson from Customer where SupplierID = 101"),
                  (Strings{"Asif Karim"}));
        EXPECT_EQ(Rows("select Dr - Cr from Parties where PCode = '101'"), (Strings{"160"}));
    }
}

// Two office computers on one shop: customer 102, picked here, is deleted
// on the other computer; picked again from this window's list, it is said
// to be gone, and a Save that follows (the name typed over or not) never
// writes it back under its code.
TEST_F(CustomerWindowTest, ACustomerSaidToBeGoneIsNeverSavedBack) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "its name typed over" : "as shown");
        Exec("delete from Customer where SupplierID = 102");
        Exec("delete from Parties where PCode = '102'");
        AddCustomer(102, "Bilal Traders", "35202-2");
        w->ResetForm();
        w->AdoSupplier.Refresh();
        Pick("102");
        ASSERT_EQ(w->SupplierId.Text(), "102");
        auto other = fixtures::OpenAgain(*db);
        other->Execute("delete from Customer where SupplierID = 102");
        prompt.Clear();
        Pick("102");
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text,
                  "Customer 102 was deleted in another window or on another computer after this "
                  "window's list was read: the list is read again.");
        if (typed) w->SupplierName.SetText("Bilal Traders renamed");
        for (int save = 0; save < 2; ++save) {
            prompt.Clear();
            w->btnSave_Click();
            EXPECT_EQ(One("select count(*) from Customer where SupplierID = 102"), "0");
            EXPECT_TRUE(std::any_of(prompt.shown.begin(), prompt.shown.end(),
                                    [](const ui::Shown& m) {
                                        return m.text.find(
                                                   "Customer 102 was deleted in another "
                                                   "window or on another computer") !=
                                               std::string::npos;
                                    }))
                << (prompt.Count() ? prompt.Last().text : "");
        }
    }
}

// Two office computers on one shop: this window's list was read before the
// other computer changed customer 101's phone and address. Picking 101 from
// that list does not fill the boxes with the old values (a Save would then
// put them back, since the stored row read at the pick is the new one): the
// list is read again and the operator told to pick again; the next pick
// shows the stored values.
TEST_F(CustomerWindowTest, APickFromAListOlderThanTheStoredCustomerReadsTheListAgain) {
    auto listed = [&](const char* column) {
        for (int r = 0; r < w->SupplierGrid.Rows(); ++r)
            if (w->SupplierGrid.CellText(r, "SupplierID") == "101")
                return w->SupplierGrid.CellText(r, column);
        return std::string("(not listed)");
    };
    const std::string listedPhone = listed("Phone");
    ASSERT_EQ(listedPhone, "042-1");
    auto other = fixtures::OpenAgain(*db);
    other->Execute(
        "update Customer set Phone = '042-999', Address = N'شاہ عالم "
        "مارکیٹ' where SupplierID = 101");
    ASSERT_EQ(listed("Phone"), listedPhone);
    prompt.Clear();
    Pick("101");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Customer 101 was changed in another window or on another computer after this "
              "window's list was read: "
              "the list is read again. Pick it again.");
    EXPECT_EQ(w->SupplierId.Text(), "");
    EXPECT_EQ(w->PHONE.Text(), "");
    EXPECT_EQ(listed("Phone"), "042-999");
    prompt.Clear();
    Pick("101");
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(w->SupplierId.Text(), "101");
    EXPECT_EQ(w->PHONE.Text(), "042-999");
    EXPECT_EQ(w->Address.Text(), "شاہ عالم مارکیٹ");
    w->ContactPerson.SetText("Asif Karim");
    w->btnSave_Click();
    EXPECT_EQ(Rows("select Phone, ContactPerson from Customer where SupplierID = 101"),
              (Strings{"042-999|Asif Karim"}));
}

TEST_F(CustomerWindowTest, TheSearchKeysAndTheCodeRangeKeepTheList) {
    Exec("update Customer set Address = 'Shop 15' where SupplierID = 102");
    w->SupplierName.SetText("15");
    Key(w->SupplierName, ui::kKeyF4);
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "SupplierName"), (Strings{"Bilal Traders"}));
    w->SupplierName.SetText("Ali's");
    Key(w->SupplierName, ui::kKeyF4);
    EXPECT_EQ(w->SupplierGrid.Rows(), 0);
    EXPECT_EQ(prompt.Count(), 0);
    Key(w->SupplierName, ui::kKeyF5);
    EXPECT_EQ(w->SupplierGrid.Rows(), 2);
    // the rebuild with a code range narrows the list, which stays after a save
    fixtures::Shop(*db).AddParty("999", "Stray");
    w->txtF.SetText("102");
    w->txtT.SetText("200");
    w->btnSuppliers.Press();
    EXPECT_EQ(Rows("select PCode from Parties order by PCode"), (Strings{"101", "102"}));
    EXPECT_EQ(Rows("select Dr, Cr from Parties where PCode = '101'"), (Strings{"100|40"}));
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "SupplierID"), (Strings{"102"}));
    Pick("102");
    w->btnSave.Press();
    EXPECT_EQ(w->txtF.Text(), "");
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "SupplierID"), (Strings{"102"}));
    // SaveAll twice adds no second account
    w->btnSaveAll.Press();
    w->btnSaveAll.Press();
    EXPECT_EQ(Rows("select PCode, count(*) from Parties group by PCode order by PCode"),
              (Strings{"101|1", "102|1"}));
}

TEST_F(CustomerWindowTest, TheBalanceListAndTheMenu) {
    w->SupplierName_DblClick();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->CRV->Zoom(), 95);
    const Strings lines = fixtures::ShownLinesOf(*v->CRV);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Karim Stores") != std::string::npos;
    }));
    // the menu shows the one shared window; "Customer" keeps the code tables
    core::WindowRegistry registry;
    customer_accounts::RegisterWindows(registry);
    fixtures::EndProgramRecorder ending;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    auto main = std::make_unique<core::frmMain>(session, registry);
    main->show();
    EXPECT_EQ(main->mnuCustomers->text().toStdString(), "Customers");
    main->mnuCustomers_Click();
    QWidget* first = main->SharedWindow("frmCustomers");
    ASSERT_NE(dynamic_cast<frmCustomers*>(first), nullptr);
    main->mnuCustomers_Click();
    EXPECT_EQ(main->SharedWindow("frmCustomers"), first);
    main.reset();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The balance list of a shop's customers is read by a worker, off the
// window's thread, with the report window's bar; the sheet carries the
// figures as stored, summed by hand: debits 100.00 + 0 + 250.75 = 350.75,
// credits 40.00 + 0 + 100.50 = 140.50, balances 60.00 + 0 + 150.25 =
// 210.25. SharedRs ends holding the customers by code; SqlText is left.
TEST_F(CustomerWindowTest, TheBalanceListIsReadOffTheWindowsThread) {
    report::RowsRead::ShortRead background(0, 0);
    AddCustomer(4711, "\u0646\u0648\u0631 \u0628\u06cc\u06a9\u0631\u0632", "35202-9");
    Exec(
        "update Customer set Dr = 250.75, Cr = 100.50, PaymentBal = 150.25, SDate = '03/04/2011' "
        "where SupplierID = 4711");
    w.reset();
    const std::shared_ptr<fixtures::StatementLog> log =
        fixtures::LogStatements(session.MainConnection);
    w = std::make_unique<frmCustomers>(session);
    w->Load();
    w->show();
    session.SqlText = "what the last report left";
    log->Forget();
    QTest::mouseDClick(&w->SupplierName, Qt::LeftButton);
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
    EXPECT_EQ(prompt.Count(), 0);
    // the balance list's own statement (the window's customer list, read
    // as it opens, may come in late on a busy machine: "... by SupplierName")
    const std::vector<fixtures::StatementLog::Ran> read =
        log->Naming("Select * from Customer order by  SupplierID");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].onWorker);
    EXPECT_NE(read[0].thread, std::this_thread::get_id());
    EXPECT_EQ(v->CRV->Zoom(), 95);
    const Strings lines = fixtures::ShownLinesOf(*v->CRV);
    auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    for (const char* line :
         {"101 | Karim Stores | Retail | 042-1 | 100.00 | 40.00 | 60.00",
          "4711 | \u0646\u0648\u0631 \u0628\u06cc\u06a9\u0631\u0632 | Retail | 042-1 | 250.75 | "
          "100.50 | 150.25",
          "350.75 | 140.50 | 210.25"})
        EXPECT_TRUE(has(line)) << line << "\n" << ::testing::PrintToString(lines);
    Strings shared;
    sql::Recordset rows = session.SharedRs;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        shared.push_back(rows.Field("SupplierID").Text() + "|" + rows.Field("Dr").Text());
    EXPECT_EQ(shared, (Strings{"101|100", "102|0", "4711|250.75"}));
    EXPECT_EQ(session.SqlText, "what the last report left");
}

// Totals of fifteen digits print whole on the customer's own
// line of the balance list, each in its column, never wrapped below it.
TEST_F(CustomerWindowTest, TheBalanceListPrintsTheWidestFiguresOnTheirLine) {
    AddCustomer(4711, "\u0646\u0648\u0631 \u0628\u06cc\u06a9\u0631\u0632", "35202-9");
    Exec(
        "update Customer set Dr = 999999999999998, Cr = 999999999999996, "
        "PaymentBal = -999999999999998 where SupplierID = 4711");
    w->SupplierName_DblClick();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    const QString pdf = QString::fromStdString((folder.Path() / "balances.pdf").string());
    ASSERT_TRUE(v->CRV->ExportPdf(pdf));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList lines = text.split('\n');
    QString row;
    for (const QString& l : lines)
        if (l.contains("999,999,999,999,998.00") && !l.contains("Total")) row = l;
    ASSERT_FALSE(row.isEmpty()) << text.toStdString();
    const int debit = row.indexOf("999,999,999,999,998.00");
    const int credit = row.indexOf("999,999,999,999,996.00");
    const int balance = row.indexOf("-999,999,999,999,998.00");
    EXPECT_GE(debit, 0) << row.toStdString();
    EXPECT_GT(credit, debit) << row.toStdString();
    EXPECT_GT(balance, credit) << row.toStdString();
    // Nothing of the row runs on to a line of its own.
    for (const QString& l : lines)
        if (l.trimmed().startsWith("999,999") || l.trimmed().startsWith("-999,999"))
            ADD_FAILURE() << "a figure on a line of its own: " << l.toStdString();
}

}  // namespace

namespace {

// The types' arrow clicked with the mouse shows the list and lets the keys
// go on; Esc and Close never drop a typed customer without asking.
TEST_F(CustomerWindowTest, TheTypesArrowShowsItsListAndEscAsksBeforeDroppingACustomer) {
    w->resize(1000, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    w->SupplierName.setFocus();
    QTest::keyClicks(&w->SupplierName, "Noor Bakers");
    auto& types = w->Country;
    QTest::mouseClick(&types, Qt::LeftButton, {}, QPoint(types.width() - 6, types.height() / 2));
    fixtures::Settle();
    EXPECT_TRUE(types.ListView()->isVisible());
    EXPECT_TRUE(types.ListView()->window()->isVisible());
    // the list takes the keys: Down and Enter choose its row
    QTest::keyClick(fixtures::FocusOr(types), Qt::Key_Down);
    QTest::keyClick(fixtures::FocusOr(types), Qt::Key_Return);
    fixtures::Settle();
    EXPECT_FALSE(types.ListView()->isVisible());
    EXPECT_EQ(types.Text(), "Retail");
    // Esc twice: the list is shut, the window stays with the typed customer
    prompt.answers = {ui::Answer::No, ui::Answer::No};
    types.setFocus();
    fixtures::PressKey(*w, Qt::Key_Escape);
    fixtures::PressKey(*w, Qt::Key_Escape);
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(w->SupplierName.Text(), "Noor Bakers");
    ASSERT_GE(prompt.Count(), 1);
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_NE(prompt.Last().text.find("not saved"), std::string::npos) << prompt.Last().text;
    // Close asks too; Yes drops it
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(Rows("select count(*) from Customer"), (Strings{"2"}));
}

// A window holding only what its reset or a pick left closes without a
// question.
TEST_F(CustomerWindowTest, AnUntouchedOrPickedCustomerClosesWithoutAQuestion) {
    Pick("101");
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_FALSE(w->IsLoaded());
}

}  // namespace

namespace {

// A code typed into the emptied window that a stored customer holds: the
// save asks first (default No), naming the customer; No leaves it stored as
// it was and keeps the typing.
TEST_F(CustomerWindowTest, ATypedCodeOfAStoredCustomerIsAskedAboutFirst) {
    const std::string customer = "select SupplierName, Phone from Customer where SupplierID = 102";
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        w->ResetForm();
        w->SupplierId.setFocus();
        QTest::keyClicks(&w->SupplierId, "102");
        w->SupplierName.setFocus();
        QTest::keyClicks(&w->SupplierName, "Nadia Foods");
        w->PHONE.setFocus();
        QTest::keyClicks(&w->PHONE, "042-5");
        prompt.Clear();
        prompt.answers = {answer};
        w->btnSave.Press();
        ASSERT_GE(prompt.Count(), 1);
        EXPECT_TRUE(prompt.shown[0].defaultNo);
        EXPECT_NE(prompt.shown[0].text.find("Customer 102 \"Bilal Traders\" is stored already"),
                  std::string::npos)
            << prompt.shown[0].text;
        if (answer == ui::Answer::No) {
            EXPECT_EQ(Rows(customer), (Strings{"Bilal Traders|042-1"}));
            EXPECT_EQ(w->SupplierName.Text(), "Nadia Foods");
        } else {
            EXPECT_EQ(Rows(customer), (Strings{"Nadia Foods|042-5"}));
        }
    }
}

}  // namespace
