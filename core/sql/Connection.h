#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/DbError.h"
#include "core/sql/Names.h"
#include "core/sql/ReadOnlyText.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

namespace sql {

// The properties an opener sets one by one before it opens a connection, as the
// program's database roles name them.
struct ConnectionProperties {
    std::string Provider = "sqloledb";
    std::string DataSource;      // the server's host name
    std::string InitialCatalog;  // the database's name
    std::string UserId;
    std::string Password;
    int ConnectionTimeout = 15;  // seconds
    // The database role that opens it ("main", "till", "stock", "accounts",
    // "master"; empty counts as main): the settings choose each role's
    // backend. Not part of the connection string.
    std::string Role;

    // "Provider=...;Data Source=...;Initial Catalog=...;User ID=..." . The
    // password is never part of it: the string is copied into data controls
    // and shown in places, so it must not carry the secret.
    std::string ConnectionString() const;
};

// The rows of one query read forward, one at a time, as the database produces
// them: only the current row is held, so a caller that walks a result once
// (printing it, filling a list) needs no memory for the rows it has passed.
// A reader belongs to the connection that made it and must go before that
// connection is closed or destroyed; the connection may run other text
// meanwhile. Failures while stepping throw DbError.
class RowStream {
  public:
    virtual ~RowStream() = default;

    // Shape, known before the first row.
    virtual int FieldCount() const = 0;
    virtual const std::string& FieldName(int index) const = 0;
    // True when the statement returns rows, false for one that only changed rows.
    bool HasColumns() const { return FieldCount() > 0; }
    // The place of a field found by its name as a recordset finds it
    // (SameName); -1 when the rows have no such field.
    int FieldIndex(std::string_view name) const {
        for (int i = 0; i < FieldCount(); ++i)
            if (SameName(FieldName(i), name)) return i;
        return -1;
    }
    // The same for a field the caller cannot do without: a missing one
    // throws as Recordset::Field(name) does.
    int RequiredField(std::string_view name) const {
        const int i = FieldIndex(name);
        if (i < 0)
            throw DbError(
                "Item cannot be found in the collection corresponding to the requested name or "
                "ordinal. (" +
                std::string(name) + ")");
        return i;
    }

    // Steps to the next row: false past the last one (and from then on).
    virtual bool Next() = 0;
    // A field of the current row; valid until the next call of Next().
    virtual const Value& Field(int index) const = 0;
    // Rows changed by a text that returns no rows; -1 when unknown.
    virtual long long RecordsAffected() const = 0;
};

// A RowStream over rows already read whole: what a backend gives for a text it
// cannot stream.
class RecordsetStream : public RowStream {
  public:
    explicit RecordsetStream(Recordset rs) : rs_(std::move(rs)) {}
    int FieldCount() const override { return rs_.FieldCount(); }
    const std::string& FieldName(int index) const override { return rs_.FieldName(index); }
    bool Next() override {
        if (started_)
            rs_.MoveNext();
        else
            rs_.MoveFirst();
        started_ = true;
        return !rs_.Eof();
    }
    const Value& Field(int index) const override { return rs_.Field(index); }
    long long RecordsAffected() const override { return rs_.RecordsAffected(); }

  private:
    Recordset rs_;
    bool started_ = false;
};

// A connection to one database. SQL text is written in the SQL Server dialect;
// a backend runs it with SQL Server's results. Every failure throws DbError.
class Connection {
  public:
    virtual ~Connection() = default;

    ConnectionProperties& Properties() { return props_; }
    const ConnectionProperties& Properties() const { return props_; }
    std::string ConnectionString() const { return props_.ConnectionString(); }

    virtual void Open() = 0;
    // Closing a closed connection throws, as the provider does.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Runs SQL text: one statement or several. A text of several statements runs
    // whole or not at all. The result is the rows of the first statement that
    // returns rows, or an empty recordset with the count of changed rows.
    virtual Recordset Execute(std::string_view sqlText) = 0;
    // The same with values bound to "?" markers, for the program's own code.
    virtual Recordset Execute(std::string_view sqlText, const std::vector<Value>& params) = 0;

    // Runs SQL text as Execute does and reads its rows forward only, for a
    // caller that walks them once. A backend that cannot stream a text reads
    // it whole and hands the rows over one by one.
    virtual std::unique_ptr<RowStream> Stream(std::string_view sqlText) {
        return std::make_unique<RecordsetStream>(Execute(sqlText));
    }
    virtual std::unique_ptr<RowStream> Stream(std::string_view sqlText,
                                              const std::vector<Value>& params) {
        return std::make_unique<RecordsetStream>(Execute(sqlText, params));
    }

    // Runs SQL text that an operator typed (a query box of a window) so that
    // it can only read: a text with a statement that would change anything
    // (rows, the schema, a backup or restore, ATTACH, a PRAGMA that sets) is
    // refused with DbError and the database is left as it was. The whole
    // text is checked before any of it runs (sql::RefuseUnlessReading), so
    // a refusal means nothing ran. This default then runs the text in a
    // transaction that is always rolled back; a backend that can tell a
    // reading statement from the others refuses the others before they run.
    virtual Recordset ExecuteReadOnly(std::string_view sqlText);

    // Tables private to this connection, for the scratch tables a run fills
    // and reads (core/PrivateTable.h is the guard to use). From
    // BeginPrivateTable(table) to the matching EndPrivateTable(table), the
    // connection's SQL text that names `table` reaches a table of its own
    // that no other connection sees: an empty copy of the database's table
    // of that name (same columns, types and indexes), or, when the database
    // has none, the table that this connection's CREATE TABLE or SELECT ...
    // INTO of that name makes; a DROP TABLE of that name drops only the
    // private one. The end drops it. Pairs nest. A view of the database
    // made private is a view of the connection's own with the same
    // definition, which reads the connection's private tables where it
    // names them (the database's view reads only the database's tables).
    //
    // This default, for a backend that cannot give a connection a table of
    // its own under a name the database already uses (SQL Server: its
    // temporary tables have other names), opens a transaction and rolls it
    // back at the end: other connections wait for the table instead of
    // seeing its rows, and EVERY change made in between is undone.
    virtual void BeginPrivateTable(const std::string& table) {
        (void)table;
        BeginTrans();
    }
    virtual void EndPrivateTable(const std::string& table) {
        (void)table;
        RollbackTrans();
    }
    // True when a private table is the connection's own without a
    // transaction around it, so that what is written elsewhere while one is
    // in use is kept and other connections' writes do not wait for it (the
    // embedded backend); false for the default above.
    virtual bool PrivateTablesKeepChanges() const { return false; }

    // Transactions; a Begin inside a Begin nests (a savepoint). A
    // transaction is a write transaction: from its Begin to its end it holds
    // the database's write lock, so that no other connection writes
    // meanwhile and what it read (a document number found free) still
    // holds when it writes. The embedded backend begins it IMMEDIATE; the
    // ODBC backend takes a lock of the database's own on SQL Server.
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void RollbackTrans() = 0;
    virtual int TransactionDepth() const = 0;
    // A number that changes whenever another connection (of this program or
    // another computer) commits a change to the database, and not for this
    // one's own commits: a writer that read without the lock and finds it
    // the same once it holds the lock knows that what it read still holds.
    // Empty where the database tells no such number: the writer reads again
    // under the lock.
    virtual std::optional<unsigned long long> OthersCommits() { return std::nullopt; }

    // Writes everything committed into the database itself and leaves nothing
    // beside it that the database needs (the embedded backend folds its
    // write-ahead log into the file and stops keeping one), so that the
    // database can be moved or copied whole: the last step of building a new
    // database. Throws DbError when that cannot be done (inside a
    // transaction, or while another connection has the database open).
    virtual void MakeSelfContained() = 0;
    // Reads the whole database as a quick consistency check (SQLite's
    // quick_check); throws DbError naming the file and the first fault found.
    virtual void CheckIntegrity() = 0;

    // Where BACKUP DATABASE and RESTORE DATABASE read and write their files:
    // false when those are files of this computer (the embedded backend), so
    // that folders and files can be checked and kept before a text is sent;
    // true when they are folders of the database server's computer, which
    // this program cannot see: the server alone checks them.
    virtual bool BackupFilesOnServer() const { return false; }

    // A named lock of the database that one holder at a time keeps across
    // connections and computers (one Post at a time on a shop), released
    // when the hold is destroyed or its process ends, however it ends. A
    // hold that is taken says who holds it (`holder`); a try that finds the
    // lock held gives no hold and what the holder said. A backend without
    // such locks gives a hold that keeps nothing.
    class Hold {
      public:
        virtual ~Hold() = default;
    };
    struct LockTry {
        std::unique_ptr<Hold> hold;  // null: another holds the lock
        std::string holder;          // who holds it then, "" when not known
    };
    virtual LockTry TryLock(const std::string& name, const std::string& holder) {
        (void)name;
        (void)holder;
        return {std::make_unique<Hold>(), {}};
    }
    // A look at such a lock that takes nothing, so that no holder is ever
    // refused for it: whether a holder has it now, what the last holder
    // said, and how many times it was taken and given back (every holder
    // adds one as it takes the lock and one as it gives it back; a backend
    // that keeps no such count gives 0). A reader that finds the same count
    // before and after its reading, and the lock free both times, read while
    // no holder worked; one that started and ended in between changed the
    // count.
    struct LockLook {
        bool held = false;
        std::string holder;
        unsigned long long turns = 0;
    };
    virtual LockLook LookAtLock(const std::string& name) {
        (void)name;
        return {};
    }

    // A long run of commits (Post's chunks of bills) whose changes reach the
    // database file once, when the hold ends, instead of at every commit
    // that fills the log: the embedded backend leaves its log to grow while
    // the hold lives and writes it into the file when the hold ends. Every
    // commit stays durable in the log meanwhile, so a process killed during
    // the run loses nothing committed. The hold must end before the
    // connection does. Other backends give a hold that does nothing.
    virtual std::unique_ptr<Hold> OneFileWriteAtEnd() { return std::make_unique<Hold>(); }

    // A connection of its own to the same database, open, that only reads,
    // for reading a long report's rows on another thread while this one
    // goes on being used; it sees what this one sees (so none is given
    // while this one is inside a transaction, or holds tables or other
    // objects of its own, or has other databases attached). Null when none
    // can be given: the caller then reads through this connection.
    virtual std::unique_ptr<Connection> NewReader() { return nullptr; }
    // The same, for work that fills a private table (BeginPrivateTable) of
    // its own before it reads: it may make, fill and drop its private tables
    // and nothing else; a change to the database itself is refused. Null
    // when none can be given.
    virtual std::unique_ptr<Connection> NewWorker() { return nullptr; }
    // A worker as NewWorker gives, for a run of its own that reads a large
    // part of the database once and gives none of it as a report's rows
    // (Calculate Percentage over a year of bills): its reading is not kept
    // to a reader's small memory, which would read the same pages from the
    // file again and again; the memory is given back when it goes. A
    // connection without such a worker gives NewWorker's.
    virtual std::unique_ptr<Connection> NewBulkWorker() { return NewWorker(); }
    // The same for work that rewrites the database's own tables (the
    // parties' balances recomputed before a summary is made of them) off the
    // window's thread: a connection like this one, that writes what this one
    // may write and waits as long as this one for another's lock. Null when
    // none can be given.
    virtual std::unique_ptr<Connection> NewWriter() { return nullptr; }
    // Stops the statement running on this connection as soon as it can
    // (it fails); callable from another thread than the one running it.
    virtual void Interrupt() {}

    // Called by a long run of short transactions (Post's chunks of bills)
    // between two of them, outside any transaction: when another connection
    // (a save in another window or on another computer) waits for the write
    // lock, this one lets it go first, and returns once nobody waits any
    // more (the waiter took the lock and ended its transaction) or a second
    // has passed; at once when nobody waits. `meanwhile` (when given) is
    // called every few milliseconds while it waits (a window's events, its
    // Stop); when it returns true the wait ends there. Returns whether it
    // waited. A backend whose database answers waiters in turn by itself
    // (SQL Server queues lock requests) never waits here.
    virtual bool GiveWay(const std::function<bool()>& meanwhile = {}) {
        (void)meanwhile;
        return false;
    }

  protected:
    ConnectionProperties props_;
};

// Makes an unopened connection for a set of properties; the installation's
// settings decide the backend (see core/sql/DataSources.h).
using ConnectionFactory = std::function<std::unique_ptr<Connection>(const ConnectionProperties&)>;

// Runs a block of changes in one transaction: Commit() keeps them, leaving the
// scope without Commit() rolls them back.
class Transaction {
  public:
    explicit Transaction(Connection& c) : c_(c) { c_.BeginTrans(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (!done_) {
            try {
                c_.RollbackTrans();
            } catch (...) {
            }
        }
    }
    void Commit() {
        c_.CommitTrans();
        done_ = true;
    }
    void Rollback() {
        // Ended even when the rollback throws after undoing (a private copy
        // it could not make again): a second rollback from the destructor
        // would undo the transaction around this one.
        done_ = true;
        c_.RollbackTrans();
    }

  private:
    Connection& c_;
    bool done_ = false;
};

inline Recordset Connection::ExecuteReadOnly(std::string_view sqlText) {
    RefuseUnlessReading(sqlText);
    Transaction t(*this);
    Recordset rows = Execute(sqlText);
    t.Rollback();
    return rows;
}

}  // namespace sql
