#pragma once
// The document check on a document window's controls: the rule
// (rules/DocumentChecks.h) run on the window's number, its lists shown on
// the "Duplicate" and "Price" pages.
#include <QDate>
#include <string>

namespace ui {
class Adodc;
class DataGrid;
class Prompt;
class TabControl;
class TextBox;
}  // namespace ui

namespace core {

struct Session;

// The controls of a document window that the check fills: the "Duplicate"
// page (tab 1) with DuplicateGrid and UanDuplicate, the "Price" page (tab 3)
// with PriceGrid, the hidden summary box txtError and the item drop-down's
// data control, which the check reads again.
struct DocumentCheckControls {
    ui::TabControl& tabs;
    ui::DataGrid& priceGrid;
    ui::DataGrid& duplicateGrid;
    ui::DataGrid& uanDuplicate;
    ui::TextBox& txtError;
    ui::Adodc& itemList;
    ui::Prompt& prompt;
    std::string caption;  // the title of the check's messages
};

// Checks the saved document `numberText` of document type `type` (the
// snapshot and the description rewrite both read that type's lines). A
// number box that holds no positive number is no document: the operator is
// told `noDocumentText` and nothing changes. Failures are shown and end the
// check; what ran before stays done. Returns false when the check did not
// reach its end.
bool RunDocumentCheck(Session& s, DocumentCheckControls& v, int type, const std::string& numberText,
                      const std::string& noDocumentText);

// The below-cost purchase list ("Price-Duplicates", rules/BelowCost.h) of
// the month of `documentDate`, on the same controls: the price grid emptied
// and filled with one row per line, the "Price" tab captioned "Price= n"
// when lines were found (else its caption stays), and the lines shown as a
// new GrnErrors report at zoom 95 in the report window, brought forward.
// SqlText is not touched; SharedRs keeps the lines. The lines are read off
// the window's thread where the database allows (the report window's bar
// and Cancel meanwhile), so the page may be filled after this returns. A
// failure is shown and leaves grid and caption as they were.
void ShowBelowCostGrnLines(Session& s, DocumentCheckControls& v, const QDate& documentDate,
                           const std::string& userText);

}  // namespace core
