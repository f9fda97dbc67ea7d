// The voucher window's "Report List" page as the operator uses it: the
// selection controls and their handlers, and the three reports shown in the
// report window (one exported to PDF).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <memory>

#include "core/Settings.h"
#include "core/ShowReport.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Quote.h"
#include "core/ui/Clock.h"
#include "customer_accounts/AccountDesigns.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/TempFolder.h"

namespace {

using customer_accounts::frmVouchers;
using Strings = std::vector<std::string>;

class ReportPageTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        settings = std::make_unique<core::Settings>(
            core::Settings::Defaults((folder.Path() / "data").string()));
        session.settings = settings.get();
        session.ShopName = "Brivalto Test";
        session.reports = std::make_unique<report::Reports>();
        customer_accounts::DeclareAccountDesigns(*session.reports);
        AddCustomer(101, "Karim Stores", "Retail Parties");
        AddCustomer(102, "Bilal Traders", "Retail Parties");
        AddCustomer(103, "Noor Bakery", "In Station");
        AddCustomer(105, "Office Rent", "Expenses");
        AddCustomer(7, "Cash", "Cash");
        Exec("insert into MainTitle (area, MainAccount) values ('Debtors', 'Trade Debtors')");
        AddVoucher(1, "03/05/2011", "Opening", 101, 7, 100, "0");
        AddVoucher(2, "03/31/2011", "Cash received", 7, 101, 40, "0");
        AddVoucher(3, "04/01/2011", "Goods", 101, 102, 250, "0");
        AddVoucher(4, "04/02/2011", "Bread", 103, 7, 80, "0");
        AddVoucher(5, "04/03/2011", "Rent", 105, 7, 30, "0");
        AddVoucher(6, "04/03/2011", "Rent twice", 105, 7, 30, "-1");
        w = std::make_unique<frmVouchers>(session);
        w->Load();
    }
    void TearDown() override {
        w.reset();
        QApplication::processEvents();
    }
    void AddCustomer(long long code, const std::string& name, const std::string& area) {
        fixtures::Shop(*db).AddCustomer(code, name, area);
    }
    void AddVoucher(int number, const std::string& date, const std::string& narration, int dr,
                    int cr, double amount, const std::string& billNo) {
        Exec(
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
            "TransType, Store, cDates, Post, RNo) VALUES (" +
            std::to_string(number) + ",'" + date + "', N'Journal Voucher', " +
            sql::QuoteN(narration) + "," + std::to_string(dr) + "," + std::to_string(cr) + "," +
            sql::NumberLiteral(amount) + "," + billNo + ",N'JV',N'Main Store','" + date + "',0," +
            std::to_string(number) + ")");
    }
    Strings Shown() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? v->CRV->ShownLines() : Strings{};
    }
    bool AnyLine(const std::string& part) {
        const Strings lines = Shown();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    void ChooseOption(const char* option) {
        ASSERT_TRUE(w->dbOption.ChooseRowWhere("Options", option));
    }

    fixtures::TempFolder folder;
    std::unique_ptr<core::Settings> settings;
    std::unique_ptr<frmVouchers> w;
};

TEST_F(ReportPageTest, ThePageAsTheWindowOpens) {
    ASSERT_EQ(w->dbOption.Rows(), 6);
    Strings options;
    for (int r = 0; r < w->dbOption.Rows(); ++r)
        options.push_back(w->dbOption.CellText(r, "Options"));
    EXPECT_EQ(options, (Strings{"All", "Purchase", "Sale", "Cheque", "Other", "Profit Expense"}));
    EXPECT_EQ(w->FDate.Value(), ui::Today());
    EXPECT_EQ(w->TDate.Value(), ui::Today());
    EXPECT_EQ(reftest::Column(w->dbArea, "Area"),
              (Strings{"", "Cash", "Expenses", "In Station", "Retail Parties"}));
    EXPECT_EQ(w->dbParty.Rows(), 6);
    EXPECT_TRUE(w->Command2.isHidden());
    EXPECT_NE(w->lblSummaryNote.Caption().find("With Date does not apply"), std::string::npos);
}

TEST_F(ReportPageTest, TheAreaAndPartyBoxesKeepEachOtherRight) {
    // an area narrows the party list
    ASSERT_TRUE(w->dbArea.ChooseRowWhere("Area", "Retail Parties"));
    EXPECT_EQ(reftest::Column(w->dbParty, "PCode"), (Strings{"", "101", "102"}));
    // a party writes its area and stays chosen
    ASSERT_TRUE(w->dbParty.ChooseRowWhere("PCode", "102"));
    EXPECT_EQ(w->dbArea.Text(), "Retail Parties");
    EXPECT_EQ(w->dbParty.Value("PCode"), "102");
    // typing another area lets the party go
    w->dbArea.SetText("Cash");
    EXPECT_EQ(w->dbParty.Text(), "");
    EXPECT_EQ(w->dbParty.Value("PCode"), "");
    // All areas: the area box empties and every party is listed
    w->AllArea.click();
    EXPECT_EQ(w->dbArea.Text(), "");
    EXPECT_EQ(w->dbParty.Rows(), 6);
    w->AllArea.click();
    EXPECT_EQ(w->dbParty.Rows(), 1);  // the empty area has no party
}

TEST_F(ReportPageTest, TheTrialSummaryInTheReportWindow) {
    ChooseOption("All");
    w->AllAccount.click();
    w->cmdSummary.Press();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(AnyLine("Trial All Summary"));
    EXPECT_TRUE(AnyLine("Trade Debtors"));
    EXPECT_TRUE(AnyLine("Karim Stores"));  // debited 350, credited 40
    EXPECT_TRUE(AnyLine("310.00") || AnyLine("350.00"));
    EXPECT_FALSE(AnyLine("Retail Parties"));  // regrouped
    // the balances were recalculated for it
    EXPECT_EQ(Rows("select Dr, Cr from Parties where PCode = '101'"), (Strings{"350|40"}));
    // the hidden older form keeps the party areas
    w->Command2_Click();
    EXPECT_TRUE(AnyLine("Retail Parties"));
    // no option: nothing is recalculated (the operator is told which box)
    w->dbOption.SetText("");
    w->dbOption.ClearValues();
    Exec("update Parties set Dr = 1 where PCode = '101'");
    w->cmdSummary.Press();
    EXPECT_EQ(Rows("select Dr from Parties where PCode = '101'"), (Strings{"1"}));
}

// A box left empty that leaves the summary nothing to list is named, on
// both forms of the summary, rather than an empty page shown.
TEST_F(ReportPageTest, TheTrialSummarySaysWhichBoxIsEmpty) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older form" : "summary");
        const auto press = [&] { older ? w->Command2_Click() : w->cmdSummary.Press(); };
        w->dbOption.SetText("");
        w->dbOption.ClearValues();
        const size_t before = prompt.shown.size();
        press();
        ASSERT_EQ(prompt.shown.size(), before + 1);
        EXPECT_NE(prompt.Last().text.find("\"Options\""), std::string::npos) << prompt.Last().text;
        // An option, the area's "All" ticked, but no party and no "All" of
        // the party accounts.
        ChooseOption("All");
        if (!w->AllArea.isChecked()) w->AllArea.click();
        if (w->AllAccount.isChecked()) w->AllAccount.click();
        w->dbParty.SetText("");
        w->dbParty.ClearValues();
        press();
        ASSERT_EQ(prompt.shown.size(), before + 2);
        EXPECT_NE(prompt.Last().text.find("\"Party Accounts\""), std::string::npos)
            << prompt.Last().text;
        EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    }
}

TEST_F(ReportPageTest, TheLedgerWithDatesExportedToPdf) {
    ASSERT_TRUE(w->dbParty.ChooseRowWhere("PCode", "101"));
    w->WithDate.click();
    w->FDate.SetValue(QDate(2011, 4, 1));
    w->TDate.SetValue(QDate(2011, 4, 30));
    w->PrintR.Press();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(AnyLine("Party Ledger"));
    EXPECT_TRUE(AnyLine("Karim Stores"));
    EXPECT_TRUE(AnyLine("Previous Balance: 60"));
    EXPECT_TRUE(AnyLine("01/04/2011"));
    EXPECT_TRUE(AnyLine("Goods"));
    EXPECT_FALSE(AnyLine("Cash received"));  // before the From date
    const std::string pdf = (folder.Path() / "ledger.pdf").string();
    ASSERT_TRUE(session.reports->OpenViewer()->CRV->ExportPdf(QString::fromStdString(pdf)));
    QFile f(QString::fromStdString(pdf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_GT(f.size(), 1000);
    // without dates the date line stays hidden and every live voucher is listed
    w->WithDate.click();
    w->PrintR.Press();
    EXPECT_TRUE(AnyLine("Cash received"));
    EXPECT_FALSE(AnyLine("From :"));
}

TEST_F(ReportPageTest, TheProfitAndExpenseSummary) {
    ChooseOption("Profit Expense");
    ASSERT_TRUE(w->dbArea.ChooseRowWhere("Area", "Expenses"));
    w->Profit.Press();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(AnyLine("Profit Expense"));
    EXPECT_TRUE(AnyLine("Office Rent"));
    EXPECT_TRUE(AnyLine("30.00"));
    EXPECT_FALSE(AnyLine("60.00"));  // the void copy counts nowhere
    EXPECT_FALSE(AnyLine("Karim Stores"));
}

}  // namespace
