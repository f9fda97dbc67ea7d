#pragma once

#include <memory>
#include <string>

#include "core/sql/Connection.h"

struct sqlite3;

namespace sql {

// The embedded backend: one SQLite file per database. SQL text in the SQL
// Server dialect is translated before SQLite runs it.
class SqliteConnection : public Connection {
public:
    // filePath: the database file. An open of a missing file fails unless
    // createIfMissing is set (a new shop database, the master database).
    SqliteConnection(ConnectionProperties props, std::string filePath, bool createIfMissing = false);
    ~SqliteConnection() override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return db_ != nullptr; }

    Recordset Execute(std::string_view sqlText) override;
    Recordset Execute(std::string_view sqlText, const std::vector<Value>& params) override;
    // A text of one reading statement steps its kept prepared statement as the
    // caller reads; any other text runs through Execute.
    std::unique_ptr<RowStream> Stream(std::string_view sqlText) override;
    std::unique_ptr<RowStream> Stream(std::string_view sqlText, const std::vector<Value>& params) override;

    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    int TransactionDepth() const override { return depth_; }
    void MakeSelfContained() override;

    const std::string& FilePath() const { return path_; }
    sqlite3* Handle() const { return db_; }

    // The translation cache: at most this many texts keep their translation
    // and prepared statements.
    static constexpr std::size_t kCacheSize = 256;
    std::size_t CachedTexts() const;

    struct Impl;

private:
    class Runner;
    friend class Runner;
    class Reader;
    friend class Reader;
    std::unique_ptr<RowStream> OpenStream(std::string_view sqlText, const std::vector<Value>* params);
    Recordset Run(std::string_view sqlText, const std::vector<Value>* params);
    [[noreturn]] void Fail(int rc, const std::string& context) const;

    std::string path_;
    bool create_;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    std::unique_ptr<Impl> impl_;  // after db_: it holds a reference to it
};

}  // namespace sql
