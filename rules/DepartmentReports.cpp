#include "rules/DepartmentReports.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/sql/Clock.h"
#include "core/sql/Connection.h"
#include "core/sql/Rounding.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/sql/WatchedConnection.h"
#include "rules/PostingLock.h"
#include "rules/PurchaseReports.h"
#include "rules/ReportFilters.h"

namespace rules::reports {

namespace {

const char* const kTable = "DepartmentNetPurchaseSale";

sql::Value Id(long long id) {
    return sql::Value(static_cast<std::int64_t>(id));
}

// A number as SQL receives it from the program: the decimal it stands for.
sql::Value Amount(double v) {
    return sql::Value(sql::DecimalValue(v));
}

// A field read as a number: the number its text begins with, 0 for a null
// or a text that is no number.
double NumberOf(const sql::Recordset& rs, const char* field) {
    const sql::Value& v = rs.Field(field);
    if (v.IsNull()) return 0;
    if (v.IsNumber()) return v.Number();
    return sql::LeadingNumber(v.Text());
}

long long IdOf(const sql::Recordset& rs, const char* field) {
    return static_cast<long long>(NumberOf(rs, field));
}

std::string Today() {
    return core::SqlDateLiteral(sql::Today());
}

// ---- Filters ----

// The goods-received period: the range as it stands (documents dated after
// today included), or up to today ("All "), or after today ("Delete Bill",
// which wins); the margin report's also honours "Invoice".
std::string GrnPeriod(const DepartmentBoxes& b, bool honourInvoice) {
    GrnDateBoxes d;
    d.from = b.from;
    d.to = b.to;
    d.allDates = b.allDates;
    d.invoice = b.invoice;
    d.afterToday = b.afterToday;
    DateBoxUse use;
    use.invoice = honourInvoice;
    use.rangeUpToToday = false;
    return GrnDateFilter(d, sql::Today(), use);
}

// The sale period: the range, or up to today ("All "). "Delete Bill" and
// "Invoice" do not apply to the bills.
std::string SalePeriod(const DepartmentBoxes& b) {
    if (b.allDates) return " and BillDate <=" + Today();
    return " and  BillDate  between  " + core::SqlDateLiteral(b.from) + " and  " +
           core::SqlDateLiteral(b.to) + " ";
}

// The head of every department report: the list boxes read by the window's
// one list rule, then the three filter texts set from them and the period.
// A refused list touches no filter and returns its refusal ("" when set).
std::string SetFilters(const DepartmentBoxes& b, bool honourInvoice, DepartmentFilters& f) {
    const ListFragment suppliers = SupplierListFilter(b.suppliers, b.allSuppliers);
    if (!suppliers.refusal.empty()) return suppliers.refusal;
    const ListFragment departments = DepartmentListFilter(b.departments, b.allDepartments);
    if (!departments.refusal.empty()) return departments.refusal;
    GrnDateBoxes d;
    d.from = b.from;
    d.to = b.to;
    d.allDates = b.allDates;
    d.afterToday = b.afterToday;
    if (std::string why = GrnDateRefusal(d); !why.empty()) return why;
    f.DateFilter = GrnPeriod(b, honourInvoice);
    f.SupplierFilter = suppliers.fragment;
    f.DepartmentFilter = departments.fragment;
    return {};
}

// ---- Where a run fills its tables ----

// The work tables' columns a run writes (DepartmentNetPurchaseSale's
// NetSale is worked out by the database).
const char* ColumnsOf(const std::string& table) {
    if (table == kTable)
        return "DepartmentID, DepartmentName, CashSale, CreditSale, CrBiills, ReturnSale, PerDay, "
               "TNetSale, Types, Discount";
    return "DepartmentID, DepartmentName, Purchase, Opening, Sales, Closing, NetSale, Percents, "
           "TPurchase, Types, Discount";
}

sql::Recordset TableRows(sql::Connection& c, const std::string& table) {
    return c.Execute(std::string("Select ") + ColumnsOf(table) + " from " + table);
}

void InsertRows(sql::Connection& c, const std::string& table, const sql::Recordset& rows) {
    std::string marks;
    for (int i = 0; i < rows.FieldCount(); ++i) marks += i ? ",?" : "?";
    const std::string insert =
        "Insert into " + table + " (" + ColumnsOf(table) + ") values (" + marks + ")";
    for (const std::vector<sql::Value>& row : rows.Rows()) c.Execute(insert, row);
}

// The work tables of one run: the shop's own, emptied, filled and read in
// one write transaction (Keep commits it); or, for a run on a connection of
// its own off the window's thread (which may write only tables of its own),
// copies private to that connection that start with the shop's rows, whose
// rows as the run leaves them Keep hands back for the program's connection
// to write (KeepTables). A run that stops or fails leaves the shop's tables
// as they were either way: the transaction is undone, or the copies go.
class SheetTables {
  public:
    SheetTables(sql::Connection& c, bool own, std::initializer_list<const char*> tables) : c_(c) {
        if (!own) {
            tx_.emplace(c);
            return;
        }
        for (const char* table : tables) {
            const sql::Recordset rows = TableRows(c, table);
            copies_.push_back(std::make_unique<core::PrivateTable>(c, table));
            // a copy of its own starts empty; one that is the shop's table
            // under a transaction holds its rows already
            if (c.PrivateTablesKeepChanges()) InsertRows(c, table, rows);
        }
    }
    void Keep(std::vector<KeptTable>& kept) {
        if (tx_) {
            tx_->Commit();
            return;
        }
        for (const auto& copy : copies_)
            kept.push_back({copy->Name(), TableRows(c_, copy->Name())});
    }

  private:
    sql::Connection& c_;
    std::optional<sql::Transaction> tx_;
    std::vector<std::unique_ptr<core::PrivateTable>> copies_;
};

// ---- The fill's steps ----

// Which work tables a step writes: the sheet's table, and for report 3 the
// plain table beside it (the column the same figure goes into there).
struct Targets {
    const char* sheetColumn;
    const char* plainColumn = nullptr;  // DeptPurchaseSale's; none outside report 3
};

void InsertDepartments(sql::Connection& main, const std::string& query, bool withMargin,
                       bool plainToo) {
    sql::Recordset deps = main.Execute(query);
    for (; !deps.Eof(); deps.MoveNext()) {
        const sql::Value id = Id(IdOf(deps, "DepartmentID"));
        const std::string name = deps.Text("DepartmentName");
        const sql::Value types = Id(IdOf(deps, "Types"));
        // An empty margin counts as 0.
        const sql::Value margin = Amount(withMargin ? NumberOf(deps, "Margin") : 0);
        main.Execute("Insert into DepartmentNetPurchaseSale values(?,?,0,0,0,0,?,0,?,0)",
                     {id, name, margin, types});
        if (plainToo)
            main.Execute(
                "Insert into DeptPurchaseSale   (DepartmentID, DepartmentName, Purchase, Opening, "
                "Sales, Closing, NetSale, Percents, TPurchase, Types,Discount) "
                "values(?,?,0,0,0,0,0,0,0,?,0)",
                {id, name, types});
    }
}

void SetByName(sql::Connection& main, const Targets& t, double value, const std::string& name) {
    main.Execute(std::string("update DepartmentNetPurchaseSale Set  ") + t.sheetColumn +
                     "=? Where DepartmentName=?",
                 {Amount(value), name});
    if (t.plainColumn)
        main.Execute(std::string("update DeptPurchaseSale Set  ") + t.plainColumn +
                         "=? Where DepartmentName=?",
                     {Amount(value), name});
}

// The goods-received documents of one type per department name, rounded to
// whole units by the database.
std::string DocumentsQuery(int types, const DepartmentFilters& f) {
    const std::string base =
        types == 5 ? "SELECT     DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount FROM "
                     "DepartmentPurChase where types=5  "
                   : "SELECT     DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount FROM "
                     "DepartmentPurChase where types=" +
                         std::to_string(types) + " ";
    return base + f.DateFilter + f.SupplierFilter + f.DepartmentFilter +
           " GROUP BY DepartmentName ";
}

void FillDocuments(sql::Connection& main, int types, const DepartmentFilters& f, const Targets& t,
                   bool skipZero) {
    sql::Recordset rs = main.Execute(DocumentsQuery(types, f));
    for (; !rs.Eof(); rs.MoveNext()) {
        const double v = NumberOf(rs, "TotalAmount");
        if (skipZero && v == 0) continue;
        SetByName(main, t, v, rs.Text("DepartmentName"));
    }
}

// The purchase side that reports 9 and 10 and the percentage what-if share,
// inside the caller's transaction: the sheet's table emptied, the filter's
// departments (with their margins when asked), and their cash, credit and
// return documents.
void FillPurchasesByDepartment(sql::Connection& main, const DepartmentFilters& f, bool withMargin) {
    main.Execute("Delete from DepartmentNetPurchaseSale ");
    InsertDepartments(main,
                      "Select * from Department where  not departmentname='-' " +
                          f.DepartmentFilter + " Order by DepartmentName",
                      withMargin, false);
    FillDocuments(main, 1, f, {"CashSale"}, false);
    FillDocuments(main, 4, f, {"CreditSale"}, false);
    FillDocuments(main, 5, f, {"ReturnSale"}, false);
}

// The bills' profit per department name over the sale period: the lines'
// own Profit summed. The department view keeps one row per distinct line
// profit, so two lines of one department, day and type with equal profits
// are one row there, and its Profit column cannot be summed. The department
// list applies to the joined lines' department.
std::string LineProfitQuery(const DepartmentFilters& f) {
    return "Select DepartmentName, Sum(Profit) as Profit from " + DepartmentKeySums(f.DateFilter) +
           " Where not departmentName='-' " + f.DepartmentFilter + " GROUP BY DepartmentName ";
}

// The sale period's sums per department name, over the lines the
// department view covers.
std::string SalesQuery(const char* sums, const DepartmentFilters& f) {
    return std::string(" Select DepartmentName,") + sums + "  from " +
           DepartmentKeySums(f.DateFilter) + " Where    not departmentName='-' " +
           f.DepartmentFilter + " GROUP BY DepartmentName " + " ORDER BY DepartmentName ";
}

void Prune(sql::Connection& main) {
    main.Execute(
        "DELETE FROM DepartmentNetPurchaseSale  WHERE     (CashSale = 0) AND (CreditSale = 0) "
        "AND (CrBiills = 0) AND (ReturnSale = 0) ");
}

std::string SheetRowsQuery(const DepartmentFilters& f) {
    return "Select * from DepartmentNetPurchaseSale as DepartmentNetSale where 1=1 " +
           f.DepartmentFilter + " Order by DepartmentName";
}

// The cost of goods: opening + purchases + (negative) closing.
void CostOfGoods(sql::Connection& main, const DepartmentFilters& f) {
    sql::Recordset rs = main.Execute(
        "Select (CreditSale+CashSale+ReturnSale) as TPurchase,Departmentid,Types from "
        "DepartmentNetPurchaseSale as DepartmentNetSale where 1=1 " +
        f.DepartmentFilter + " Order by DepartmentName");
    for (; !rs.Eof(); rs.MoveNext())
        main.Execute("Update DepartmentNetPurchaseSale set TNetSale=? where Departmentid=?",
                     {Amount(NumberOf(rs, "TPurchase")), Id(IdOf(rs, "Departmentid"))});
}

// Each listed department's margin on its cost (PerDay), 0 where the cost is
// 0 or less.
void SheetMargins(sql::Connection& main, const DepartmentFilters& f) {
    sql::Recordset rs = main.Execute(SheetRowsQuery(f));
    for (; !rs.Eof(); rs.MoveNext())
        main.Execute("Update DepartmentNetPurchaseSale set PerDay=? where Departmentid=?",
                     {Amount(MarginPercent(NumberOf(rs, "CrBiills"), NumberOf(rs, "TNetSale"))),
                      Id(IdOf(rs, "Departmentid"))});
}

// Renames the rows of the departments of this shop to their group names (an
// empty name for a department without one), in the order of the group
// names.
void GroupNames(sql::Connection& main, const DepartmentFilters& f) {
    sql::Recordset deps =
        main.Execute("Select * from Department where Branchid=1 and not departmentname='-' " +
                     f.DepartmentFilter + " Order by departments");
    for (; !deps.Eof(); deps.MoveNext())
        main.Execute("update DepartmentNetPurchaseSale Set DepartmentName=? Where DepartmentName=?",
                     {sql::TrimWhite(deps.Text("Departments")), deps.Text("departmentname")});
}

// One line per group name and Types, the figures summed; the line's margin
// is the margin of its summed sale on its summed cost (not the sum of its
// departments' margins), 0 where that cost is 0 or less.
sql::Recordset GroupLines(sql::Connection& main) {
    sql::Recordset rs = main.Execute(
        "  SELECT     DepartmentName, SUM(CashSale) AS CashSale, SUM(CreditSale) AS CreditSale, "
        "SUM(CrBiills) AS CrBiills, SUM(ReturnSale) AS ReturnSale,  SUM(NetSale) AS NetSale, "
        "SUM(PerDay) AS PerDay, SUM(TNetSale) AS TNetSale, SUM(Discount) AS Discount, Types "
        "FROM         DepartmentNetPurchaseSale AS DepartmentNetSale WHERE     (1 = 1) GROUP BY "
        "DepartmentName, Types  ORDER BY Types, DepartmentName ");
    std::vector<std::string> names;
    for (int i = 0; i < rs.FieldCount(); ++i) names.push_back(rs.FieldName(i));
    sql::Recordset out(names);
    const int perDay = rs.FieldIndex("PerDay");
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<sql::Value> row(rs.Rows()[static_cast<size_t>(rs.AbsolutePosition())]);
        row[static_cast<size_t>(perDay)] =
            sql::Value(MarginPercent(NumberOf(rs, "CrBiills"), NumberOf(rs, "TNetSale")));
        out.AddRow(std::move(row));
    }
    return out;
}

void SetDateRange(core::ReportRun& run, const DepartmentBoxes& b) {
    if (!b.allDates)
        run.texts.push_back({"DateRange", rules::documents::ReportDateRange(b.from, b.to)});
}

// The sheet's note on where its opening stock comes from, true of the
// lines it prints (each a department group, or a department under its own
// name): last month's closing value where one replaced the opening
// documents, the period's opening documents elsewhere; none (the design's
// own) when every line's opening is last month's closing. A line whose
// departments differ names those that took last month's closing.
// fromClosing: the departments (by number) whose opening is last month's
// closing. Read after the group names are set.
std::string OpeningNote(sql::Connection& main, const std::set<long long>& fromClosing) {
    struct Line {
        std::vector<std::string> closing;  // its departments opened from last month's closing
        size_t departments = 0;
    };
    std::map<std::string, Line> lines;
    std::vector<std::string> order;
    sql::Recordset rs = main.Execute(
        "Select n.DepartmentID, n.DepartmentName as Line, d.DepartmentName from "
        "DepartmentNetPurchaseSale n left join Department d on d.DepartmentID = n.DepartmentID "
        "order by n.Types, n.DepartmentName, d.DepartmentName");
    for (; !rs.Eof(); rs.MoveNext()) {
        std::string name = sql::TrimBlanks(rs.Text("Line"));
        if (name.empty()) name = "(no group name)";
        auto [it, fresh] = lines.try_emplace(name);
        if (fresh) order.push_back(name);
        ++it->second.departments;
        if (fromClosing.count(IdOf(rs, "DepartmentID")))
            it->second.closing.push_back(sql::TrimBlanks(rs.Text("DepartmentName")));
    }
    std::string names;
    size_t whole = 0;
    for (const std::string& name : order) {
        const Line& l = lines[name];
        if (l.closing.empty()) continue;
        std::string one = name;
        if (l.closing.size() == l.departments) {
            ++whole;
        } else {
            std::string some;
            for (const std::string& d : l.closing) some += (some.empty() ? "" : ", ") + d;
            one += " (its department" + std::string(l.closing.size() > 1 ? "s " : " ") + some + ")";
        }
        names += (names.empty() ? "" : "; ") + one;
    }
    if (!order.empty() && whole == order.size()) return {};
    if (names.empty())
        return "Opening is the period's opening stock documents; closing stock counts negative.";
    return "Opening is last month's closing stock for " + names +
           ", the period's opening stock documents for the others; closing stock counts "
           "negative.";
}

// The days a department sheet's message names.
std::string SheetPeriodWords(const DepartmentBoxes& b) {
    return rules::documents::PeriodWords(b.from, b.to, b.allDates, "up to today");
}

// stockNote: the sheet's note on its stock columns; none keeps the design's
// own (report 3's, whose opening is last month's closing).
core::ReportRun SheetRun(const char* what, const char* title, const DepartmentBoxes& b,
                         bool shortForm, const std::string& stockNote = {}) {
    core::ReportRun run;
    run.what = what;
    run.design = kDepartmentSheetDesign;
    run.texts.push_back({"Title", title});
    SetDateRange(run, b);
    if (!stockNote.empty()) run.texts.push_back({"StockHeading", stockNote});
    if (shortForm) run.hidden = ShortFormObjects();
    return run;
}

}  // namespace

std::string DepartmentKeySums(const std::string& dateFilter) {
    return "(Select dbo.Department.DepartmentID, dbo.Department.DepartmentName, "
           "dbo.Department.Types as dTypes, k.Total, k.gTotal, k.Discount, k.Profit FROM (Select "
           "dbo.ITEMS.DepartmentID, Sum(dbo.BillDetail.gTotal) as Total, Sum(dbo.BillDetail.Total) "
           "as gTotal, Sum(dbo.BillDetail.Total - dbo.BillDetail.gTotal) as Discount, "
           "Sum(dbo.BillDetail.Profit) as Profit " +
           DepartmentKeyLines() + " " + dateFilter +
           " GROUP BY dbo.ITEMS.DepartmentID) as k INNER JOIN dbo.Department ON k.DepartmentID = "
           "dbo.Department.DepartmentID) as DepartmentLines";
}

std::string DepartmentKeyLines() {
    return "FROM dbo.BillDetail INNER JOIN dbo.ITEMS ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE "
           "WHERE (dbo.BillDetail.TYPES IN (0, 1, 2, 3, 4, 6))";
}

// ---- Shared pieces ----

std::string MonthKey(const QDate& day) {
    return day.toString("MMyyyy").toStdString();
}

std::string OpeningMonthKey(const QDate& from) {
    return MonthKey(from.addDays(-1));
}

double MarginPercent(double sale, double cost) {
    if (!(cost > 0)) return 0;
    return sql::RoundHalfEven((sale - cost) * 100 / cost, 2);
}

const std::vector<std::string>& ShortFormObjects() {
    static const std::vector<std::string> objects = {"OpeningBand", "ClosingBand", "CostBand",
                                                     "ProfitBand", "StockHeading"};
    return objects;
}

// A sheet over the posted bills read watching the posting lock: while
// another computer posts, clears or takes back the counters' bills, its run
// carries the notice that says so.
template <class Read>
DepartmentReport ReadOverBills(sql::Connection& main, Read read) {
    DepartmentReport out;
    std::string notice = day_closing::ReadWatchingPosting(main, [&] { out = read(); });
    if (!out.Refused()) out.run.notice = std::move(notice);
    return out;
}

// ---- The sheets' runs ----

// The sale query of reports 3 and 10, over the period's sale days: left in
// SqlText.
static std::string NetSaleQuery(const DepartmentBoxes& b, DepartmentFilters f) {
    f.DateFilter = SalePeriod(b);
    return SalesQuery("Sum(Total) as TotalAmount,Sum(Discount) as Discount", f);
}

// The margin report's: the gross sale.
static std::string GrossSaleQuery(const DepartmentBoxes& b, DepartmentFilters f) {
    f.DateFilter = SalePeriod(b);
    return SalesQuery("Sum(gTotal) as TotalAmount,sum(0) as Discount", f);
}

static core::ReportRun PurchaseSaleRun(const DepartmentBoxes& b, const DepartmentFilters& f,
                                       const std::string& stockNote) {
    core::ReportRun run = SheetRun("The department wise purchase and sale report",
                                   kPurchaseSaleTitle, b, !b.allItems, stockNote);
    run.empty = std::string("No department ") +
                (b.dashDepartments ? "whose name starts with \"-\" " : "of the list ") +
                "had goods received, opening or closing stock or sales " + SheetPeriodWords(b) +
                ": the department wise purchase and sale report has no line.";
    run.query = NetSaleQuery(b, f);  // left in SqlText
    return run;
}

static core::ReportRun ProfitRun(const DepartmentBoxes& b, const DepartmentFilters& f) {
    core::ReportRun run =
        SheetRun("The profit report", kProfitTitle, b, !b.allItems, kDocumentStockNote);
    run.empty = "No department of the list had goods received or sales " + SheetPeriodWords(b) +
                ": the profit report has no line.";
    run.query = NetSaleQuery(b, f);  // left in SqlText
    return run;
}

static core::ReportRun MarginRun(const DepartmentBoxes& b, const DepartmentFilters& f) {
    const bool rebuild = b.profitTable.empty();
    core::ReportRun run;
    run.what = "The margin report";
    run.empty = rebuild
                    ? "No department of the list had goods received or sales " +
                          SheetPeriodWords(b) + ": the margin report has no line."
                    : "The margin table as the last margin report left it holds no line "
                      "(\"Profit Table\" is filled, so the table is read as it stands): empty "
                      "\"Profit Table\" to build it for the period; the margin report has no line.";
    run.design = kMarginDesign;
    run.texts.push_back({"Title", kMarginTitle});
    SetDateRange(run, b);
    if (rebuild) run.query = GrossSaleQuery(b, f);  // left in SqlText
    return run;
}

// Report 3's refusals of the boxes and the shop, before any table is touched.
static std::string PurchaseSaleRefusal(sql::Connection& main, const DepartmentBoxes& b,
                                       DepartmentFilters& f) {
    if (std::string why = SetFilters(b, false, f); !why.empty()) return why;
    if (b.dashDepartments &&
        main.Execute("Select DepartmentID from Department where departmentname like '-%'").Eof())
        return kNoDashDepartment;
    return {};
}

// ---- Report 3 ----

// own: the work tables are copies of the connection's own (SheetTables).
static DepartmentReport PurchaseSaleSheetRead(sql::Connection& main, const DepartmentBoxes& b,
                                              DepartmentFilters& f, bool own = false) {
    DepartmentReport out;
    out.refusal = PurchaseSaleRefusal(main, b, f);
    if (!out.refusal.empty()) return out;

    SheetTables tables(main, own, {kTable, "DeptPurchaseSale"});
    main.Execute(" Delete from DepartmentNetPurchaseSale ");
    main.Execute(" Delete from DeptPurchaseSale ");
    // The departments of the sheet: with the untitled tick, those whose
    // name begins with "-" (the department list does not narrow them);
    // otherwise the listed ones, leaving out "-" and the names ending "..".
    InsertDepartments(main,
                      b.dashDepartments
                          ? std::string(" Select * from Department where    departmentname like "
                                        "'-%'  Order by DepartmentName ")
                          : " Select * from Department where  not (departmentname='-' or "
                            "departmentname like '%..' ) " +
                                f.DepartmentFilter + " Order by DepartmentName ",
                      false, true);
    FillDocuments(main, 1, f, {"CashSale", "Purchase"}, false);
    FillDocuments(main, 4, f, {"CreditSale", "Opening"}, true);
    // A closing value of the month before the period replaces the opening
    // documents.
    std::set<long long> openedFromClosing;
    {
        sql::Recordset rs = main.Execute(
            " SELECT     MonthClosing, Departmentid, DepartmentName, Amount as TotalAmount FROM  "
            "       ClosingTable Where MonthClosing=? and departmentid in (select Departmentid "
            "from Department  WHERE      DepartmentName not like '%.' )  order by Departmentid",
            {OpeningMonthKey(b.from)});
        for (; !rs.Eof(); rs.MoveNext()) {
            SetByName(main, {"CreditSale", "Opening"}, NumberOf(rs, "TotalAmount"),
                      rs.Text("DepartmentName"));
            openedFromClosing.insert(IdOf(rs, "Departmentid"));
        }
    }
    FillDocuments(main, 5, f, {"ReturnSale", "Closing"}, false);
    // Without closing documents (or with ones that sum to 0) the closing is
    // the to-date month's closing value, negative as the documents are.
    {
        sql::Recordset rs = main.Execute(
            " SELECT     MonthClosing, Departmentid, DepartmentName, Amount as ClosingStock FROM "
            "        ClosingTable Where MonthClosing=? and  departmentid in (select Departmentid "
            "from Department  WHERE      DepartmentName not like '%.') ",
            {MonthKey(b.to)});
        for (; !rs.Eof(); rs.MoveNext()) {
            const sql::Value closing = Amount(NumberOf(rs, "ClosingStock") * -1);
            const sql::Value id = Id(IdOf(rs, "Departmentid"));
            main.Execute(
                "Update  DepartmentNetPurchaseSale Set ReturnSale=? where  ReturnSale=0 and "
                "Departmentid=?",
                {closing, id});
            main.Execute(
                "Update  DeptPurchaseSale Set Closing=? where  Closing=0 and Departmentid=?",
                {closing, id});
        }
    }
    f.DateFilter = SalePeriod(b);
    const std::string saleQuery =
        SalesQuery("Sum(Total) as TotalAmount,Sum(Discount) as Discount", f);
    {
        sql::Recordset rs = main.Execute(saleQuery);
        for (; !rs.Eof(); rs.MoveNext()) {
            main.Execute("update DepartmentNetPurchaseSale Set CrBiills=? Where DepartmentName=?",
                         {Amount(NumberOf(rs, "TotalAmount")), rs.Text("DepartmentName")});
            main.Execute("update DeptPurchaseSale Set Sales=? Where DepartmentName=?",
                         {Amount(NumberOf(rs, "TotalAmount")), rs.Text("DepartmentName")});
        }
    }
    Prune(main);
    CostOfGoods(main, f);
    {
        sql::Recordset rs = main.Execute(
            "Select (Opening+Purchase+Closing) as TPurchase,Departmentid,Types from "
            "DeptPurchaseSale as DepartmentNetSale where 1=1 " +
            f.DepartmentFilter + " Order by DepartmentName");
        for (; !rs.Eof(); rs.MoveNext())
            main.Execute("Update DeptPurchaseSale set TPurchase=? where Departmentid=?",
                         {Amount(NumberOf(rs, "TPurchase")), Id(IdOf(rs, "Departmentid"))});
    }
    {
        sql::Recordset rs =
            main.Execute("Select * from DeptPurchaseSale as DepartmentNetSale where 1=1 " +
                         f.DepartmentFilter + " Order by DepartmentName");
        for (; !rs.Eof(); rs.MoveNext())
            main.Execute("Update DeptPurchaseSale set Percents=? where Departmentid=?",
                         {Amount(MarginPercent(NumberOf(rs, "Sales"), NumberOf(rs, "TPurchase"))),
                          Id(IdOf(rs, "Departmentid"))});
    }
    SheetMargins(main, f);
    GroupNames(main, f);
    const std::string stockNote = OpeningNote(main, openedFromClosing);
    out.rows = GroupLines(main);
    // The margins to write back: each department's own percentage, for the
    // rows whose (group) name ends with "-". Only the departments of the
    // department list had their percentage worked out; the others (listed
    // by the untitled tick) keep the margin they have.
    {
        sql::Recordset rs = main.Execute(
            "  SELECT     DepartmentID, PerDay as Margin FROM         DepartmentNetPurchaseSale  "
            "WHERE    DepartmentName like '%-' " +
            f.DepartmentFilter);
        for (; !rs.Eof(); rs.MoveNext())
            out.margins.push_back({IdOf(rs, "DepartmentID"), NumberOf(rs, "Margin")});
    }
    tables.Keep(out.tables);
    out.run = PurchaseSaleRun(b, f, stockNote);
    return out;
}

void WriteBackMargins(sql::Connection& main, const std::vector<MarginWrite>& margins) {
    sql::Transaction tx(main);
    for (const MarginWrite& m : margins)
        main.Execute("update Department set Margin=? where departmentid=?",
                     {Amount(m.margin), Id(m.departmentId)});
    tx.Commit();
}

// ---- Report 10 ----

static DepartmentReport ProfitSheetRead(sql::Connection& main, const DepartmentBoxes& b,
                                        DepartmentFilters& f, bool own = false) {
    DepartmentReport out;
    out.refusal = SetFilters(b, false, f);
    if (!out.refusal.empty()) return out;

    SheetTables tables(main, own, {kTable});
    FillPurchasesByDepartment(main, f, false);
    f.DateFilter = SalePeriod(b);
    const std::string saleQuery =
        SalesQuery("Sum(Total) as TotalAmount,Sum(Discount) as Discount", f);
    {
        std::map<std::string, double> profits;
        for (sql::Recordset rs = main.Execute(LineProfitQuery(f)); !rs.Eof(); rs.MoveNext())
            profits[rs.Text("DepartmentName")] = NumberOf(rs, "Profit");
        sql::Recordset rs = main.Execute(saleQuery);
        for (; !rs.Eof(); rs.MoveNext()) {
            const double sale = NumberOf(rs, "TotalAmount");
            const auto found = profits.find(rs.Text("DepartmentName"));
            const double profit = found == profits.end() ? 0 : found->second;
            main.Execute(
                "update DepartmentNetPurchaseSale Set TNetSale=?, CrBiills=? Where "
                "DepartmentName=?",
                {Amount(sale - profit), Amount(sale), rs.Text("DepartmentName")});
        }
    }
    Prune(main);
    SheetMargins(main, f);
    out.rows = main.Execute(SheetRowsQuery(f));
    tables.Keep(out.tables);
    out.run = ProfitRun(b, f);
    return out;
}

// ---- Report 9 ----

static DepartmentReport MarginSheetRead(sql::Connection& main, const DepartmentBoxes& b,
                                        DepartmentFilters& f, bool own = false) {
    DepartmentReport out;
    const bool rebuild = b.profitTable.empty();
    if (rebuild) {
        out.refusal = SetFilters(b, true, f);
        if (!out.refusal.empty()) return out;
    }

    SheetTables tables(main, own, {kTable});
    if (rebuild) {
        FillPurchasesByDepartment(main, f, true);
        f.DateFilter = SalePeriod(b);
        {
            // The gross sale.
            out.run.query = SalesQuery("Sum(gTotal) as TotalAmount,sum(0) as Discount", f);
            sql::Recordset rs = main.Execute(out.run.query);
            for (; !rs.Eof(); rs.MoveNext())
                main.Execute(
                    "update DepartmentNetPurchaseSale Set Discount=?  , CrBiills=? Where "
                    "DepartmentName=?",
                    {Amount(NumberOf(rs, "Discount")), Amount(NumberOf(rs, "TotalAmount")),
                     rs.Text("DepartmentName")});
        }
        Prune(main);
        {
            std::string ids;
            for (const int id : kMarginLeftOutDepartments)
                ids += (ids.empty() ? "" : ",") + std::to_string(id);
            main.Execute("delete from DepartmentNetPurchaseSale where departmentid in(" + ids +
                         ")");
        }
        // Each department's target cost: the cost its target margin leads
        // back to from its sale.
        sql::Recordset rs = main.Execute(SheetRowsQuery(f));
        for (; !rs.Eof(); rs.MoveNext()) {
            const long long id = IdOf(rs, "Departmentid");
            const double sale = NumberOf(rs, "CrBiills");
            sql::Recordset m =
                main.Execute("Select Margin from Department where departmentid=?", {Id(id)});
            const double margin = m.Eof() ? 0 : NumberOf(m, "Margin");
            const std::optional<double> cost = core::Percent(sale, margin);
            if (!cost) {
                out.refusal = "The margin report stops at the department " +
                              rs.Text("DepartmentName") + " (" + std::to_string(id) +
                              "): its target margin of " + sql::FormatNumber(margin) +
                              " % leaves no cost that reaches its sale of " +
                              sql::FormatNumber(sale) +
                              ". Give the department a margin above -100 % and print again.";
                return out;  // the run's tables are left as they were
            }
            main.Execute("Update DepartmentNetPurchaseSale set TNetSale=? where Departmentid=?",
                         {Amount(*cost), Id(id)});
        }
    }
    GroupNames(main, f);
    out.rows = GroupLines(main);
    tables.Keep(out.tables);
    out.run = MarginRun(b, f);
    return out;
}

// ---- The percentage what-if ----

CostAndProfit CalculateCost(double sale, double margin) {
    CostAndProfit out;
    out.cost = core::Percent(sale, margin);
    if (out.cost) out.profit = sql::DecimalValue(sale - *out.cost);
    return out;
}

double Raised(double total, double percent) {
    return sql::DecimalValue(total + percent * total / 100);
}

// The what-if's fill: the table rebuilt as report 10 begins it, the sales
// and costs set, then the two totals read from it. In one write transaction
// on the shop's table, or on a copy private to `main` (own) whose rows come
// back in the totals' tables.
static PercentTotals PercentageRead(sql::Connection& main, const DepartmentBoxes& b,
                                    DepartmentFilters& f, bool own = false) {
    PercentTotals out;
    out.refusal = SetFilters(b, false, f);
    if (!out.refusal.empty()) return out;

    SheetTables tables(main, own, {kTable});
    FillPurchasesByDepartment(main, f, false);
    f.DateFilter = SalePeriod(b);
    out.saleQuery = SalesQuery("Sum(Total) as TotalAmount,Sum(Discount) as Discount", f);
    {
        sql::Recordset rs = main.Execute(out.saleQuery);
        for (; !rs.Eof(); rs.MoveNext())
            main.Execute("update DepartmentNetPurchaseSale Set CrBiills=? Where DepartmentName=?",
                         {Amount(NumberOf(rs, "TotalAmount")), rs.Text("DepartmentName")});
    }
    Prune(main);
    CostOfGoods(main, f);
    SheetMargins(main, f);
    sql::Recordset totals = main.Execute(
        "Select sum(CashSale) as CashSale,sum(CrBiills) as CrBiills from "
        "DepartmentNetPurchaseSale as DepartmentNetSale ");
    // An emptied table is kept too: it is what the period leaves.
    tables.Keep(out.tables);
    if (totals.Eof() || totals.IsNull("CashSale") || totals.IsNull("CrBiills")) {
        out.refusal =
            "No department has a purchase, an opening or closing stock or a sale in the period: "
            "there are no totals to raise.";
        return out;
    }
    out.purchases = NumberOf(totals, "CashSale");
    out.sales = NumberOf(totals, "CrBiills");
    return out;
}

PercentTotals CalculatePercentage(sql::Connection& main, const DepartmentBoxes& b,
                                  DepartmentFilters& f) {
    return PercentageRead(main, b, f);
}

PercentTotals MakePercentage(sql::Connection& c, const DepartmentBoxes& b, DepartmentFilters& f,
                             const sql::RunWatch& watch, bool ownTables) {
    sql::WatchedConnection watched(c, watch);
    return PercentageRead(watched, b, f, ownTables);
}

DepartmentReport PercentageReport(sql::Connection& main, const DepartmentBoxes& b,
                                  const DepartmentFilters& f, double purchasePercent,
                                  double salePercent) {
    DepartmentReport out;
    out.run = SheetRun("The percentage report", kPercentageTitle, b, false, kDocumentStockNote);
    out.run.empty =
        "No department line is in the table that \"Calculate Percentage\" fills: press "
        "\"Calculate Percentage\" for the period first; the percentage report has nothing to "
        "list.";
    const std::string rowsQuery = SheetRowsQuery(f);
    sql::Transaction tx(main);
    {
        sql::Recordset rs = main.Execute(rowsQuery);
        for (; !rs.Eof(); rs.MoveNext())
            main.Execute(
                "update DepartmentNetPurchaseSale Set CashSale=?,CRBiills=? Where Departmentid=?",
                {Amount(Raised(NumberOf(rs, "CashSale"), purchasePercent)),
                 Amount(Raised(NumberOf(rs, "CrBiills"), salePercent)),
                 Id(IdOf(rs, "Departmentid"))});
    }
    out.rows = main.Execute(rowsQuery);
    tx.Commit();
    return out;
}

DepartmentReport PurchaseSaleSheet(sql::Connection& main, const DepartmentBoxes& b,
                                   DepartmentFilters& f) {
    return ReadOverBills(main, [&] { return PurchaseSaleSheetRead(main, b, f); });
}

DepartmentReport ProfitSheet(sql::Connection& main, const DepartmentBoxes& b,
                             DepartmentFilters& f) {
    return ReadOverBills(main, [&] { return ProfitSheetRead(main, b, f); });
}

// The margin report reads the bills when it rebuilds its table; a table
// reused as it stands holds what an earlier run read.
DepartmentReport MarginSheet(sql::Connection& main, const DepartmentBoxes& b,
                             DepartmentFilters& f) {
    if (!b.profitTable.empty()) return MarginSheetRead(main, b, f);
    return ReadOverBills(main, [&] { return MarginSheetRead(main, b, f); });
}

DepartmentReport PlanSheet(DepartmentSheet which, sql::Connection& main, const DepartmentBoxes& b,
                           DepartmentFilters& f) {
    DepartmentReport out;
    switch (which) {
        case DepartmentSheet::PurchaseSale:
            out.refusal = PurchaseSaleRefusal(main, b, f);
            if (!out.Refused()) out.run = PurchaseSaleRun(b, f, {});
            break;
        case DepartmentSheet::Profit:
            out.refusal = SetFilters(b, false, f);
            if (!out.Refused()) out.run = ProfitRun(b, f);
            break;
        case DepartmentSheet::Margin:
            if (b.profitTable.empty()) out.refusal = SetFilters(b, true, f);
            if (!out.Refused()) out.run = MarginRun(b, f);
            break;
    }
    return out;
}

bool SheetReadsBills(DepartmentSheet which, const DepartmentBoxes& b) {
    return which != DepartmentSheet::Margin || b.profitTable.empty();
}

DepartmentReport MakeSheet(DepartmentSheet which, sql::Connection& c, const DepartmentBoxes& b,
                           DepartmentFilters& f, const sql::RunWatch& watch, bool ownTables) {
    sql::WatchedConnection watched(c, watch);
    switch (which) {
        case DepartmentSheet::PurchaseSale:
            return PurchaseSaleSheetRead(watched, b, f, ownTables);
        case DepartmentSheet::Profit:
            return ProfitSheetRead(watched, b, f, ownTables);
        case DepartmentSheet::Margin:
            return MarginSheetRead(watched, b, f, ownTables);
    }
    return {};
}

void KeepTables(sql::Connection& main, const std::vector<KeptTable>& tables) {
    if (tables.empty()) return;
    sql::Transaction tx(main);
    for (const KeptTable& t : tables) {
        main.Execute("Delete from " + t.name);
        InsertRows(main, t.name, t.rows);
    }
    tx.Commit();
}

}  // namespace rules::reports
