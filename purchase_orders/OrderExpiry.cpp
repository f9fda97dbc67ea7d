// The date drop-down of the entry grid's expiry column: the hidden date box
// shown over the current cell, holding the cell's date (today when it holds
// none), with the focus; Enter writes the date back and hides it again.
#include <QDate>

#include "core/QueryRoutines.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace purchase_orders {

void frmPurchaseOrder::ShowExpiryDropDown() {
    auto& g = GrdDetails;
    const int col = g.ColumnAt("Expirey");
    const int row = g.Row();
    if (row < 0 || row >= g.Rows()) return;
    const QDate day = QDate::fromString(
        QString::fromStdString(core::FormatDate(g.CellText(row, col), 4)), Qt::ISODate);
    ddDate.SetValue(day.isValid() ? day : ui::Today());
    g.scrollTo(g.model()->index(row, col));
    const QRect cell = g.visualRect(g.model()->index(row, col));
    const QPoint at = g.viewport()->mapTo(this, cell.topLeft());
    const QSize size(std::max(cell.width(), ddDate.sizeHint().width()),
                     std::max(cell.height(), ddDate.sizeHint().height()));
    ddDate.setGeometry(QRect(at, size));
    ddDate.show();
    ddDate.raise();
    ddDate.setFocus();
}

}  // namespace purchase_orders
