#include "floor/FloorSave.h"

#include "core/DocumentChecks.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/StockLedger.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Clock.h"
#include "floor/frmFloorSale.h"

namespace floor_transfers {

namespace {

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

std::string N(double v) {
    return sql::NumberLiteral(v);
}

std::string Whole(double v) {
    return std::to_string(static_cast<long long>(v));
}

constexpr const char* kNoExpiry = "01/01/1900";

std::string LineInsert(const FloorLine& l, const std::string& date, const std::string& number,
                       int type) {
    return " INSERT INTO PODetail (PoDate,wQty,expirey,P,Ctn,Unit,Bar,OldCost,Price,PoNo, BarCode, "
           "Qty,FreeQty,Cost, Discount, ItemCode, Types,R)  VALUES      ('" +
           date + "'," + N(l.wQty) + ",'" + l.expiry + "', " + sql::Quote(PackText(l)) + "," +
           N(l.ctn) + "," + N(l.unit) + "," + N(l.bar) + "," + N(l.oldCost) + "," + N(l.sale) +
           ", " + number + "," + Whole(static_cast<double>(l.barcode)) + "," + N(l.qty) + "," +
           N(l.freeQty) + "," + N(l.cost) + "," + N(l.discount) + "," + sql::Quote(l.itemCode) +
           "," + std::to_string(type) + "," + N(l.r) + ")";
}

}  // namespace

const core::NumberSeries& FloorSeries() {
    static const core::NumberSeries s{"PoMaster", "PoNo", "SupplierID", "Types"};
    return s;
}

std::string PackText(const FloorLine& l) {
    return "(" + sql::FormatNumber(sql::LeadingNumber(l.packing)) + "x" + sql::FormatNumber(l.ctn) +
           "+" + sql::FormatNumber(l.unit) + ")+" + sql::FormatNumber(l.freeQty);
}

std::string WhyNotSaveable(const FloorDocument& d) {
    if (sql::LeadingNumber(d.proposedNumber) <= 0 || d.supplier <= 0) return "Information Missing";
    return {};
}

FloorSaveResult SaveFloorDocument(sql::Connection& c, const FloorDocument& d) {
    FloorSaveResult out;
    const std::string T = std::to_string(d.type);
    sql::Transaction t(c);
    out.number =
        core::NumberForSave(c, FloorSeries(), d.supplier, d.type, d.proposedNumber, d.ownDocument);
    const std::string no = Whole(sql::LeadingNumber(out.number.number));
    c.Execute("update PoMaster set types=3 where PoNo=" + no + " and Types=" + T);
    c.Execute("update PoDetail set types=3 where PoNo=" + no + " and Types=" + T);
    for (const FloorLine& l : d.lines) {
        const std::string B = Whole(static_cast<double>(l.barcode));
        const std::string row = std::to_string(l.position + 1);
        std::string lineNo = sql::FormatNumber(l.r);
        bool listed = false;
        auto list = [&] {
            if (!listed) out.notes.emptyValue.push_back(lineNo);
            listed = true;
        };
        // An empty pack size never replaces the item's own.
        if (l.packing.empty()) {
            list();
            c.Execute("Update items set Row=" + row + " where BarCode=" + B);
        } else {
            c.Execute("Update items set Packing=" + sql::Quote(l.packing) + ",Row=" + row +
                      " where  barcode=" + B);
        }
        if (l.change > 0) {
            const bool price = core::ChangesPrice(l.change);
            const bool cost = core::ChangesCost(l.change);
            sql::Recordset item = c.Execute("Select * from items where barcode=" + B);
            if (item.Eof()) {
                out.notes.noItem.push_back(B);
            } else if ((price && l.sale == 0) || (cost && l.cost == 0)) {
                list();
            } else {
                const std::string desc = item.Text("Description");
                c.Execute(
                    "Insert into ChangeRate (Name,OldDescription,NewDescription,userid,BarCode,"
                    "Cost,Price,ItemDate,Deleted,oldCost,OldPrice) values(N'Bill'," +
                    sql::QuoteN(desc) + "," + sql::QuoteN(desc) + "," + sql::QuoteN(d.user) + "," +
                    B + "," + N(l.cost) + "," + N(l.sale) + ",'" + d.today + "',1," +
                    N(item.Number("Cost")) + "," + N(item.Number("Price")) + " ) ");
                std::string set = "itemdate='" + d.today + "'";
                if (cost) set += ",Cost=" + N(l.cost);
                if (price) set += ",Price=" + N(l.sale);
                c.Execute("update items set " + set + " where barcode=" + B);
            }
        }
        c.Execute(LineInsert(l, d.date, no, d.type));
    }
    // The lines the grid could not show stay part of the document, and the
    // posting below reads them like the others.
    if (d.ownDocument && !out.number.moved && !d.kept.Empty()) {
        core::WriteKeptLines(c, d.kept, d.type, no);
        out.keptWritten = d.kept.Count();
    }
    c.Execute(
        "INSERT INTO POMaster  (PoNo, PoDate, SupplierID, Remarks, TermName, Discount, PayMode, "
        "PayDays, Status, BranchName,GrnNo,Types) VALUES     (" +
        no + ",'" + d.date + "'," + std::to_string(d.supplier) + "," + sql::QuoteN(d.remarks) +
        "," + sql::QuoteN(d.termName) + "," + N(d.discount) + "," + sql::QuoteN(d.payMode) + "," +
        N(d.payDays) + "," + sql::QuoteN(d.status) + "," + sql::QuoteN(d.branchName) + "," +
        N(d.bookNo) + " ," + T + ")");
    core::stock::PostFloorDocument(c, d.type, static_cast<long long>(sql::LeadingNumber(no)));
    c.Execute("delete from Podetail where types=3 and pono=" + no);
    c.Execute("delete from PoMaster where types=3 and pono=" + no);
    t.Commit();
    return out;
}

// ---- The window's side ----

FloorDocument frmFloorSale::DocumentOnWindow() {
    auto& s = Session();
    auto& g = GrdDetails;
    FloorDocument doc;
    doc.type = docType_;
    doc.proposedNumber = Trim(PoNo.Text());
    doc.ownDocument =
        ownNumber_ && sql::LeadingNumber(*ownNumber_) == sql::LeadingNumber(doc.proposedNumber);
    doc.supplier = ChosenSupplierId();
    doc.date = core::FormatDate(PoDate.Value(), 2);
    doc.today = core::FormatDate(ui::Today(), 2);
    doc.user = Trim(s.LoggedUserName);
    doc.remarks = Trim(Remarks.Text());
    doc.termName = Trim(TermName.Text());
    doc.payMode = Trim(PayMode.Text());
    doc.status = Trim(Status.Text());
    doc.branchName = Trim(BranchName.Text());
    doc.discount = sql::LeadingNumber(Discount.Text());
    doc.payDays = sql::LeadingNumber(PayDays.Text());
    doc.bookNo = sql::LeadingNumber(G.Text());
    doc.kept = unshown_;
    const int listCode = static_cast<int>(sql::LeadingNumber(dbChange.Value("Code")));
    for (int i = 0; i < g.Rows(); ++i) {
        const double b = g.CellNumber(i, "BarCode");
        if (b == 0) continue;
        FloorLine l;
        l.position = i;
        l.barcode = static_cast<long long>(b);
        const std::string r = Trim(g.CellText(i, "R"));
        l.r = r.empty() ? i + 1 : sql::LeadingNumber(r);
        const std::string exp = Trim(g.CellText(i, "Expirey"));
        l.expiry = exp.empty() ? std::string(kNoExpiry) : core::FormatDate(exp, 2);
        if (l.expiry.empty()) l.expiry = kNoExpiry;
        l.packing = Trim(g.CellText(i, "Packing"));
        auto n = [&](const char* col) { return g.CellNumber(i, col); };
        l.ctn = n("Ctn");
        l.unit = n("Unit");
        l.qty = n("Qty");
        l.freeQty = n("FreeQty");
        l.wQty = n("wQty");
        l.bar = n("B");
        l.oldCost = n("OldCost");
        l.sale = n("Sale");
        l.cost = n("Cost");
        l.discount = n("Discount");
        l.itemCode = Trim(g.CellText(i, "ItemCode"));
        l.change = listCode > 0 ? listCode : static_cast<int>(n("Change"));
        doc.lines.push_back(std::move(l));
    }
    return doc;
}

void frmFloorSale::btnSave_Click() {
    auto& s = Session();
    UpdateTotal();
    const FloorDocument doc = DocumentOnWindow();
    if (const std::string why = WhyNotSaveable(doc); !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    FloorSaveResult result;
    {
        ui::BusyCursor busy;
        try {
            result = SaveFloorDocument(core::MainConnectionOf(s), doc);
        } catch (const std::exception& e) {
            // Nothing of the save stays: the window keeps what the operator typed.
            Prompt().Message(std::string("The document was not saved: ") + e.what(),
                             ui::Buttons::Ok, ui::Icon::Critical, Caption());
            return;
        }
    }
    // The window shows what was written.
    auto& g = GrdDetails;
    const int listCode = static_cast<int>(sql::LeadingNumber(dbChange.Value("Code")));
    for (const FloorLine& l : doc.lines) {
        if (Trim(g.CellText(l.position, "R")).empty())
            g.SetCellText(l.position, "R", sql::FormatNumber(l.r));
        if (Trim(g.CellText(l.position, "Expirey")) == kNoExpiry)
            g.SetCellText(l.position, "Expirey", "");
        if (listCode > 0) g.SetCellText(l.position, "Change", std::to_string(listCode));
    }
    if (result.number.moved) PoNo.SetText(result.number.number);
    SetOwnDocument(result.number.number);
    if (result.keptWritten == 0) unshown_ = {};
    FillChangeCombo();
    Prompt().Message("Record is saved");
    if (result.number.moved)
        Prompt().Message("Document number " + doc.proposedNumber +
                             " was taken by another document in the meantime. This document was "
                             "saved as number " +
                             result.number.number + ".",
                         ui::Buttons::Ok, ui::Icon::Information, Caption());
    const std::string left = core::SaveNotesText(result.notes);
    if (!left.empty()) Prompt().Message(left, ui::Buttons::Ok, ui::Icon::Information, Caption());
    PoNo.setEnabled(false);
    const std::string no = Whole(sql::LeadingNumber(result.number.number));
    adoItems.SetRecordSource(
        "select Row,cRate as Fix,iDiscount,Uan,BarCode,Description,Packing,Cost,Less,Price,GPrice,"
        "Stocked,StockDate,OpeningQty,Departmentid,Categoryid,Sectionid from items where barcode "
        "in (select barcode from poDetail where Pono=" +
        no + " and Types=" + std::to_string(docType_) + ") order by Row,Description ");
    try {
        adoItems.Refresh();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    cmdCheck_Click();
}

void frmFloorSale::cmdCheck_Click() {
    core::DocumentCheckControls v{PurchaseTab, PriceGrid, DuplicateGrid, UanDuplicate,
                                  txtError,    adoItem,   Prompt(),      Caption()};
    core::RunDocumentCheck(Session(), v, docType_, PoNo.Text(), "No document is chosen.");
}

}  // namespace floor_transfers
