#pragma once
// The printed order or floor document (the design PoReport of
// core/DocumentReport.h) made from the document's saved lines.
#include <QPointer>
#include <string>

#include "core/ShowReport.h"
#include "core/ui/Window.h"

namespace core {

struct Session;

struct OrderDocumentPrint {
    std::string what;   // the document in a failure's message: "Order 17"
    std::string query;  // its printable lines from the view PoReport, in print order
    int type = 0;       // its document type and number, for its saved header
    long long number = 0;
    report::TextValues texts;  // the number's (and a title); the shop's are added
    std::string errors;        // the document check's list, printed under the lines
    // The window printing: a document with no printable line is told in its
    // prompt, under its caption (the desktop's prompt if it was closed by
    // the time the lines are in); no report window is left open then.
    QPointer<ui::Window> window;
};

// Prints the document in a new PoReport at zoom 95 in the report window:
// its lines with their totals as the windows work them out, and under them
// its saved date, total, discount and net. The lines and the header are read
// on a connection of their own off the window's thread where the database
// gives one (the report window's bar and Cancel meanwhile, so the print may
// be shown after this returns), else here. SharedRs ends holding the printed
// lines; SqlText is not touched. A failure is told.
void PrintOrderDocument(Session& s, OrderDocumentPrint p);

}  // namespace core
