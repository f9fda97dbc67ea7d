#include "app/startup/Main.h"

#include <exception>

#include "core/Connections.h"
#include "core/Errors.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"

namespace core::startup {

namespace {

// The label strip of a shop whose FormPosition holds no row: three labels of
// 34 mm on a strip 104 mm wide and 25 mm high, as a new shop database has.
// The left settings keep every field of both printer routes on the label
// (the ZPL price label draws up to 70 dots left of its setting).
void DefaultLabelGeometry(Session& s) {
    s.LabelX0 = sql::Value(104);
    s.LabelX1 = sql::Value(70);
    s.LabelX2 = sql::Value(342);
    s.LabelX3 = sql::Value(614);
    s.LabelY0 = sql::Value(25);
    s.LabelY1 = sql::Value(10);
    s.LabelY2 = sql::Value(40);
    s.LabelY3 = sql::Value(85);
    s.LabelZ0 = sql::Value(0);
    s.LabelZ1 = sql::Value(0);
}

void ShowError(Session& s, const std::string& text) {
    if (s.prompt) s.prompt->Message(text, ui::Buttons::Ok, ui::Icon::Critical);
}

// The department view is made anew at every start: its drop and its making
// run in one write transaction, so that a computer starting at the same
// moment finds it whole.
const char* const kDropDepartmentView =
    " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[DepartmentView]') "
    "and "
    "OBJECTPROPERTY(id, N'IsView') = 1)  drop view [dbo].[DepartmentView] ";
const char* const kCreateDepartmentView =
    "CREATE VIEW dbo.DepartmentView AS  SELECT     dbo.BillDetail.BillDate, "
    "dbo.BillDetail.TYPES, "
    "dbo.Department.DepartmentID, dbo.Department.DepartmentName, dbo.Department.Types AS "
    "dTypes,                "
    "      SUM(dbo.BillDetail.gTotal) AS Total, SUM(dbo.BillDetail.Total) AS gTotal, "
    "SUM(dbo.BillDetail.Total - "
    "dbo.BillDetail.gTotal) AS Discount,                        dbo.BillDetail.Profit FROM     "
    "    "
    "dbo.BillDetail INNER JOIN                       dbo.ITEMS ON dbo.BillDetail.BarCode = "
    "dbo.ITEMS.BARCODE "
    "INNER JOIN                       dbo.Department ON dbo.ITEMS.DepartmentID = "
    "dbo.Department.DepartmentID "
    "WHERE     (dbo.BillDetail.TYPES IN (0, 1, 2, 3, 4, 6))  GROUP BY dbo.BillDetail.BillDate, "
    "dbo.BillDetail.TYPES, dbo.Department.DepartmentID, dbo.Department.DepartmentName, "
    "dbo.Department.Types,  "
    "                      dbo.BillDetail.Profit  ";

// An index made once, when the table lacks it: the month reports find a
// month's bills, goods-received documents and stock lines by their date (the
// stock lines of one type first), and a shop made before those indexes gets
// them at the first start that misses them.
// `where` (when given) makes a partial index.
std::string MissingIndex(const std::string& table, const std::string& name,
                         const std::string& columns, const std::string& where = {}) {
    return " if not exists (select * from sys.indexes where name = N'" + name +
           "' and object_id = object_id(N'[dbo].[" + table + "]')) CREATE INDEX " + name +
           " ON dbo." + table + " (" + columns + ")" + (where.empty() ? "" : " WHERE " + where);
}

// Start-up sets the order and goods-received lines' null quantities and
// expiry dates. An index of only the null rows, made once when missing (after
// the first repairs, which read the tables whole once more), lets every later
// start find them without reading every line of the shop's history; the rows
// leave the index as they are set.
std::string NullRowsIndex(const std::string& table, const std::string& column) {
    return MissingIndex(table, "IX_" + table + "_" + column + "_Null", column, column + " IS NULL");
}

}  // namespace

bool IsWindowsNT() {
    return true;
}

BiosData::BiosData(const std::function<bool()>& platformTest) {
    nt_ = platformTest ? platformTest() : IsWindowsNT();
    if (!nt_) ui::EndProgram(1);
}

const std::vector<std::string>& StartUpStatements() {
    static const std::vector<std::string> statements = {
        " if not exists (select * from dbo.sysobjects where id = "
        "object_id(N'[dbo].[SaleCheckTable]') and "
        "OBJECTPROPERTY(id, N'IsUserTable') = 1) CREATE TABLE [dbo].[SaleCheckTable] (   "
        "[SaleDate] "
        "[smalldatetime] NULL ,   [CheckTime] [smalldatetime] NULL ,  [Shift] [varchar] (50) "
        "COLLATE "
        "SQL_Latin1_General_CP1_CI_AS NULL ,[Cashier] [nvarchar] (50) COLLATE "
        "SQL_Latin1_General_CP1_CI_AS NULL , "
        "[CounterID] [int] NULL ,    [LastBillno] [int] NULL ,[ComputerSale] [numeric](18, 0) NULL "
        ", [NetSale] "
        "[numeric](18, 0) NULL ,   [Difference] AS (round(([NetSale] - [ComputerSale]),0))  ) ON "
        "[PRIMARY] ",
        // Databases made before notes taken back by Edit were held by their
        // window get the table of those holds.
        " if not exists (select * from dbo.sysobjects where id = "
        "object_id(N'[dbo].[NoteHolds]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) "
        "CREATE TABLE [dbo].[NoteHolds] ([GrnNo] [bigint] NOT NULL, [Types] [int] NOT NULL, "
        "[Holder] [nvarchar] (200) NULL)",
        "update podetail set wqty=0 where wqty is null",
        "update Purchasedetail set wqty=0 where wqty is null",
        "update Purchasedetail set expirey='12/12/12'  where expirey is null",
        "update Podetail set expirey='12/12/12'  where expirey is null",
        NullRowsIndex("PODetail", "wqty"),
        NullRowsIndex("PurchaseDetail", "wqty"),
        NullRowsIndex("PurchaseDetail", "expirey"),
        NullRowsIndex("PODetail", "expirey"),
        MissingIndex("BillMaster", "IX_BillMaster_Date", "BillDate, Types, BillNo"),
        MissingIndex("Purchase", "IX_Purchase_Date", "GrnDate, Types"),
        MissingIndex("StockDetail", "IX_StockDetail_TypeDate", "Types, sDate"),
        // a second Clear Bill of a day looks each cleared bill's lines up
        MissingIndex("BillDetailClear", "IX_BillDetailClear_Bill",
                     "CounterID, BillDate, BillNo, Types"),
        kDropDepartmentView,
        kCreateDepartmentView,
        " UPDATE    Customer SET              PaymentBal = 0    WHERE     (PaymentBal IS NULL) ",
    };
    return statements;
}

void ReadLabelGeometry(Session& s) {
    s.SharedRs = s.MainConnection->Execute(kFormPositionQuery);
    if (s.SharedRs.Eof()) {
        DefaultLabelGeometry(s);
        return;
    }
    const sql::Recordset& rs = s.SharedRs;
    s.LabelX1 = rs.Field("X1");
    s.LabelX2 = rs.Field("X2");
    s.LabelX3 = rs.Field("X3");
    s.LabelY1 = rs.Field("Y1");
    s.LabelY2 = rs.Field("Y2");
    s.LabelY3 = rs.Field("Y3");
    s.LabelZ0 = rs.Field("z0");
    s.LabelZ1 = rs.Field("z1");
    s.LabelX0 = rs.Field("X0");
    s.LabelY0 = rs.Field("Y0");
}

StartOutcome Main(Session& session, Settings& settings, const StartHooks& hooks) {
    session.MasterSaleMode = 0;
    {
        BiosData bios(hooks.platformTest);
        if (!bios.WindowsNT()) return StartOutcome::Ended;
    }
    session.UserAdmin = 0;
    settings.ApplyTo(session);
    session.SharedRs = sql::Recordset();
    session.SharedRs2 = sql::Recordset();

    if (hooks.openMainConnection)
        hooks.openMainConnection(session);
    else
        OpenMainConnection(session);
    // The opener has shown why the database could not be reached.
    if (!session.MainConnection || !session.MainConnection->IsOpen()) {
        ui::EndProgram(1);
        return StartOutcome::Ended;
    }

    try {
        // Each step in a write transaction of its own: computers starting at
        // the same moment take turns, so none finds a table another has just
        // made, or the view dropped and not yet made again.
        sql::Connection& c = *session.MainConnection;
        const std::vector<std::string>& statements = StartUpStatements();
        for (size_t i = 0; i < statements.size(); ++i) {
            // A save that waits on another computer meanwhile goes first.
            if (i > 0) c.GiveWay();
            sql::Transaction step(c);
            c.Execute(statements[i]);
            if (statements[i] == kDropDepartmentView && i + 1 < statements.size())
                c.Execute(statements[++i]);
            step.Commit();
        }
        ReadLabelGeometry(session);
    } catch (const std::exception& e) {
        ShowError(session, DescribeError(e));
        ui::EndProgram(1);
        return StartOutcome::Ended;
    }

    if (hooks.showLogOn) hooks.showLogOn(session);
    return StartOutcome::LogOnShown;
}

}  // namespace core::startup
