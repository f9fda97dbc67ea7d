#pragma once
// An office database and the till databases of counters 1 and 2 in a data
// folder of their own (counter 3 has none: it cannot be reached), with a day
// of bills at the counters: the day-closing rules' fixture.
#include <gtest/gtest.h>

#include <QDate>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/Main.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"
#include "fixtures/CounterTills.h"
#include "fixtures/ShopDb.h"

namespace dayclosingtest {

// The day closed: 5 July (a day of 12 or less that differs from its month).
inline const QDate kDay(2011, 7, 5);

inline std::vector<std::string> RowsOf(sql::Connection& c, const std::string& sql) {
    std::vector<std::string> out;
    for (sql::Recordset rs = c.Execute(sql); !rs.Eof(); rs.MoveNext()) {
        std::string line;
        for (int i = 0; i < rs.FieldCount(); ++i)
            line += (i ? "|" : "") + (rs.Field(i).IsNull() ? "NULL" : rs.Field(i).Text());
        out.push_back(line);
    }
    return out;
}

class DayClosingShop : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        session.MainConnection = fixtures::NewShopDatabase("dayclose_" + std::to_string(n++));
        // the start-up's repairs, SaleCheckTable among them
        for (const std::string& s : core::startup::StartUpStatements()) Main().Execute(s);
        for (int counter : {1, 2}) tills.Make(counter);
    }

    sql::Connection& Main() { return *session.MainConnection; }

    // A bill at a counter: its header, and one line of its Total.
    static void Bill(sql::Connection& till, int counter, int no, const QDate& day, int types,
                     int shift, double total, bool line = true) {
        till.Execute(
            "insert into BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
            "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values (?, ?, ?, 'Ali', ?, "
            "?, "
            "?, ?, 0, ?, 7, ?, '', 0)",
            {no, sql::Value::Date(day.toString("yyyy-MM-dd").toStdString()),
             sql::Value::Date(day.toString("yyyy-MM-dd").toStdString() + " 10:15:00"), counter,
             shift == 1 ? "Morning" : "Evening", total, total, types, shift});
        if (line)
            till.Execute(
                "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, "
                "Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount, DepartmentID) values "
                "(?, ?, 100, 1, ?, 1, '--', ?, 7, ?, ?, 0, ?, 0, 1)",
                {sql::Value::Date(day.toString("yyyy-MM-dd").toStdString()), no, total, types,
                 shift, counter, total});
    }

    static void Cleared(sql::Connection& till, int counter, int no, int types, int shift,
                        double qty, double price) {
        till.Execute(
            "insert into BillDetailClear (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "shiftid, CounterID, Post, iDiscount) values ('07/05/2011', ?, 100, ?, ?, 1, ?, ?, ?, "
            "0, 0)",
            {no, qty, price, types, shift, counter});
    }

    static void CashCheck(sql::Connection& c, const std::string& date, const std::string& time,
                          const std::string& shift, const std::string& cashier, int counter,
                          double computer, double net) {
        c.Execute(
            "insert into SaleCheckTable (SaleDate, CheckTime, Shift, Cashier, CounterID, "
            "LastBillno, ComputerSale, NetSale) values ('" +
            date + "', '" + date + " " + time + "', '" + shift + "', N'" + cashier + "', " +
            std::to_string(counter) + ", 12, " + std::to_string(computer) + ", " +
            std::to_string(net) + ")");
    }

    // The day: counter 1 sells in the morning (cash of types 1 and 6,
    // returns of types 0 and 4, a card sale, a credit bill, a bill of type
    // 5, a deleted bill) and only takes a return in the evening (with a
    // deleted bill); counter 2 makes one card sale in the evening. Counter 1
    // has cleared lines of two types in the morning, and a bill of 7 May,
    // the day with month and day swapped, which no list may count.
    void FillDay() {
        auto t1 = tills.Open(1);
        Bill(*t1, 1, 1, kDay, 1, 1, 3000);
        Bill(*t1, 1, 2, kDay, 1, 1, 1500.4);
        Bill(*t1, 1, 3, kDay, 6, 1, 500);
        Bill(*t1, 1, 4, kDay, 0, 1, 120);
        Bill(*t1, 1, 5, kDay, 4, 1, 80);
        Bill(*t1, 1, 6, kDay, 2, 1, 300);
        Bill(*t1, 1, 7, kDay, 3, 1, 250);
        Bill(*t1, 1, 8, kDay, 5, 1, 999);
        Bill(*t1, 1, 9, kDay, -1, 1, 400);
        Bill(*t1, 1, 10, kDay, 0, 2, 50);
        Bill(*t1, 1, 11, kDay, -1, 2, 100);
        Bill(*t1, 1, 12, QDate(2011, 5, 7), 1, 1, 10000);
        Cleared(*t1, 1, 20, 1, 1, 2, 100);
        Cleared(*t1, 1, 21, 2, 1, 1, 50.6);
        auto t2 = tills.Open(2);
        Bill(*t2, 2, 1, kDay, 2, 2, 700);
        // the counters' cash checks: counter 1 of the day, of the day
        // before, and one that carries counter 2's number; counter 2's of the
        // day
        CashCheck(*t1, "07/05/2011", "13:05:00", "Morning", "Ali", 1, 5000, 4990);
        CashCheck(*t1, "07/05/2011", "21:40:00", "Evening", "Sara", 1, 0, 1);
        CashCheck(*t1, "07/04/2011", "21:00:00", "Evening", "Ali", 1, 900, 900);
        CashCheck(*t1, "07/05/2011", "14:00:00", "Morning", "Guest", 2, 10, 10);
        CashCheck(*t2, "07/05/2011", "22:00:00", "Evening", "Omar", 2, 700, 700);
        // the office's earlier copies: counters 1, 2 and 3 of 4 July
        CashCheck(Main(), "07/04/2011", "21:00:00", "Evening", "Ali", 1, 800, 800);
        CashCheck(Main(), "07/04/2011", "21:00:00", "Evening", "Omar", 2, 600, 600);
        CashCheck(Main(), "07/04/2011", "21:00:00", "Evening", "Zia", 3, 500, 495);
    }

    std::vector<std::string> OfficeChecks() {
        return RowsOf(Main(),
                      "select CounterID, SaleDate, CheckTime, Shift, Cashier, LastBillno, "
                      "ComputerSale, NetSale, Difference from SaleCheckTable order by CounterID, "
                      "CheckTime");
    }

    core::Session session;
    fixtures::CounterTills tills{session};
};

}  // namespace dayclosingtest
