#pragma once
// The report designs of the reconciliation with the accounts database.

namespace report {
class Reports;
}

namespace goods_received {

// Declares ACITGrnReport (by book number) and ACITGrnPartWise (by supplier).
void DeclareReconcileDesigns(report::Reports& reports);

}  // namespace goods_received
