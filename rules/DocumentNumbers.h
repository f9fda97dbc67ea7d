#pragma once
// Document numbers per supplier and type, shared by the order, floor and
// goods-received windows: a supplier's series starts with the supplier's id
// followed by 000001 and goes on from the highest number of that supplier and
// type. The number is only proposed when the supplier is picked; the save
// checks it again inside its own transaction.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Value.h"
#include "rules/StoredRecord.h"

namespace sql {
class Connection;
}

namespace rules::documents {

// The number after `highest` (a null value when the supplier has no document
// of the type yet): the supplier id followed by 1 written with six digits for
// the first, else highest + 1 written with at least seven digits.
std::string NextSeriesNumber(long long supplierId, const sql::Value& highest);

// Where a document type keeps its numbers: the header table and its columns.
struct NumberSeries {
    std::string table;           // "PoMaster"
    std::string numberColumn;    // "PoNo"
    std::string supplierColumn;  // "SupplierID"
    std::string typeColumn;      // "Types"
    // A further hold on a number besides a document of the type (a note
    // taken back for editing, while the window that took it back runs):
    // true keeps the number from a new document. Runs inside the save's
    // transaction.
    std::function<bool(sql::Connection&, long long number)> held = {};
};

struct SaveNumber {
    std::string number;  // the number the save writes
    bool moved = false;  // true when another document held the proposed one
};

// The document a window opened or saved itself: the only one its save may
// replace (`NumberForSave`'s `ownDocument`). Numbers compare by their
// leading number, so "4000001" and " 4000001" are one document.
// What a window says when its Delete refuses a document it does not own.
inline constexpr const char* kDeleteOnlyOwn =
    "Only a document opened or saved in this window can be deleted: nothing was deleted. Open "
    "it from the list first.";

class OwnDocument {
  public:
    // The window opened or saved the document with this number; `stored` is
    // the document as the window read it then, which its next save or delete
    // compares with what is stored.
    void Claim(std::string number, rules::records::Snapshot stored = {}) {
        number_ = std::move(number);
        stored_ = std::move(stored);
    }
    // The window shows no document of its own any more (New, a note left).
    void Release() {
        number_.reset();
        stored_ = {};
    }
    bool Owns(std::string_view number) const;
    // Delete takes only the window's own document: a number typed over the
    // box must never delete another supplier's document.
    bool MayDelete(std::string_view typed) const;
    const std::optional<std::string>& Number() const { return number_; }
    // The window's own document as it read it (not taken when it has none).
    const rules::records::Snapshot& Stored() const { return stored_; }
    // A delete of document `number` was committed. Once its rows are gone
    // the number is free for any window: the claim ends, so a later save of
    // this window replaces nobody's document. It stores the document again
    // under the same number where nobody took it meanwhile, and takes the
    // next free number (and says so) where another window did.
    void Deleted(std::string_view number);

  private:
    std::optional<std::string> number_;
    rules::records::Snapshot stored_;
};

// The rows of PoMaster and PODetail that make document `number` of `type`
// (an order or a floor document), named "Order 4000001" or "Document
// 7000001" to the operator; not yet read.
rules::records::Snapshot StoredDocument(int type, long long number);

// Called inside the save's transaction (outside one it throws DbError), whose
// write lock keeps the number found free until the save writes it, before the
// save touches any row. A
// window replaces only a document it opened or saved itself (`ownDocument`:
// the proposed number is that document's). When it is not the window's own
// and another document of the type already holds the number, the save takes
// the next free number of the supplier's series instead and says so. Errors
// of the database reach the caller, whose transaction then rolls back.
SaveNumber NumberForSave(sql::Connection& c, const NumberSeries& series, long long supplierId,
                         int type, std::string_view proposed, bool ownDocument);

// The supplier a document is saved for, as the clerk chose it: its number and
// the name the Supplier box showed (no name: the number only). A document's
// save checks it inside its transaction (rules::records::CheckParents), so
// that a document is never saved for a supplier deleted meanwhile, nor for
// the new supplier that took its number.
rules::records::ParentRow SupplierAsChosen(long long supplierId, std::string_view shownName);

}  // namespace rules::documents
