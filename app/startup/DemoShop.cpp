/*
 * Builds a complete demo installation for the back office from fixed data: the shop database, two
 * counter tills, the accounts database, the year databases, and the backup and restore folders.
 * CreateDemoShop runs the steps in order. Each database goes through BuildDatabase, which makes
 * its folder, builds the file with a callback that first creates the schema and then fills the
 * rows, and reports failures as DemoError. FillShop returns the generated items, and FillTill
 * reuses them so that bill lines point at real barcodes. Dice has a fixed seed, so every run
 * writes the same shop. The administrator's password comes from the options, and
 * AdminPasswordFromEnvironment or AskAdminPassword can supply it.
 */
#include "app/startup/DemoShop.h"

#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "app/setup/SetupScripts.h"
#include "core/Connections.h"
#include "core/ItemRules.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/Rounding.h"
#include "core/sql/Value.h"
#include "core/ui/Clock.h"
#include "rules/CounterUpgrade.h"
#include "rules/DocumentNumbers.h"
#include "rules/PurchaseReports.h"

namespace core::startup {

namespace {

namespace fs = std::filesystem;
using sql::Value;

// Builds one database of the demo; an error names the file.
void BuildDatabase(const std::string& file, const sql::ConnectionProperties& props,
                   const std::function<void(sql::Connection&)>& build) {
    // The folder is made before the file is built, so a path with a missing directory fails here
    // with a message that names the folder.
    const std::string folder = fs::path(file).parent_path().string();
    if (!sql::MakePrivateFolder(folder)) throw DemoError("Cannot make the folder " + folder + ".");
    try {
        BuildDatabaseFile(file, props, build);
    } catch (const sql::DbError& e) {
        // named once: most descriptions name the file already
        const std::string why = e.Description();
        // Example: if the description is "disk full" for file a.db, the message becomes "a.db:
        // disk full". A description that already contains the path is passed on unchanged, so the
        // name does not appear twice.
        throw DemoError(why.find(file) != std::string::npos ? why : file + ": " + why);
    }
    // This runs only after a successful build. A DbError leaves through the throw above, and the
    // file is not marked.
    sql::KeepPrivate(file);
}

// ---- The shop's data ---------------------------------------------------------

// A small generator with a fixed seed: the demo shop is the same every time.
class Dice {
  public:
    // Each call advances a 64-bit linear congruential state, relying on unsigned wraparound, and
    // maps its high bits onto lo..hi inclusive. Example: Between(40, 1800) takes the shifted state
    // modulo 1761 and adds 40. The range is hi - lo + 1, so hi must not be below lo.
    int Between(int lo, int hi) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 31 bits are used. The low bits of such a generator repeat with short periods.
        return lo + static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
    }

  private:
    // Fixed start value: two Dice objects give the same sequence unless one first discards draws,
    // as FillTill does.
    std::uint64_t state_ = 20110704;
};

// The static catalogue is a tree: a department holds categories, a category holds sections, and a
// section holds product names. FillShop walks it to number the rows and to choose item names.
struct SectionDef {
    const char* name;
    std::vector<const char*> products;
};
struct CategoryDef {
    const char* name;
    std::vector<SectionDef> sections;
};
struct DepartmentDef {
    const char* name;
    // Percentage added to cost when a price is made. FillShop adds another 0 to 8 points from the
    // dice and also stores this value as the department's Margin.
    double margin;
    // Pack sizes cycled through the department's items. A size containing "ml" makes Beverages and
    // Dairy items eligible to become trays.
    std::vector<const char*> sizes;
    std::vector<CategoryDef> categories;
};

// The group a department's sales are summed under on the department sale
// sheet.
std::string DepartmentGroup(const std::string& department) {
    // Example: Grocery and Dairy both sum under "Food". Bakery, like every department not named
    // here, is its own group.
    if (department == "Grocery" || department == "Dairy") return "Food";
    if (department == "Beverages") return "Drinks";
    return department;
}

// Built once, on first call, and returned by reference, so the Slot pointers that FillShop keeps
// into it stay valid.
const std::vector<DepartmentDef>& Departments() {
    static const std::vector<DepartmentDef> d = {
        {"Grocery",
         10,
         {"500 g", "1 kg", "5 kg"},
         {{"Rice and Flour",
           {{"Rice", {"Basmati Rice", "Sella Rice", "Brown Rice"}},
            {"Flour", {"Wheat Flour", "Gram Flour", "Corn Flour"}}}},
          {"Pulses",
           {{"Lentils", {"Red Lentils", "Yellow Lentils", "Black Lentils"}},
            {"Beans", {"White Beans", "Red Beans", "Chickpeas"}}}},
          {"Spices",
           {{"Ground Spices", {"Red Chilli Powder", "Turmeric", "Coriander Powder"}},
            {"Whole Spices", {"Cumin Seeds", "Black Pepper", "Cloves"}}}}}},
        {"Dairy",
         8,
         {"250 ml", "500 ml", "1 litre"},
         {{"Milk",
           {{"Fresh Milk", {"Full Cream Milk", "Low Fat Milk"}},
            {"Long Life Milk", {"UHT Milk", "Flavoured Milk"}}}},
          {"Yoghurt and Cheese",
           {{"Yoghurt", {"Plain Yoghurt", "Fruit Yoghurt"}},
            {"Cheese", {"Cheddar Cheese", "Cream Cheese", "Mozzarella"}}}}}},
        {"Bakery",
         12,
         {"small", "medium", "large"},
         {{"Bread",
           {{"Loaves", {"White Bread", "Brown Bread", "Milk Bread"}},
            {"Buns", {"Burger Buns", "Sweet Buns"}}}},
          {"Biscuits",
           {{"Sweet Biscuits", {"Butter Cookies", "Chocolate Chip Cookies", "Coconut Biscuits"}},
            {"Savoury", {"Salted Crackers", "Cheese Crackers"}}}}}},
        {"Beverages",
         9,
         {"250 ml", "500 ml", "1.5 litre"},
         {{"Soft Drinks",
           {{"Colas", {"Cola", "Diet Cola"}},
            {"Juices", {"Orange Juice", "Mango Juice", "Apple Juice"}}}},
          {"Tea and Coffee",
           {{"Tea", {"Black Tea", "Green Tea"}}, {"Coffee", {"Instant Coffee", "Ground Coffee"}}}},
          {"Water", {{"Mineral Water", {"Mineral Water", "Sparkling Water"}}}}}},
        {"Household",
         15,
         {"500 ml", "1 litre", "family pack"},
         {{"Cleaning",
           {{"Detergents", {"Washing Powder", "Liquid Detergent"}},
            {"Surface Cleaners", {"Floor Cleaner", "Glass Cleaner", "Dish Wash"}}}},
          {"Paper", {{"Tissues", {"Facial Tissue", "Kitchen Roll", "Toilet Roll"}}}}}},
        {"Personal Care",
         18,
         {"100 ml", "200 ml", "400 ml"},
         {{"Hair Care",
           {{"Shampoo", {"Herbal Shampoo", "Anti-Dandruff Shampoo"}},
            {"Conditioner", {"Hair Conditioner", "Hair Oil"}}}},
          {"Skin Care",
           {{"Soap", {"Beauty Soap", "Antiseptic Soap"}},
            {"Lotions", {"Body Lotion", "Hand Cream"}}}},
          {"Oral Care",
           {{"Toothpaste", {"Mint Toothpaste", "Herbal Toothpaste"}},
            {"Brushes", {"Toothbrush Soft", "Toothbrush Medium"}}}}}},
        {"Frozen Foods",
         14,
         {"400 g", "1 kg"},
         {{"Frozen Meals",
           {{"Ready Meals", {"Chicken Nuggets", "Vegetable Samosa", "Spring Rolls"}},
            {"Frozen Vegetables", {"Green Peas", "Mixed Vegetables", "Sweet Corn"}}}},
          {"Ice Cream",
           {{"Tubs", {"Vanilla Ice Cream", "Chocolate Ice Cream", "Mango Ice Cream"}}}}}},
        {"Fruit and Vegetables",
         20,
         {"per kg", "dozen"},
         {{"Fruit", {{"Fresh Fruit", {"Bananas", "Apples", "Oranges", "Grapes"}}}},
          {"Vegetables", {{"Fresh Vegetables", {"Potatoes", "Onions", "Tomatoes", "Carrots"}}}}}},
    };
    return d;
}

// Seven brands, picked by FillShop with (i * 3 + round) % 7. The first two letters of a brand also
// begin the UAN of a manufactured item.
const char* const kBrands[] = {"Alpine",     "Golden Field", "Sunny", "Royal",
                               "Fresh Farm", "Blue Bay",     "Meadow"};

struct Supplier {
    const char* name;
    const char* person;
    const char* city;
};
// Inserted in this order, so a supplier's SupplierID is its position plus one. FillOrders refers
// to suppliers by those numbers (1, 2 and 4).
const Supplier kSuppliers[] = {
    {"Alpine Foods Ltd", "R. Hassan", "Lahore"},
    {"Golden Field Traders", "S. Malik", "Karachi"},
    {"Sunny Distribution", "A. Qureshi", "Islamabad"},
    {"Royal Dairies", "N. Ahmed", "Faisalabad"},
    {"Fresh Farm Produce", "K. Iqbal", "Multan"},
    {"Blue Bay Beverages", "F. Siddiqui", "Karachi"},
    {"Meadow Household Products", "T. Raza", "Lahore"},
    {"City Wholesale Market", "M. Akhtar", "Rawalpindi"},
};

// An item as generated. The shop rows and the till rows are both written from it, and the order
// lines and bill lines choose from it.
struct Item {
    std::int64_t barcode;
    std::string description, longDescription;
    int department, category, section;
    double cost, price;
    std::string packing;
};

// The check digit of an EAN-13 barcode over its first twelve digits.
int Ean13Check(std::int64_t first12) {
    // Digits are taken from the right. Position 0 is the digit next to the check digit and gets
    // weight 3. Example: 896000100000 gives the sum 1 + 6 + 27 + 8 = 42, so the check digit is (10
    // - 2) % 10 = 8.
    int sum = 0;
    for (int pos = 0; pos < 12; ++pos) {
        const int digit = static_cast<int>(first12 % 10);
        first12 /= 10;
        sum += digit * (pos % 2 == 0 ? 3 : 1);
    }
    // The outer % 10 turns a sum that is already a multiple of ten into 0, not 10.
    return (10 - sum % 10) % 10;
}

// Dates are written as text "yyyy-MM-dd HH:MM:00". The seconds are always zero, and the time is
// midnight unless an hour and minute are given.
std::string Stored(const QDate& d, int hour = 0, int minute = 0) {
    return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " " +
           QString::asprintf("%02d:%02d:00", hour, minute).toStdString();
}

// Rounds to cents with std::round, which rounds halves away from zero. Example: 3.14159 becomes
// 3.14.
double Round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Counts of the rows FillShop wrote, copied field by field into DemoResult. The aliases and packs
// counts stay 0 when those rows are turned off.
struct Filled {
    std::vector<Item> items;
    int departments = 0, categories = 0, sections = 0, suppliers = 0, users = 0, aliases = 0,
        packs = 0, orders = 0;
};

// A few purchase orders, stored as the order window saves them (type 1, the
// supplier's number series, one line per item with its pack text), so that a
// newcomer finds orders to open, print and receive.
int FillOrders(sql::Connection& c, const std::vector<Item>& items, const QDate& today) {
    // supplier is a SupplierID from kSuppliers order. firstItem and lines choose the items, and
    // daysAgo sets the order date back from today.
    struct OrderDef {
        std::int64_t supplier;
        int daysAgo, firstItem, lines;
        const char* remarks;
    };
    const OrderDef orders[] = {
        {1, 12, 0, 6, "Monthly grocery order"},
        {1, 3, 9, 4, "Top-up before the weekend"},
        {2, 7, 20, 5, ""},
        {4, 2, 31, 7, "Deliver to the back door"},
    };
    // Highest number given so far for each supplier. Supplier 1 has two orders, and the second
    // must continue the series from the first one's number, not start it again.
    std::map<std::int64_t, std::int64_t> highest;
    int made = 0;
    for (const OrderDef& o : orders) {
        if (items.empty()) break;
        const auto it = highest.find(o.supplier);
        // An empty Value means the supplier has no order yet, so NextSeriesNumber starts the
        // series.
        const std::string number = rules::documents::NextSeriesNumber(
            o.supplier, it == highest.end() ? Value() : Value(it->second));
        // The series number is used as the numeric PoNo. std::stoll throws if the text is not a
        // number.
        const std::int64_t poNo = std::stoll(number);
        highest[o.supplier] = poNo;
        const Value date = Value::Date(Stored(today.addDays(-o.daysAgo)));
        // A line without an expiry date carries 01/01/1900.
        const Value noExpiry = Value::Date(Stored(QDate(1900, 1, 1)));
        double total = 0;
        for (int r = 1; r <= o.lines; ++r) {
            // Every third item starting at firstItem, wrapping with the modulus, so an order still
            // finds items when the shop has fewer items than firstItem. An empty list was stopped
            // at the loop's first check.
            const Item& item = items[static_cast<size_t>(o.firstItem + (r - 1) * 3) % items.size()];
            // Packing is stored as text such as "1" or "12". Values below 1 are raised to 1 so
            // that the quantity arithmetic stays positive.
            const double packing = std::max(1.0, std::stod(item.packing));
            // Loose items (packing 1) are ordered only in units. Packed items use 1 to 3 cartons
            // plus 0 or 2 loose units. Example: packing 12 with r = 1 gives 2 cartons and 2 units,
            // so qty = 12 * 2 + 2 = 26.
            const double ctn = packing > 1 ? 1 + (r % 3) : 0;
            const double unit = packing > 1 ? (r % 2) * 2 : 6 * r;
            const double qty = packing * ctn + unit;
            // The second line of each order carries one free unit. Free units are not part of the
            // order total.
            const double free = r == 2 ? 1 : 0;
            total += qty * item.cost;
            // The pack text records how qty was reached, as "(packing x cartons + units) + free".
            const std::string p = "(" + sql::FormatNumber(packing) + "x" + sql::FormatNumber(ctn) +
                                  "+" + sql::FormatNumber(unit) + ")+" + sql::FormatNumber(free);
            c.Execute(
                "INSERT INTO PODetail (Podate, wQty, expirey, P, Ctn, Unit, Bar, OldCost, Price, "
                "PoNo, BarCode, Qty, FreeQty, Cost, Discount, ItemCode, Types, R) "
                "VALUES (?, 0, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0, '--', 1, ?)",
                {date, noExpiry, p, ctn, unit, item.cost, item.price, poNo, item.barcode, qty, free,
                 item.cost, r});
        }
        // Written after the lines so that the header gets the summed cost. Total is rounded to
        // cents and GrandTotal to whole units, half to even.
        c.Execute(
            "INSERT INTO PoMaster (BillPages, Bookno, Billno, Total, GrandTotal, PoNo, PoDate, "
            "SupplierID, Remarks, TermName, Discount, PayMode, PayDays, Status, BranchName, "
            "GrnNo, Types) VALUES (0, 0, '', ?, ?, ?, ?, ?, ?, '', 0, '', 0, '', '', 0, 1)",
            {Round2(total), RoundHalfEven(total, 0), poNo, date, o.supplier,
             std::string(o.remarks)});
        ++made;
    }
    return made;
}

// The users: the administrator, who may log on from any computer, and two
// cashiers of the counters, who do not use this program. Only the
// administrator has a password.
struct UserDef {
    int id;
    const char* name;
    int admin, inventory, pos;
    const char* counters;
    const char* designation;
};
// The administrator is user 1, may use counters 0 to 9, and is the only user with a password.
// Cashier One and Cashier Two sit at index 1 and index 2, and FillTill uses the counter number as
// the index to find each till's cashier.
const UserDef kUsers[] = {
    {1, kDemoAdminName, 1, 1, 1, "0123456789", "Manager"},
    {2, "Cashier One", 0, 0, 1, "1", "Cashier"},
    {3, "Cashier Two", 0, 0, 1, "2", "Cashier"},
};

// Fills the empty shop schema with reference tables, the department tree, suppliers, items,
// optional aliases and packs, purchase orders and users. All of it happens in one transaction,
// which is committed only at the end.
Filled FillShop(sql::Connection& c, const DemoOptions& o, const QDate& today) {
    Filled f;
    Dice dice;
    // Nothing reaches the file until Commit at the end. A throw from any insert leaves this
    // function before then.
    sql::Transaction tx(c);

    for (auto [id, text] : {std::pair{1, "Manager"}, {2, "Cashier"}, {3, "Store Keeper"}})
        c.Execute("INSERT INTO Designation (DesignationID, Description, StatusId) VALUES (?, ?, 1)",
                  {id, text});
    c.Execute("INSERT INTO Status (StatusID, Description) VALUES (1, 'Active')");
    // The salesmen an item save names as the person who made the change.
    for (auto [id, name] : {std::pair{1, "Asif"}, {2, "Bilal"}, {3, "Nadia"}})
        c.Execute("INSERT INTO BARCODEUSER (Userid, users) VALUES (?, ?)", {id, name});
    c.Execute("INSERT INTO Country (CountryID, Country) VALUES (1, 'Pakistan')");
    int cityId = 0;
    for (const char* city :
         {"Lahore", "Karachi", "Islamabad", "Faisalabad", "Multan", "Rawalpindi"})
        c.Execute("INSERT INTO City (CityID, City) VALUES (?, ?)", {++cityId, city});
    c.Execute("INSERT INTO Company (CompanyID, CompanyName) VALUES (1, 'Brivalto Stores')");
    c.Execute(
        "INSERT INTO Branch (BranchID, BranchName, NickName, Address, Active, CompanyID) "
        "VALUES (1, 'Main Branch', 'Main', 'Main Boulevard', 'Yes', 1)");

    // Departments, categories and sections. Categories and sections are
    // numbered across the shop: the item view finds them by their own
    // numbers alone, so a number used in two departments would list an item
    // once for each.
    const auto& departments = Departments();
    struct Slot {
        int department, category, section;
        const DepartmentDef* d;
        const CategoryDef* cat;
        const SectionDef* sec;
    };
    std::vector<Slot> places;
    for (size_t di = 0; di < departments.size(); ++di) {
        const DepartmentDef& d = departments[di];
        // The bakery is department 13: the mart and bakery difference
        // report reads that department as the bakery.
        const int depId = std::string(d.name) == "Bakery" ? rules::reports::kBakeryDepartment
                                                          : static_cast<int>(di) + 1;
        c.Execute(
            "INSERT INTO Department (DepartmentID, DepartmentName, Status, BranchID, Margin, "
            "DDiscount, Types, Departments) "
            "VALUES (?, ?, 1, 1, ?, 0, ?, ?)",
            {depId, d.name, d.margin, depId, DepartmentGroup(d.name)});
        ++f.departments;
        for (size_t ci = 0; ci < d.categories.size(); ++ci) {
            const CategoryDef& cat = d.categories[ci];
            const int catId = ++f.categories;
            c.Execute(
                "INSERT INTO Category (CategoryID, CategoryName, DepartmentID) VALUES (?, ?, ?)",
                {catId, cat.name, depId});
            for (size_t si = 0; si < cat.sections.size(); ++si) {
                const SectionDef& sec = cat.sections[si];
                const int secId = ++f.sections;
                c.Execute(
                    "INSERT INTO Sections (DepartmentID, CategoryID, SectionID, SectionName) "
                    "VALUES (?, ?, ?, ?)",
                    {depId, catId, secId, sec.name});
                // Each section becomes one slot. Items are dealt out across these slots in order,
                // so each section gets one item before any section gets a second.
                places.push_back({depId, catId, secId, &d, &cat, &sec});
            }
        }
    }

    // Suppliers.
    std::int64_t supplierId = 0;
    // Credit limits cycle with supplierId % 3. Example: supplier 1 gets 200000, supplier 2 gets
    // 300000 and supplier 3 gets 100000.
    for (const Supplier& s : kSuppliers) {
        c.Execute(
            "INSERT INTO Supplier (MainHeads, PartyName, SupplierID, SupplierName, ContactPerson, "
            "Address, "
            "Phone, Mobile, Fax, Country, City, SDate, CreditLimit, PaymentBal, ZipCode, Email, "
            "WebSite) "
            "VALUES ('Suppliers', ?, ?, ?, ?, ?, ?, '', '', 'Pakistan', ?, ?, ?, 0, '', '', '')",
            {s.name, ++supplierId, s.name, s.person, std::string(s.city) + " Industrial Area",
             "042-" + std::to_string(35000000 + supplierId * 1111), s.city,
             Value::Date(Stored(today.addYears(-2))),
             100000.0 * static_cast<double>(1 + supplierId % 3)});
        ++f.suppliers;
    }

    // Items: two thirds with a manufacturer's barcode and the maker's article
    // number as UAN, the rest numbered by the shop below 91127 as the item
    // window numbers them. Drinks and dairy also come in trays and crates
    // ("12 x 250 ml"). The long description is composed as the item window
    // composes it: department-category-section-description.
    const int count = o.items;
    // Integer division. Example: 10 items give 6 manufactured items, barcoded with EAN-13, and 4
    // of the shop's own items numbered from 1001.
    const int manufactured = count * 2 / 3;
    const char* const packs[] = {"6", "12", "24"};
    for (int i = 0; i < count; ++i) {
        const Slot& slot = places[static_cast<size_t>(i) % places.size()];
        // round counts how many times the slots have been gone through. It picks the section's
        // next product, and together with i it picks the brand and the size.
        const int round = i / static_cast<int>(places.size());
        const char* product =
            slot.sec->products[static_cast<size_t>(round) % slot.sec->products.size()];
        const size_t brandIndex =
            (static_cast<size_t>(i) * 3 + static_cast<size_t>(round)) % std::size(kBrands);
        const char* brand = kBrands[brandIndex];
        const char* size = slot.d->sizes[static_cast<size_t>(round + i) % slot.d->sizes.size()];
        Item item;
        std::string uan = "-";
        if (i < manufactured) {
            // Consecutive manufactured items are 7 apart in their first twelve digits. Example:
            // item 0 gets barcode 8960001000008.
            const std::int64_t first12 = 896000100000LL + i * 7LL;
            item.barcode = first12 * 10 + Ean13Check(first12);
            char code[32];
            // Keeps the brand's first two letters and a number that grows by 13 per item. Example:
            // item 0 (brand Alpine) gets the UAN "AL-10000".
            std::snprintf(code, sizeof code, "%.2s-%05d", brand, 10000 + i * 13);
            uan = QString::fromLatin1(code).toUpper().toStdString();
        } else {
            // These numbers follow the manufactured ones without gaps. Packs later continue the
            // series from nextOwn.
            item.barcode = 1001 + (i - manufactured);
        }
        std::string packing = "1";
        std::string sizeText = size;
        // A tray needs all three: a Beverages or Dairy department, a size in ml, and i divisible
        // by 3. The size text then gains "N x", which the pack step below looks for.
        const bool trays =
            (slot.d->name == std::string("Beverages") || slot.d->name == std::string("Dairy")) &&
            std::string(size).find("ml") != std::string::npos && i % 3 == 0;
        if (trays) {
            packing = packs[static_cast<size_t>(i / 3) % std::size(packs)];
            sizeText = packing + " x " + size;
        } else if (i % 4 == 1) {
            packing = packs[static_cast<size_t>(i) % std::size(packs)];
        }
        item.description = std::string(brand) + " " + product + " " + sizeText;
        item.longDescription = std::string(slot.d->name) + "-" + slot.cat->name + "-" +
                               slot.sec->name + "-" + item.description;
        item.department = slot.department;
        item.category = slot.category;
        item.section = slot.section;
        item.cost = dice.Between(40, 1800);
        // A tray's cost is the cost of one unit times the units in the tray. Its price then
        // follows from that larger cost.
        if (trays) item.cost *= std::stoi(packing);
        // Example: cost 200, margin 10 and a roll of 4 give round(200 * 114 / 100) = 228.
        item.price = std::round(item.cost * (100.0 + slot.d->margin + dice.Between(0, 8)) / 100.0);
        item.packing = packing;
        // The same opening quantity is stored as both OpeningQty and CurrentQty, and times cost
        // gives the Balance column's stock value. The reorder, max and min quantities are 10, 200
        // and 5.
        const double opening = dice.Between(10, 120);
        // The Percents column is the markup on cost. Cost is at least 40, so the division never
        // has a zero cost.
        c.Execute(
            "INSERT INTO ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
            "DepartmentID, "
            "CategoryID, SectionID, COST, Price, NetCost, Less, Percents, DisRange, iDiscount, "
            "CRate, Packing, "
            "OpeningQty, CurrentQty, PurchaseQty, SaleQty, ReOrderQty, MaxQty, MinQty, ItemDate, "
            "StockDate, "
            "Stocked, OpenCost, Damage, Balance, [Row]) "
            "VALUES (?, '--', ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0, 1, ?, ?, ?, 0, 0, ?, ?, ?, ?, "
            "?, 1, ?, "
            "0, ?, 1)",
            {item.barcode,
             uan,
             item.description,
             item.longDescription,
             item.department,
             item.category,
             item.section,
             item.cost,
             item.price,
             item.cost,
             Round2((item.price - item.cost) * 100.0 / item.cost),
             packing,
             opening,
             opening,
             10.0,
             200.0,
             5.0,
             Value::Date(Stored(today.addDays(-30))),
             Value::Date(Stored(today.addDays(-30))),
             item.cost,
             opening});
        f.items.push_back(std::move(item));
    }

    // Aliases and packs, as the shop keeps them beside the catalogue: an
    // alias (mark ".", barcode at or below -1) carries the real item's
    // barcode as its description; a pack (mark "Packing") sells a part of a
    // tray or crate by itself: base barcode, divisor, the pack's name.
    std::int64_t nextAlias = -1;
    // Picks up where the shop-numbered items stopped. Example: 10 items end at 1004, so the first
    // pack gets 1005.
    std::int64_t nextOwn = 1001 + (count - manufactured);
    const size_t ordinary = f.items.size();
    // ordinary is fixed before the loop. When aliasesAndPacks is off the bound is 0 and no alias
    // or pack is written.
    for (size_t k = 0; k < (o.aliasesAndPacks ? ordinary : 0); ++k) {
        const Item& base = f.items[k];
        // Every seventh item, starting at the fourth, gets an alias. Alias barcodes count down -1,
        // -2, and so on, so they never meet real barcodes.
        if (k % 7 == 3) {
            c.Execute(
                "INSERT INTO ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
                "DepartmentID, "
                "CategoryID, SectionID, COST, Price, NetCost, Less, CRate, Packing, Stocked, "
                "ItemDate, "
                "StockDate, [Row]) VALUES (?, '.', '-', ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, '1', 1, ?, "
                "?, 1)",
                {nextAlias--, std::to_string(base.barcode), base.longDescription, base.department,
                 base.category, base.section, base.cost, base.price, base.cost,
                 Value::Date(Stored(today.addDays(-30))), Value::Date(Stored(today.addDays(-30)))});
            ++f.aliases;
        }
        // Only tray items have " x " in the description, and only those at even k get a pack.
        const size_t x = base.description.find(" x ");
        if (x != std::string::npos && k % 2 == 0) {
            // Example: "Sunny Cola 12 x 250 ml" gives the divisor "12", read from the word before
            // " x ". The single unit's name is "Sunny Cola 250 ml".
            const std::string divisor = base.description.substr(
                base.description.rfind(' ', x - 1) + 1, x - base.description.rfind(' ', x - 1) - 1);
            const std::string single =
                base.description.substr(0, base.description.rfind(' ', x - 1)) + " " +
                base.description.substr(x + 3);
            // Cost and price are split by the divisor. Cost is rounded to cents and price to a
            // whole number.
            const double d = std::stod(divisor);
            c.Execute(
                "INSERT INTO ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
                "DepartmentID, "
                "CategoryID, SectionID, COST, Price, NetCost, Less, CRate, Packing, Stocked, "
                "ItemDate, "
                "StockDate, [Row]) VALUES (?, 'Packing', '-', ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, '1', "
                "1, ?, ?, 1)",
                {nextOwn++, std::to_string(base.barcode) + " " + divisor + " " + single,
                 base.longDescription.substr(
                     0, base.longDescription.size() - base.description.size()) +
                     single,
                 base.department, base.category, base.section, Round2(base.cost / d),
                 std::round(base.price / d), Round2(base.cost / d),
                 Value::Date(Stored(today.addDays(-30))), Value::Date(Stored(today.addDays(-30)))});
            ++f.packs;
        }
    }

    // Runs inside FillShop's transaction, so orders are committed together with the items they
    // name.
    f.orders = FillOrders(c, f.items, today);

    // Users.
    for (const UserDef& u : kUsers) {
        // Only the admin row gets the typed password. The cashiers get an empty one. The admin
        // flag also fills the Accounts and BarCode columns.
        const bool isAdmin = u.admin == 1;
        c.Execute(
            "INSERT INTO UserMaster (UserId, UserName, UserPassword, Admin, Inventory, Accounts, "
            "Sale, POS, "
            "Floats, BarCode, CounterID, Address, Designation, JoinDate) "
            "VALUES (?, ?, ?, ?, ?, ?, 1, ?, 1, ?, ?, '', ?, ?)",
            {u.id, u.name, isAdmin ? o.adminPassword : std::string(), u.admin, u.inventory, u.admin,
             u.pos, u.admin, u.counters, u.designation, Value::Date(Stored(today.addYears(-1)))});
        ++f.users;
    }
    // The only commit in FillShop. Its counts are returned only after it succeeds.
    tx.Commit();
    return f;
}

// A counter's till: its item list, its cashier, and a day at the counter
// not yet posted to the back office: two shifts of bills of every kind (cash
// of types 1 and 6, card, credit, returns of types 0 and 4, a deleted bill),
// bills cleared at the counter, the shift rows, and the cashier's cash check
// at the end of each shift (one short, one over, the others even).
int FillTill(sql::Connection& c, int counter, const std::vector<Item>& items, const QDate& today) {
    // Fills one counter's till database. Bills, lines and the cash check take their items and
    // quantities from the dice. Each counter burns 17 draws per counter number, so the two tills
    // differ from each other but repeat from run to run.
    Dice dice;
    for (int skip = 0; skip < counter * 17; ++skip) dice.Between(0, 1);
    sql::Transaction tx(c);
    for (const Item& it : items)
        c.Execute(
            "INSERT INTO Items (ItemCode, BARCODE, UAN, Description, Price, Cost, CRate, "
            "iDiscount, "
            "Departmentid, DisRange, LongDescription) VALUES ('--', ?, '-', ?, ?, ?, 1, 0, ?, 0, "
            "?)",
            {it.barcode, it.description, it.price, it.cost, it.department, it.description});
    // counter must be 1 or 2. It indexes kUsers here and the kinds and shortOrOver tables below.
    const UserDef& cashier = kUsers[counter];
    c.Execute(
        "INSERT INTO UserMaster (UserId, UserName, UserPassword, POS, Floats, Sale, Admin, "
        "Inventory) "
        "VALUES (?, ?, '', 1, 1, 1, 0, 0)",
        {cashier.id, cashier.name});
    // the morning shift is closed, the evening shift open
    c.Execute(
        "INSERT INTO Shifting (Shiftid, ShiftOpen, ShiftClose, ShiftDate, CounterID) VALUES (1, 1, "
        "1, ?, ?)",
        {Value::Date(Stored(today)), counter});
    c.Execute(
        "INSERT INTO Shifting (Shiftid, ShiftOpen, ShiftClose, ShiftDate, CounterID) VALUES (2, 1, "
        "0, ?, ?)",
        {Value::Date(Stored(today)), counter});

    // The bills of each shift by type: 1 and 6 cash, 2 card, 3 credit on a
    // customer card, 0 and 4 returns, -1 deleted.
    const std::vector<int> kinds[2][2] = {
        {{1, 1, 6, 2, 0, 1}, {1, 4, 3, 1, -1}},
        {{1, 6, 1, 2, 3, -1, 1}, {1, 1, 0, 2, 1, 4}},
    };
    // Names by shift number minus one. Shift 1 is written as "Morning" and shift 2 as "Evening".
    const char* const shiftNames[] = {"Morning", "Evening"};
    // The counted cash minus the computer's figure for each counter and shift. Counter 1 is 20
    // short in the morning, and counter 2 is 10 over in the morning.
    const double shortOrOver[2][2] = {{-20, 0}, {10, 0}};
    // Bill numbers run on across both shifts of a till. Cleared bills use 101 and 102 instead,
    // outside this series.
    int billNo = 0;
    // Each line's amount is rounded to cents, half away from zero, before it is summed, so the
    // bill total matches the sum of its rounded lines.
    auto lineTotal = [](double qty, double price) {
        return sql::RoundHalfAwayFromZero(qty * price, 2);
    };
    auto addLines = [&](const char* table, int no, int types, int shift, bool ret) {
        // A return bill has exactly one line of quantity 1. Other bills have 1 to 4 lines of 1 to
        // 3 units each.
        const int lines = ret ? 1 : dice.Between(1, 4);
        double total = 0;
        for (int l = 0; l < lines; ++l) {
            const Item& it =
                items[static_cast<size_t>(dice.Between(0, static_cast<int>(items.size()) - 1))];
            const double qty = ret ? 1 : dice.Between(1, 3);
            total += lineTotal(qty, it.price);
            c.Execute(std::string("INSERT INTO ") + table +
                          " (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
                          "UserID, shiftid, CounterID, Post, cPrice, iDiscount, DepartmentID) "
                          "VALUES (?, ?, ?, ?, ?, ?, '--', ?, ?, ?, ?, 0, ?, 0, ?)",
                      {Value::Date(Stored(today)), no, it.barcode, qty, it.price, it.cost, types,
                       cashier.id, shift, counter, it.price, it.department});
        }
        // The returned total is what addBill stores on the header and what the shift's sale figure
        // sums.
        return sql::RoundHalfAwayFromZero(total, 2);
    };
    auto addBill = [&](const char* table, int no, int types, int shift, int hour, int minute,
                       double total) {
        // Cash bills record a tendered amount rounded up to the next hundred. Example: a total of
        // 345.50 records Cash 400. Other types record Cash equal to Total.
        const bool cash = types == 1 || types == 6;
        // Credit bills (type 3) get a customer card number "C-" followed by 1000 plus the bill
        // number. Other types get an empty card number.
        c.Execute(std::string("INSERT INTO ") + table +
                      " (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, Total, Cash, "
                      "Less, Types, UserID, Shiftid, CardNo, post) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                      "0, ?, ?, ?, ?, 0)",
                  {no, Value::Date(Stored(today)), Value::Date(Stored(today, hour, minute)),
                   cashier.name, counter, shiftNames[shift - 1], total,
                   cash ? std::ceil(total / 100.0) * 100.0 : total, types, cashier.id, shift,
                   types == 3 ? std::string("C-") + std::to_string(1000 + no) : std::string()});
    };
    // Counts only the BillMaster bills. Cleared bills are not included.
    int bills = 0;
    for (int shift = 1; shift <= 2; ++shift) {
        double sale = 0;
        // The order of types inside each list decides which bill number each kind gets.
        for (int types : kinds[counter - 1][shift - 1]) {
            ++billNo;
            const bool ret = types == 0 || types == 4;
            const double total = addLines("BillDetail", billNo, types, shift, ret);
            // The hour falls between 9 and 14 in the morning shift and between 15 and 20 in the
            // evening shift, depending on the bill number.
            const int hour = (shift == 1 ? 9 : 15) + billNo % 6, minute = dice.Between(0, 59);
            addBill("BillMaster", billNo, types, shift, hour, minute, total);
            ++bills;
            // Only cash bills add to the computer's sale and returns subtract from it. Card,
            // credit and deleted bills leave it unchanged.
            if (types == 1 || types == 6) sale += total;
            if (ret) sale -= total;
        }
        // a bill cleared at the counter in each shift
        const int cleared = 100 + shift;
        // Cleared bills go into their own tables and do not count in the shift's sale.
        const double clearedTotal = addLines("BillDetailClear", cleared, 1, shift, false);
        addBill("BillMasterClear", cleared, 1, shift, shift == 1 ? 11 : 17, 30, clearedTotal);
        // the cashier's count at the end of the shift
        const double computer = sql::RoundHalfEven(sale, 0);
        c.Execute(
            "INSERT INTO SaleCheckTable (SaleDate, CheckTime, Shift, Cashier, CounterID, "
            "LastBillno, ComputerSale, NetSale) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {Value::Date(Stored(today)), Value::Date(Stored(today, shift == 1 ? 14 : 21, 40)),
             shiftNames[shift - 1], cashier.name, counter, billNo, computer,
             computer + shortOrOver[counter - 1][shift - 1]});
    }
    // The till's rows are committed here, before CreateDemoShop runs UpgradeTill in a second
    // transaction on the same connection.
    tx.Commit();
    return bills;
}

// The accounts program's vouchers of the demo suppliers' bills (kind 1, the
// bill's amount as a credit), with the book number typed the ways an
// accountant types it (in Grn, blank with the number in Cheque, or "0"), and
// a payment (kind 2) that the goods-received reconciliation leaves out.
int FillAccounts(sql::Connection& c, const QDate& today) {
    struct VoucherDef {
        int daysAgo, types;
        const char *supplier, *grn, *cheque;
        double dr, cr;
    };
    // Five bills and one payment. Alpine Foods Ltd has both kinds. The book number of each bill is
    // in Grn, or blank with a number in Cheque, or "0" with a number in Cheque.
    const VoucherDef vouchers[] = {
        {12, 1, "Alpine Foods Ltd", "1001", "", 0, 15230.50},
        {9, 1, "Golden Field Traders", "", "2044", 0, 8120},
        {7, 1, "Royal Dairies", "0", "3107", 0, 4675},
        {5, 1, "Sunny Distribution", "512", "", 0, 3300},
        {3, 1, "Alpine Foods Ltd", "1002", "", 0, 6410},
        {2, 2, "Alpine Foods Ltd", "", "CHQ-88120", 10000, 0},
    };
    sql::Transaction tx(c);
    int made = 0;
    for (const VoucherDef& v : vouchers) {
        c.Execute(
            "INSERT INTO Vouchers (GrnDate, VTypes, SupplierName, Grn, Cheque, Narration, Dr, Cr) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {Value::Date(Stored(today.addDays(-v.daysAgo))), v.types, std::string(v.supplier),
             std::string(v.grn), std::string(v.cheque),
             std::string(v.types == 1 ? "Bill received" : "Payment"), v.dr, v.cr});
        ++made;
    }
    tx.Commit();
    return made;
}

// Used both when a shop is created and when a password is typed at the terminal. Each failure is a
// DemoError with a message that can be shown as it is.
void CheckPassword(const std::string& p) {
    if (p.empty()) throw DemoError("The administrator's password is empty.");
    // Only the space character is checked here. Tabs or other blanks at either end pass.
    if (p.front() == ' ' || p.back() == ' ')
        throw DemoError("The administrator's password must not begin or end with a blank.");
    // The length is counted in QString units, not bytes. A password of 50 non-ASCII letters passes
    // even when its UTF-8 form is longer.
    if (QString::fromStdString(p).size() > 50)
        throw DemoError("The administrator's password is longer than 50 characters.");
}

}  // namespace

// Works out where the shop database file is from the server and database names in the settings
// alone, without building anything.
std::string ShopDatabaseFile(const Settings& settings) {
    Session s;
    s.DbServerName = settings.DbServerName();
    s.DbName = settings.DbName();
    return sql::DataSources(settings.DataSourceConfig()).DatabaseFile(MainProperties(s));
}

// Creation order: shop, the two tills, accounts, year databases, master check, folders. A failure
// at any step throws DemoError and leaves whatever was already built in place.
DemoResult CreateDemoShop(const Settings& settings, const DemoOptions& options) {
    CheckPassword(options.adminPassword);
    if (options.items < 1) throw DemoError("The demo shop needs at least one item.");
    // An invalid or unset date in the options means the clock's today. A fixed date gives the same
    // dated rows on every run.
    const QDate today = options.today.isValid() ? options.today : ui::Today();
    const std::string schema =
        options.schemaDir.empty() ? std::string(BACKOFFICE_SCHEMA_DIR) : options.schemaDir;

    Session session;
    // ApplyTo is called on a copy, so the caller's settings are not changed.
    Settings copy = settings;
    copy.ApplyTo(session);
    const sql::DataSources sources(settings.DataSourceConfig());

    DemoResult result;
    const sql::ConnectionProperties shopProps = MainProperties(session);
    result.shopFile = sources.DatabaseFile(shopProps);
    // Only the shop file is checked. Without force an existing shop stops everything before any
    // file is touched.
    if (fs::exists(result.shopFile) && !options.force)
        throw DemoError("The shop database " + result.shopFile +
                        " already exists; use --force to replace it.");

    Filled filled;
    // The schema is built and the rows filled inside the same build call. Any failure is turned
    // into a DemoError that names the file.
    BuildDatabase(result.shopFile, shopProps, [&](sql::Connection& c) {
        BuildShopSchema(c, schema, setup::RunAllSetupScriptsForNewDatabase);
        filled = FillShop(c, options, today);
    });
    result.departments = filled.departments;
    result.categories = filled.categories;
    result.sections = filled.sections;
    result.suppliers = filled.suppliers;
    result.items = static_cast<int>(filled.items.size());
    result.aliases = filled.aliases;
    result.packs = filled.packs;
    result.orders = filled.orders;
    result.users = filled.users;

    // Each counter changes the session's counter and host before its properties are made, so each
    // till resolves to its own file.
    for (int counter : {1, 2}) {
        session.CurrentCounter = std::to_string(counter);
        session.CounterHost = settings.CounterHostPrefix() + session.CurrentCounter;
        const sql::ConnectionProperties tillProps = TillProperties(session);
        const std::string file = sources.DatabaseFile(tillProps);
        // The till's tables come from the schema's till folder. FillTill then writes the rows with
        // the shop's items, so the barcodes on the bills exist in the shop.
        BuildDatabase(file, tillProps, [&](sql::Connection& c) {
            RunScriptFolder(c, schema + "/till");
            result.bills += FillTill(c, counter, filled.items, today);
            // as the counter upgrade leaves a till: the day's transfer
            // copies the bill lines' salesman and free text
            sql::Transaction upgrade(c);
            // Runs last, on the filled till, in its own transaction.
            rules::day_closing::UpgradeTill(c);
            upgrade.Commit();
        });
        result.tillFiles.push_back(file);
    }

    // The accounts program's database with its user table and vouchers.
    const sql::ConnectionProperties accountsProps = AccountsProperties(session);
    result.accountsFile = sources.DatabaseFile(accountsProps);
    BuildDatabase(result.accountsFile, accountsProps, [&](sql::Connection& c) {
        BuildAccountsSchema(c, schema);
        result.vouchers = FillAccounts(c, today);
    });

    // The year databases on the back-office server, each with its user table
    // (the accounts database, when it is one of them, was made above).
    for (const YearDatabase& year : YearDatabases()) {
        const sql::ConnectionProperties yearProps = YearProperties(session, year.database);
        const std::string file = sources.DatabaseFile(yearProps);
        // A year database that resolves to the accounts file already has its tables, so it is
        // listed but not built again.
        if (file == result.accountsFile) {
            result.yearFiles.push_back(file);
            continue;
        }
        BuildDatabase(file, yearProps,
                      [&](sql::Connection& c) { RunScriptFolder(c, schema + "/year"); });
        result.yearFiles.push_back(file);
    }

    // The server's master database, which a restore works from.
    auto master = sources.Make(MasterProperties(session));
    // The master database is only opened and closed. Nothing is written to it.
    master->Open();
    master->Close();

    // Runs last, after every database has been made.
    for (const std::string& folder : {settings.BackupFolder(), settings.RestoreFolder()}) {
        if (!sql::MakePrivateFolder(folder))
            throw DemoError("Cannot make the folder " + folder + ".");
    }
    return result;
}

std::optional<std::string> AdminPasswordFromEnvironment() {
    const char* v = std::getenv(kAdminPasswordVariable);
    // An unset variable and an empty one both count as not given.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

namespace {

// Reads a line from the terminal with the typed characters hidden.
std::string ReadHidden() {
    // Reads one line from standard input. Echo is switched off only while the line is read, and
    // only when the input is a terminal.
    termios old{};
    // When tcgetattr fails, for example when input is a pipe, the line is read with no change to
    // terminal settings.
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    // Echo is restored before the error check, so a failed read does not leave the terminal
    // silent.
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &old);
    if (!ok) throw DemoError("No password was typed.");
    // Drops one trailing carriage return, so a line ending in CR LF does not add a character to
    // the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::string AskAdminPassword(std::ostream& out) {
    // Without a terminal nobody could answer the prompt, so the message points to the environment
    // variable instead.
    if (!isatty(STDIN_FILENO))
        throw DemoError(
            std::string("Set the environment variable ") + kAdminPasswordVariable +
            " to the administrator's password, or run at a terminal to be asked for it.");
    // Three tries. A mismatch or a password that CheckPassword rejects prints the reason and asks
    // again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        out << "Password for the demo shop's user \"" << kDemoAdminName << "\": " << std::flush;
        std::string first = ReadHidden();
        out << "\nType it again: " << std::flush;
        std::string second = ReadHidden();
        out << "\n";
        // The two entries must be exactly equal. No trimming is done apart from the carriage
        // return that ReadHidden strips.
        if (first != second) {
            out << "The two passwords differ.\n";
            continue;
        }
        try {
            CheckPassword(first);
        } catch (const DemoError& e) {
            out << e.what() << "\n";
            continue;
        }
        return first;
    }
    // Reached only after three failed tries.
    throw DemoError("No password was agreed.");
}

}  // namespace core::startup
