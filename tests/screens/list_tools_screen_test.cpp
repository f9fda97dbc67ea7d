// The list tools of the order and floor windows (the barcode repeat's count
// and barcode, the order's barcode range) typed with the keys: a number with
// text beside its digits is said to be a slip, naming its box, and the
// grid's lines stay as they were; a whole number alone makes its lines.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "items/ItemsRegistration.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

// Selects what a box holds and types the text over it.
void TypeInto(QWidget& box, const std::string& text) {
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, QString::fromStdString(text));
}

struct Typed {
    std::string count, barcode;
    const char* named;  // the box the message names; null: lines are made
};

const std::vector<Typed> kRepeats = {
    {"3x", "4006381333931", "Repeat"},    {"1,500", "4006381333931", "Repeat"},
    {"2", "4006381333931.5", "Bar Code"}, {"abc", "4006381333931", "Repeat"},
    {"2", "4006381333931a", "Bar Code"},  {"2", "40063,81333931", "Bar Code"},
    {"2", "4006381333931", nullptr},
};

// Double-clicks the count box after typing both boxes; checks what came.
template <class Window>
void RepeatWithTheKeys(DemoScreen& screen, Window& w) {
    for (const Typed& t : kRepeats) {
        SCOPED_TRACE(t.count + " / " + t.barcode);
        const int before = w.GrdDetails.Rows();
        screen.prompt.Clear();
        TypeInto(w.BarNo, t.count);
        TypeInto(w.txtBarCode, t.barcode);
        QTest::mouseDClick(&w.BarNo, Qt::LeftButton);
        if (t.named) {
            ASSERT_EQ(screen.prompt.Count(), 1);
            EXPECT_EQ(screen.prompt.Last().text.rfind(std::string(t.named) + ":", 0), 0u)
                << screen.prompt.Last().text;
            EXPECT_EQ(w.GrdDetails.Rows(), before);
        } else {
            EXPECT_EQ(screen.prompt.Count(), 0)
                << (screen.prompt.Count() ? screen.prompt.Last().text : "");
            ASSERT_EQ(w.GrdDetails.Rows(), 2);
            EXPECT_EQ(w.GrdDetails.CellText(1, "BarCode"), "4006381333931");
        }
    }
}

TEST(ListToolsScreen, OrderWindowTakesOnlyWholeNumbersTypedAlone) {
    DemoScreen screen("list_tools_order",
                      {reference::RegisterWindows, purchase_orders::RegisterWindows});
    screen.main->mnuPurchaseOrder_Click();
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    w->BtnNew_Click();
    RepeatWithTheKeys(screen, *w);

    // the barcode range of "Change Items"
    struct Range {
        std::string from, to;
        const char* named;
    };
    for (const Range& r :
         {Range{"1x", "99999999999999", "From Bar Code"}, Range{"1", "9,999", "To Bar Code"},
          Range{"1", "99999999999999", nullptr}}) {
        SCOPED_TRACE(r.from + " .. " + r.to);
        screen.prompt.Clear();
        w->GrdDetails.RemoveAll();
        TypeInto(w->cFbarcode, r.from);
        TypeInto(w->cTBarcode, r.to);
        QTest::mouseClick(&w->btnChangeBarcode, Qt::LeftButton);
        if (r.named) {
            ASSERT_EQ(screen.prompt.Count(), 1);
            EXPECT_EQ(screen.prompt.Last().text.rfind(std::string(r.named) + ":", 0), 0u)
                << screen.prompt.Last().text;
            EXPECT_EQ(w->GrdDetails.Rows(), 0);
        } else {
            EXPECT_EQ(screen.prompt.Count(), 0);
            EXPECT_GT(w->GrdDetails.Rows(), 0);
        }
    }
}

TEST(ListToolsScreen, FloorWindowTakesOnlyWholeNumbersTypedAlone) {
    DemoScreen screen("list_tools_floor", {reference::RegisterWindows, items::RegisterWindows,
                                           floor_transfers::RegisterWindows});
    ActivateMain(*screen.main);
    ChooseMenuItem(*screen.main, "mnuPurchaseSaleFloor");
    auto* w = screen.Child<floor_transfers::frmFloorSale>();
    ASSERT_NE(w, nullptr);
    RepeatWithTheKeys(screen, *w);
}

}  // namespace
