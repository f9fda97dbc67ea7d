#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/sql/Connection.h"
#include "core/sql/LockWait.h"

struct sqlite3;

namespace sql {

namespace run {
struct Plan;
}

// The embedded backend: one SQLite file per database. SQL text in the SQL
// Server dialect is translated before SQLite runs it. A connection is used by
// one thread at a time (SQLite's own locking of the handle is left off).
class SqliteConnection : public Connection {
  public:
    // filePath: the database file. An open of a missing file fails unless
    // createIfMissing is set (a new shop database, the master database).
    SqliteConnection(ConnectionProperties props, std::string filePath,
                     bool createIfMissing = false);
    ~SqliteConnection() override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return db_ != nullptr; }

    Recordset Execute(std::string_view sqlText) override;
    Recordset Execute(std::string_view sqlText, const std::vector<Value>& params) override;
    // Every statement is checked as SQLite prepares it (an authorizer): one
    // that would write, change the schema, attach a database or run a
    // PRAGMA other than a catalog read is refused before it runs; the text
    // runs in a transaction that is rolled back all the same.
    Recordset ExecuteReadOnly(std::string_view sqlText) override;
    // A text of one reading statement steps its kept prepared statement as the
    // caller reads; any other text runs through Execute.
    std::unique_ptr<RowStream> Stream(std::string_view sqlText) override;
    std::unique_ptr<RowStream> Stream(std::string_view sqlText,
                                      const std::vector<Value>& params) override;

    // A private table is a TEMP table of SQLite under the table's own name:
    // SQLite looks an unqualified name up in the connection's temporary
    // schema first, so the program's unchanged text reaches it.
    void BeginPrivateTable(const std::string& table) override;
    void EndPrivateTable(const std::string& table) override;
    bool PrivateTablesKeepChanges() const override { return true; }

    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    int TransactionDepth() const override { return depth_; }
    std::optional<unsigned long long> OthersCommits() override;
    void MakeSelfContained() override;
    void CheckIntegrity() override;
    // Replaces everything in the database by the database in the file
    // `source` (a new one, complete), as one step under the database's own
    // lock, held from the check that nobody else has it open to the last
    // page: refused (DbError, the database unchanged) while another
    // connection has it open, and a program that opens it meanwhile waits
    // and then finds the new database, never a file swapped under it. The
    // lock is kept until the connection is closed. `whileHeld` (tests) runs
    // once the lock is held, before anything is replaced.
    void ReplaceWithDatabaseFile(const std::string& source,
                                 const std::function<void()>& whileHeld = {});
    // The lock is a file beside the database ("<file>-<name>.lock") locked
    // with an open-file-description lock, which the system lets go when the
    // holder's process ends; the file holds the count of takes and
    // gives-back and the last holder's words. LookAtLock tests the lock
    // without taking it.
    LockTry TryLock(const std::string& name, const std::string& holder) override;
    LockLook LookAtLock(const std::string& name) override;
    // Turns SQLite's automatic checkpoint off while the hold lives, and
    // checkpoints once (without waiting for readers) when it ends.
    std::unique_ptr<Hold> OneFileWriteAtEnd() override;
    // A connection to the same file with a small page cache (a report's
    // read needs no more than SQLite's own default) that refuses to write.
    std::unique_ptr<Connection> NewReader() override;
    std::unique_ptr<Connection> NewWorker() override;
    // A worker with this connection's page cache (kDefaultCacheKiB) instead
    // of a reader's.
    std::unique_ptr<Connection> NewBulkWorker() override;
    // A writer keeps a reader's small page cache while it reads, and this
    // connection's page cache while it writes (from the begin of its
    // outermost transaction to its end): a run's long reading and the rows
    // it reads for a report then hold no more of the program's memory than a
    // reader's, and its write finds its changed pages kept as this
    // connection's would.
    std::unique_ptr<Connection> NewWriter() override;
    void Interrupt() override;
    // A connection that waits for the write lock says so (a read lock on
    // the first byte of "<file>-waiting.lock", held while it waits and until
    // the transaction it waited for ends); this looks for such a sign of
    // another connection, of this process or another, and waits while
    // there is one.
    bool GiveWay(const std::function<bool()>& meanwhile = {}) override;
    // The longest a GiveWay waits, in milliseconds.
    static constexpr int kGiveWayMostMs = 1000;
    // For tests and benchmarks: sets that longest wait for every connection
    // of the process (0: GiveWay never waits, as before it was called); a
    // negative value puts kGiveWayMostMs back.
    static void SetGiveWayMostMs(int ms);

    const std::string& FilePath() const { return path_; }

    // The page cache the connection keeps for its whole life, in KiB; set
    // before Open. A posting or a day's closing changes pages of big indexes
    // all over: with SQLite's small default the changed pages would be
    // written out to the log and read back many times before the commit.
    static constexpr int kDefaultCacheKiB = 64 * 1024;
    void SetCacheKiB(int kib) { cacheKiB_ = kib > 0 ? kib : kDefaultCacheKiB; }
    int CacheKiB() const { return cacheKiB_; }
    sqlite3* Handle() const { return db_; }

    // The translation cache: at most this many texts keep their translation
    // and prepared statements.
    static constexpr std::size_t kCacheSize = 256;
    std::size_t CachedTexts() const;
    // How many statements have been translated since the connection was made:
    // a kept translation is not counted again.
    std::size_t Translations() const;

    // For tests: makes a step of the backend fail as a full disk or a lock
    // would. The hook is called with the step's name ("begin", "commit",
    // "release", "rollback", "checkpoint", "journal mode", "quick check",
    // "close") before the step runs and returns 0 to let it run, else the
    // SQLite result code the step then fails with. Process-wide; an empty
    // hook removes it.
    using FaultHook = std::function<int(std::string_view step)>;
    static void SetFaultHook(FaultHook hook);

    struct Impl;

  private:
    // A connection of its own to the same file, open (NewReader, NewWorker,
    // NewWriter), with a page cache of `cacheKiB`.
    std::unique_ptr<SqliteConnection> NewSibling(int cacheKiB = 2 * 1024);
    class Reader;
    friend class Reader;
    std::unique_ptr<RowStream> OpenStream(std::string_view sqlText,
                                          const std::vector<Value>* params);
    Recordset Run(std::string_view sqlText, const std::vector<Value>* params);
    [[noreturn]] void Fail(int rc, const std::string& context) const;
    // SQLite's words for the failure rc of the last call.
    bool LastErrorIs(int rc) const;
    std::string ErrorText(int rc) const;
    // Undoes a text's own transaction (outer) or its savepoint; false when
    // the rollback failed and the changes are still there.
    bool UndoText(bool outer, const char* savepoint);
    // Closes the handle (which undoes an open transaction) and opens the
    // database again, keeping the private names.
    void Reopen();
    // Runs one statement of the layer's own (a transaction step), through the
    // fault hook; returns SQLite's result code.
    int Step(std::string_view step, const char* sql);
    // BEGIN IMMEDIATE, waiting for another's write lock as the calling
    // thread waits (sql::WriteLockWaitHere); a lock never taken throws the
    // plain words of LockNotTakenText.
    int BeginOuter();
    // The wait for the write lock in place for the calling thread, none
    // while this connection is inside one.
    WriteLockWait LockWaitHere() const;
    // BEGIN IMMEDIATE waiting up to firstMs in SQLite's busy handler, then
    // through `wait` for up to restMs; a lock never taken throws the plain
    // words of LockNotTakenText.
    int BeginThroughWait(const WriteLockWait& wait, int firstMs, int restMs);
    // A text that writes, run outside a transaction where a wait for the
    // write lock is in place: as Run, but a lock held by another is waited
    // for through `wait`, and the text then runs in the transaction that
    // took it.
    Recordset RunWaitingForLock(std::string_view sqlText, const std::vector<Value>* params,
                                const WriteLockWait& wait);
    // The text's plan run (Run after its shape and plan are found).
    Recordset RunPlan(run::Plan& plan, const std::vector<Value>* params);
    int BusyLimitMs() const;
    // SQLite's busy handler of this connection: waits as SQLite's own
    // busy_timeout does, up to busyMs_, and raises the wait sign as it
    // starts waiting. SetBusyMs replaces sqlite3_busy_timeout.
    static int OnBusy(void* self, int count);
    void SetBusyMs(int ms);
    int busyMs_ = 0;
    // The sign that this connection waits for the write lock (GiveWay).
    class WaitSign;
    std::unique_ptr<WaitSign> sign_;
    // Lowers the sign once this connection neither waits nor holds the
    // transaction it waited for.
    void LowerWaitSignIfQuiet();
    // The last GiveWay waited its longest while nobody else committed: the
    // ones waiting do not take the lock (a box above a waiting box), so
    // later calls do not wait for them until a call finds nobody waiting.
    bool waitersStuck_ = false;
    // A writer's page cache as its outermost transaction begins (to
    // writeCacheKiB_) or ends (back to cacheKiB_); the pages beyond a
    // smaller cache are given back at once.
    void CacheForWriting(bool writing);
    // The window's thread blocks at most this long before its wait is shown.
    static constexpr int kFirstLockWaitMs = 200;
    bool waitingForLock_ = false;
    // The SQLite result code of the last failure thrown by Fail.
    mutable int failedWith_ = 0;
    // Makes the private copies a rollback took away again; throws DbError,
    // and marks the names, when one cannot be made.
    void AfterRollback();
    // Before a statement: makes again a copy a rollback could not, or
    // refuses the statement.
    void RequirePrivateCopies();
    [[noreturn]] void OpenFailed(sqlite3* db, int rc, const std::string& what, bool created);

    std::string path_;
    bool create_;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    // The outermost transaction, counted open on the thread that began it.
    OpenTransactionNote openNote_;
    void SetDepth(int depth);
    // The database this connection's lock belongs to, as the operator names it.
    std::string LockedDatabase() const;
    int cacheKiB_ = kDefaultCacheKiB;
    int writeCacheKiB_ = 0;       // a writer's cache while it writes (NewWriter); 0: cacheKiB_
    std::unique_ptr<Impl> impl_;  // after db_: it holds a reference to it
};

}  // namespace sql
