#pragma once
// The bulk-change grid: rows of ITEMS shown by a data control, changed in
// place. The item window's rate list and the document windows' "Change Items"
// tab both edit items through it, so every direct edit of an item is dated
// and logged the same way.
#include <functional>
#include <string>

#include "core/ui/Bound.h"

namespace core {

// Each accepted edit is written to its item in one transaction with today as
// the item's ItemDate, so that the day's refresh of the counters sends it,
// and a change of price, cost or description writes the ChangeRate row an
// item save writes. The barcode (the key) and the computed GPrice are
// read-only; a numeric column takes only a number, the stock date only a
// date.
class ItemChangeGrid : public ui::BoundGrid {
    Q_OBJECT
  public:
    explicit ItemChangeGrid(QWidget* parent = nullptr, const char* name = nullptr);

    // The name a ChangeRate row carries and the logged-on user; set by the
    // window.
    std::function<std::string()> ChangedBy;
    std::function<std::string()> LoggedUser;
    // Whether the cost may be changed here; unset: always. A window that lets
    // only administrators change costs sets it, and the Cost column is then
    // locked for everybody else.
    std::function<bool()> MayChangeCost;

    // The message a refused cost edit shows.
    static constexpr const char* kCostRefused = "Only an administrator may change the cost.";

  protected:
    bool BeforeCellEdit(int row, int col, const std::string& text) override;

  private:
    void LockColumns();
    bool CostAllowed() const { return !MayChangeCost || MayChangeCost(); }
};

}  // namespace core
