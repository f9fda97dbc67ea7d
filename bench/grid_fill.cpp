// FillGrid of 300,000 rows against the raw query that feeds it, within one
// run: prints how many times the query's own time the fill takes.
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/WindowRoutines.h"

namespace {

double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = 300000;
    const auto dir = std::filesystem::temp_directory_path() / ("bo_bench_grid_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        sql::ConnectionProperties p;
        p.InitialCatalog = "bench";
        sql::SqliteConnection db(p, (dir / "bench.sqlite").string(), true);
        db.Open();
        db.Execute("CREATE TABLE Items (BarCode INTEGER, Description TEXT, Price REAL, Cost REAL, Packing TEXT)");
        db.BeginTrans();
        for (int i = 0; i < rows; ++i)
            db.Execute("INSERT INTO Items VALUES (?, ?, ?, ?, ?)",
                       {sql::Value(i + 1), sql::Value("Item number " + std::to_string(i) + "  "),
                        sql::Value(10.5 + i % 100), sql::Value(9.25 + i % 90), sql::Value("12")});
        db.CommitTrans();

        const std::string query = "SELECT BarCode, Description, Price, Cost, Packing FROM Items";
        ui::DataGrid grid;
        grid.resize(800, 600);
        grid.show();
        // Warm the page cache and the statement path once.
        db.Execute(query);
        const double raw = Seconds([&] { db.Execute(query); });
        const double fill = Seconds([&] { ui::FillGrid(grid, db, query); });
        const double refill = Seconds([&] { ui::FillGrid(grid, db, query); });
        QApplication::processEvents();
        const double paint = Seconds([&] {
            grid.MoveLast();
            grid.repaint();
        });
        ui::DataCombo combo;
        const double comboFill = Seconds([&] { ui::FillCombo(combo, db, query); });
        combo.SetDisplayColumn("Description");
        combo.resize(200, 24);
        combo.show();
        const double popup = Seconds([&] {
            combo.showPopup();
            QApplication::processEvents();
            combo.hidePopup();
        });
        std::printf("rows: %d (grid holds %d)\n", rows, grid.Rows());
        std::printf("combo list shown and hidden / raw query: %.3f\n", popup / raw);
        std::printf("FillGrid / raw query: %.2f\n", fill / raw);
        std::printf("FillGrid again / raw query: %.2f\n", refill / raw);
        std::printf("FillCombo / raw query: %.2f\n", comboFill / raw);
        std::printf("jump to last row and paint / raw query: %.3f\n", paint / raw);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
