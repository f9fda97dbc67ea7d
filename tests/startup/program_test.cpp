// The program's whole start on the demo shop, the demo shop itself, and the
// settings the desktop program reads.

#include "core/ui/Program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "StartupTestShop.h"
#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "app/startup/DemoShop.h"
#include "app/startup/Main.h"
#include "app/startup/ProgramSettings.h"
#include "app/startup/frmODBCLogon.h"
#include "app/wiring/RunningProgram.h"
#include "core/Connections.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/sql/Quote.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "rules/ItemRecord.h"

namespace {

namespace fs = std::filesystem;
namespace st = core::startup;
using startuptest::TempFolder;
using startuptest::TestShop;

// What the desktop program does, through its own start: the log-on shown
// with the keyboard on the user's name and, after the log-on, the main
// window offering the windows of every folder.
TEST(Program, TheDemoShopStartsToTheLogOnAndTheAdministratorReachesTheMainWindow) {
    TestShop shop("program");
    shop.settings.Set("Computer/Name", "BACKOFFICE-PC");
    fixtures::EndProgramRecorder ending;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen(shop.prompt);
    core::wiring::RunningProgram program(shop.session);
    shop.prompt.inputs = {"n"};
    ASSERT_EQ(program.Start(shop.settings), st::StartOutcome::LogOnShown);
    st::frmODBCLogon* logon = program.LogOn();
    ASSERT_TRUE(logon && logon->isVisible());
    EXPECT_EQ(logon->Caption(), "Brivalto Inventory ");
    ASSERT_TRUE(QTest::qWaitForWindowActive(logon));
    QWidget* keyboard = QApplication::focusWidget();
    EXPECT_TRUE(keyboard &&
                (keyboard == logon->UserNames || logon->UserNames->isAncestorOf(keyboard)))
        << (keyboard ? keyboard->metaObject()->className() : "nowhere");
    ASSERT_TRUE(logon->UserNames->ChooseRowWhere("UserName", st::kDemoAdminName));
    logon->Password->SetText(startuptest::kAdminPassword);
    logon->cmdOk->Press();
    EXPECT_FALSE(ending.Ended());
    core::frmMain* mainWindow = program.MainWindow();
    ASSERT_TRUE(mainWindow);
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(logon->isVisible());
    EXPECT_EQ(shop.session.LoggedUserName, st::kDemoAdminName);
    EXPECT_EQ(shop.session.UserAdmin, 1);

    // The Setup menu's BackUp opens the backup window among the children.
    mainWindow->mnuBackup_Click();
    QWidget* backup = mainWindow->SharedWindow("frmBackup");
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(mainWindow->ChildWindows().contains(backup));
    // A menu of another folder's window opens it: the program offers every
    // folder's windows, not the core's alone.
    shop.prompt.Clear();
    mainWindow->mnuItemManager_Click();
    EXPECT_NE(mainWindow->SharedWindow("frmItemManager"), nullptr);
    for (const ui::Shown& shown : shop.prompt.shown) ADD_FAILURE() << shown.text;
}

TEST(DemoShop, HoldsAShopWithItemsUsersAndTwoCountersWithBills) {
    TestShop shop("demo");
    EXPECT_GE(shop.Number("select count(*) from Department"), 5);
    EXPECT_GE(shop.Number("select count(*) from Category"),
              shop.Number("select count(*) from Department"));
    EXPECT_GE(shop.Number("select count(*) from Sections"),
              shop.Number("select count(*) from Category"));
    EXPECT_GE(shop.Number("select count(*) from Supplier"), 3);
    EXPECT_EQ(shop.Number("select count(*) from ITEMS"), 24);
    EXPECT_EQ(
        shop.Number(
            "select count(*) from ITEMS i left join Sections s on s.DepartmentID=i.DepartmentID "
            "and s.CategoryID=i.CategoryID and s.SectionID=i.SectionID where s.SectionID is null"),
        0);
    EXPECT_EQ(shop.Number("select count(*) from ITEMS where Price < COST or Price is null"), 0);
    // Manufacturers' barcodes carry a valid check digit; the shop's own
    // numbers stay below 91127.
    sql::Recordset rs = shop.Sql("select BARCODE from ITEMS");
    std::set<std::string> seen;
    for (const auto& row : rs.Rows()) {
        const std::string code = row[0].Text();
        EXPECT_TRUE(seen.insert(code).second) << code;
        if (code.size() == 13) {
            int sum = 0;
            for (int i = 0; i < 12; ++i) sum += (code[i] - '0') * (i % 2 ? 3 : 1);
            EXPECT_EQ((10 - sum % 10) % 10, code[12] - '0') << code;
        } else {
            EXPECT_LT(row[0].Number(), 91127) << code;
        }
    }
    // One administrator who may log on from any computer; nobody else has a
    // password.
    EXPECT_EQ(
        shop.Text(
            "select UserPassword from UserMaster where UserName='Administrator' and Admin=1 and "
            "Inventory=1 and CounterID='0123456789'"),
        startuptest::kAdminPassword);
    EXPECT_EQ(shop.Number("select count(*) from UserMaster where UserPassword <> ''"), 1);

    // The counters' tills: the item list and unposted bills whose totals are
    // the sums of their lines.
    for (int counter : {1, 2}) {
        SCOPED_TRACE(counter);
        core::Session s;
        s.settings = &shop.settings;
        s.CurrentCounter = std::to_string(counter);
        s.CounterHost = "Counter" + s.CurrentCounter;
        auto till =
            sql::DataSources(shop.settings.DataSourceConfig()).Make(core::TillProperties(s));
        till->Open();
        EXPECT_EQ(till->Execute("select count(*) from Items").Field(0).Number(), 24);
        EXPECT_GE(till->Execute("select count(*) from BillMasterpost").Field(0).Number(), 3);
        EXPECT_EQ(till->Execute("select count(*) from BillMaster m where abs(m.Total - (select "
                                "sum(d.Total) from "
                                "BillDetail d where d.BillNo=m.BillNo)) > 0.005")
                      .Field(0)
                      .Number(),
                  0);
        EXPECT_EQ(
            till->Execute("select count(*) from BillMaster where Cash < Total or CounterID <> " +
                          std::to_string(counter))
                .Field(0)
                .Number(),
            0);
        // A day of every kind of bill in two shifts, cleared bills, a cash
        // check per shift, and the lines as the counter upgrade leaves them.
        auto count = [&](const std::string& q) { return till->Execute(q).Field(0).Number(); };
        for (int types : {1, 6, 2, 3, 0, 4, -1})
            EXPECT_GE(count("select count(*) from BillMaster where Types=" + std::to_string(types)),
                      1)
                << "type " << types;
        EXPECT_EQ(count("select count(distinct Shiftid) from BillMaster"), 2);
        EXPECT_GE(count("select count(*) from BillDetailClear"), 2);
        EXPECT_EQ(
            count("select count(*) from SaleCheckTable where CounterID=" + std::to_string(counter)),
            2);
        EXPECT_EQ(count("select count(*) from BillDetail where Saleid is null or Free is null"), 0);
    }
}

// A few purchase orders, as the order window saves them: type 1, numbered
// in each supplier's series, lines of catalogue items whose header total is
// the sum of the lines.
TEST(DemoShop, HoldsPurchaseOrdersAsTheOrderWindowSavesThem) {
    TestShop shop("demo_orders");
    std::vector<std::string> headers;
    const sql::Recordset heads =
        shop.Sql("select PoNo, SupplierID, Types, GrnNo from PoMaster order by SupplierID, PoNo");
    for (const auto& row : heads.Rows())
        headers.push_back(row[0].Text() + "|" + row[1].Text() + "|" + row[2].Text() + "|" +
                          row[3].Text());
    EXPECT_EQ(headers, (std::vector<std::string>{"1000001|1|1|0", "1000002|1|1|0", "2000001|2|1|0",
                                                 "4000001|4|1|0"}));
    EXPECT_EQ(shop.Number("select count(*) from PoMasterView where Types=1"), 4);
    EXPECT_EQ(shop.Number("select count(*) from PODetail"), 22);
    // Every line names a catalogue item, has a quantity and the header's date.
    EXPECT_EQ(shop.Number("select count(*) from PODetail d left join ITEMS i on i.BARCODE = "
                          "d.BarCode where i.BARCODE is null or d.Qty <= 0 or d.Types <> 1"),
              0);
    EXPECT_EQ(shop.Number("select count(*) from PODetail d join PoMaster m on m.PoNo = d.PoNo "
                          "where d.PoDate <> m.PoDate"),
              0);
    EXPECT_EQ(shop.Number("select count(*) from PoMaster m where abs(m.Total - (select "
                          "sum(d.Qty*d.Cost) from PODetail d where d.PoNo=m.PoNo)) > 0.005 "
                          "or abs(m.GrandTotal - round(m.Total, 0)) > 0.5"),
              0);
    // The pack text agrees with the quantity: (packing x cartons + units).
    const sql::Recordset lines = shop.Sql("select P, Ctn, Unit, Qty from PODetail");
    for (const auto& row : lines.Rows()) {
        const std::string p = row[0].Text();
        SCOPED_TRACE(p);
        const double packing = std::stod(p.substr(1, p.find('x') - 1));
        EXPECT_DOUBLE_EQ(packing * row[1].Number() + row[2].Number(), row[3].Number());
    }
    // R runs 1, 2, 3 ... in each order.
    EXPECT_EQ(shop.Number("select count(*) from PODetail d where R > (select count(*) from "
                          "PODetail e where e.PoNo = d.PoNo)"),
              0);
}

TEST(DemoShop, ItemsCarryTheMarksPacksAndAliasesTheItemWindowGivesThem) {
    TempFolder folder("demo_marks");
    core::Settings settings = core::Settings::Defaults(folder.File("data"));
    st::DemoOptions o;
    o.adminPassword = "marks-1";
    o.items = 120;
    const st::DemoResult r = st::CreateDemoShop(settings, o);
    EXPECT_EQ(r.items, 120);
    EXPECT_GT(r.aliases, 0);
    EXPECT_GT(r.packs, 0);
    core::Session s;
    settings.ApplyTo(s);
    auto shop = sql::DataSources(settings.DataSourceConfig()).Make(core::MainProperties(s));
    shop->Open();
    sql::Recordset rs = shop->Execute(
        "select BARCODE, ItemCode, UAN, Description, LongDescription, Packing from ITEMS");
    std::set<long long> barcodes;
    for (const auto& row : rs.Rows()) barcodes.insert(row[0].Int());
    int trays = 0;
    for (const auto& row : rs.Rows()) {
        const std::string description = row[3].Text();
        SCOPED_TRACE(description);
        EXPECT_EQ(row[1].Text(), rules::items::ItemMarkOf(description));
        EXPECT_EQ(row[2].Text(),
                  rules::items::StoredUan(row[2].Text()));  // as a save would store it
        EXPECT_NE(row[4].Text(), "-");
        if (row[1].Text() == ".") {
            EXPECT_LE(row[0].Int(), -1);
            EXPECT_EQ(barcodes.count(std::stoll(description)), 1u);
        } else if (row[1].Text() == "Packing") {
            EXPECT_EQ(barcodes.count(std::stoll(description.substr(0, description.find(' ')))), 1u);
        } else {
            EXPECT_EQ(row[4].Text().substr(row[4].Text().size() - description.size()), description);
        }
        if (description.find(" x ") != std::string::npos) ++trays;
    }
    EXPECT_GT(trays, 0);
}

// The item view lists every live item once, whatever numbers the categories
// and sections carry in their departments.
TEST(DemoShop, ItemViewListsEveryItemOnce) {
    TestShop shop("demo_itemview");
    EXPECT_EQ(shop.Number("select count(*) from ItemView"),
              shop.Number("select count(*) from ITEMS where LongDescription <> '-'"));
    EXPECT_EQ(shop.Number("select count(*) from ItemView"),
              shop.Number("select count(distinct BARCODE) from ItemView"));
}

// The item view as it was first written: grouped by every column it shows,
// the deleted items left out by the grouping's HAVING. The plain view must
// give the same rows in the same order, on the demo shop and on the items a
// grouping could have told apart (deleted, without a long description, a
// second item with the first one's long description).
TEST(DemoShop, ItemViewGivesTheRowsOfItsGroupedForm) {
    TestShop shop("demo_itemview_grouped");
    const std::string list =
        "dbo.ITEMS.BARCODE, dbo.ITEMS.UAN, dbo.ITEMS.Description, dbo.ITEMS.COST, "
        "dbo.ITEMS.Price, dbo.ITEMS.CurrentQty, dbo.ITEMS.OpeningQty, dbo.ITEMS.LongDescription, "
        "dbo.ITEMS.DepartmentID, dbo.ITEMS.CategoryID, dbo.ITEMS.SectionID, dbo.ITEMS.ReOrderQty, "
        "dbo.ITEMS.MaxQty, dbo.ITEMS.MinQty, dbo.ITEMS.ItemCode, dbo.ITEMS.Stocked, "
        "dbo.ITEMS.StockDate, dbo.ITEMS.Packing, dbo.ITEMS.ItemDate, dbo.ITEMS.CRate, "
        "dbo.ITEMS.wOpeningQty, dbo.ITEMS.wCurrentQty, dbo.ITEMS.wDamage, dbo.ITEMS.wBalance, "
        "dbo.ITEMS.Ctn, dbo.ITEMS.wCtn, dbo.ITEMS.NetCost, dbo.ITEMS.iDiscount, "
        "dbo.ITEMS.Percents, dbo.ITEMS.SaleQty, dbo.ITEMS.PurchaseQty, dbo.ITEMS.Less, "
        "dbo.ITEMS.GPrice, dbo.ITEMS.OpenCost, dbo.ITEMS.Closing, dbo.Department.DepartmentName, "
        "dbo.Category.CategoryName, dbo.Sections.SectionName, dbo.ITEMS.Row";
    shop.Sql(
        "CREATE VIEW dbo.GroupedItemView AS SELECT TOP 100 PERCENT " + list +
        " FROM dbo.ITEMS INNER JOIN dbo.Department ON dbo.ITEMS.DepartmentID = "
        "dbo.Department.DepartmentID INNER JOIN dbo.Category ON dbo.ITEMS.DepartmentID = "
        "dbo.Category.DepartmentID AND dbo.ITEMS.CategoryID = dbo.Category.CategoryID INNER JOIN "
        "dbo.Sections ON dbo.ITEMS.DepartmentID = dbo.Sections.DepartmentID AND "
        "dbo.ITEMS.CategoryID = dbo.Sections.CategoryID AND dbo.ITEMS.SectionID = "
        "dbo.Sections.SectionID GROUP BY " +
        list +
        " HAVING (NOT (dbo.ITEMS.LongDescription = '-')) ORDER BY dbo.ITEMS.BARCODE, "
        "dbo.ITEMS.Description");
    // Items the demo lacks, in the first item's department, category and section.
    const std::string first =
        " DepartmentID, CategoryID, SectionID, 5, 7 from ITEMS where BARCODE = (select "
        "min(BARCODE) from ITEMS)";
    shop.Sql(
        "insert into ITEMS (BARCODE, Description, LongDescription, DepartmentID, "
        "CategoryID, SectionID, COST, Price) select 91001, 'Deleted item', '-'," +
        first);
    shop.Sql(
        "insert into ITEMS (BARCODE, Description, LongDescription, DepartmentID, "
        "CategoryID, SectionID, COST, Price) select 91002, 'No long description', NULL," +
        first);
    shop.Sql(
        "insert into ITEMS (BARCODE, Description, LongDescription, DepartmentID, "
        "CategoryID, SectionID, COST, Price) select 91003, 'Same name, other code', "
        "LongDescription," +
        first);
    auto rows = [&](const std::string& text) {
        std::vector<std::string> out;
        for (sql::Recordset rs = shop.Sql(text); !rs.Eof(); rs.MoveNext()) {
            std::string line;
            for (int i = 0; i < rs.FieldCount(); ++i)
                line += (rs.Field(i).IsNull() ? std::string("NULL") : rs.Field(i).Text()) + "|";
            out.push_back(line);
        }
        return out;
    };
    for (const std::string tail :
         {"", " Order by DepartmentName,Description", " Where Departmentid=1 Order by Description",
          " Where BarCode=91003 or (UAN='-' and not uan='')"}) {
        SCOPED_TRACE(tail);
        const auto plain = rows("select * from ItemView" + tail);
        EXPECT_GT(plain.size(), 2u);
        EXPECT_EQ(plain, rows("select * from GroupedItemView" + tail));
    }
    EXPECT_EQ(shop.Number("select count(*) from ItemView where BARCODE in (91001, 91002)"), 0);
}

// The year databases the user editor copies into are databases of the data
// folder on the back-office server, each with the user table the copy fills.
TEST(DemoShop, MakesTheThreeYearDatabasesWithTheirUserTables) {
    TestShop shop("demo_years");
    ASSERT_EQ(core::YearDatabases().size(), 3u);
    for (const core::YearDatabase& y : core::YearDatabases()) {
        auto c = core::MakeConnection(shop.session, core::YearProperties(shop.session, y.database));
        ASSERT_NO_THROW(c->Open()) << y.database;
        EXPECT_EQ(c->Execute("select count(*) from UserMaster").Field(0).Number(), 0) << y.database;
        EXPECT_NO_THROW(c->Execute(
            "select UserId, UserName, UserPassword, POS, Floats, Sale, Admin, Inventory, "
            "Accounts, BarCode, counterid from UserMaster"))
            << y.database;
    }
    // A catalog that is no year database of the shop cannot be reached.
    auto missing =
        core::MakeConnection(shop.session, core::YearProperties(shop.session, "2010Accounts2011"));
    EXPECT_ANY_THROW(missing->Open());
}

// The accounts database of the settings is the year database of its catalog,
// with the user table and the vouchers the reconciliation reads.
TEST(DemoShop, MakesTheAccountsDatabaseWithVouchers) {
    TestShop shop("demo_accounts");
    auto c = core::MakeConnection(shop.session, core::AccountsProperties(shop.session));
    ASSERT_NO_THROW(c->Open());
    EXPECT_EQ(c->Execute("select count(*) from UserMaster").Field(0).Number(), 0);
    sql::Recordset rs = c->Execute(
        " SELECT   Srno, GrnDate, SupplierName, Grn,Cheque as Billno ,VTypes, Cr as NetTotal FROM "
        "    VoucherGrns WHERE  Cr>0  and vtypes=1 Order by GrnDate,Srno");
    ASSERT_GE(rs.RecordCount(), 3);
    std::set<std::string> suppliers;
    for (const auto& row : rs.Rows()) {
        suppliers.insert(row[2].Text());
        EXPECT_GT(row[6].Number(), 0);
    }
    // every voucher names a supplier of the shop
    for (const std::string& name : suppliers)
        EXPECT_EQ(
            shop.Number("select count(*) from Supplier where SupplierName = " + sql::Quote(name)),
            1)
            << name;
    // a payment is there too, and the date range of the view works on dates
    EXPECT_EQ(c->Execute("select count(*) from VoucherGrns where VTypes = 2").Field(0).Number(), 1);
    EXPECT_EQ(c->Execute("select count(*) from VoucherGrns where GrnDate between '01/01/1990' and "
                         "'12/31/1999'")
                  .Field(0)
                  .Number(),
              0);
}

TEST(DemoShop, KeepsAnExistingShopAndRefusesAPasswordItCannotUse) {
    TempFolder folder("demo_refusals");
    core::Settings settings = core::Settings::Defaults(folder.File("data"));
    st::DemoOptions o;
    o.items = 3;
    for (const char* bad :
         {"", " lead", "trail ", "0123456789012345678901234567890123456789012345678901"}) {
        o.adminPassword = bad;
        EXPECT_THROW(st::CreateDemoShop(settings, o), st::DemoError) << bad;
    }
    EXPECT_FALSE(fs::exists(st::ShopDatabaseFile(settings)));
    o.adminPassword = "first-one";
    ASSERT_NO_THROW(st::CreateDemoShop(settings, o));
    o.adminPassword = "second-one";
    EXPECT_THROW(st::CreateDemoShop(settings, o), st::DemoError);
    o.force = true;
    ASSERT_NO_THROW(st::CreateDemoShop(settings, o));
    core::Session s;
    settings.ApplyTo(s);
    auto c = sql::DataSources(settings.DataSourceConfig()).Make(core::MainProperties(s));
    c->Open();
    EXPECT_EQ(c->Execute("select UserPassword from UserMaster where Admin=1").Field(0).Text(),
              "second-one");
    EXPECT_TRUE(fs::is_directory(settings.BackupFolder()));
    EXPECT_TRUE(fs::is_directory(settings.RestoreFolder()));
}

class ProgramSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = qgetenv("BACKOFFICE_SETTINGS");
        hadSaved_ = qEnvironmentVariableIsSet("BACKOFFICE_SETTINGS");
        qunsetenv("BACKOFFICE_SETTINGS");
    }
    void TearDown() override {
        if (hadSaved_)
            qputenv("BACKOFFICE_SETTINGS", saved_);
        else
            qunsetenv("BACKOFFICE_SETTINGS");
    }
    std::optional<core::Settings> Load(std::vector<std::string> args) {
        return st::LoadProgramSettings(args, prompt);
    }
    TempFolder folder{"settings"};
    fixtures::ScriptedPrompt prompt;
    QByteArray saved_;
    bool hadSaved_ = false;
};

TEST_F(ProgramSettingsTest, AFileThatCannotBeUsedIsNamedWithTheFault) {
    const std::string missing = folder.File("missing.ini");
    const std::string dir = folder.File("a-folder.ini");
    fs::create_directories(dir);
    const std::string bad = folder.File("bad.ini");
    std::ofstream(bad) << "[Folders]\nBackup=d:\\Back up\n";
    struct Case {
        std::string file, says;
    } cases[] = {{missing, "does not exist"}, {dir, "it is a folder"}, {bad, "single backslash"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        prompt.Clear();
        EXPECT_FALSE(Load({"--settings", c.file}));
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find(c.file), std::string::npos) << prompt.Last().text;
        EXPECT_NE(prompt.Last().text.find(c.says), std::string::npos) << prompt.Last().text;
        EXPECT_EQ(prompt.Last().icon, ui::Icon::Critical);
    }
    // Named through the environment, the same.
    qputenv("BACKOFFICE_SETTINGS", QByteArray::fromStdString(missing));
    prompt.Clear();
    EXPECT_FALSE(Load({}));
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find(missing), std::string::npos);
}

TEST_F(ProgramSettingsTest, AGoodFileIsReadAndTheOptionsAreTakenOut) {
    const std::string good = folder.File("good.ini");
    std::ofstream(good) << "[Profile]\nShopName=Corner Mart\n";
    std::vector<std::string> args = {"--settings",     good,     "--data",
                                     folder.File("d"), "-style", "fusion"};
    auto s = st::LoadProgramSettings(args, prompt);
    ASSERT_TRUE(s);
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(s->ShopName(), "Corner Mart");
    EXPECT_EQ(s->DataFolder(), folder.File("d"));
    EXPECT_EQ(args, (std::vector<std::string>{"-style", "fusion"}));
}

// Passwords in a file others can read: the program starts and warns once.
TEST_F(ProgramSettingsTest, AFileWithPasswordsOthersCanReadStartsWithAWarning) {
    const std::string file = folder.File("open.ini");
    std::ofstream(file) << "[Logins]\nMainPassword=hunter22\n";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_TRUE(Load({"--settings", file}));
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("chmod 600 " + file), std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(prompt.Last().text.find("hunter22"), std::string::npos);
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Exclamation);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    prompt.Clear();
    ASSERT_TRUE(Load({"--settings", file}));
    EXPECT_EQ(prompt.Count(), 0);
}

}  // namespace
