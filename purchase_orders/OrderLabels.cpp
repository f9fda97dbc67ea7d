// The order window's label runs: "R" (price labels), "BarCode" (barcode
// labels) and "Art Code" (article-number labels), the hidden settings read,
// and the colour list of the article grid.
#include "core/Errors.h"
#include "core/Session.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Prompt.h"
#include "labels/LabelRuns.h"
#include "labels/LabelSettings.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace purchase_orders {

namespace {

void RunPriceOrBarcode(frmPurchaseOrder& w, labels::LabelKind kind) {
    const labels::RunOptions options{w.chkAll.Value() != 0, w.ChkP.Value() != 0,
                                     w.ChkPu.Value() != 0, w.Ch5.Value() != 0};
    std::string note;
    // The run marks the counts it printed: no typed change of saved lines.
    const bool saved = w.LinesAsKept();
    {
        ui::BusyCursor busy;
        try {
            note = labels::RunOrderLabels(w.Session(), w.GrdDetails, options, kind).note;
            if (saved) w.KeepLines();
        } catch (const labels::LabelRunRefused& e) {
            // Nothing was done: the options stay for the next attempt. The
            // settings were read all the same.
            w.ShowLabelSettings();
            w.Prompt().Message(e.what());
            return;
        } catch (const std::exception& e) {
            note.clear();
            if (saved) w.KeepLines();
            w.Prompt().Message(core::DescribeError(e));
        }
        w.ShowLabelSettings();
        w.txtZebra.SetText("");
        w.GrdDetails.Refresh();
    }
    if (!note.empty())
        w.Prompt().Message(note, ui::Buttons::Ok, ui::Icon::Information, w.Caption());
    // The option boxes serve one run, whatever its outcome.
    for (ui::CheckBox* box : {&w.chkAll, &w.ChkP, &w.ChkPu, &w.Ch5}) box->SetValue(0);
}

}  // namespace

void frmPurchaseOrder::WireLabelRuns() {
    btnPriceSs.Click = [this] { btnPriceSs_Click(); };
    btnBarCoe.Click = [this] { btnBarCoe_Click(); };
    btnArt.Click = [this] { btnArt_Click(); };
    BarSize.Click = [this] { LoadLabelSettings(); };
    // Articles and colours are typed straight into their tables, new rows on
    // the grids' last line.
    ArtGrid.SetAllowAddNew(true);
    ColorGrid.SetAllowAddNew(true);
    // The colour list's Color column is what a pick puts into the cell.
    ddColor.SetDisplayColumn(1);
    ddColor.RowChosen = [this] { ddColor_RowChosen(); };
    ArtGrid.InitColumns = [this] { ArtGrid_InitColumns(); };
}

void frmPurchaseOrder::btnPriceSs_Click() {
    RunPriceOrBarcode(*this, labels::LabelKind::Price);
}

void frmPurchaseOrder::btnBarCoe_Click() {
    RunPriceOrBarcode(*this, labels::LabelKind::Barcode);
}

void frmPurchaseOrder::btnArt_Click() {
    ui::BusyCursor busy;
    try {
        adoColor.Refresh();
        labels::RunArtLabels(Session());
    } catch (const std::exception& e) {
        Prompt().Message(core::DescribeError(e));
    }
    ShowLabelSettings();
    txtZebra.SetText("");
    try {
        adoArt.Refresh();
    } catch (const std::exception&) {
    }
    GrdDetails.SetRedraw(true);
    GrdDetails.Refresh();
}

void frmPurchaseOrder::LoadLabelSettings() {
    try {
        labels::LoadLabelSettings(Session(), labels::ComputerName(Session()));
        adobar3.Refresh();
    } catch (const std::exception& e) {
        Prompt().Message(core::DescribeError(e));
    }
}

void frmPurchaseOrder::ShowLabelSettings() {
    // Every run reads this computer's settings row afresh; the grid shows
    // the table as that read found it, whatever the run's outcome.
    try {
        adobar3.Refresh();
    } catch (const std::exception&) {
    }
}

void frmPurchaseOrder::ArtGrid_InitColumns() {
    if (ArtGrid.FindColumn("Color") >= 0) ArtGrid.SetColumnDropDown("Color", &ddColor);
}

void frmPurchaseOrder::ddColor_RowChosen() {
    // The chosen colour is also the article number, which the operator may
    // then overtype. A failure here changes nothing and says nothing.
    try {
        const int row = ArtGrid.Row();
        const int chosen = ddColor.Row();
        const int artNo = ArtGrid.FindColumn("ARTNO");
        if (row < 0 || row >= ArtGrid.Rows() || chosen < 0 || artNo < 0 || ddColor.Cols() < 2)
            return;
        ArtGrid.EditCell(row, artNo, ddColor.CellText(chosen, 1));
    } catch (const std::exception&) {
    }
}

}  // namespace purchase_orders
