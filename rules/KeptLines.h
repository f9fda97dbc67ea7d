#pragma once
// The saved lines of a document that its window's entry grid cannot show,
// because their item or the item's department no longer exists (the line
// view joins both). The order and floor windows keep them as stored when
// they open a document, so that saving it again writes them back instead of
// losing them.
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Value.h"

namespace sql {
class Connection;
}

namespace rules::documents {

struct KeptLines {
    std::vector<std::string> columns;  // PODetail's columns
    std::vector<std::vector<sql::Value>> rows;
    bool Empty() const { return rows.empty(); }
    int Count() const { return static_cast<int>(rows.size()); }
    // The lines' value, as the line view computes each line's Total.
    double Total() const;
};

// The document's lines (type, number) that the line view leaves out.
KeptLines ReadUnshownLines(sql::Connection& c, int type, const std::string& number);

// Writes kept lines under a document number and type, every other column as
// it was stored; one bound insert per line.
void WriteKeptLines(sql::Connection& c, const KeptLines& lines, int type,
                    const std::string& number);

// What the operator is told when an opened document has lines the grid
// cannot show; empty for none. `document` names it ("order", "document").
std::string UnshownLinesMessage(int count, std::string_view document = "order");

}  // namespace rules::documents
