#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <string>

#include "fixtures/ShopDb.h"

// The runtime built as a loadable SQLite extension; tests/CMakeLists.txt
// passes its path.
#ifndef BACKOFFICE_SQLITE_EXTENSION
#error "BACKOFFICE_SQLITE_EXTENSION must name the loadable runtime"
#endif

namespace {

struct Shell {
    int code = -1;
    std::string out, err;
};

// Runs the sqlite3 shell on a database with the given input.
Shell RunShell(const std::string& database, const std::string& input) {
    Shell s;
    const QString program = QStandardPaths::findExecutable("sqlite3");
    if (program.isEmpty()) {
        s.err = "the sqlite3 shell is not installed (scripts/deps.sh installs it)";
        return s;
    }
    QProcess p;
    p.start(program, {QString::fromStdString(database)});
    if (!p.waitForStarted()) return s;
    p.write(input.data(), static_cast<qint64>(input.size()));
    p.closeWriteChannel();
    p.waitForFinished(30000);
    s.code = p.exitCode();
    s.out = p.readAllStandardOutput().toStdString();
    s.err = p.readAllStandardError().toStdString();
    return s;
}

TEST(SqliteExtension, TheShellReadsAndWritesAShopDatabaseWithTheRuntimeLoaded) {
    // An instrumented module cannot load into the plain sqlite3 shell. The
    // test's own code is compiled alike in both builds, so it asks the
    // running program whether the sanitizers' runtime is in it.
    if (dlsym(RTLD_DEFAULT, "__asan_init") != nullptr)
        GTEST_SKIP() << "the extension is checked in the build without sanitizers";
    auto db = fixtures::NewShopDatabase("extension");
    const std::string file = db->FilePath();
    db->Close();

    const std::string query =
        "SELECT BARCODE FROM ITEMS WHERE Description = 'soap BAR  ' AND ItemDate BETWEEN "
        "'2024-03-01' AND "
        "'2024-03-31';\n";
    // Without the runtime the shell cannot compare the shop's texts.
    Shell bare = RunShell(file, query);
    EXPECT_NE(bare.err.find("no such collation sequence"), std::string::npos) << bare.err;

    Shell loaded = RunShell(
        file, ".bail on\n.load " BACKOFFICE_SQLITE_EXTENSION
              "\n"
              "INSERT INTO ITEMS (BARCODE, Description, ItemDate, Price) "
              "VALUES (990001, 'Soap bar', '2024-03-05 00:00:00', 2.5);\n" +
                  query +
                  "SELECT count(*) FROM ITEMS WHERE BARCODE = 990001 AND ItemDate > '2024-03-06';\n"
                  "SELECT len(Description), year(ItemDate) FROM ITEMS WHERE BARCODE = 990001;\n");
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_EQ(loaded.out, "990001\n0\n8|2024\n") << loaded.err;

    // What the shell wrote reads back through the layer as the program's own.
    db->Open();
    auto rs = db->Execute("SELECT Description, ItemDate, Price FROM ITEMS WHERE BarCode = 990001");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("Description"), "Soap bar");
    EXPECT_TRUE(rs.Field("ItemDate").IsDate());
    EXPECT_EQ(rs.Text("ItemDate"), "2024-03-05");
    EXPECT_DOUBLE_EQ(rs.Number("Price"), 2.5);
}

}  // namespace
