#include "app/schematool/TableLists.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <cctype>
#include <initializer_list>
#include <memory>

#include "core/Connections.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/ShowReport.h"
#include "core/WindowRegistry.h"
#include "core/report/Format.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/Names.h"
#include "core/sql/Quote.h"
#include "core/sql/RunWatch.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Clock.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowRoutines.h"

namespace core::schematool {

namespace {

const char* const kTableList =
    "SELECT     *     FROM         INFORMATION_SCHEMA.TABLES    ORDER BY Table_Type, "
    "Table_Name ";
// The snapshot's walk over a database: the same list with a leading blank.
const char* const kSnapshotList =
    " SELECT     *     FROM         INFORMATION_SCHEMA.TABLES    ORDER BY Table_Type, "
    "Table_Name ";
const char* const kInsertRow =
    "insert into TableDesign (DatabaseName,TableName,FieldNames,types) values(?,?,?,?)";
const char* const kNewViews =
    "SELECT     * From NewData WHERE     (Field1 NOT IN     (SELECT field1 FROM olddata))  and "
    "types='VIEW' "
    "ORDER BY Types, TableName, FieldNames";
const char* const kDisplayQuery =
    "SELECT   Distinct  * From NewData WHERE     (Field1 NOT IN                           "
    "(SELECT  "
    "   field1        "
    "                     FROM          olddata)) ORDER BY Types, TableName, FieldNames";
const char* const kDiffTableQuery =
    "SELECT   Distinct  TableName,Types From NewData WHERE     (Field1 NOT IN                  "
    "    "
    "     (SELECT     "
    "field1                             FROM          olddata)) ORDER BY Types, TableName";
const char* const kMarginTitle = "Department Wise Purchase - Sale Margin Report ";

// A name between brackets, a "]" inside it doubled: the name can be nothing
// but a name in the statement.
std::string Bracketed(const std::string& name) {
    std::string r = "[";
    for (char c : name) {
        r += c;
        if (c == ']') r += ']';
    }
    return r + "]";
}

std::string ColumnsQuery(const std::string& tableName) {
    return "SELECT Name FROM syscolumns WHERE id = object_id(" +
           sql::QuoteN(sql::TrimWhite(tableName)) + ") ";
}

// The six statements that give a database an empty TableDesign and its own
// NewData and OldData views.
std::vector<std::string> ComparisonObjects(const std::string& newDb, const std::string& oldDb) {
    return {
        " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[NewData]') and "
        "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[NewData] ",
        " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[OldData]') and "
        "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[OldData]",
        " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[TableDesign]') "
        "and "
        "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[TableDesign] ",
        " CREATE TABLE [dbo].[TableDesign] ( [DatabaseName] [varchar] (200) COLLATE "
        "SQL_Latin1_General_CP1_CI_AS "
        "NULL ,[TableName] [varchar] (200) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,     "
        "[FieldNames] [varchar] "
        "(200) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,[Types] [varchar] (200) COLLATE "
        "SQL_Latin1_General_CP1_CI_AS NULL ) ON [PRIMARY] ",
        " CREATE VIEW dbo.NewData AS  SELECT     TableName + '-' + FieldNames + '-' + Types AS "
        "Field1, TableName, "
        "FieldNames, Types FROM         dbo.TableDesign WHERE     (DatabaseName = " +
            sql::Quote(newDb) + ") ",
        " CREATE VIEW dbo.OldData AS  SELECT     TableName + '-' + FieldNames + '-' + Types AS "
        "Field1, TableName, "
        "FieldNames, Types FROM         dbo.TableDesign WHERE     (DatabaseName = " +
            sql::Quote(oldDb) + ") ",
    };
}

void CreateComparisonObjects(sql::Connection& c, const Settings* settings) {
    const std::string newDb = settings ? settings->CompareNewDbName() : std::string();
    const std::string oldDb = settings ? settings->CompareOldDbName() : std::string();
    for (const std::string& statement : ComparisonObjects(newDb, oldDb)) c.Execute(statement);
}

// The comparison database: the catalog of Compare/OldDbName on this
// computer's server, with the shop login's password; its file is made empty
// when it is missing.
std::unique_ptr<sql::Connection> MakeComparisonConnection(core::Session& s) {
    sql::ConnectionProperties p = MainProperties(s);
    p.ConnectionTimeout = 60;
    p.Provider = "sqloledb";
    p.DataSource = ".";
    p.InitialCatalog = s.settings ? s.settings->CompareOldDbName() : std::string();
    p.UserId = "sa";
    if (s.MainConnection) p.Password = s.MainConnection->Properties().Password;
    if (!s.settings) return sql::MakeUnreachable(p, "The installation's settings are not loaded.");
    sql::DataSources sources(s.settings->DataSourceConfig());
    // The snapshot replaces TableDesign in the comparison database: it must
    // never be the shop database itself.
    try {
        if (sources.DatabaseFile(p) == sources.DatabaseFile(s.MainConnection->Properties()))
            return sql::MakeUnreachable(
                p, "The comparison database " + p.InitialCatalog +
                       " is the shop database itself; name another database in "
                       "the setting Compare/OldDbName.");
    } catch (const sql::DbError&) {
        // A name that resolves to no file fails when the connection opens.
    }
    return sources.MakeCreating(p);
}

sql::Connection& Main(core::Session& s) {
    return core::MainConnectionOf(s);
}

}  // namespace

TableLists::TableLists(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    setObjectName(QStringLiteral("TableLists"));
    SetCaption("Purchase Order Information");
    // No border of its own inside the main window's area.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    QWidget* tab0 = SSIndexTab1.AddPage(QStringLiteral("Tab 0"));
    QWidget* tab1 = SSIndexTab1.AddPage(QStringLiteral("Tab 1"));
    QWidget* tab2 = SSIndexTab1.AddPage(QStringLiteral("Tab 2"));

    // Tab 0: the search box over the table list and the column list, the
    // buttons below.
    auto* find = new QHBoxLayout;
    find->addWidget(&lblFind);
    find->addWidget(&TableFind, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(&Grd, 3);
    lists->addWidget(&GrdField, 1);
    GrdField.setMinimumWidth(200);
    auto* buttons = new QHBoxLayout;
    for (ui::CommandButton* b : {&btnTables, &btnDesign, &btnDisplay, &btnClose, &Command2})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* page0 = new QVBoxLayout(tab0);
    page0->addLayout(find);
    page0->addLayout(lists, 1);
    page0->addLayout(buttons);

    auto* page1 = new QVBoxLayout(tab1);
    page1->addWidget(&GrdDisplay);

    // Tab 2: the objects with differences; the margin report's frame beside
    // the table box.
    auto* frame = new QGridLayout(&Frame1);
    frame->addWidget(&lblFrom, 0, 0);
    frame->addWidget(&Fdate, 0, 1);
    frame->addWidget(&lblTo, 1, 0);
    frame->addWidget(&TDate, 1, 1);
    frame->addWidget(&btnMargin, 2, 0, 1, 2);
    auto* side = new QVBoxLayout;
    auto* table = new QHBoxLayout;
    table->addWidget(&lblTableName);
    table->addWidget(&TableName, 1);
    side->addLayout(table);
    side->addWidget(&Frame1);
    side->addWidget(&Command1);
    side->addStretch(1);
    auto* page2 = new QHBoxLayout(tab2);
    page2->addWidget(&GrdDiffTable, 1);
    page2->addLayout(side);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(&SSIndexTab1);

    Grd.SetDataSource(&adoTables);
    GrdDisplay.SetDataSource(&adoDisplay);
    GrdDiffTable.SetDataSource(&adoDiffTable);
    Grd.SetColumns({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"});
    GrdField.SetColumns({"FieldNames"});
    GrdDisplay.SetColumns({"Field1", "TableName", "FieldNames", "Types"});
    // Wide enough for the names, the last column filling the rest; the
    // operator's own widths survive refills.
    auto widths = [](ui::DataGrid& g, std::initializer_list<int> w) {
        int c = 0;
        for (int width : w) g.SetColumnWidth(c++, width);
        g.horizontalHeader()->setStretchLastSection(true);
    };
    widths(Grd, {120, 110, 220, 110});
    widths(GrdField, {160});
    widths(GrdDisplay, {300, 180, 180, 110});
    GrdDiffTable.horizontalHeader()->setStretchLastSection(true);
    GrdDiffTable.InitColumns = [this] {
        const int name = GrdDiffTable.FindColumn("TableName");
        if (name >= 0 && GrdDiffTable.ColumnWidth(name) < 220)
            GrdDiffTable.SetColumnWidth(name, 220);
    };
    TableName.setMinimumWidth(180);
    setMinimumSize(840, 540);

    // Enter in a box moves on along this order; a button takes Enter as a
    // press, so Enter from the table box runs the margin report at the end.
    QWidget::setTabOrder(&TableFind, &Grd);
    QWidget::setTabOrder(&Grd, &GrdField);
    QWidget::setTabOrder(&GrdField, &btnTables);
    QWidget::setTabOrder(&btnTables, &btnDesign);
    QWidget::setTabOrder(&btnDesign, &btnDisplay);
    QWidget::setTabOrder(&btnDisplay, &btnClose);
    QWidget::setTabOrder(&btnClose, &Command2);
    QWidget::setTabOrder(&TableName, &Fdate);
    QWidget::setTabOrder(&Fdate, &TDate);
    QWidget::setTabOrder(&TDate, &btnMargin);
    QWidget::setTabOrder(&btnMargin, &Command1);

    GridLayoutFile =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/a.grd")).toStdString();

    btnTables.Click = [this] { btnTables_Click(); };
    TableFind.Change = [this] { TableFind_Change(); };
    Grd.DblClick = [this] { Grd_DblClick(); };
    btnDesign.Click = [this] { btnDesign_Click(); };
    btnDisplay.Click = [this] { btnDisplay_Click(); };
    btnMargin.Click = [this] { btnMargin_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    btnClose.Click = [this] { btnClose_Click(); };
    SetCancelButton(&btnClose);
}

void TableLists::Form_Load() {
    ui::MoveFormToOrigin(*this);
    core::SetAdodcConnections(*this, Session());
    // A window loaded again starts as freshly loaded: no list is filled yet.
    loading_ = true;
    for (ui::Adodc* a : {&adoTables, &adoDisplay, &adoDiffTable}) a->SetRecordSource({});
    for (ui::DataGrid* g :
         std::initializer_list<ui::DataGrid*>{&Grd, &GrdDisplay, &GrdDiffTable, &GrdField})
        g->RemoveAll();
    GrdDiffTable.SetColumns({});
    TableFind.SetText("");
    TableName.SetText("");
    Fdate.SetValue(QDate(ui::Today().year(), ui::Today().month(), 1));
    TDate.SetToday();
    SSIndexTab1.SetTab(0);
    loading_ = false;
    TableFind.setFocus();
}

void TableLists::btnTables_Click() {
    ui::BusyCursor hourglass;
    adoTables.SetRecordSource(kTableList);
    adoTables.Refresh();
}

void TableLists::TableFind_Change() {
    if (loading_ || !IsLoaded()) return;
    // The typed text is quoted; "[" keeps its meaning in LIKE, a class of
    // characters.
    adoTables.SetRecordSource(
        "SELECT     *     FROM         INFORMATION_SCHEMA.TABLES WHERE     (Table_Name LIKE " +
        sql::Quote("%" + sql::TrimWhite(TableFind.Text()) + "%") +
        ")   ORDER BY Table_Type, Table_Name ");
    adoTables.Refresh();
}

void TableLists::Grd_DblClick() {
    if (Grd.Col() < 0 || Grd.Rows() == 0) return;
    core::Session& s = Session();
    TableName.SetText(Grd.Text("TABLE_NAME"));
    GrdField.RemoveAll();
    GrdField.SetRedraw(false);
    s.SharedRs = Main(s).Execute(ColumnsQuery(TableName.Text()));
    for (; !s.SharedRs.Eof(); s.SharedRs.MoveNext())
        GrdField.AddRow({s.SharedRs.Field("Name").Text()});
    GrdField.SetRedraw(true);
}

void TableLists::btnDesign_Click() {
    core::Session& s = Session();
    sql::Connection& main = Main(s);
    ui::BusyCursor hourglass;

    // Every row lands in the shop database's TableDesign: all of them or,
    // should any step fail, none, the last snapshot staying as it was.
    sql::Transaction mainWrites(main);
    CreateComparisonObjects(main, s.settings);

    // One pass over a database's tables and views: their columns as rows of
    // the shop database's TableDesign.
    auto walk = [&](sql::Connection& from) {
        s.SharedRs = from.Execute(kSnapshotList);
        for (; !s.SharedRs.Eof(); s.SharedRs.MoveNext()) {
            const std::string catalog = s.SharedRs.Field("Table_Catalog").Text();
            const std::string name = s.SharedRs.Field("Table_Name").Text();
            const std::string type = s.SharedRs.Field("Table_Type").Text();
            TableName.SetText(name);
            s.SharedRs2 = from.Execute(ColumnsQuery(name));
            if (sql::SameName(name, "TableDesign")) continue;
            for (; !s.SharedRs2.Eof(); s.SharedRs2.MoveNext())
                main.Execute(kInsertRow,
                             {sql::Value(catalog), sql::Value(name),
                              sql::Value(s.SharedRs2.Field("Name").Text()), sql::Value(type)});
        }
    };
    walk(main);

    // The comparison database takes the counter connection's place until the
    // next counter loop opens it again; CounterConnected stays as it was.
    s.CounterConnection.reset();
    s.CounterConnection = MakeComparisonConnection(s);
    {
        ui::BusyCursor opening;
        s.CounterConnection->Open();
    }
    sql::Connection& old = *s.CounterConnection;
    {
        sql::Transaction oldWrites(old);
        CreateComparisonObjects(old, s.settings);
        oldWrites.Commit();
    }
    walk(old);
    mainWrites.Commit();
}

void TableLists::btnDisplay_Click() {
    core::Session& s = Session();
    sql::Connection& main = Main(s);
    ui::BusyCursor hourglass;
    {
        // A view compares by its name alone: every column of a view the newer
        // database has and the older one lacks in part or whole becomes "-",
        // in the rows of both databases.
        sql::Transaction writes(main);
        s.SharedRs = main.Execute(kNewViews);
        for (; !s.SharedRs.Eof(); s.SharedRs.MoveNext())
            main.Execute("update TableDesign Set FieldNames='-' where TableName=" +
                         sql::Quote(s.SharedRs.Field("TableName").Text()) +
                         " and Types=" + sql::Quote(s.SharedRs.Field("Types").Text()));
        writes.Commit();
    }
    adoDisplay.SetRecordSource(kDisplayQuery);
    adoDisplay.Refresh();
    adoDiffTable.SetRecordSource(kDiffTableQuery);
    adoDiffTable.Refresh();
}

std::string TableLists::CatalogName(const std::string& typed) {
    const std::string name = sql::TrimWhite(typed);
    if (name.empty()) return {};
    sql::Recordset rs = Main(Session()).Execute(
        "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = " + sql::QuoteN(name));
    return rs.Eof() ? std::string() : rs.Field(0).Text();
}

void TableLists::btnMargin_Click() {
    core::Session& s = Session();
    // The box takes any text: only a table or view of the shop database
    // reaches the statement, and as a name.
    const std::string table = CatalogName(TableName.Text());
    if (table.empty()) {
        Prompt().Message(sql::TrimWhite(TableName.Text()).empty()
                             ? "Pick a table or view in the table list, or type its name, first."
                             : "The shop database has no table or view named \"" +
                                   sql::TrimWhite(TableName.Text()) + "\".",
                         ui::Buttons::Ok, ui::Icon::Exclamation);
        TableName.setFocus();
        return;
    }
    if (!s.reports) throw sql::DbError("There is no report window to show the report in.");
    const std::string query =
        "Select * from " + Bracketed(table) + "  as DepartmentNetSale   Order by DepartmentName";
    const std::string range = "From: " + report::FormatDate(Fdate.Value(), "mmmm/yyyy") +
                              " To: " + report::FormatDate(TDate.Value(), "mmmm/yyyy");
    core::ReportRun run;
    run.what = "The margin report";
    run.design = "MarginReport";
    run.texts = {{"Title", kMarginTitle}, {"DateRange", range}};
    // The report's query does not go into SqlText here (run.query empty);
    // the rows end in SharedRs. A long table is read on a connection of its
    // own, off the window's thread, with the report window's bar and Cancel
    // (here where the database gives none).
    run.fill = [query](sql::Connection& c, const sql::RunWatch& w) { return w.Read(c, query); };
    run.done = [&s, table](const sql::Recordset& rows) {
        if (rows.RecordCount() > 0) return true;
        // A table without a row would print the headings and 0.00
        // totals, as a period of nothing bought or sold: say instead that
        // it is empty.
        s.SharedRs = rows;
        ui::Prompt& p = s.prompt ? *s.prompt : ui::DesktopPrompt();
        p.Message("The table \"" + table +
                      "\" holds no row: the margin report has nothing to list. Fill it "
                      "with the margin report of the purchase reports first.",
                  ui::Buttons::Ok, ui::Icon::Information);
        return false;
    };
    core::RunReport(s, run);
}

void TableLists::Command2_Click() {
    core::Session& s = Session();
    if (!s.reports) throw sql::DbError("There is no report window to show the report in.");
    report::ShowRequest request;
    request.design = s.reports->New("BarCodeReport");
    report::Show(s, std::move(request));
}

void TableLists::Command1_Click() {
    for (int c = 0; c < GrdDisplay.Cols(); ++c) {
        GrdDisplay.SetColumnCaption(c, GrdDisplay.ColumnName(c));
        GrdDisplay.SetColumnWidth(c, 160);
        GrdDisplay.SetColumnVisible(c, true);
    }
    if (!GrdDisplay.SaveLayout(GridLayoutFile))
        Prompt().Message("The layout of the list could not be written to " + GridLayoutFile + ".",
                         ui::Buttons::Ok, ui::Icon::Exclamation);
}

QWidget* MakeTableLists(core::Session& session) {
    if (session.UserAdmin != 1) {
        if (session.prompt)
            session.prompt->Message(kTableListsAdminOnlyText, ui::Buttons::Ok,
                                    ui::Icon::Exclamation);
        return nullptr;
    }
    return new TableLists(session);
}

void RegisterTableLists(core::WindowRegistry& registry) {
    registry.Register("TableLists",
                      [](core::Session& s, ui::WindowHost&) { return MakeTableLists(s); });
}

}  // namespace core::schematool

#include "moc_TableLists.cpp"
