#pragma once
// The department sale sheet's design, DepartmentNetSaleRpt: one shared
// instance for the window's three sheets, shown in the report window.

namespace report {
class Reports;
}

namespace day_closing {

inline constexpr const char* kSaleSheetDesign = "DepartmentNetSaleRpt";

// The sheet's text objects that a run sets.
inline constexpr const char* kCashBillsText = "CashBills";
inline constexpr const char* kCardBillsText = "CardBills";
inline constexpr const char* kCreditBillsText = "CreditBills";
inline constexpr const char* kReturnBillsText = "ReturnBills";
inline constexpr const char* kTotalBillsText = "TotalBills";
inline constexpr const char* kMonthBillsText = "MonthBills";

void DeclareSaleSheetDesign(report::Reports& reports);

}  // namespace day_closing
