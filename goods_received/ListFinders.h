#pragma once
// The finders of the goods-received window, attached to its controls: the
// month (double-click on the book number G), the book number (F4 in G, a
// double-click on the purchase list), the unfiled notes (double-click on
// FileNo), the day (a date chosen in GrnDate) with its column sorts, the line
// search (F4 in SearchV), the check dates of the hidden CheckFrame, and the
// hand-over of a listed note to the picker (double-click on GrnGrid).
#include <memory>
#include <string>
#include <vector>

#include "goods_received/CheckFramePanel.h"

namespace goods_received {

class frmPurchase;

class ListFinders {
  public:
    // Builds the CheckFrame panel's controls in the window's CheckFrame.
    explicit ListFinders(frmPurchase& window);
    // Once the window has laid out its pages and wired its own handlers:
    // puts lblCheck beside CheckFrame and wires the finders to the window's
    // controls (a handler the window had on the same event runs after the
    // finder).
    void Attach();

    CheckFramePanel Check;

    void G_DblClick();
    void G_KeyStroke(int& keyCode, int shift);
    void PurchaseList_DblClick();
    void FileNo_DblClick();
    void GrnDate_DateChosen();
    void GrnGrid_ColumnPicked(int col);
    void SearchV_KeyStroke(int& keyCode, int shift);
    void GrnGrid_DblClick();

  private:
    void Apply(const std::string& list, const std::string& picker, bool pickerFirst = false);

    frmPurchase& w_;
};

}  // namespace goods_received
