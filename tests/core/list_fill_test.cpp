// A window's long list read off the window's thread (core/ListFill.h): what
// happens to the list when the window's own code refreshes it meanwhile,
// when the read fails, and when the window closes while it reads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/ListFill.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Program.h"
#include "fixtures/Rows.h"
#include "fixtures/ShopDb.h"
#include "tests/fixtures/Waits.h"
#include "tests/fixtures/WorkerGate.h"

namespace {

using Strings = std::vector<std::string>;

// A window with one data control and the drop-down bound to it, on a shop
// whose readers wait at a gate.
class ListFillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        auto shop = fixtures::NewShopDatabase("list_fill_" + std::to_string(n++));
        for (const char* row :
             {"(4, N'Acme')", "(7, N'O''Neil Foods')", "(12, N'\u0645\u0637\u0627\u062d\u0646')"})
            shop->Execute(std::string("insert into Supplier (SupplierID, SupplierName) values ") +
                          row);
        auto gated = std::make_unique<fixtures::GatedMain>(std::move(shop), gate);
        gated->readers = true;
        main = std::move(gated);
        data = new ui::Adodc(&window, "adoSupplier");
        data->SetConnectionSlot(&main);
        box = new ui::BoundCombo(&window, "Supplier");
        box->setEditable(true);
        box->SetDataSource(data);
        reported = ui::SetErrorReporter([this](const std::string& m) { told.push_back(m); });
    }
    void TearDown() override {
        gate->Open();
        ui::SetErrorReporter(reported);
    }
    Strings Listed() const {
        Strings out;
        for (int r = 0; r < box->Rows(); ++r)
            out.push_back(box->CellText(r, "SupplierID") + "|" + box->CellText(r, "SupplierName"));
        return out;
    }

    std::shared_ptr<fixtures::WorkerGate> gate = std::make_shared<fixtures::WorkerGate>();
    std::unique_ptr<sql::Connection> main;
    core::ListFill::AlwaysOffThread offThread;
    QWidget window;
    ui::Adodc* data = nullptr;
    ui::BoundCombo* box = nullptr;
    ui::ErrorReporter reported;
    Strings told;
};

// The window's own refresh of the list while the read is held is the newer
// one: the held read's rows never replace it, whether the gate opens later
// or not; the box is given back at once.
TEST_F(ListFillTest, ARefreshMeanwhileWinsOverTheRowsBeingRead) {
    data->SetRecordSource("SELECT SupplierID, SupplierName FROM Supplier ORDER BY SupplierName");
    core::ListFill* fill = core::RefreshOffThread(*data);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }, 10000));
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->lineEdit()->placeholderText().toStdString(), "Reading the list\u2026");
    QPointer<core::ListFill> held(fill);
    data->SetRecordSource("SELECT SupplierID, SupplierName FROM Supplier WHERE SupplierID = 7");
    data->Refresh();
    EXPECT_EQ(Listed(), Strings{"7|O'Neil Foods"});
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->lineEdit()->placeholderText().isEmpty());
    EXPECT_FALSE(core::FillingLists(window));
    ASSERT_FALSE(held.isNull());
    EXPECT_TRUE(held->Done());
    gate->Open();
    QCoreApplication::processEvents();
    EXPECT_EQ(Listed(), Strings{"7|O'Neil Foods"});
    EXPECT_EQ(box->Row(), -1);
    EXPECT_TRUE(told.empty());
}

// A list read twice: the second read replaces the first, whose rows never
// show; the rows shown are exactly the second query's.
TEST_F(ListFillTest, ASecondReadReplacesTheFirst) {
    data->SetRecordSource("SELECT SupplierID, SupplierName FROM Supplier WHERE SupplierID = 4");
    QPointer<core::ListFill> first(core::RefreshOffThread(*data));
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }, 10000));
    data->SetRecordSource("SELECT SupplierID, SupplierName FROM Supplier ORDER BY SupplierID");
    core::RefreshOffThread(*data);
    ASSERT_TRUE(first.isNull() || first->Done());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(core::FillingLists(window));
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(window); }));
    EXPECT_EQ(Listed(), fixtures::RowsOf(*main,
                                         "SELECT SupplierID, SupplierName FROM Supplier "
                                         "ORDER BY SupplierID"));
    EXPECT_EQ(Listed().size(), 3u);
    EXPECT_TRUE(box->isEnabled());
}

// A read the database refuses is told as a window's error is; the box is
// given back, holding what it held.
TEST_F(ListFillTest, AReadThatFailsIsToldAndTheBoxIsGivenBack) {
    data->SetRecordSource("SELECT SupplierID, SupplierName FROM NoSuchTable");
    core::RefreshOffThread(*data);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }, 10000));
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(window); }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("NoSuchTable"), std::string::npos) << told[0];
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->Rows(), 0);
}

}  // namespace
