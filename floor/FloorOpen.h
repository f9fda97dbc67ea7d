#pragma once
// The statements and texts of opening, copying, deleting and printing floor
// documents, built here so that each says which document type it reads.
#include <optional>
#include <string>
#include <vector>

#include "rules/DocumentNumbers.h"

class QDate;

namespace sql {
class Connection;
}

namespace floor_transfers {

// The documents of a type, all of them or those of one day.
std::string FloorDocumentList(int type);
std::string FloorDocumentsOfDay(int type, const QDate& day);
// A supplier's purchase orders, the list a sale to floor copies from.
std::string SupplierOrdersList(long long supplierId);

// The documents of a type with a line whose column holds the value. The
// column must be one of `columns` (the search list's names); an empty or
// unknown choice gives nothing. The value is quoted.
std::optional<std::string> LineSearchQuery(int type, const std::vector<std::string>& columns,
                                           const std::string& chosen, const std::string& value);
inline constexpr const char* kChooseSearchColumn = "Choose the column to search in.";

// The supplier's latest purchase-order number.
std::string LatestOrderQuery(long long supplierId);
// What F3 says when a floor document already holds the number it put in.
std::string TakenNumberMessage(const std::string& number);

// The printed lines of a document: those with a cost and a quantity.
std::string PrintQuery(int type, const std::string& number);

// The heading a printed document carries in place of the order's.
std::string PrintedTitle(int type);

// Deletes a document's header, lines and stock-ledger rows in one
// transaction; the counts of rows that went. A document that another
// computer changed or deleted since the window read it (`stored`) is left
// as it is (rules::records::RecordChanged).
struct DeleteOutcome {
    long long header = 0, lines = 0, ledger = 0;
};
DeleteOutcome DeleteFloorDocument(sql::Connection& c, int type, long long number,
                                  const rules::records::Snapshot& stored);
using rules::documents::kDeleteOnlyOwn;

}  // namespace floor_transfers
