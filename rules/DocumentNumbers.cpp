#include "rules/DocumentNumbers.h"

#include <cstdio>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "rules/DocumentTypes.h"

namespace rules::documents {

namespace {

std::string Padded(long long n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, n);
    return buf;
}

bool NumberTaken(sql::Connection& c, const NumberSeries& s, long long number, int type) {
    sql::Recordset rs =
        c.Execute("SELECT COUNT(*) AS Taken FROM " + s.table + " WHERE " + s.numberColumn + "=" +
                  std::to_string(number) + " AND " + s.typeColumn + "=" + std::to_string(type));
    if (!rs.Eof() && rs.Number("Taken") > 0) return true;
    return s.held && s.held(c, number);
}

}  // namespace

std::string NextSeriesNumber(long long supplierId, const sql::Value& highest) {
    if (highest.IsNull()) return std::to_string(supplierId) + Padded(1, 6);
    return Padded(static_cast<long long>(highest.Number()) + 1, 7);
}

bool OwnDocument::Owns(std::string_view number) const {
    return number_ && sql::LeadingNumber(*number_) == sql::LeadingNumber(number);
}

bool OwnDocument::MayDelete(std::string_view typed) const {
    return sql::LeadingNumber(typed) > 0 && Owns(typed);
}

void OwnDocument::Deleted(std::string_view number) {
    if (Owns(number)) Release();
}

rules::records::Snapshot StoredDocument(int type, long long number) {
    const std::string word = type == order::kPurchaseOrder ? "Order" : "Document";
    const std::string where =
        " where PoNo=" + std::to_string(number) + " and Types=" + std::to_string(type);
    // An order's received mark is kept by the goods received against it, and
    // the order's save carries it over as stored.
    rules::records::Snapshot s(word + " " + std::to_string(number),
                               {"select * from PoMaster" + where, "select * from PoDetail" + where},
                               type == order::kPurchaseOrder ? std::vector<std::string>{"GrnNo"}
                                                             : std::vector<std::string>{});
    // After a refused save the window no longer claims a deleted document:
    // its next save stores what it shows anew.
    const std::string noun = type == order::kPurchaseOrder ? "order" : "document";
    s.SetNextSteps("Open it again from the list to see it as stored, then change it there.",
                   "Save again to store what this window shows as a new " + noun +
                       ", or press New to drop it.");
    return s;
}

SaveNumber NumberForSave(sql::Connection& c, const NumberSeries& series, long long supplierId,
                         int type, std::string_view proposed, bool ownDocument) {
    // Only the save's transaction holds the database's write lock from
    // here to its writes: outside one, another computer could take the
    // number found free before this save writes it.
    if (c.TransactionDepth() == 0)
        throw sql::DbError("A document number is only taken inside its save's transaction.");
    SaveNumber out{std::string(proposed), false};
    const long long wanted = static_cast<long long>(sql::LeadingNumber(proposed));
    if (ownDocument || !NumberTaken(c, series, wanted, type)) return out;
    sql::Recordset rs =
        c.Execute("SELECT MAX(" + series.numberColumn + ") AS MaxNo FROM " + series.table +
                  " WHERE " + series.supplierColumn + "=" + std::to_string(supplierId) + " AND " +
                  series.typeColumn + "=" + std::to_string(type));
    sql::Value highest = rs.Eof() ? sql::Value() : rs.Field(0);
    std::string next = NextSeriesNumber(supplierId, highest);
    // Another supplier's series can reach into this one: skip what is taken.
    while (NumberTaken(c, series, static_cast<long long>(sql::LeadingNumber(next)), type))
        next = Padded(static_cast<long long>(sql::LeadingNumber(next)) + 1, 7);
    out.number = next;
    out.moved = true;
    return out;
}

rules::records::ParentRow SupplierAsChosen(long long supplierId, std::string_view shownName) {
    const std::string id = std::to_string(supplierId);
    const std::string shown = sql::TrimBlanksAndTabs(shownName);
    return {"Supplier " + id + (shown.empty() ? std::string() : " \"" + shown + "\""),
            "Supplier",
            "SupplierID=" + id,
            "Choose the supplier again.",
            shown.empty() ? std::string() : std::string("SupplierName"),
            shown};
}

}  // namespace rules::documents
