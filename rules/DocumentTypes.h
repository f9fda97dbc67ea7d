#pragma once

// The document types the program writes in the Types columns, each defined
// here once; the windows and rules name them from here.
namespace rules::documents {

// Orders and floor documents: PoMaster and PODetail.
namespace order {
inline constexpr int kPurchaseOrder = 1;
inline constexpr int kPreviousVersion = 3;  // the old version of a re-saved document
inline constexpr int kSaleToFloor = 5;
inline constexpr int kDamageOnFloor = 6;
}  // namespace order

// Goods-received notes and stock takings: Purchase and PurchaseDetail.
namespace note {
inline constexpr int kGoodsReceived = 1;
inline constexpr int kOpening = 4;  // opening stock
inline constexpr int kClosing = 5;  // closing stock
inline constexpr int kShortExcess = 7;
inline constexpr int kBeingReplaced = 11;  // the old version during a save
inline constexpr int kSetAside = 12;       // a version taken back by Edit
inline constexpr int kDeleted = 13;
}  // namespace note

// The stock ledger's rows.
namespace stock {
inline constexpr int kGoodsReceived = 1;  // into the warehouse and onto the floor
inline constexpr int kSaleToFloor = 5;    // warehouse to sales floor
inline constexpr int kDamageOnFloor = 6;  // sales floor to damaged stock
inline constexpr int kSale = 7;           // sold from the sales floor (day closing)
}  // namespace stock

}  // namespace rules::documents
