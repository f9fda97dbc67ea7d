// A save process killed at any moment leaves the note either fully saved and
// posted or not there at all, never half written and never posted twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/SteppedChild.h"
#include "goods_received/GrnShop.h"
#include "rules/GrnOpen.h"

namespace {

using grntest::GrnShopTest;

// The child's steps, in order: save i (its line 0 accepting i % 7 + 1), and
// after every fourth save the note taken back as Edit does.
struct Step {
    bool save;
    int version;  // the save's i
};

std::vector<Step> Steps(int count) {
    std::vector<Step> out;
    for (int i = 1; static_cast<int>(out.size()) < count; ++i) {
        out.push_back({true, i});
        if (i % 4 == 0) out.push_back({false, i});
    }
    out.resize(count);
    return out;
}

// Saves the note step by step, each time with other quantities, now and then
// taking it back as Edit does. Runs in the child process.
void SaveInSteps(const std::string& path, fixtures::ChildSteps& steps) {
    sql::ConnectionProperties p;
    p.InitialCatalog = "shop";
    sql::SqliteConnection c(p, path);
    c.Open();
    rules::goods_received::GrnDocument d = grntest::SampleNote();
    d.header.ownDocument = true;
    for (const Step& s : Steps(64)) {
        steps.Begin();
        if (s.save) {
            const int i = s.version;
            d.lines[0].acceptQty = std::to_string(i % 7 + 1);
            d.lines[0].total = std::to_string((i % 7 + 1) * 40);
            d.lines[3].freeQty = std::to_string(1 + i % 5);
            rules::goods_received::Save(c, d, QDate(2026, 3, 9));
        } else {
            rules::goods_received::SetAsideNote(c, rules::goods_received::doctype::kGoodsReceived,
                                                4000001, rules::goods_received::doctype::kSetAside);
        }
        steps.End();
    }
}

// The child's role: the saves in steps on the shop file named first.
const fixtures::ChildRole kSaving("goods_received.SaveInSteps",
                                  [](fixtures::ChildSteps& steps, const fixtures::ChildArgs& args) {
                                      SaveInSteps(args.at(0), steps);
                                  });

// What the database holds of the note: 0 when absent, else the accepted
// quantity of its first line, which tells the saved versions apart.
constexpr int kAbsent = 0;
int Outcome(const Step& s) {
    return s.save ? s.version % 7 + 1 : kAbsent;
}

TEST_F(GrnShopTest, ASaveKilledAtAnyMomentLeavesTheNoteWholeOrAbsent) {
    const std::string path = db->FilePath();
    std::mt19937 random(21);
    int seenSaved = 0, seenAbsent = 0, seenInside = 0;
    int current = kAbsent;             // what the last round left
    std::vector<long long> durations;  // of whole steps, in microseconds
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Half the rounds start from no note, half from what the last left.
        if (round % 2 == 0) {
            Exec("delete from Purchase");
            Exec("delete from PurchaseDetail");
            Exec("delete from StockDetail");
            Exec("update PoMaster set GrnNo=0");
            current = kAbsent;
        }
        // The moment of the kill, in the child's steps: after `done` whole
        // steps, either before the next begins or inside it.
        const int done = (round / 4) % 6;
        const bool inside = (round / 2) % 2 == 1;
        const std::vector<Step> plan = Steps(done + 1);
        fixtures::SteppedChild child(kSaving, {path});
        std::set<int> allowed;
        int expected = current;
        for (int k = 0; k < done; ++k) {
            long long micros = 0;
            ASSERT_TRUE(child.Step(&micros)) << child.Error();
            durations.push_back(micros);
            expected = Outcome(plan[k]);
        }
        allowed.insert(expected);
        if (inside) {
            ASSERT_TRUE(child.BeginStep()) << child.Error();
            // Somewhere within the step, as long as steps take here.
            std::vector<long long> sorted = durations;
            std::sort(sorted.begin(), sorted.end());
            const long long typical = sorted.empty() ? 2000 : sorted[sorted.size() / 2];
            std::uniform_int_distribution<long long> at(0, typical);
            std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
            allowed.insert(Outcome(plan[done]));
        }
        ASSERT_TRUE(child.Kill()) << "the saving process ended by itself";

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
            EXPECT_TRUE(allowed.count(kAbsent)) << "the note vanished";
            EXPECT_TRUE(Rows("select * from PurchaseDetail where types=1").empty());
            EXPECT_TRUE(Rows("select * from StockDetail").empty());
            EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});
            if (inside && expected != kAbsent) ++seenInside;
            current = kAbsent;
            continue;
        }
        ++seenSaved;
        // The version is one the moment allows.
        const auto accepted =
            Rows("select AcceptQty from PurchaseDetail where types=1 and BarCode=100 order by R");
        ASSERT_FALSE(accepted.empty());
        current = std::stoi(accepted[0]);
        EXPECT_TRUE(allowed.count(current)) << "line 0 accepts " << current;
        if (inside && current != expected) ++seenInside;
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
    // Both outcomes were met: the process was killed before and after saves
    // and after a take-back (the plan makes each happen at least once).
    EXPECT_GT(seenSaved, 0);
    EXPECT_GT(seenAbsent, 0);
    std::printf("[          ] kills inside a step that landed it: %d\n", seenInside);
}

}  // namespace
