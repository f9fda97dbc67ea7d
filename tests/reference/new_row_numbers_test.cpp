// Two office computers adding rows to one shop's reference tables at once:
// each new row takes its number inside its save, both rows survive under
// numbers of their own, and the operator is told the number used.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/sql/ForwardingConnection.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "reference/FrmDepartment.h"
#include "reference/frmBranch.h"
#include "reference/frmCategory.h"
#include "reference/frmOption.h"
#include "reference/frmOption2.h"
#include "reference/frmSections.h"
#include "reference/frmSupplier.h"
#include "reference/frmUser.h"

namespace {

using Texts = std::vector<std::string>;

// A connection that runs `first` once, just before its first transaction
// begins: another computer's save that lands while this one's is under way.
class BeforeTheSave : public sql::ForwardingConnection {
  public:
    BeforeTheSave(std::unique_ptr<sql::Connection> inner, std::function<void()> first)
        : ForwardingConnection(std::move(inner)), first_(std::move(first)) {}
    void BeginTrans() override {
        if (first_) std::exchange(first_, nullptr)();
        ForwardingConnection::BeginTrans();
    }

  private:
    std::function<void()> first_;
};

// This test's session is computer A; `b` is computer B, with its own
// connection to the same shop and its own message boxes.
class NewRowNumbersTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        session.UserAdmin = 1;
        b.MainConnection = Connect();
        b.MainConnectionString = session.MainConnectionString;
        b.prompt = &bPrompt;
        b.UserAdmin = 1;
    }
    std::unique_ptr<sql::Connection> Connect() {
        sql::ConnectionProperties p;
        p.InitialCatalog = "shop";
        auto c = std::make_unique<sql::SqliteConnection>(p, db->FilePath());
        c->Open();
        return c;
    }
    // From now on, B's `save` runs just before A's next save begins its
    // transaction.
    void BSavesFirst(std::function<void()> save) {
        session.MainConnection =
            std::make_unique<BeforeTheSave>(std::move(session.MainConnection), std::move(save));
    }
    std::vector<std::string> Told(const fixtures::ScriptedPrompt& p) {
        std::vector<std::string> out;
        for (const ui::Shown& s : p.shown) out.push_back(s.text);
        return out;
    }

    core::Session b;
    fixtures::ScriptedPrompt bPrompt;
};

// The code-table editor shows the next code when it opens: both computers
// open the salesmen's list and see code 4. A saves Ali under it; B's Sara
// must not replace Ali: she takes code 5, and B is told.
TEST_F(NewRowNumbersTest, TwoCodeTableEditorsOfferingOneCodeKeepBothRows) {
    Exec("insert into BARCODEUSER values (1, 'Omar'), (2, 'Zia'), (3, 'Bilal')");
    session.OptionTable = b.OptionTable = "BARCODEUSER";
    session.OptionKeyColumn = b.OptionKeyColumn = "Userid";
    reference::frmOption onA(session), onB(b);
    onA.Load();
    onB.Load();
    ASSERT_EQ(onA.IntCode.Text(), "4");
    ASSERT_EQ(onB.IntCode.Text(), "4");
    onA.txtDescription.SetText("Ali");
    onA.cmdSave_Click();
    onB.txtDescription.SetText("\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa7");  // Sara, in Arabic script
    onB.cmdSave_Click();
    EXPECT_EQ(Rows("select Userid, users from BARCODEUSER where Userid > 3 order by Userid"),
              (Texts{"4|Ali", "5|\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa7"}));
    EXPECT_EQ(Told(prompt), Texts{});  // A's row took the code A was shown
    EXPECT_EQ(Told(bPrompt),
              Texts{"Code 4 was given to another row in another window or on another computer "
                    "meanwhile: the new row is saved as Code 5."});
    // each window offers the next free code as it was after its own save
    EXPECT_EQ(onA.IntCode.Text(), "5");
    EXPECT_EQ(onB.IntCode.Text(), "6");
}

// A new row whose text another computer saved meanwhile does not take that
// row's place: nothing is saved, and the operator is told which code holds
// the text. A picked row renamed onto it still merges, as before.
TEST_F(NewRowNumbersTest, ANewRowNeverReplacesARowOfTheSameText) {
    Exec("insert into City values (1, 'Lahore')");
    session.OptionTable = b.OptionTable = "City";
    session.OptionKeyColumn = b.OptionKeyColumn = "CityID";
    reference::frmOption onA(session), onB(b);
    onA.Load();
    onB.Load();
    onA.txtDescription.SetText("Karachi");
    onA.cmdSave_Click();
    onB.txtDescription.SetText("Karachi");
    onB.cmdSave_Click();
    EXPECT_EQ(Rows("select CityID, City from City order by CityID"),
              (Texts{"1|Lahore", "2|Karachi"}));
    EXPECT_EQ(Told(bPrompt),
              Texts{"Code 2 already holds \"Karachi\": nothing was saved. Pick it from the list "
                    "to change it."});
    EXPECT_EQ(onB.txtDescription.Text(), "Karachi");  // B's typing stays for a look
}

// The editors that number a new row when it is saved, each with two new
// rows saved at the same instant on A and B: B's lands while A's save is
// under way. Both survive, each under its own number, and each operator is
// told the number the row took.
struct Editor {
    const char* name;
    // Opens the editor on a session, fills a new row named `name` and
    // returns the Save click.
    std::function<std::function<void()>(core::Session&, const std::string& name,
                                        std::vector<std::unique_ptr<QWidget>>& keep)>
        newRow;
    const char* rows;  // the query of the rows, "number|name"
    Texts stored;
    const char* noun;
};

void PrintTo(const Editor& e, std::ostream* os) {
    *os << e.name;
}

class EveryNumberingEditor : public NewRowNumbersTest,
                             public ::testing::WithParamInterface<Editor> {
  protected:
    void SetUp() override {
        NewRowNumbersTest::SetUp();
        fixtures::Shop(*db).AddNamedDepartments({"Grocery", "Fresh"});
        fixtures::Shop(*db).AddCategory(1, "Rice", 1).AddCategory(1, "Veg", 2);
        fixtures::Shop(*db).AddSupplier(8, "Acme");
        Exec("insert into Company values (1, 'Brivalto Mart')");
        Exec("insert into Country (CountryID, Country) values (1, 'Pakistan')");
    }
};

template <class W>
W& Opened(core::Session& s, std::vector<std::unique_ptr<QWidget>>& keep) {
    auto w = std::make_unique<W>(s);
    W& ref = *w;
    keep.push_back(std::move(w));
    ref.Load();
    return ref;
}

const Editor kEditors[] = {
    {"Supplier",
     [](core::Session& s, const std::string& name, std::vector<std::unique_ptr<QWidget>>& keep) {
         auto& w = Opened<reference::frmSupplier>(s, keep);
         w.SupplierName.SetText(name);
         return std::function<void()>([&w] { w.btnSave_Click(); });
     },
     "select SupplierID, SupplierName from Supplier where SupplierID > 8 order by SupplierID",
     {"9|Ali", "10|Sara"},
     "Supplier"},
    {"Department",
     [](core::Session& s, const std::string& name, std::vector<std::unique_ptr<QWidget>>& keep) {
         auto& w = Opened<reference::FrmDepartment>(s, keep);
         w.Description.SetText(name);
         return std::function<void()>([&w] { w.btnSave_Click(); });
     },
     "select DepartmentID, DepartmentName from Department where DepartmentID > 2 order by "
     "DepartmentID",
     {"3|Ali", "4|Sara"},
     "Department"},
    {"Category",
     [](core::Session& s, const std::string& name, std::vector<std::unique_ptr<QWidget>>& keep) {
         auto& w = Opened<reference::frmCategory>(s, keep);
         EXPECT_TRUE(w.DepartmentId.ChooseRowWhere("DepartmentName", "Grocery"));
         w.Description.SetText(name);
         return std::function<void()>([&w] { w.btnSave_Click(); });
     },
     "select CategoryID, CategoryName from Category where DepartmentID = 1 and CategoryID > 1 "
     "order by CategoryID",
     {"2|Ali", "3|Sara"},
     "Category"},
    {"Section",
     [](core::Session& s, const std::string& name, std::vector<std::unique_ptr<QWidget>>& keep) {
         auto& w = Opened<reference::frmSections>(s, keep);
         EXPECT_TRUE(w.DepartmentId.ChooseRowWhere("DepartmentName", "Fresh"));
         EXPECT_TRUE(w.CategoryID.ChooseRowWhere("CategoryName", "Veg"));
         w.SectionName.SetText(name);
         return std::function<void()>([&w] { w.btnSave_Click(); });
     },
     "select SectionID, SectionName from Sections where DepartmentID = 2 and CategoryID = 1 "
     "order by SectionID",
     {"1|Ali", "2|Sara"},
     "Section"},
    {"Branch",
     [](core::Session& s, const std::string& name, std::vector<std::unique_ptr<QWidget>>& keep) {
         auto& w = Opened<reference::frmBranch>(s, keep);
         w.BranchName.SetText(name);
         EXPECT_TRUE(w.CompanyId.ChooseRowWhere("CompanyName", "Brivalto Mart"));
         return std::function<void()>([&w] { w.btnSave_Click(); });
     },
     "select BranchID, BranchName from Branch order by BranchID",
     {"1|Ali", "2|Sara"},
     "Branch"},
    {"User",
     [](core::Session& s, const std::string& name, std::vector<std::unique_ptr<QWidget>>& keep) {
         auto& w = Opened<reference::frmUser>(s, keep);
         w.UserName.SetText(name);
         w.UserPassword.SetText("secret");
         return std::function<void()>([&w] { w.btnSave_Click(); });
     },
     "select UserId, UserName from UserMaster order by UserId",
     {"1|Ali", "2|Sara"},
     "User"},
    {"Currency",
     [](core::Session& s, const std::string& name, std::vector<std::unique_ptr<QWidget>>& keep) {
         s.SqlText = "Select * from Country order by Description";
         s.OptionGridSql =
             " SELECT Currency.CurrencyID, Country.Description as CurrencyDescription, "
             "Currency.Description, Currency.Countryid  FROM    Country INNER JOIN   Currency ON "
             "Country.CountryID = Currency.Countryid ";
         s.OptionTable = "Currency";
         auto& w = Opened<reference::frmOption2>(s, keep);
         EXPECT_TRUE(w.Category.ChooseRowWhere("Description", "Pakistan"));
         w.Description.SetText(name);
         return std::function<void()>([&w] { w.cmdSave_Click(); });
     },
     "select CurrencyID, Description from Currency order by CurrencyID",
     {"1|Ali", "2|Sara"},
     "Code"},
};

TEST_P(EveryNumberingEditor, TwoNewRowsSavedAtOnceBothSurviveUnderTheirOwnNumbers) {
    const Editor& e = GetParam();
    std::vector<std::unique_ptr<QWidget>> windows;
    const std::function<void()> saveOnA = e.newRow(session, "Sara", windows);
    const std::function<void()> saveOnB = e.newRow(b, "Ali", windows);
    BSavesFirst(saveOnB);
    saveOnA();
    EXPECT_EQ(Rows(e.rows), e.stored);
    const std::string first = e.stored[0].substr(0, e.stored[0].find('|'));
    const std::string second = e.stored[1].substr(0, e.stored[1].find('|'));
    EXPECT_EQ(Told(bPrompt),
              Texts{"The new row is saved as " + std::string(e.noun) + " " + first + "."});
    EXPECT_EQ(Told(prompt),
              Texts{"The new row is saved as " + std::string(e.noun) + " " + second + "."});
}

INSTANTIATE_TEST_SUITE_P(Editors, EveryNumberingEditor, ::testing::ValuesIn(kEditors),
                         [](const ::testing::TestParamInfo<Editor>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
