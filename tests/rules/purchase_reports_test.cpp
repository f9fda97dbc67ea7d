// The purchase report window's reports built from its boxes and run on a
// small office database: the date boxes' precedence, the goods-received
// listings and cross reports with exact rows, the department list they
// leave for the percentage report, the refusals of lists that are not
// lists, and the mart and bakery difference over its private work table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/sql/Clock.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "fixtures/RulesShop.h"
#include "fixtures/Shop.h"
#include "fixtures/WorkerGate.h"
#include "rules/DepartmentReports.h"
#include "rules/PurchaseReports.h"

namespace {

using rules::reports::PurchaseFilters;
using rules::reports::PurchaseReport;
using rules::reports::PurchaseReportBoxes;
using Strings = std::vector<std::string>;

const QDate kToday(2026, 5, 10);

struct NoteLine {
    long long barcode;
    double net;
};

class PurchaseReportsTest : public rulestest::RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        fixtures::Shop(*db).AddDepartment(2, "Dairy", 2).AddDepartment(13, "Bakery", 3);
        AddItem(1001, "Rice", 8, 10);
        AddItem(1002, "Milk", 4, 5);
        AddItem(1013, "Bread", 2, 3);
        Exec("update Department set BranchID=1");
        Exec("update ITEMS set DepartmentID=2 where BARCODE=1002");
        Exec("update ITEMS set DepartmentID=13 where BARCODE=1013");
        // number, type, date, supplier, book, invoice date, entry date, lines
        Note(4000001, 1, "2026-05-03", 4, 11, "2026-05-01", "2026-04-29",
             {{1001, 100}, {1002, 50}});
        Note(7000001, 1, "2026-05-04", 7, 12, "2026-04-20", "2026-05-06", {{1001, 30}});
        Note(4000002, 0, "2026-05-04", 4, 13, "2026-05-04", "2026-05-04", {{1002, 20}});
        Note(4000003, 1, "2026-05-11", 4, 14, "2026-05-11", "2026-05-11", {{1001, 5}});
        Note(4000004, 4, "2026-05-06", 4, 15, "2026-05-06", "2026-05-06", {{1002, 40}});
        Note(4000005, 5, "2026-05-06", 4, 16, "2026-05-06", "2026-05-06", {{1001, -15}});
        Note(7000002, 1, "2026-05-06", 7, 17, "2026-05-05", "2026-05-07",
             {{1013, 60.4}, {1013, 9.3}});
        Note(4000006, 1, "2026-05-02", 4, 18, "2026-04-25", "2026-04-25", {{1001, 10}});
        b.from = QDate(2026, 5, 1);
        b.to = kToday;
        b.allSuppliers = b.allDepartments = true;
    }

    // An ISO day as the program's SQL writes a date: 'MM/DD/YYYY'.
    static std::string Lit(const std::string& iso) {
        return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
    }

    void Note(long long grnNo, int types, std::string day, int supplier, int book,
              std::string invoiceDay, std::string entryDay, const std::vector<NoteLine>& lines) {
        double total = 0;
        for (const NoteLine& l : lines) total += l.net;
        const std::string n = std::to_string(grnNo), t = std::to_string(types);
        day = Lit(day);
        invoiceDay = Lit(invoiceDay);
        entryDay = Lit(entryDay);
        Exec(
            "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, G, PoDate, EntryDate, "
            "BillNo, Fileno, UserName, Total, Discount, Gst, Less, NetTotal, PoNO) values (" +
            n + "," + t + ",'" + day + "'," + std::to_string(supplier) + "," +
            std::to_string(book) + ",'" + invoiceDay + "','" + entryDay + "','B" + n +
            "','0','Ali'," + std::to_string(total) + ",0,0,0," + std::to_string(total) + ",1)");
        int r = 1;
        for (const NoteLine& l : lines)
            Exec(
                "insert into PurchaseDetail (GrnNo, types, GrnDate, R, BarCode, Qty, AcceptQty, "
                "FreeQty, Cost, Price, Total, Discount, DNetTotal) values (" +
                n + "," + t + ",'" + day + "'," + std::to_string(r++) + "," +
                std::to_string(l.barcode) + ",1,1,0," + std::to_string(l.net) + ",1," +
                std::to_string(l.net) + ",0," + std::to_string(l.net) + ")");
    }

    // The named fields of the rows, each row's joined by "|".
    static Strings Columns(sql::Recordset rs, const Strings& fields) {
        Strings out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            std::string line;
            for (const std::string& f : fields) {
                if (!line.empty()) line += "|";
                const sql::Value& v = rs.Field(f);
                line += v.IsDate() ? v.DateText().substr(0, 10) : v.Text();
            }
            out.push_back(line);
        }
        return out;
    }

    // The departments the percentage report lists when the window hands it
    // the filters as the last report left them: its work table holds a row
    // for every department (as an earlier run of the whole shop left it), so
    // only the department list the last report set narrows what it shows.
    Strings LeftForThePercentageReport() {
        Exec("delete from DepartmentNetPurchaseSale");
        for (const char* row : {"1, N'Grocery', 140, 0, 0, 300, 12.5, 120, 1, 0",
                                "2, N'Dairy', 110, 0, 0, 90, 10, 80, 2, 0",
                                "13, N'Bakery', 69.7, 0, 0, 70, 0, 69.7, 3, 0",
                                "14, N'خضروات', 12, 0, 0, 20, 25, 16, 3, 0"})
            Exec(std::string("insert into DepartmentNetPurchaseSale values (") + row + ")");
        rules::reports::DepartmentBoxes boxes;
        boxes.from = b.from;
        boxes.to = b.to;
        const rules::reports::DepartmentFilters left{f.DateFilter, f.SupplierFilter,
                                                     f.DepartmentFilter};
        const rules::reports::DepartmentReport r =
            rules::reports::PercentageReport(*db, boxes, left, 0, 0);
        return Columns(r.rows, {"DepartmentID", "DepartmentName"});
    }

    // The distinct note numbers of a report's rows, in order.
    static Strings DistinctNotes(sql::Recordset rs) {
        std::set<std::string> seen;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) seen.insert(rs.Field("GrnNo").Text());
        return Strings(seen.begin(), seen.end());
    }

    sql::FixedDate today{kToday};
    PurchaseReportBoxes b;
    PurchaseFilters f;
};

// ---- The date boxes ----

TEST_F(PurchaseReportsTest, TheLastDateBoxThatAppliesWins) {
    // The purchases' dates (today is 05/10/2026; the range 05/01 to 05/10):
    //   note     GRN    invoice  entry
    //   4000001  05/03  05/01    04/29
    //   7000001  05/04  04/20    05/06
    //   7000002  05/06  05/05    05/07
    //   4000006  05/02  04/25    04/25
    //   4000003  05/11  05/11    05/11   (after today)
    // so every box selects other notes, and the notes a report lists show
    // which box won.
    using Report =
        PurchaseReport (*)(sql::Connection&, const PurchaseReportBoxes&, PurchaseFilters&);
    const Report listing = rules::reports::DailyGrnList;     // honours every box
    const Report lines = rules::reports::PurchaseDetail;     // no "Date"
    const Report detail = rules::reports::DepartmentDetail;  // no "Date", no "Delete Bill"
    const Strings grn = {"4000001", "4000006", "7000001", "7000002"};
    const Strings invoice = {"4000001", "7000002"};
    const Strings entry = {"7000001", "7000002"};
    const Strings upToToday = grn;
    const Strings afterToday = {"4000003"};
    struct Case {
        const char* name;
        Report report;
        bool invoice, entry, all, wrong;
        QDate to;
        Strings grns;
    };
    const std::vector<Case> cases = {
        {"GRN date", listing, false, false, false, false, kToday, grn},
        {"invoice", listing, true, false, false, false, kToday, invoice},
        {"entry date", listing, false, true, false, false, kToday, entry},
        {"Date over Invoice", listing, true, true, false, false, kToday, entry},
        {"All over Date", listing, true, true, true, false, kToday, upToToday},
        {"Delete Bill over all", listing, true, true, true, true, kToday, afterToday},
        {"Delete Bill alone", listing, false, false, false, true, kToday, afterToday},
        {"a report without Date", lines, true, true, false, false, kToday, invoice},
        {"... and without Delete Bill", detail, true, false, true, true, kToday, upToToday},
        {"Delete Bill not honoured", detail, false, false, false, true, kToday, grn},
        // a range that reaches past today still leaves out later notes
        {"GRN range past today", listing, false, false, false, false, QDate(2026, 5, 12), grn},
        {"invoice range past today", lines, true, false, false, false, QDate(2026, 5, 12), invoice},
        {"entry range past today", listing, false, true, false, false, QDate(2026, 5, 12), entry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.invoice = c.invoice;
        b.entryDate = c.entry;
        b.allDates = c.all;
        b.afterToday = c.wrong;
        b.to = c.to;
        const PurchaseReport r = c.report(*db, b, f);
        ASSERT_FALSE(r.Refused()) << r.refusal;
        EXPECT_EQ(DistinctNotes(rules::reports::RowsOf(*db, r)), c.grns);
    }
}

// ---- Report 1 ----

TEST_F(PurchaseReportsTest, DailyListTakesTheDocumentsOfTheDateBoxes) {
    struct Case {
        const char* name;
        bool invoice, entry, all, wrong;
        Strings grns;
    };
    const std::vector<Case> cases = {
        {"GRN date", false, false, false, false, {"4000006", "4000001", "7000001", "7000002"}},
        {"invoice date", true, false, false, false, {"4000001", "7000002"}},
        {"entry date over invoice", true, true, false, false, {"7000001", "7000002"}},
        {"all up to today", true, true, true, false, {"4000006", "4000001", "7000001", "7000002"}},
        {"after today", true, true, true, true, {"4000003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.invoice = c.invoice;
        b.entryDate = c.entry;
        b.allDates = c.all;
        b.afterToday = c.wrong;
        const PurchaseReport r = rules::reports::DailyGrnList(*db, b, f);
        ASSERT_FALSE(r.Refused()) << r.refusal;
        EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"GrnNo"}), c.grns);
        EXPECT_EQ(r.run.design, "PurchaseMasterReport");
        EXPECT_FALSE(r.run.shared);
        EXPECT_EQ(r.grnList, std::optional<std::string>("-1"));
    }
}

TEST_F(PurchaseReportsTest, DailyListOfPurchasesKeepsTheDocumentsWithALineInTheDepartments) {
    b.allDepartments = false;
    b.departments = " 2 ";
    PurchaseReport r = rules::reports::DailyGrnList(*db, b, f);
    ASSERT_FALSE(r.Refused()) << r.refusal;
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"GrnNo", "SupplierName", "NetTotal"}),
              (Strings{"4000001|Acme|150"}));
    // the department list stays for the percentage report
    EXPECT_EQ(LeftForThePercentageReport(), (Strings{"2|Dairy"}));

    // a note with lines in two listed departments is listed once
    b.departments = "1,2";
    r = rules::reports::DailyGrnList(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"GrnNo"}),
              (Strings{"4000006", "4000001", "7000001"}));
    // the GRN numbers went into the run's own copy, never the shop's table
    EXPECT_EQ(Scalar("select count(*) from tempgrns"), "0");

    // the supplier list narrows the lines and the headers
    b.allSuppliers = false;
    b.suppliers = "7";
    r = rules::reports::DailyGrnList(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"GrnNo"}), (Strings{"7000001"}));
}

TEST_F(PurchaseReportsTest, DailyListOfReturnsGathersTheirNumbersAfterMinusOne) {
    b.returns = true;
    PurchaseReport r = rules::reports::DailyGrnList(*db, b, f);  // every department
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"GrnNo", "Types"}), (Strings{"4000002|0"}));
    EXPECT_EQ(r.grnList, std::optional<std::string>("-1"));

    b.allDepartments = false;
    b.departments = "2";
    r = rules::reports::DailyGrnList(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"GrnNo"}), (Strings{"4000002"}));
    EXPECT_EQ(r.grnList, std::optional<std::string>("-1,4000002"));

    // no return line in the department: "-1" alone, and no document
    b.departments = "1";
    r = rules::reports::DailyGrnList(*db, b, f);
    EXPECT_EQ(rules::reports::RowsOf(*db, r).RecordCount(), 0);
    EXPECT_EQ(r.grnList, std::optional<std::string>("-1"));
}

TEST_F(PurchaseReportsTest, ListsThatAreNoListsAreRefusedNamingTheBox) {
    struct Case {
        std::string suppliers;
        bool allSuppliers;
        std::string departments;
        bool allDepartments;
        std::string box;  // the box the refusal names; "" accepted
    };
    const std::vector<Case> cases = {
        {"", false, "", true, "\"Sup ID\""},
        {"All", false, "", true, "\"Sup ID\""},  // "All" left in the box, its tick cleared
        {"4) or (1=1", false, "", true, "\"Sup ID\""},
        {"4", false, "", false, "\"Dept ID\""},
        {"4", false, "2;drop table ITEMS", false, "\"Dept ID\""},
        {"All", true, "1, 2", false, ""},  // "All" with its tick: every supplier
        {"4,\n7", false, "2", false, ""},
    };
    using Report =
        PurchaseReport (*)(sql::Connection&, const PurchaseReportBoxes&, PurchaseFilters&);
    const std::vector<Report> all = {rules::reports::DailyGrnList, rules::reports::DepartmentDetail,
                                     rules::reports::SupplierWiseGrn,
                                     rules::reports::SupplierWiseCross,
                                     rules::reports::PurchaseDetail};
    // Each refused run starts after an accepted run of the same report that
    // narrowed to department 2 and supplier 4: it must leave the department
    // list, which the window carries to its percentage report, as that run
    // set it (an emptied one there would mean every department).
    const Strings dairy = {"2|Dairy"};
    const auto narrowed = [&](Report report) {
        PurchaseReportBoxes n = b;
        n.suppliers = "4";
        n.allSuppliers = false;
        n.departments = "2";
        n.allDepartments = false;
        const PurchaseReport r = report(*db, n, f);
        EXPECT_FALSE(r.Refused()) << r.refusal;
        EXPECT_EQ(LeftForThePercentageReport(), dairy);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suppliers + " / " + c.departments);
        b.suppliers = c.suppliers;
        b.allSuppliers = c.allSuppliers;
        b.departments = c.departments;
        b.allDepartments = c.allDepartments;
        for (Report report : all) {
            narrowed(report);
            const PurchaseReport r = report(*db, b, f);
            if (c.box.empty()) {
                EXPECT_FALSE(r.Refused()) << r.refusal;
            } else {
                EXPECT_NE(r.refusal.find(c.box), std::string::npos) << r.refusal;
                EXPECT_EQ(rules::reports::RowsOf(*db, r).FieldCount(), 0);  // nothing ran
                EXPECT_EQ(LeftForThePercentageReport(), dairy);
            }
        }
    }
    EXPECT_EQ(Scalar("select count(*) from ITEMS"), "3");
}

// ---- Reports 2 and the month-wise cross ----

TEST_F(PurchaseReportsTest, DayWiseCrossSumsThePurchasesOfEachDepartmentAndDay) {
    PurchaseReport r = rules::reports::DayWiseCross(*db, b, f);
    ASSERT_FALSE(r.Refused()) << r.refusal;
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"DepartmentName", "BillDate", "Total"}),
              (Strings{"Grocery|2026-05-03|100", "Bakery|2026-05-06|69.7", "Dairy|2026-05-03|50",
                       "Grocery|2026-05-04|30", "Grocery|2026-05-02|10"}));
    EXPECT_EQ(r.run.design, "CrossWeekReport");
    EXPECT_TRUE(r.run.shared);
    EXPECT_FALSE(r.run.keepQuery);  // not left in SqlText
    EXPECT_EQ(r.run.texts, (std::vector<std::pair<std::string, std::string>>{
                               {"Title", " Day Wise Department Wise Purchase Report "},
                               {"Period", "2026-May"},
                               {"DateRange", "From: Friday/01/May/2026 To: Sunday/10/May/2026"}}));

    // "All ": every date, also after today; the date range printed empty;
    // the Purchase/Return choice and the supplier list do not act
    b.allDates = true;
    b.returns = true;
    b.allSuppliers = false;
    b.suppliers = "7";
    b.allDepartments = false;
    b.departments = "1";
    r = rules::reports::DayWiseCross(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"BillDate", "Total"}),
              (Strings{"2026-05-03|100", "2026-05-04|30", "2026-05-02|10", "2026-05-11|5"}));
    EXPECT_EQ(r.run.texts.back(), (std::pair<std::string, std::string>{"DateRange", ""}));
}

TEST_F(PurchaseReportsTest, MonthWiseCrossCountsEveryDocumentType) {
    b.allDepartments = false;
    b.departments = "1,2";
    const PurchaseReport r = rules::reports::MonthWiseCross(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"DepartmentName", "BillDate", "Total"}),
              (Strings{"Grocery|2026-05-03|100", "Dairy|2026-05-03|50", "Dairy|2026-05-06|40",
                       "Grocery|2026-05-04|30", "Dairy|2026-05-04|20", "Grocery|2026-05-02|10",
                       "Grocery|2026-05-06|-15"}));
    EXPECT_EQ(r.run.design, "CrossWeekReport");
}

// ---- Report 4 ----

TEST_F(PurchaseReportsTest, DepartmentDetailListsANoteOncePerDepartment) {
    b.allSuppliers = false;
    b.suppliers = "4";
    PurchaseReport r = rules::reports::DepartmentDetail(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r),
                      {"DepartmentName", "GrnNo", "Grn", "NetTotal", "SupplierName"}),
              (Strings{"Dairy|4000001|11|50|Acme", "Grocery|4000006|18|10|Acme",
                       "Grocery|4000001|11|100|Acme"}));
    // only the purchases: supplier 4's return, opening and closing documents
    // of the period (4000002, 4000004, 4000005) stay out
    EXPECT_EQ(r.run.design, "DepartmentWiseReport");

    // the invoice date range, not after today; the return choice ignored
    b.invoice = true;
    b.returns = true;
    b.allSuppliers = true;
    r = rules::reports::DepartmentDetail(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"DepartmentName", "GrnNo"}),
              (Strings{"Bakery|7000002", "Dairy|4000001", "Grocery|4000001"}));
}

// ---- Reports 5 and 6 ----

TEST_F(PurchaseReportsTest, SupplierWiseListsOrderByNumberAndByDate) {
    PurchaseReport grn = rules::reports::SupplierWiseGrn(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, grn), {"GrnNo"}),
              (Strings{"4000001", "4000006", "7000001", "7000002"}));
    EXPECT_EQ(grn.run.design, "SupplierWisePurchaseReport");
    PurchaseReport cross = rules::reports::SupplierWiseCross(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, cross), {"GrnNo"}),
              (Strings{"4000006", "4000001", "7000001", "7000002"}));
    EXPECT_EQ(cross.run.design, "CrossSupplierWisePurchaseReport");
    // every department: the percentage report lists each row of its table
    EXPECT_EQ(LeftForThePercentageReport(),
              (Strings{"13|Bakery", "2|Dairy", "1|Grocery", "14|خضروات"}));

    // returns of a department
    b.returns = true;
    b.allDepartments = false;
    b.departments = "2";
    grn = rules::reports::SupplierWiseGrn(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, grn), {"GrnNo"}), (Strings{"4000002"}));
    EXPECT_EQ(LeftForThePercentageReport(), (Strings{"2|Dairy"}));
    // an empty report still leaves its list for the next one
    b.departments = "1";
    cross = rules::reports::SupplierWiseCross(*db, b, f);
    EXPECT_EQ(rules::reports::RowsOf(*db, cross).RecordCount(), 0);
    EXPECT_EQ(LeftForThePercentageReport(), (Strings{"1|Grocery"}));
}

// ---- Report 7 ----

TEST_F(PurchaseReportsTest, PurchaseDetailListsTheLinesOfPurchases) {
    b.returns = true;  // still the purchase lines
    PurchaseReport r = rules::reports::PurchaseDetail(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"Grnno", "R", "BarCode", "total"}),
              (Strings{"4000006|1|1001|10", "4000001|1|1001|100", "4000001|2|1002|50",
                       "7000001|1|1001|30", "7000002|1|1013|60.4", "7000002|2|1013|9.3"}));
    EXPECT_EQ(r.run.design, "PurchaseDetailReport2");
    EXPECT_TRUE(r.run.shared);

    b.allItems = false;
    b.item = "1001";
    b.itemOrder = true;
    r = rules::reports::PurchaseDetail(*db, b, f);
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), {"Grnno", "BarCode"}),
              (Strings{"4000006|1001", "4000001|1001", "7000001|1001"}));
}

TEST_F(PurchaseReportsTest, PurchaseDetailWithoutAnItemIsRefused) {
    b.allItems = false;
    b.item = "";
    const PurchaseReport r = rules::reports::PurchaseDetail(*db, b, f);
    EXPECT_EQ(r.refusal, "Choose an item in \"ITEM\", or tick \"All Items\".");
}

// ---- The mart and bakery difference ----

class MartBakeryTest : public PurchaseReportsTest {
  protected:
    void SetUp() override {
        PurchaseReportsTest::SetUp();
        // the mart's bills of bakery goods, and one of rice that does not count
        BillLine("2026-05-03", 1, 1013, 100.25);
        BillLine("2026-05-03", 6, 1013, 20.25);
        BillLine("2026-05-05", 2, 1013, 80);
        BillLine("2026-05-05", 1, 1001, 999);
        BillLine("2026-05-12", 1, 1013, 7);  // out of the range
        Note(7000003, 1, "2026-05-03", 7, 19, "2026-05-03", "2026-05-03", {{1013, 25.5}});
        // the table as the last run of another station left it
        Exec("insert into MartBackeryDiffrence (sDate, MartSale) values ('04/01/2026', 5)");
    }
    void BillLine(const std::string& day, int types, long long barcode, double amount) {
        Exec(
            "insert into BillDetail (BillNo, BillDate, Types, CounterID, BarCode, Qty, Price) "
            "values (1,'" +
            Lit(day) + "'," + std::to_string(types) + ",1," + std::to_string(barcode) + ",1," +
            std::to_string(amount) + ")");
    }
    const Strings kFields = {"sDate",           "MartSale",          "BackerySale",
                             "BackeryPurchase", "BackerySaleReturn", "OpeningMartSale"};
};

TEST_F(MartBakeryTest, SetsTheMartSaleBesideTheBakerysFiguresDayByDay) {
    b.allDates = true;  // no box but the two dates acts
    b.allSuppliers = false;
    b.suppliers = "";
    const PurchaseReport r = rules::reports::MartBakeryDifference(*db, b, f);
    ASSERT_FALSE(r.Refused()) << r.refusal;
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, r), kFields),
              (Strings{"2026-05-03|120.5|0|26|0|0", "2026-05-05|80|0|0|0|0",
                       "2026-05-06|0|0|70|0|0"}));  // a bakery-only day has its row
    EXPECT_EQ(r.run.design, "MartBackeryDiffrence");
    EXPECT_TRUE(r.run.shared);
    EXPECT_TRUE(r.run.texts.empty());
    // the run's rows were its own: the shop's table is as it was
    EXPECT_EQ(Rows("select MartSale from MartBackeryDiffrence"), (Strings{"5"}));
    // a second run gives the same rows
    EXPECT_EQ(Columns(rules::reports::RowsOf(*db, rules::reports::MartBakeryDifference(*db, b, f)),
                      kFields),
              Columns(rules::reports::RowsOf(*db, r), kFields));
}

// The report's empty message names department 13 as the shop's own data
// names it, or says the shop has no such department.
TEST_F(MartBakeryTest, TheEmptyMessageNamesDepartment13AsTheShopHasIt) {
    const struct {
        const char* what;
        const char* setUp;
        std::string says;
    } cases[] = {
        {"named in Arabic script",
         "update Department set DepartmentName=N'مخبز الحي ' where DepartmentID=13",
         "No sale of department 13 (مخبز الحي) and no goods received into it"},
        {"named otherwise", "update Department set DepartmentName='Sweets' where DepartmentID=13",
         "No sale of department 13 (Sweets) and no goods received into it"},
        {"missing", "delete from Department where DepartmentID=13",
         "This shop has no department 13, the department the mart and bakery difference report "
         "reads as the bakery: the report has nothing to list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(c.setUp);
        const PurchaseReport r = rules::reports::MartBakeryDifference(*db, b, f);
        EXPECT_EQ(r.run.empty.rfind(c.says, 0), 0u) << r.run.empty;
        EXPECT_EQ(r.run.empty.find("(the bakery)"), std::string::npos) << r.run.empty;
    }
}

TEST_F(MartBakeryTest, EachKindOfBakeryEntryFillsItsColumn) {
    Exec("create table BakeryEntries (GrnDate smalldatetime, NetTotal money, Types int)");
    Exec("drop view BackeryPurchase");
    Exec("create view BackeryPurchase as select GrnDate, NetTotal, Types from BakeryEntries");
    for (const char* row : {"'05/03/2026', 10.4, 6", "'05/03/2026', 2.2, 6", "'05/03/2026', 4, 10",
                            "'05/05/2026', 7.5, 11", "'05/05/2026', 3, 2", "'05/05/2026', 9, 99",
                            "'05/09/2026', 1.5, 6"})
        Exec(std::string("insert into BakeryEntries values (") + row + ")");
    const PurchaseReport r = rules::reports::MartBakeryDifference(*db, b, f);
    EXPECT_EQ(
        Columns(rules::reports::RowsOf(*db, r), kFields),
        (Strings{"2026-05-03|120.5|13|0|4|0", "2026-05-05|80|0|3|0|8", "2026-05-09|0|2|0|0|0"}));
}

TEST_F(MartBakeryTest, AFailingRunWritesNothingAndThrowsTheDatabasesMessage) {
    Exec("drop view BackeryPurchase");
    EXPECT_THROW(rules::reports::RowsOf(*db, rules::reports::MartBakeryDifference(*db, b, f)),
                 sql::DbError);
    EXPECT_EQ(Rows("select MartSale from MartBackeryDiffrence"), (Strings{"5"}));
    // the connection goes on serving reports
    EXPECT_EQ(rules::reports::RowsOf(*db, rules::reports::DayWiseCross(*db, b, f)).RecordCount(),
              6);
}

// The reports that fill a work table first, made on a connection that may
// write only tables of its own (a worker off the window's thread): the rows
// of the run made here; stopped at any statement, the run ends with
// ReadStopped and leaves no copy behind, the shop's tables untouched.
TEST_F(MartBakeryTest, TheWorkTableReportsMadeOnAWorkerAndStoppedAtAnyStatement) {
    PurchaseReportBoxes lines = b;
    lines.allDepartments = false;
    lines.departments = "2,13";
    PurchaseFilters lf;
    const struct {
        const char* what;
        PurchaseReport report;
        Strings fields;
        Strings rows;
    } cases[] = {
        {"the mart and bakery difference",
         rules::reports::MartBakeryDifference(*db, b, f),
         kFields,
         {"2026-05-03|120.5|0|26|0|0", "2026-05-05|80|0|0|0|0", "2026-05-06|0|0|70|0|0"}},
        {"the daily GRN list of two departments",
         rules::reports::DailyGrnList(*db, lines, lf),
         {"GrnNo", "NetTotal"},
         {"4000001|150", "7000002|69.7", "7000003|25.5"}},
    };
    std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.report.fill);
        // (two notes of one day come in either order)
        auto sorted = [](Strings rows) {
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        EXPECT_EQ(sorted(Columns(rules::reports::RowsOf(*db, c.report), c.fields)), c.rows);
        std::atomic<bool> stop{false};
        std::atomic<long long> statements{0};
        sql::RunWatch watch;
        watch.stop = &stop;
        watch.rows = &statements;
        fixtures::StopAtStatement count(*worker, stop, -1);
        EXPECT_EQ(sorted(Columns(c.report.fill(count, watch), c.fields)), c.rows);
        const long long whole = count.Statements();
        ASSERT_GT(whole, 2);
        EXPECT_EQ(statements.load(), whole);
        for (long long at = 1; at < whole; ++at) {
            SCOPED_TRACE("statement " + std::to_string(at) + " of " + std::to_string(whole));
            stop = false;
            fixtures::StopAtStatement stopping(*worker, stop, at);
            EXPECT_THROW(c.report.fill(stopping, watch), sql::ReadStopped);
            EXPECT_EQ(Rows("select MartSale from MartBackeryDiffrence"), (Strings{"5"}));
            EXPECT_EQ(Scalar("select count(*) from tempgrns"), "0");
            // no copy left on the worker: it reads the shop's tables
            EXPECT_EQ(fixtures::RowsOf(*worker, "select MartSale from MartBackeryDiffrence"),
                      (Strings{"5"}));
        }
    }
}

// ---- The report list and the window's lists ----

TEST(PurchaseReportList, AnAdministratorSeesTheGrnDifferenceRow) {
    const Strings clerk = rules::reports::PurchaseReportListRows(false);
    const Strings admin = rules::reports::PurchaseReportListRows(true);
    ASSERT_EQ(clerk.size(), 9u);
    ASSERT_EQ(admin.size(), 10u);
    EXPECT_EQ(admin[0], " Daily Grn List  \t1");
    EXPECT_EQ(admin[7], " Grn Difference Report \t8");
    EXPECT_EQ(admin[9], " Profit \t10");
    EXPECT_EQ(clerk[7], " Margin \t9");
}

TEST_F(PurchaseReportsTest, SearchTextsReachTheListsQuoted) {
    fixtures::Shop(*db).AddSupplier(9, "O'Neil Foods");
    EXPECT_EQ(Rows(rules::reports::SupplierListQuery("o'neil")), (Strings{"9|O'Neil Foods"}));
    EXPECT_EQ(Rows(rules::reports::SupplierListQuery(" ")).size(), 3u);
    EXPECT_EQ(Rows(rules::reports::SupplierListQuery("zzz")).size(), 0u);
    EXPECT_EQ(Rows(rules::reports::DepartmentListQuery("air")).size(), 1u);
    EXPECT_EQ(Rows(rules::reports::DepartmentListQuery("x' or '1'='1")).size(), 0u);
}

}  // namespace
