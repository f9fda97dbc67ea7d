/*
 * Counts and then applies two administrator-only repairs over shop tables. Each plan function runs
 * one count query per condition. Each repair function opens a transaction, takes that plan before
 * changing anything, runs its updates and deletes, and commits. Because the count queries and the
 * change statements share the same condition strings, a plan counts the rows its statements
 * change. Text turns a plan into one line for each kind with a nonzero count.
 */
#include "rules/CatalogueRepairs.h"

#include <utility>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"

namespace rules::items {

namespace {

// Reads the first column of the first row. An empty result or a null count gives 0, so a plan
// never holds a null count.
long long CatalogueRepairCount(sql::Connection& c, const std::string& sqlText) {
    const sql::Recordset rs = c.Execute(sqlText);
    return rs.Eof() || rs.Field(0).IsNull() ? 0 : static_cast<long long>(rs.Field(0).Number());
}

// The rows each repair touches, as conditions on its table.
const char* const kRepairBlankUan = "uan in ('0','',' ')";
const char* const kRepairNoPrice = "price is null";
const char* const kRepairNoCost = "cost is null";
const char* const kRepairNoDescription = "Description is Null";
const char* const kRepairZeroBarcode = "barcode=0";

// Rows with a null in any compared column do not match, since SQL equality with null is never
// true, so such rows survive the delete.
const char* const kTidyChangeLog =
    "(OldPrice = Price) AND (OldCost = Cost) AND (OldDescription = NewDescription) AND "
    "(Deleted = 0)";
const char* const kTidyOrderLine = "Unit is Null or Ctn is Null or P is Null";
const char* const kTidyNoteLine = "P is Null or Cost = 0 or AcceptQty = 0";
const char* const kTidyPacking = "Packing = '0' OR Packing = ''";

// Gives an empty string for a zero count, so Text leaves out kinds with nothing to change. For
// example, 3 and "item(s) without a cost get the cost 0" give "3 item(s) without a cost get the
// cost 0" and a newline.
std::string CatalogueRepairLine(long long n, const std::string& what) {
    return n == 0 ? std::string() : std::to_string(n) + " " + what + "\n";
}

}  // namespace

std::string CatalogueRepairPlan::Text() const {
    return CatalogueRepairLine(blankUans, "item(s) whose UAN is 0 or blank get the UAN -") +
           CatalogueRepairLine(noPrices, "item(s) without a price get the price 0") +
           CatalogueRepairLine(noCosts, "item(s) without a cost get the cost 0") +
           CatalogueRepairLine(noDescriptions,
                               "item(s) without a description get the description -") +
           CatalogueRepairLine(zeroBarcodes, "item(s) with the barcode 0 are deleted");
}

// Only the exact value 1 passes; 0, 2 or any other value gets the refusal text.
std::string CatalogueRepairRefusal(int userAdmin) {
    if (userAdmin == 1) return "";
    return "New's repairs change and delete items of the whole catalogue: only an administrator "
           "may run them.";
}

std::string LineTidyUpRefusal(int userAdmin) {
    if (userAdmin == 1) return "";
    return "The tidy-up changes order lines, goods-received lines, items and the change log "
           "across the shop: only an administrator may run it.";
}

CatalogueRepairPlan PlanCatalogueRepairs(sql::Connection& c) {
    CatalogueRepairPlan p;
    auto count = [&](const std::string& where) {
        return CatalogueRepairCount(c, "select count(*) from ITEMS where " + where);
    };
    p.blankUans = count(kRepairBlankUan);
    p.noPrices = count(kRepairNoPrice);
    p.noCosts = count(kRepairNoCost);
    p.noDescriptions = count(kRepairNoDescription);
    p.zeroBarcodes = count(kRepairZeroBarcode);
    // One OR of all five conditions counts each item once. An item without a price and without a
    // cost adds 1 here but adds 1 to both noPrices and noCosts.
    p.items = count(std::string(kRepairBlankUan) + " or " + kRepairNoPrice + " or " +
                    kRepairNoCost + " or " + kRepairNoDescription + " or " + kRepairZeroBarcode);
    return p;
}

CatalogueRepairPlan RepairCatalogue(sql::Connection& c) {
    sql::Transaction t(c);
    // The plan is counted inside the transaction, before any change, so its counts are the rows
    // the statements below touch. An item with barcode 0 and no price is first updated and then
    // deleted, and is counted in both noPrices and zeroBarcodes.
    const CatalogueRepairPlan p = PlanCatalogueRepairs(c);
    c.Execute(std::string("update items set uan='-' where ") + kRepairBlankUan);
    c.Execute(std::string("update items set Price=0 where ") + kRepairNoPrice);
    c.Execute(std::string("update items set cost=0 where ") + kRepairNoCost);
    c.Execute(std::string("delete from items where ") + kRepairZeroBarcode);
    c.Execute(std::string("UPDATE ITEMS SET Description= '-' WHERE ") + kRepairNoDescription);
    t.Commit();
    return p;
}

std::string LineTidyUpPlan::Text() const {
    return CatalogueRepairLine(changeLogRows,
                               "change-log row(s) that changed nothing are deleted") +
           CatalogueRepairLine(orderLines, "order line(s) without Unit, Ctn or P get 0") +
           CatalogueRepairLine(noteLines,
                               "goods-received line(s) without P, or with a cost or accepted "
                               "quantity of 0, get P 0, cost .001 and accepted quantity 0.001") +
           CatalogueRepairLine(packings, "item(s) with the packing 0 or blank get the packing 1");
}

LineTidyUpPlan PlanLineTidyUp(sql::Connection& c) {
    LineTidyUpPlan p;
    p.changeLogRows = CatalogueRepairCount(
        c, std::string("select count(*) from ChangeRate where ") + kTidyChangeLog);
    p.orderLines = CatalogueRepairCount(
        c, std::string("select count(*) from PODetail where ") + kTidyOrderLine);
    p.noteLines = CatalogueRepairCount(
        c, std::string("select count(*) from PurchaseDetail where ") + kTidyNoteLine);
    p.packings =
        CatalogueRepairCount(c, std::string("select count(*) from ITEMS where ") + kTidyPacking);
    return p;
}

LineTidyUpPlan TidyUpLines(sql::Connection& c) {
    sql::Transaction t(c);
    // Counted inside the transaction before the updates, as in RepairCatalogue, so the returned
    // plan matches what changes.
    const LineTidyUpPlan p = PlanLineTidyUp(c);
    c.Execute(std::string("delete ChangeRate WHERE ") + kTidyChangeLog);
    // Unit, Ctn and P are set by separate updates, each only where its own column is null, so a
    // line missing only Ctn keeps its Unit and P.
    c.Execute("Update PoDetail SEt Unit=0 where Unit is Null ");
    c.Execute("Update Podetail Set Ctn=0 where Ctn is Null ");
    c.Execute("Update Podetail Set P=0 where P is Null ");
    c.Execute("Update Purchasedetail Set P=0 where P is Null ");
    c.Execute(std::string("UPDATE ITEMS SET Packing = '1' WHERE ") + kTidyPacking);
    // Cost and AcceptQty are raised separately: a line with Cost 0 and AcceptQty 5 gets Cost .001
    // and keeps its quantity of 5.
    c.Execute("UPDATE PurchaseDetail SET Cost = .001 WHERE (Cost = 0)");
    c.Execute("UPDATE PurchaseDetail SET AcceptQty = 0.001 WHERE (AcceptQty = 0)");
    t.Commit();
    return p;
}

}  // namespace rules::items
