// The note's save, print, edit and delete: not built yet. Each button says so
// and changes nothing.
#include "goods_received/frmPurchase.h"

namespace goods_received {

namespace {
void NotYet(frmPurchase& w, const char* what) {
    w.Prompt().Message(std::string(what) + " is not available in this version of the program.",
                       ui::Buttons::Ok, ui::Icon::Information, w.Caption());
}
}  // namespace

void frmPurchase::btnSave_Click() {
    NotYet(*this, "Saving a note");
}

void frmPurchase::BtnPrint_Click() {
    NotYet(*this, "Printing a note");
}

void frmPurchase::btnEdit_Click() {
    NotYet(*this, "Editing a saved note");
}

void frmPurchase::btnDelete_Click() {
    NotYet(*this, "Deleting a saved note");
}

}  // namespace goods_received
