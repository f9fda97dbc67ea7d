/*
 * Fills a shop database with a small fixed set of suppliers, departments, categories, sections and
 * items, plus purchase notes and order headers and lines. AddItems goes through the fixtures::Shop
 * builder, whose Add calls return the builder so they can be chained. AddPurchases sends literal
 * INSERT statements straight to the connection. Its rows refer to supplier 1 and barcodes 1001 and
 * 1002, which AddItems writes.
 */
#include "ShopRows.h"

#include <optional>
#include <string>
#include <utility>

#include "fixtures/Shop.h"

namespace setuptest {

void AddItems(sql::Connection& c) {
    fixtures::Shop shop(c);
    shop.AddSupplier(1, "Alpha Foods", "Lahore").AddSupplier(2, "Beta Traders", "Karachi");
    // Departments written without a type (Types stays null).
    for (const auto& [id, name] :
         {std::pair<int, const char*>{1, "Grocery"}, {2, "Loose."}, {3, "Mr. Clean"}}) {
        fixtures::DepartmentRow d;
        d.id = id;
        d.name = name;
        d.types = std::nullopt;
        shop.AddDepartment(d);
    }
    // Category and section numbers restart in every department.
    shop.AddCategory(1, "Tea and sugar", 1).AddSection(1, 1, 1, "Shelf A");
    // The third argument of AddCategory follows the department ids 1 to 3, and each AddSection
    // call starts with that same number. So every department gets category 1 and section 1.
    shop.AddCategory(1, "Rice", 2).AddSection(2, 1, 1, "Bin B");
    shop.AddCategory(1, "Cleaning", 3).AddSection(3, 1, 1, "Shelf C");
    // Local row layout for the table below, holding one entry per item. A null longDescription
    // becomes a null column, not an empty text.
    struct ShopRowsItem {
        long long barcode;
        const char* description;
        const char* longDescription;  // null: none
        int department, category;
        double cost, price;
        const char* packing;
    };
    // Item 1005 points at category 9, which no AddCategory call above writes. Item 1003's "-" is
    // stored as text, unlike 1004's null.
    const ShopRowsItem items[] = {
        {1001, "Tea", "Tea Box", 1, 1, 1.2, 2, "Box"},
        {1002, "Sugar", "Sugar 1kg", 1, 1, 4, 5, "Bag"},
        {1003, "Old soap", "-", 1, 1, 1, 1, "Pc"},
        {1004, "Nameless", nullptr, 1, 1, 1, 1, "Pc"},
        {1005, "Lost category", "Lost category", 1, 9, 1, 1, "Pc"},
        {1006, "Loose rice", "Loose rice", 2, 1, 3, 4, "Kg"},
        {1007, "Cleaner", "Cleaner", 3, 1, 6, 8, "Pc"},
    };
    for (const ShopRowsItem& i : items) {
        // Mark (ItemCode) and UAN stay null.
        fixtures::ItemRow row;
        row.barcode = i.barcode;
        row.description = i.description;
        // Building a std::string from a null pointer is undefined, so null is turned into
        // std::nullopt here.
        row.longDescription =
            i.longDescription ? std::optional<std::string>(i.longDescription) : std::nullopt;
        row.department = i.department;
        row.category = i.category;
        // Section 1 is the only section each department is given above.
        row.section = 1;
        row.cost = i.cost;
        row.price = i.price;
        row.packing = i.packing;
        row.itemCode = std::nullopt;
        row.uan = std::nullopt;
        shop.AddItem(row);
    }
}

void AddPurchases(sql::Connection& c) {
    // The four notes differ from the first in one field each: GrnNo 0, Types 3, or supplier 99.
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
    // Headers for orders 5, 6 and 8 with Types 1 and supplier 1. Only order 6 gets lines below.
    for (int po : {5, 6, 8})
        c.Execute("INSERT INTO PoMaster (PoNo, Types, SupplierId, PoDate) VALUES (" +
                  std::to_string(po) + ", 1, 1, '2024-02-20')");
    // Order 6's two lines give 3 x 1.1 + 2 x 5 = 13.3 when quantity times cost is summed.
    c.Execute(
        "INSERT INTO PoDetail (PoNo, Types, BarCode, Qty, Cost, Discount, OldCost, R, Price) "
        "VALUES (6, 1, 1001, 3, 1.1, 10, 1.0, 1, 2)");
    c.Execute(
        "INSERT INTO PoDetail (PoNo, Types, BarCode, Qty, Cost, Discount, OldCost, R, Price) "
        "VALUES (6, 1, 1002, 2, 5, 0, 5, 2, 5)");
}

}  // namespace setuptest
