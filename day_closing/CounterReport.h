#pragma once

namespace report {
class Reports;
}

namespace day_closing {

// Declares the day closing's designs: CounterReport, the counter-wise sale
// report shown in the day-closing window's own viewer after a transfer, and
// DepartmentNetSaleRpt, the department sale sheet of its report list.
void DeclareDayClosingDesigns(report::Reports& reports);

}  // namespace day_closing
