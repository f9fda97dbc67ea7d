// A save process killed at any moment leaves the note either fully saved and
// posted or not there at all, never half written and never posted twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "core/sql/sqlite/SqliteConnection.h"
#include "goods_received/GrnOpen.h"
#include "goods_received/GrnShop.h"

namespace {

using grntest::GrnShopTest;

// Saves the note again and again, each time with other quantities, and now
// and then takes it back as Edit does, until it is killed. Runs in a child
// process of its own and never returns.
[[noreturn]] void SaveForever(const std::string& path) {
    try {
        sql::ConnectionProperties p;
        p.InitialCatalog = "shop";
        sql::SqliteConnection c(p, path);
        c.Open();
        goods_received::GrnDocument d = grntest::SampleNote();
        d.header.ownDocument = true;
        for (int i = 1;; ++i) {
            d.lines[0].acceptQty = std::to_string(i % 7 + 1);
            d.lines[0].total = std::to_string((i % 7 + 1) * 40);
            d.lines[3].freeQty = std::to_string(1 + i % 5);
            try {
                goods_received::SaveGrn(c, d, "20/03/2026");
                if (i % 4 == 0)
                    goods_received::SetAsideNote(c, goods_received::doctype::kGoodsReceived,
                                                 4000001, goods_received::doctype::kSetAside);
            } catch (...) {
                // a lock held by the checking parent: try again
            }
        }
    } catch (...) {
    }
    _exit(3);
}

TEST_F(GrnShopTest, ASaveKilledAtAnyMomentLeavesTheNoteWholeOrAbsent) {
    const std::string path = db->FilePath();
    std::mt19937 random(21);
    std::uniform_int_distribution<int> delay(0, 80000);  // microseconds
    int seenSaved = 0, seenAbsent = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Half the rounds start from no note, half from a saved one.
        if (round % 2 == 0) {
            Exec("delete from Purchase");
            Exec("delete from PurchaseDetail");
            Exec("delete from StockDetail");
            Exec("update PoMaster set GrnNo=0");
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(path);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself";

        // Only live and set-aside versions, each header with all its lines.
        EXPECT_EQ(Rows("select count(*) from Purchase where Types not in (1, 12)"),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select count(*) from PurchaseDetail where types not in (1, 12)"),
                  std::vector<std::string>{"0"});
        EXPECT_TRUE(Rows("select Purchase.SrNo from Purchase where (select count(*) from "
                         "PurchaseDetail where PurchaseDetail.SrNo = Purchase.SrNo and "
                         "PurchaseDetail.types = Purchase.Types) <> 4")
                        .empty());
        const auto headers = Rows("select SrNo from Purchase where GrnNo=4000001 and Types=1");
        ASSERT_LE(headers.size(), 1u);
        if (headers.empty()) {
            ++seenAbsent;
            EXPECT_TRUE(Rows("select * from PurchaseDetail where types=1").empty());
            EXPECT_TRUE(Rows("select * from StockDetail").empty());
            EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});
            continue;
        }
        ++seenSaved;
        // All four lines, all of this header's version.
        EXPECT_EQ(Rows("select count(*), min(SrNo), max(SrNo) from PurchaseDetail where types=1"),
                  std::vector<std::string>{"4|" + headers[0] + "|" + headers[0]});
        // One ledger row per barcode, holding exactly the lines' quantities.
        EXPECT_EQ(Rows("select count(*), count(distinct BarCode) from StockDetail"),
                  std::vector<std::string>{"3|3"});
        EXPECT_EQ(Rows("select BarCode, wQty + fQty from StockDetail order by BarCode"),
                  Rows("select BarCode, sum(AcceptQty + FreeQty) from PurchaseDetail where "
                       "types=1 group by BarCode order by BarCode"));
        EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"1"});
    }
    // Both outcomes were met: the process was killed before and after saves.
    EXPECT_GT(seenSaved, 0);
    EXPECT_GT(seenAbsent, 0);
}

}  // namespace
