#include "ShopRows.h"

namespace setuptest {

void AddItems(sql::Connection& c) {
    c.Execute(
        "INSERT INTO Supplier (SupplierID, SupplierName, City) VALUES (1, 'Alpha Foods', "
        "'Lahore')");
    c.Execute(
        "INSERT INTO Supplier (SupplierID, SupplierName, City) VALUES (2, 'Beta Traders', "
        "'Karachi')");
    c.Execute("INSERT INTO Department (DepartmentID, DepartmentName) VALUES (1, 'Grocery')");
    c.Execute("INSERT INTO Department (DepartmentID, DepartmentName) VALUES (2, 'Loose.')");
    c.Execute("INSERT INTO Department (DepartmentID, DepartmentName) VALUES (3, 'Mr. Clean')");
    c.Execute(
        "INSERT INTO Category (CategoryID, DepartmentID, CategoryName) VALUES (1, 1, 'Tea and "
        "sugar')");
    c.Execute(
        "INSERT INTO Sections (SectionID, DepartmentID, CategoryID, SectionName) VALUES (1, 1, 1, "
        "'Shelf A')");
    // Category and section numbers restart in every department.
    c.Execute(
        "INSERT INTO Category (CategoryID, DepartmentID, CategoryName) VALUES (1, 2, 'Rice')");
    c.Execute(
        "INSERT INTO Sections (SectionID, DepartmentID, CategoryID, SectionName) VALUES (1, 2, 1, "
        "'Bin B')");
    c.Execute(
        "INSERT INTO Category (CategoryID, DepartmentID, CategoryName) VALUES (1, 3, 'Cleaning')");
    c.Execute(
        "INSERT INTO Sections (SectionID, DepartmentID, CategoryID, SectionName) VALUES (1, 3, 1, "
        "'Shelf C')");
    const char* items[] = {
        "(1001, 'Tea', 'Tea Box', 1, 1, 1, 1.2, 2, 'Box')",
        "(1002, 'Sugar', 'Sugar 1kg', 1, 1, 1, 4, 5, 'Bag')",
        "(1003, 'Old soap', '-', 1, 1, 1, 1, 1, 'Pc')",
        "(1004, 'Nameless', NULL, 1, 1, 1, 1, 1, 'Pc')",
        "(1005, 'Lost category', 'Lost category', 1, 9, 1, 1, 1, 'Pc')",
        "(1006, 'Loose rice', 'Loose rice', 2, 1, 1, 3, 4, 'Kg')",
        "(1007, 'Cleaner', 'Cleaner', 3, 1, 1, 6, 8, 'Pc')",
    };
    for (const char* v : items)
        c.Execute(std::string("INSERT INTO ITEMS (BARCODE, Description, LongDescription, "
                              "DepartmentID, CategoryID, "
                              "SectionID, COST, Price, Packing) VALUES ") +
                  v);
}

void AddPurchases(sql::Connection& c) {
    c.Execute(
        "INSERT INTO Purchase (GrnNo, GrnDate, PoNo, SupplierId, Total, Discount, Gst, Less, "
        "NetTotal, G, Types) "
        "VALUES (10123, '2024-03-01', 5, 1, 1000, 100, 10, 40, 950, 7, 1)");
    c.Execute(
        "INSERT INTO Purchase (GrnNo, GrnDate, PoNo, SupplierId, Total, Discount, Gst, Less, "
        "NetTotal, G, Types) "
        "VALUES (0, '2024-03-02', 50, 1, 10, 0, 0, 0, 10, 1, 1)");
    c.Execute(
        "INSERT INTO Purchase (GrnNo, GrnDate, PoNo, SupplierId, Total, Discount, Gst, Less, "
        "NetTotal, G, Types) "
        "VALUES (20001, '2024-03-03', 51, 1, 20, 0, 0, 0, 20, 1, 3)");
    c.Execute(
        "INSERT INTO Purchase (GrnNo, GrnDate, PoNo, SupplierId, Total, Discount, Gst, Less, "
        "NetTotal, G, Types) "
        "VALUES (30002, '2024-03-04', 52, 99, 30, 0, 0, 0, 30, 1, 1)");
    for (int po : {5, 6, 8})
        c.Execute("INSERT INTO PoMaster (PoNo, Types, SupplierId, PoDate) VALUES (" +
                  std::to_string(po) + ", 1, 1, '2024-02-20')");
    c.Execute(
        "INSERT INTO PoDetail (PoNo, Types, BarCode, Qty, Cost, Discount, OldCost, R, Price) "
        "VALUES (6, 1, 1001, 3, 1.1, 10, 1.0, 1, 2)");
    c.Execute(
        "INSERT INTO PoDetail (PoNo, Types, BarCode, Qty, Cost, Discount, OldCost, R, Price) "
        "VALUES (6, 1, 1002, 2, 5, 0, 5, 2, 5)");
}

}  // namespace setuptest
