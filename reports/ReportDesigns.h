#pragma once

namespace report {
class Reports;
}

namespace reports {

// Declares the sales reports' designs: SummrySalesRpt, the item summaries
// of the bill report window, which the order window's reports find by name.
void DeclareReportDesigns(report::Reports& reports);

}  // namespace reports
