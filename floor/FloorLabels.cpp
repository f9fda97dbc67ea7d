// The floor window's "BarCode": one label per unit of each line, written as
// the floor label file and handed to the installation's label command.
#include "core/Errors.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Prompt.h"
#include "floor/frmFloorSale.h"
#include "labels/LabelRuns.h"

namespace floor_transfers {

void frmFloorSale::btnBarCoe_Click() {
    // "All" plays no part here: every line prints its quantity.
    const labels::RunOptions options{false, ChkP.Value() != 0, ChkPu.Value() != 0,
                                     Ch5.Value() != 0};
    std::string note;
    // The run marks the counts it printed: no typed change of saved lines.
    const bool saved = LinesAsKept();
    {
        ui::BusyCursor busy;
        try {
            note = labels::RunFloorLabels(Session(), GrdDetails, options).note;
            if (saved) KeepLines();
        } catch (const std::exception& e) {
            if (saved) KeepLines();
            Prompt().Message(core::DescribeError(e));
        }
        txtZebra.SetText("");
        GrdDetails.Refresh();
    }
    if (!note.empty()) Prompt().Message(note, ui::Buttons::Ok, ui::Icon::Information, Caption());
    // The option boxes serve one run, whatever its outcome.
    for (ui::CheckBox* box : {&chkAll, &ChkP, &ChkPu, &Ch5}) box->SetValue(0);
}

}  // namespace floor_transfers
