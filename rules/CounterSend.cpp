/*
 * Refreshes each listed counter's till database from the back office, copies items into stock
 * databases, and builds the per-counter report. SendItemList counts the selection once, then runs
 * RunCounterLoop, which walks the counters through core::WalkCounters and calls SendToTill for
 * each reachable till inside its transaction. SendToTill streams the selected items, prices pack
 * items through one PackBook shared by every counter, and writes rows through ItemWriter batches
 * before it replaces departments, users and the auxiliary tables and views. After the walk, the
 * pack prices go back to the back office in their own transaction, but only when at least one
 * counter was updated. CopyToStock uses the same loop with one insert per row, and
 * CounterReport::Text turns the outcomes into the closing message.
 */
#include "rules/CounterSend.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/Connections.h"
#include "core/CounterWalk.h"
#include "core/Errors.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/ItemRecord.h"
#include "rules/TillViews.h"

namespace rules::items {

// Text puts this first only when FullSuccess holds, and the leading blank is part of the line.
const char* const kSuccessText = " Sucessfully Updated Items";

// The drop runs only when the view exists, so the create that follows never meets an old view;
// SendToTill sends this pair last among its drop/create pairs.
const char* const kDropBillLinesView =
    " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[v_BillDetail]') and "
    "OBJECTPROPERTY(id, N'IsView') = 1) Drop view v_BillDetail ";
const char* const kCreateBillLinesView =
    "  CREATE VIEW [dbo].[v_BillDetail]  AS SELECT     dbo.ITEMS.LongDescription, "
    "dbo.BillDetail.* FROM         dbo.BillDetail INNER JOIN                       dbo.ITEMS ON "
    "dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE   ";

namespace {

using sql::Value;

// ---- the texts sent to a till ----

const char* const kDropMasters =
    " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Masters]') and "
    "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[Masters] ";
// The Masters table is rebuilt on each refresh and then holds exactly the one row inserted after
// it.
const char* const kCreateMasters =
    " CREATE TABLE [dbo].[Masters] (  [ServerName] [varchar] (100) COLLATE "
    "SQL_Latin1_General_CP1_CI_AS NOT NULL ,    [ServerDatabase] [varchar] (100) COLLATE "
    "SQL_Latin1_General_CP1_CI_AS NOT NULL  ) ON [PRIMARY] ";
const char* const kDropVBillDetail =
    " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[VBillDetail]') and "
    "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[VBillDetail] ";
const char* const kCreateVBillDetail =
    " CREATE VIEW dbo.VBillDetail AS  SELECT     TOP 100 PERCENT dbo.BillDetail.BarCode, "
    "dbo.ITEMS.Description, dbo.BillDetail.Qty, dbo.BillDetail.Price, dbo.BillDetail.Total, "
    "dbo.ITEMS.BARCODE AS BARCODES, dbo.BillDetail.Cost, dbo.BillDetail.CPrice, "
    "dbo.BillDetail.BillNo, dbo.BillDetail.BillDate, dbo.BillDetail.TYPES, "
    "dbo.BillDetail.CounterId, dbo.BillDetail.iDiscount, dbo.BillDetail.GTotal, "
    "dbo.ITEMS.DepartmentID FROM         dbo.BillDetail INNER JOIN dbo.ITEMS ON "
    "dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE ORDER BY dbo.BillDetail.BarCode ";
const char* const kDropTempBill2 =
    " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[TempBill2]') and "
    "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[TempBill2] ";
// Total is a computed column: Qty 2, Price 1.25 and Less 0.5 give round(2.5, 2) - 0.5 = 2.00.
const char* const kCreateTempBill2 =
    " CREATE TABLE [dbo].[TempBill2]([BarCode] [bigint] NULL, [Description] [nvarchar](80) "
    "COLLATE SQL_Latin1_General_CP1_CI_AS NULL, [Qty] [numeric](19,3) NULL, [Price] "
    "[numeric](18, 2) NULL, [Less] [numeric](18, 2) NULL, [Total] AS (round(([qty] * "
    "[price]), 2) - [less]), [DeptID] [bigint] NULL) ON [PRIMARY] ";
const char* const kDropDepartmentList =
    " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[DepartmentList]') "
    "and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[DepartmentList] ";
const char* const kCreateDepartmentList =
    " CREATE TABLE [dbo].[DepartmentList] ( [DeptID] [bigint] NULL ,[DepartmentName] [varchar] "
    "(50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,[Types] [int] NULL ) ON [PRIMARY] ";
// Only CopyToStock uses this, with one barcode bound per row.
const char* const kDeleteItem = "Delete from Items Where BarCode=?";
const char* const kInsertItemColumns =
    " INSERT INTO ITEMS  (ItemCode, BARCODE, UAN, Description,Price,Cost,CRate,iDiscount,"
    "Departmentid,DisRange,LongDescription)  VALUES ";
// This must match the 11 columns named in kInsertItemColumns, the 11 placeholders per row in
// InsertText and the 11 slots SendToTill fills.
constexpr int kItemColumns = 11;

// Writes the till's item rows: each barcode's old row goes and the new one
// comes, many rows to a statement (one kept statement for every full batch),
// which spares the per-statement cost of the database layer on a whole
// catalogue.
class ItemWriter {
  public:
    // A full batch binds 64 keys to the delete and 64 * 11 = 704 values to the insert.
    static constexpr int kBatch = 64;

    // RowDone flushes at kBatch rows, so rows_ never outgrows this reserve, and a slot pointer
    // from NextRow stays valid while the caller fills it.
    explicit ItemWriter(sql::Connection& till) : till_(till) {
        keys_.reserve(kBatch);
        rows_.reserve(kBatch * kItemColumns);
    }
    // The slot of the next row, filled in place, then RowDone().
    Value* NextRow() {
        // The caller must fill all 11 slots and call RowDone before the next NextRow, because
        // RowDone reads the key from the last row.
        rows_.resize(rows_.size() + kItemColumns);
        return &rows_[rows_.size() - kItemColumns];
    }
    void RowDone() {
        // Slot 1 is the barcode, the same value SendToTill puts in item[1].
        keys_.push_back(rows_[rows_.size() - kItemColumns + 1]);
        if (static_cast<int>(keys_.size()) == kBatch) Flush();
    }
    void Flush() {
        // After an empty stream, or one where every row was a skipped pack, the final Flush sends
        // no statement.
        if (keys_.empty()) return;
        const int n = static_cast<int>(keys_.size());
        // The batch's old rows are deleted before the new ones are inserted, so each barcode ends
        // with only the row just written.
        till_.Execute(DeleteText(n), keys_);
        till_.Execute(InsertText(n), rows_);
        keys_.clear();
        rows_.clear();
    }

  private:
    // For n = 3 this returns "Delete from Items Where BarCode in (?,?,?)".
    static std::string DeleteText(int n) {
        std::string t = "Delete from Items Where BarCode in (?";
        for (int i = 1; i < n; ++i) t += ",?";
        return t + ")";
    }
    // For n = 2 this returns the column list followed by two groups of 11 placeholders separated
    // by a comma.
    static std::string InsertText(int n) {
        std::string t = kInsertItemColumns;
        for (int i = 0; i < n; ++i) t += i ? ",(?,?,?,?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?,?,?,?)";
        return t;
    }

    sql::Connection& till_;
    std::vector<Value> keys_;
    std::vector<Value> rows_;
};

const char* const kInsertUser =
    "INSERT INTO UserMaster  (UserId, UserName, UserPassword, POS,Floats, Sale,Admin,Inventory)  "
    "VALUES  (?,?,?,?,?,?,?,?)";

// ---- pack items ----

// What a pack item's description gives: base barcode, divisor and name.
struct PackForm {
    // This is read from the description's first word, so it holds a barcode as a number.
    double base = 0;
    double divisor = 0;
    std::string name;
};

// A description that cannot be a pack's: one whose first character could not
// begin a number (most of the catalogue; spares reading it as text).
bool MayBePack(const Value& description) {
    // A null description is never a pack, and a value that is not text is passed on to PackFormOf
    // through its Text().
    if (description.IsNull()) return false;
    if (!description.IsText()) return true;
    const std::string_view v = description.StringView();
    // "12345 6 Box" passes this test and goes on to PackFormOf, while "Soap" is rejected here.
    return !v.empty() && (std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-' ||
                          v[0] == '+' || v[0] == '.');
}

// The text is split at its first two blanks: "12345 6 Box of six" gives base 12345, divisor 6 and
// the trimmed name "Box of six".
std::optional<PackForm> PackFormOf(const std::string& description) {
    // The shape alone: a divisor of 0 is reported below, not sent.
    if (!core::HasPackShape(description)) return std::nullopt;
    const size_t first = description.find(' ');
    const size_t second = description.find(' ', first + 1);
    PackForm f;
    f.base = sql::LeadingNumber(description.substr(0, first));
    f.divisor = sql::LeadingNumber(description.substr(first + 1, second - first - 1));
    f.name = sql::TrimBlanks(description.substr(second + 1));
    return f;
}

// A pack's price and cost from its base item on the back office, worked out
// once per run: every till and the back office get the same values.
struct PackValues {
    bool usable = false;
    std::string name;
    double price = 0, cost = 0;
};

// This keeps one entry per pack barcode for the whole run, so the back office is queried once per
// pack however many counters take it. A pack that cannot be used is listed in skipped_ only once.
class PackBook {
  public:
    explicit PackBook(sql::Connection& main) : main_(main) {}

    // The returned reference points into a std::map node, so it stays valid while later calls add
    // entries; SendToTill keeps it as a pointer during the row.
    const PackValues& For(long long barcode, const std::string& description, const PackForm& form) {
        auto it = book_.find(barcode);
        if (it != book_.end()) return it->second;
        PackValues v;
        v.name = form.name;
        std::string reason;
        // With a divisor of 0 no query is made, and the pack is recorded as unusable.
        if (form.divisor == 0) {
            reason = "its divisor is 0";
        } else {
            // The database's own ROUND on the stored values, as the day
            // closing works them out.
            sql::Recordset rs = main_.Execute(
                "select round(GPrice/? ,0), round(Cost/? ,2) from Items where barcode=?",
                {Value(form.divisor), Value(form.divisor), Value(form.base)});
            // With divisor 6, a base GPrice of 600 and a Cost of 512.5 give price 100 and cost
            // 85.42, because the price is rounded to 0 places and the cost to 2.
            if (rs.Eof())
                reason = "its base item " + sql::FormatNumber(form.base) + " is missing";
            else if (rs.Field(0).IsNull() || rs.Field(1).IsNull())
                reason = "its base item " + sql::FormatNumber(form.base) + " has no price or cost";
            else {
                v.usable = true;
                v.price = rs.Field(0).Number();
                v.cost = rs.Field(1).Number();
            }
        }
        // Both outcomes are cached, so a pack that cannot be used is neither queried again nor
        // listed twice.
        if (!v.usable) skipped_.push_back({barcode, description, reason});
        return book_.emplace(barcode, v).first->second;
    }

    const std::map<long long, PackValues>& Book() const { return book_; }
    const std::vector<SkippedPack>& Skipped() const { return skipped_; }

  private:
    sql::Connection& main_;
    std::map<long long, PackValues> book_;
    std::vector<SkippedPack> skipped_;
};

// ---- the item selection ----

// The where clause of the rows sent: the mode's items, every pack item and
// every rate-list item.
std::string SelectionWhere(const std::string& w) {
    // AND binds tighter than OR, so with w = " and Year(ItemDate)=..." this selects (the mode's
    // items) or packs or LessTable items. With an empty w, 1=1 stands alone and every row is
    // selected.
    return " where( 1=1 " + w +
           " or itemcode='Packing') or barcode in (select barcode from LessTable) ";
}

long long CountSelection(sql::Connection& main, const std::string& w) {
    sql::Recordset rs =
        main.Execute("Select count(BarCode) as MaxR from itemv" + SelectionWhere(w));
    // An empty result counts as 0 rows.
    return rs.Eof() ? 0 : rs.Field(0).Int();
}

// Bar values that never pass the maximum, whatever comes.
class Bar {
  public:
    // The maximum is at least 1, so an empty selection still shows a bar that has a valid range.
    Bar(const SendProgress& p, long long maximum) : p_(p), max_(std::max<long long>(maximum, 1)) {
        if (p_.CounterStarted) p_.CounterStarted(max_);
    }
    void Row(long long barcode) {
        // If more rows arrive than were counted, the value stays at the maximum.
        value_ = std::min(value_ + 1, max_);
        if (p_.RowSent) p_.RowSent(value_, barcode);
    }

  private:
    const SendProgress& p_;
    long long max_;
    long long value_ = 0;
};

// Each callback is optional, so an empty SendProgress makes these calls do nothing.
void Ended(const SendProgress& p) {
    if (p.CounterEnded) p.CounterEnded();
}

// The number a field holds, for a column that takes a number (null as 0).
Value NumberOf(const Value& v) {
    return Value(v.Number());
}

// A field sent as text (null as the empty text).
Value TextOf(const Value& v) {
    return v.IsText() ? v : Value(v.Text());
}

// Thrown by a counter's work when Stop is asked between two of its pieces:
// the walk rolls the counter's transaction back.
struct CounterStopped : std::runtime_error {
    // RunCounterLoop catches this to mark the counter as Stopped and then rethrows it.
    CounterStopped() : std::runtime_error("Stop was pressed") {}
};

// The till side of the refresh for one counter, inside its transaction.
void SendToTill(const core::CounterAccess& s, sql::Connection& main, sql::Connection& till,
                const std::string& w, long long selected, PackBook& packs,
                const SendProgress& progress, CounterOutcome& o) {
    till.Execute(" delete from newitems ");
    till.Execute(kDropMasters);
    till.Execute(kCreateMasters);
    // This single Masters row gives the till the back office's server and database names from s.
    till.Execute(" insert into Masters values(?,?)", {Value(s.DbServerName), Value(s.DbName)});

    Bar bar(progress, selected);
    {
        auto rows = main.Stream(
            "select ItemCode, BARCODE, UAN, Description,GPrice as Price,CRate,Cost,"
            "LongDescription,iDiscount,Departmentid,Less as DisRange from itemv" +
            SelectionWhere(w) + " Order by Barcode");
        ItemWriter writer(till);
        while (rows->Next()) {
            // This check runs before each row, so a Stop ends the counter's turn between rows, and
            // the till keeps what it had.
            StopBetween(progress.StopAsked);
            const Value& barcode = rows->Field(1);
            // The barcode as an integer is the PackBook key and the number the bar reports.
            const long long number = barcode.Int();
            const Value& description = rows->Field(3);
            const PackValues* pack = nullptr;
            if (MayBePack(description)) {
                const std::string text = description.Text();
                if (auto form = PackFormOf(text)) {
                    pack = &packs.For(number, text, *form);
                    // A pack whose price cannot be worked out keeps what
                    // the till has for it.
                    if (!pack->usable) continue;
                }
            }
            Value* item = writer.NextRow();
            // A pack row gets the kMarkPack item code and the pack's name, price and cost, while
            // item[10] keeps the full description as LongDescription.
            item[0] = pack ? Value(kMarkPack) : TextOf(rows->Field(0));
            item[1] = barcode;
            item[2] = TextOf(rows->Field(2));
            item[3] = pack ? Value(pack->name) : TextOf(description);
            // Field 4 is GPrice read as Price. Cost is field 6 and CRate is field 5, because the
            // select and the insert list these columns in different orders.
            item[4] = pack ? Value(pack->price) : rows->Field(4);
            item[5] = pack ? Value(pack->cost) : rows->Field(6);
            item[6] = rows->Field(5);
            item[7] = rows->Field(8);
            item[8] = rows->Field(9);
            // DisRange is read from the Less column, and a null becomes 0.
            item[9] = NumberOf(rows->Field(10));
            item[10] = TextOf(description);
            writer.RowDone();
            // Skipped packs are not counted, so items is the number of rows actually written.
            ++o.items;
            bar.Row(number);
        }
        // This sends the last partial batch before the stream's block closes and before the other
        // till statements run.
        writer.Flush();
    }

    till.Execute("delete from newitems where price=0");

    till.Execute(" Delete from Department ");
    {
        // Each CrUsers row becomes a Department row ending in 0, 0 and is counted as a customer.
        sql::Recordset rs = main.Execute(" SELECT   *  FROM      CrUsers  ");
        for (; !rs.Eof(); rs.MoveNext()) {
            till.Execute("Insert into Department   Values(?,?,0,0)",
                         {rs.Field("DepartmentID"), Value(rs.Field("DepartmentName").Text())});
            ++o.customers;
        }
    }

    // This runs after every item row is in, so it reaches the rows of this refresh too.
    till.Execute("update items set idiscount=0 where price<=0");

    till.Execute(" Delete from Usermaster ");
    {
        // Passwords go to the till as the back office keeps them: the sale
        // program checks its cashiers against them (see docs/security.md).
        sql::Recordset rs = main.Execute(" Select * from UserMaster ");
        for (; !rs.Eof(); rs.MoveNext()) {
            till.Execute(kInsertUser,
                         {rs.Field("UserId"), rs.Field("UserName"), rs.Field("UserPassword"),
                          rs.Field("POS"), rs.Field("Floats"), rs.Field("Sale"), rs.Field("Admin"),
                          rs.Field("Inventory")});
            ++o.users;
        }
    }

    // Each drop is immediately followed by its create, so every object is rebuilt from nothing on
    // each refresh.
    for (const char* text :
         {kDropVBillDetail, kCreateVBillDetail, kDropTempBill2, kCreateTempBill2,
          kDropDepartmentList, kCreateDepartmentList, kDropBillLinesView, kCreateBillLinesView})
        till.Execute(text);

    till.Execute(" Delete from DepartmentList ");
    {
        // Only branch 1's departments with types above 0 reach DepartmentList.
        sql::Recordset rs = main.Execute(
            " SELECT     DepartmentID, DepartmentName, Types FROM         Department  WHERE     "
            "(BranchID = 1) and types >0 ");
        for (; !rs.Eof(); rs.MoveNext()) {
            till.Execute(
                " INSERT INTO DepartmentList    (DeptID, DepartmentName, Types)   VALUES     "
                "(?,?,?)",
                {rs.Field(0), Value(rs.Field(1).Text()), rs.Field(2)});
            ++o.departments;
        }
    }
}

// For example, this gives "12 items, 3 customers, 2 users, 4 departments".
std::string CountsText(const CounterOutcome& o) {
    std::ostringstream t;
    t << o.items << " items, " << o.customers << " customers, " << o.users << " users, "
      << o.departments << " departments";
    return t.str();
}

// What the department discount changed on one side.
std::string DiscountedText(long long items) {
    if (items == 0) return "no item needed a change.";
    if (items == 1) return "1 item took its department's discount.";
    return std::to_string(items) + " items took their department's discount.";
}

}  // namespace

// Month and day are written without padding, so month 3 and day 7 give "Month(ItemDate)=3"
// followed by "day(itemdate)=7" in mode '1' or "day(itemdate)<=7" in mode '2'.
std::string RefreshCondition(const std::string& modeText, const QDate& today) {
    // Empty mode text becomes a blank, so it gives no condition and every item is selected.
    const char mode = modeText.empty() ? ' ' : modeText[0];
    if (mode != '1' && mode != '2') return {};
    const std::string y = std::to_string(today.year());
    const std::string m = std::to_string(today.month());
    const std::string d = std::to_string(today.day());
    return " and Year(ItemDate)=" + y + " and Month(ItemDate)=" + m +
           (mode == '1' ? " and day(itemdate)=" : " and day(itemdate)<=") + d;
}

// all_of is true over no counters, so a report with no counters, no stop, no skipped pack and no
// error counts as a full success.
bool CounterReport::FullSuccess() const {
    if (stopped || !skippedPacks.empty() || !backOfficeError.empty()) return false;
    return std::all_of(counters.begin(), counters.end(), [](const CounterOutcome& o) {
        return o.state == CounterOutcome::State::Updated;
    });
}

std::string CounterReport::Text() const {
    std::ostringstream t;
    // In a discount run, the back-office line is always written, and the success line is written
    // only on a full success.
    if (departmentDiscount) {
        // The discount's own counts, on every side it reached.
        if (FullSuccess()) t << kSuccessText << "\n\n";
        t << "Back office: " << DiscountedText(backOfficeDiscounted) << "\n";
    } else if (FullSuccess()) {
        // The shop's own success line, then what each counter took.
        t << kSuccessText << "\n\n";
    }
    for (const CounterOutcome& o : counters) {
        t << "Counter " << o.counter << " (" << o.host << "): ";
        switch (o.state) {
            case CounterOutcome::State::Updated:
                if (departmentDiscount)
                    t << "updated, " << DiscountedText(o.discounted);
                else
                    t << "updated, " << CountsText(o) << ".";
                break;
            case CounterOutcome::State::NotReached:
                t << "not reached: " << o.reason;
                break;
            case CounterOutcome::State::Failed:
                t << "failed, nothing was changed there: " << o.reason;
                break;
            case CounterOutcome::State::Stopped:
                t << "Stop was pressed during its turn: nothing was changed there, it keeps "
                     "what it had.";
                break;
        }
        t << "\n";
    }
    if (stopped) {
        // An empty rest means no counter was left unvisited, so the stop came during the last
        // counter's turn.
        const std::string rest = sql::TrimBlanksAndTabs(notVisited);
        if (!rest.empty())
            t << "Stop was pressed: the rest of the counter list, \"" << rest
              << "\", was not visited; those counters keep what they had.\n";
        else
            t << "Stop was pressed during the last counter's turn.\n";
    }
    if (counters.empty()) t << "No counter was worked on.\n";
    if (!skippedPacks.empty()) {
        t << "\nPack items not sent and not changed (the counters keep what they had):\n";
        for (const SkippedPack& p : skippedPacks)
            t << "  " << p.barcode << " \"" << p.description << "\": " << p.reason << "\n";
    }
    if (!backOfficeError.empty())
        t << "\nThe back office's pack prices could not be written: " << backOfficeError << "\n";
    // Trailing newlines are removed so the message ends on its last line of text.
    std::string text = t.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// An empty function never stops the work.
void StopBetween(const std::function<bool()>& stopAsked) {
    if (stopAsked && stopAsked()) throw CounterStopped();
}

// current is shared: the work lambda resets and fills it for a counter, and on Done, Visited
// copies its counts into the reported outcome.
void RunCounterLoop(core::CounterAccess& s, const std::string& counterList, core::ZeroHost zero,
                    const CounterOpener& open,
                    const std::function<void(sql::Connection&, CounterOutcome&)>& work,
                    CounterReport& report, const std::function<bool()>& stopAsked) {
    CounterOutcome current;
    bool stoppedInTurn = false;
    core::WalkHooks hooks;
    hooks.StopAsked = stopAsked;
    hooks.Visited = [&](const core::CounterVisit& v) {
        CounterOutcome o = current;
        o.counter = v.counter;
        o.host = v.host;
        switch (v.state) {
            case core::CounterVisit::State::Done:
                o.state = CounterOutcome::State::Updated;
                break;
            case core::CounterVisit::State::Failed:
                // what the work counted was rolled back with it
                o = CounterOutcome{
                    v.counter, v.host,
                    stoppedInTurn ? CounterOutcome::State::Stopped : CounterOutcome::State::Failed,
                    stoppedInTurn ? std::string() : v.reason};
                break;
            case core::CounterVisit::State::NotReached:
            case core::CounterVisit::State::NotADigit:
                o = CounterOutcome{v.counter, v.host, CounterOutcome::State::NotReached, v.reason};
                break;
        }
        report.counters.push_back(o);
    };
    core::WalkOptions options;
    options.zero = zero;
    const core::WalkResult walk = core::WalkCounters(
        s, counterList, options, open,
        [&](sql::Connection& till, const core::CounterVisit& v) {
            // This resets current so that one counter's counts never carry over into the next.
            current = CounterOutcome{};
            current.counter = v.counter;
            current.host = v.host;
            try {
                work(till, current);
            } catch (const CounterStopped&) {
                stoppedInTurn = true;
                throw;  // the walk rolls the counter back
            }
        },
        hooks);
    if (walk.cancelled || stoppedInTurn) {
        report.stopped = true;
        // This skips as many characters as there were visits: with list "1235" and three visits
        // recorded, notVisited is "5".
        report.notVisited = counterList.substr(std::min(walk.visits.size(), counterList.size()));
    }
}

CounterReport SendItemList(sql::Connection& main, core::CounterAccess& s,
                           const std::string& counterList, const std::string& modeText,
                           const QDate& today, const SendProgress& progress,
                           const CounterOpener& open) {
    CounterReport report;
    // This fix runs on the back office even when the counter list is blank.
    main.Execute(" update items set Disrange=0 where Disrange is Null ");
    if (counterList.find_first_not_of(' ') == std::string::npos) return report;

    const std::string w = RefreshCondition(modeText, today);
    // The rows each counter gets, for the bar: the same for every counter.
    const long long selected = CountSelection(main, w);
    // This book is shared by all counters, so every till gets the same pack values, and those
    // values are later written to the back office.
    PackBook packs(main);
    RunCounterLoop(
        s, counterList, core::ZeroHost::Server, open,
        [&](sql::Connection& till, CounterOutcome& o) {
            // Ended runs on both paths so that the bar resets after every counter, whether its
            // turn failed or succeeded.
            try {
                SendToTill(s, main, till, w, selected, packs, progress, o);
            } catch (...) {
                Ended(progress);
                throw;
            }
            Ended(progress);
        },
        report, progress.StopAsked);
    // This call also resets the bar when no counter was reached.
    Ended(progress);
    report.skippedPacks = packs.Skipped();

    // The back office keeps the pack's full description and takes the same
    // price and cost as the tills, once a till has them.
    const bool anyUpdated = std::any_of(
        report.counters.begin(), report.counters.end(),
        [](const CounterOutcome& o) { return o.state == CounterOutcome::State::Updated; });
    // If no counter was updated, the back office's pack rows stay as they were.
    if (anyUpdated) {
        try {
            // Commit is reached only after every update succeeds. An exception is caught and
            // reported as backOfficeError, so the caller still receives the report.
            sql::Transaction t(main);
            for (const auto& [barcode, pack] : packs.Book()) {
                // Packs listed as skipped are left unchanged on the back office as well.
                if (!pack.usable) continue;
                main.Execute("update items set Itemcode='Packing',Price=?,Cost=?  where barcode=?",
                             {Value(pack.price), Value(pack.cost),
                              Value(static_cast<std::int64_t>(barcode))});
            }
            t.Commit();
        } catch (const std::exception& e) {
            report.backOfficeError = core::DescribeError(e);
        }
    }
    return report;
}

CounterReport CopyToStock(sql::Connection& main, core::CounterAccess& s,
                          const std::string& counterList, const std::string& modeText,
                          const QDate& today, const SendProgress& progress,
                          const CounterOpener& open) {
    CounterReport report;
    // A list whose leading number is 0 returns an empty report before any counter is visited.
    if (sql::LeadingNumber(counterList) == 0) return report;
    const std::string w = RefreshCondition(modeText, today);
    RunCounterLoop(
        s, counterList, core::ZeroHost::Prefix, open,
        [&](sql::Connection& stock, CounterOutcome& o) {
            // Unlike the refresh, the count is taken again for each counter, inside its
            // transaction.
            sql::Recordset count =
                main.Execute(" Select count(BarCode) as MaxR from ITEMS where 1=1 " + w);
            SendProgress hidden = progress;
            // Only RowSent and CounterEnded can reach the window, so the bar's maximum is never
            // announced.
            hidden.CounterStarted = nullptr;  // the bar stays hidden
            Bar bar(hidden, count.Eof() ? 0 : count.Field(0).Int());
            auto rows = main.Stream(
                "select Departmentid,ItemCode, BARCODE, UAN, Description,Price,Cost,"
                "LongDescription from items where 1=1 " +
                w + " Order by Barcode");
            // This one-element key vector is reused for every row's delete.
            std::vector<Value> key(1);
            while (rows->Next()) {
                StopBetween(progress.StopAsked);
                key[0] = rows->Field(2);
                stock.Execute(kDeleteItem, key);
                // A LongDescription of exactly "-" is kept as "-", and any other value, including
                // null text, becomes ".".
                const std::string mark = rows->Field(7).Text() == "-" ? "-" : ".";
                stock.Execute(
                    " INSERT INTO ITEMS  ( Departmentid,ItemCode, BARCODE, UAN, Description,"
                    "Price,Cost,LongDescription)  VALUES (?,?,?,?,?,?,?,?)",
                    {rows->Field(0), Value(rows->Field(1).Text()), rows->Field(2),
                     Value(rows->Field(3).Text()), Value(rows->Field(4).Text()), rows->Field(5),
                     rows->Field(6), Value(mark)});
                ++o.items;
                bar.Row(key[0].Int());
            }
            // The stream is closed before the department and user queries run on main.
            rows.reset();
            stock.Execute(" Delete from Department ");
            sql::Recordset depts = main.Execute(" SELECT   *  FROM      Department  ");
            for (; !depts.Eof(); depts.MoveNext()) {
                stock.Execute(
                    "Insert into Department   Values(?,?,?,0)",
                    {depts.Field("DepartmentID"), Value(depts.Field("DepartmentName").Text()),
                     NumberOf(depts.Field("Margin"))});
                ++o.departments;
            }
            stock.Execute(" Delete from Usermaster ");
            sql::Recordset users = main.Execute(" Select * from UserMaster ");
            for (; !users.Eof(); users.MoveNext()) {
                stock.Execute(kInsertUser, {users.Field("UserId"), users.Field("UserName"),
                                            users.Field("UserPassword"), users.Field("POS"),
                                            users.Field("Floats"), users.Field("Sale"),
                                            users.Field("Admin"), users.Field("Inventory")});
                ++o.users;
            }
            // This is reached only when the turn succeeds. After a throw, the Ended call after the
            // loop resets the bar.
            Ended(progress);
        },
        report, progress.StopAsked);
    Ended(progress);
    return report;
}

}  // namespace rules::items
