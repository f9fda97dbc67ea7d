#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Connection.h"

namespace sql {

// How an ODBC data source is reached: the driver, the server and the
// attributes the settings give. The login comes from the connection's
// properties (user and password), the database from its catalog.
struct OdbcOptions {
    // An odbcinst.ini driver name ("FreeTDS") or the path of a driver library.
    std::string driver = "FreeTDS";
    // The server's host; empty: the properties' data source.
    std::string server;
    // The server's TCP port; 0 leaves it to the driver.
    int port = 1433;
    // More attributes for the driver, "Key=Value;Key=Value" (TDS_Version=7.4).
    std::string attributes;
    // The database attribute: empty gives the properties' catalog. The SQLite
    // driver takes the database file here.
    std::string database;
    // Client-side dialect translation: the program's SQL Server text is
    // translated as the embedded backend translates it before the driver sees
    // it. Only for the SQLite ODBC driver (the test path without a SQL
    // Server); off for SQL Server, which runs the text as written.
    bool translate = false;
    // With translate: the program's SQLite runtime as a loadable extension
    // (libbackoffice_sqlite), loaded into the driver's SQLite.
    std::string runtimeExtension;
    // With translate: opening may create the database file (a new database).
    bool createDatabase = false;
};

// The connection string handed to the driver manager. The password appears
// only when withPassword is set (for SQLDriverConnect itself, never for
// showing or logging). Values holding ';', '{' or '}' go between braces,
// with '}' doubled; the SQLite driver, which reads no braces, takes such a
// database file name as a "file:" URI instead.
std::string OdbcConnectionString(const OdbcOptions& options, const ConnectionProperties& props,
                                 bool withPassword);

// The second backend: any database an ODBC driver reaches through unixODBC's
// driver manager; made for SQL Server through the FreeTDS driver, where the
// program's text runs as written (catalog queries, BACKUP and RESTORE, USE).
// Errors carry the server's text and, for a duplicate key, the number the
// program tests (see OdbcDiagnostics.h). Values read as on the embedded
// backend: dates in the stored form, exact numerics and money as numbers,
// bit as 0 or 1, NULL, Unicode text as UTF-8.
class OdbcConnection : public Connection {
  public:
    OdbcConnection(ConnectionProperties props, OdbcOptions options);
    ~OdbcConnection() override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;

    Recordset Execute(std::string_view sqlText) override;
    Recordset Execute(std::string_view sqlText, const std::vector<Value>& params) override;

    // On SQL Server a transaction's Begin takes the application lock
    // kWriteLock of the connection's database (sp_getapplock, owned by the
    // transaction, so that its commit or rollback releases it), waiting up
    // to the connection timeout for another computer's save to end. The
    // SQLite driver begins SQLite's transaction itself, deferred, and takes
    // no lock before the first write: there two saves cannot both write,
    // the later one fails ("database is locked") instead.
    void BeginTrans() override;
    // A private table's transaction only undoes its changes: it takes no
    // write lock (a long run would hold every save up).
    void BeginPrivateTable(const std::string& table) override;
    void EndPrivateTable(const std::string& table) override;
    void CommitTrans() override;
    void RollbackTrans() override;
    int TransactionDepth() const override { return depth_; }
    void MakeSelfContained() override;
    void CheckIntegrity() override;
    bool BackupFilesOnServer() const override;
    // One holder at a time across computers (one Post at a time on a shop):
    // on SQL Server an application lock of the database owned by the
    // connection's session (sp_getapplock, not waited for), which the
    // server lets go when the hold ends or the session does, however the
    // program ends. The server tells nobody who holds it: a try that finds
    // it held gives no words. The SQLite driver has no such locks: its try
    // is given a hold that keeps nothing.
    LockTry TryLock(const std::string& name, const std::string& holder) override;
    LockLook LookAtLock(const std::string& name) override;

    const OdbcOptions& Options() const { return options_; }
    // The server's product as the driver names it ("Microsoft SQL Server",
    // "SQLite"); empty while closed.
    const std::string& ServerProduct() const;

    // The name of the write lock on SQL Server.
    static constexpr const char* kWriteLock = "backoffice write";

    // For tests, which have no SQL Server: sees each text the connection is
    // given and each statement it sends as its own (transaction steps,
    // savepoints, the write lock; the driver's autocommit and end of a
    // transaction as "{autocommit off}", "{commit}", "{rollback}") before
    // the driver does. A recorder may take the server for another product,
    // and answer a statement of the connection's own in the driver's place
    // (true, its rows in `answer`): the statements a SQL Server connection
    // sends can be seen over the SQLite driver.
    class Recorder {
      public:
        virtual ~Recorder() = default;
        // The product the connection takes the server for; "" for the driver's.
        virtual std::string Product() { return {}; }
        virtual bool Sent(std::string_view text, Recordset& answer) = 0;
    };
    // One for every connection of the process; null ends it.
    static void SetRecorder(Recorder* recorder);

    // The prepared statements kept for texts run again: at most this many.
    static constexpr std::size_t kCacheSize = 256;
    std::size_t CachedTexts() const;

    struct Impl;

  private:
    Recordset Run(std::string_view sqlText, const std::vector<Value>* params);
    void Begin(bool writeLock);

    OdbcOptions options_;
    int depth_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sql
