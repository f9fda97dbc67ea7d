#pragma once
// A small shop for the department analysis: departments with group names,
// sale-report positions and target margins, one item each, and helpers that
// write goods-received documents, bill lines and month closing values.
//
// The period is 1 to 10 March 2011; today is 12 March 2011.
#include <QDate>
#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/Main.h"
#include "core/sql/Clock.h"
#include "tests/rules/RulesShop.h"

namespace rulestest {

inline const QDate kFrom(2011, 3, 1);
inline const QDate kTo(2011, 3, 10);
inline const QDate kToday(2011, 3, 12);

class DepartmentShop : public RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        // DepartmentView, as every start makes it.
        for (const std::string& s : core::startup::StartUpStatements()) Exec(s);
        Exec("delete from Department");
    }

    // A department of this shop (branch 1) with one item, barcode id * 1000 + 1.
    void Dept(int id, const std::string& name, int types, const std::string& group,
              double margin = 0, int branch = 1) {
        db->Execute(
            "insert into Department (DepartmentID, DepartmentName, Types, Departments, Margin, "
            "BranchID) values (?, ?, ?, ?, ?, ?)",
            {id, name, types, group, margin, branch});
        db->Execute(
            "insert into ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
            "DepartmentID, CategoryID, SectionID, COST, Price, Less, Packing) "
            "values (?, '--', '-', ?, 'x', ?, 1, 1, 1, 2, 0, '12')",
            {static_cast<std::int64_t>(Item(id)), name + " item", id});
    }
    static long long Item(int dept) { return dept * 1000LL + 1; }

    // A stock document (1 goods received, 4 opening, 5 closing) of one line
    // of the department's item, worth `net`.
    void Grn(int grnNo, int types, const QDate& date, int dept, double net, int supplier = 4,
             const QDate& poDate = QDate()) {
        const std::string day = date.toString("MM/dd/yyyy").toStdString();
        const std::string po =
            (poDate.isValid() ? poDate : date).toString("MM/dd/yyyy").toStdString();
        db->Execute(
            "insert into Purchase (GrnNo, GrnDate, PoDate, EntryDate, SupplierId, Types, G, PoNO) "
            "values (?, '" +
                day + "', '" + po + "', '" + day + "', ?, ?, ?, 1)",
            {grnNo, supplier, types, grnNo});
        db->Execute(
            "insert into PurchaseDetail (GrnNo, BarCode, DNetTotal, Qty, AcceptQty, Cost, types, "
            "R) values (?, ?, ?, 1, 1, ?, ?, 1)",
            {grnNo, static_cast<std::int64_t>(Item(dept)), net, net, types});
    }

    // A bill line of the department's item.
    void Sale(const QDate& date, int dept, double qty, double price, double cost, int types = 1,
              double discountPercent = 0) {
        db->Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID, iDiscount) values ('" +
                date.toString("MM/dd/yyyy").toStdString() + "', 1, ?, ?, ?, ?, ?, 1, ?)",
            {static_cast<std::int64_t>(Item(dept)), qty, price, cost, types, discountPercent});
    }

    void Closing(const std::string& month, int dept, const std::string& name, double amount) {
        db->Execute(
            "insert into ClosingTable (MonthClosing, Departmentid, DepartmentName, Amount) values "
            "(?, ?, ?, ?)",
            {month, dept, name, amount});
    }

    sql::FixedDate today{kToday};
};

}  // namespace rulestest
