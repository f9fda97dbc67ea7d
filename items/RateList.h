#pragma once

#include <functional>
#include <string>

#include "core/ui/Bound.h"

namespace items {

// The bulk-change grid: rows of ITEMS (the bulk-grid selection) whose cells
// the operator changes in place. Each accepted edit is written to its item
// in one transaction with today as the item's ItemDate, so that the day's
// refresh of the counters sends it, and a change of price, cost or
// description writes the ChangeRate row an item save writes. The barcode
// (the key) and the computed GPrice are read-only; a numeric column takes
// only a number, the stock date only a date.
class ItemChangeGrid : public ui::BoundGrid {
    Q_OBJECT
  public:
    explicit ItemChangeGrid(QWidget* parent = nullptr, const char* name = nullptr);

    // The name a ChangeRate row carries (the salesman of the editor) and the
    // logged-on user; set by the window.
    std::function<std::string()> ChangedBy;
    std::function<std::string()> LoggedUser;

  protected:
    bool BeforeCellEdit(int row, int col, const std::string& text) override;

  private:
    void LockColumns();
};

}  // namespace items
