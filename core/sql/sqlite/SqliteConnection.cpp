#include "core/sql/sqlite/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <thread>

#include "core/sql/DbError.h"
#include "core/sql/LockWait.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteInternal.h"

namespace sql {

using namespace sqlite_exec;

namespace sqlite_exec {

// Raised where a subquery used as a value returned more than one row.
void ScalarError(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_error(
        ctx,
        "Subquery returned more than 1 value. This is not permitted when the subquery follows =, "
        "!=, <, <= , >, >= or when the subquery is used as an expression.",
        -1);
}

std::string ColumnText(sqlite3_stmt* st, int i) {
    const unsigned char* p = sqlite3_column_text(st, i);
    return p ? reinterpret_cast<const char*>(p) : "";
}

bool TempTableExists(sqlite3* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM temp.sqlite_master WHERE type IN ('table','view') AND "
                           "name = ?1 COLLATE NOCASE",
                           -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

int SchemaCookie(sqlite3* db, const char* schema) {
    sqlite3_stmt* st = nullptr;
    const std::string q = std::string("PRAGMA ") + schema + ".schema_version";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
    const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
}

}  // namespace sqlite_exec

namespace {

SqliteConnection::FaultHook& Hook() {
    static SqliteConnection::FaultHook hook;
    return hook;
}

// The fault a test makes a step fail with, or 0.
int Injected(std::string_view step) {
    const auto& h = Hook();
    return h ? h(step) : 0;
}

// Whether a failure of `db` came from a disk without room. SQLite says
// "database or disk is full" where a page does not fit, but "disk I/O error"
// where the log's shared index cannot grow (a disk with a few KiB left): the
// system's own error tells the two apart.
bool OutOfRoom(sqlite3* db, int rc) {
    if ((rc & 0xff) == SQLITE_FULL) return true;
    if ((rc & 0xff) != SQLITE_IOERR || !db) return false;
    const int why = sqlite3_system_errno(db);
    return why == ENOSPC || why == EDQUOT;
}

// What went wrong with a database file, in the operator's words; `db` (when
// given) tells a disk without room from other input and output errors.
std::string FileProblem(int rc, const std::string& file, sqlite3* db = nullptr) {
    if (OutOfRoom(db, rc)) return FullDiskText(file);
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return "the file " + file + " is not a database";
        case SQLITE_CORRUPT:
            return "the database file " + file + " is damaged";
        case SQLITE_READONLY:
            return "the database file " + file + " is read-only";
        case SQLITE_CANTOPEN:
            return "the file " + file + " cannot be opened";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "no permission to use the file " + file;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the database file " + file + " is locked by another program";
        default:
            return "the database file " + file + " cannot be used";
    }
}

// A lock of the given type on a file's first `length` bytes (0: the whole
// file, however long it grows).
struct flock LockFromStart(short type, off_t length) {
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = 0;
    f.l_len = length;
    return f;
}

}  // namespace

void SqliteConnection::SetFaultHook(FaultHook hook) {
    Hook() = std::move(hook);
}

// A connection that waits for the write lock says so to the database's long
// writers: it holds a read lock of its own open file description on the
// first byte of a file beside the database while it waits, and until the
// transaction it waited for ends. Any number of waiters hold it at once, of
// this process or another; the system lets it go when its process ends,
// however it ends, so a file left behind says nothing. A long writer between
// two of its transactions looks at it (F_OFD_GETLK), taking nothing. Where
// the file cannot be made (a folder that is not this account's to write) no
// sign is given and no writer waits: the waiters wait as before.
class SqliteConnection::WaitSign {
  public:
    explicit WaitSign(const std::string& database)
        : file_(database.empty() || database[0] == ':' ? std::string()
                                                       : database + "-waiting.lock") {}
    ~WaitSign() {
        if (fd_ >= 0) ::close(fd_);
    }
    WaitSign(const WaitSign&) = delete;
    WaitSign& operator=(const WaitSign&) = delete;

    void Raise() {
        if (raised_ || !Open(true)) return;
        struct flock f = FirstByte(F_RDLCK);
        raised_ = fcntl(fd_, F_OFD_SETLK, &f) == 0;
    }
    void Lower() {
        if (!raised_) return;
        struct flock f = FirstByte(F_UNLCK);
        (void)fcntl(fd_, F_OFD_SETLK, &f);
        raised_ = false;
    }
    bool Raised() const { return raised_; }
    // Whether another open of the file holds the sign (this one's own read
    // lock never conflicts with its own probe).
    bool OthersWaiting() {
        if (!Open(false)) return false;
        struct flock f = FirstByte(F_WRLCK);
        return fcntl(fd_, F_OFD_GETLK, &f) == 0 && f.l_type != F_UNLCK;
    }

  private:
    static struct flock FirstByte(short type) { return LockFromStart(type, 1); }
    // The file opened once for the connection's life; a look does not make
    // it (nobody has waited while there is none).
    bool Open(bool create) {
        if (fd_ >= 0) return true;
        if (file_.empty()) return false;
        // Never through a link, readable by this account alone, as the
        // data folder's other files; nothing is ever written into it.
        const int fd =
            ::open(file_.c_str(),
                   O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0), 0600);
        if (fd < 0) return false;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }

    std::string file_;
    int fd_ = -1;
    bool raised_ = false;
};

namespace {
std::atomic<int> giveWayMostMs{SqliteConnection::kGiveWayMostMs};
}  // namespace

void SqliteConnection::SetGiveWayMostMs(int ms) {
    giveWayMostMs = ms < 0 ? kGiveWayMostMs : ms;
}

SqliteConnection::SqliteConnection(ConnectionProperties props, std::string filePath,
                                   bool createIfMissing)
    : path_(std::move(filePath)), create_(createIfMissing), impl_(std::make_unique<Impl>(*this)) {
    props_ = std::move(props);
    sign_ = std::make_unique<WaitSign>(path_);
}

SqliteConnection::~SqliteConnection() {
    impl_.reset();
    if (db_) sqlite3_close_v2(db_);
}

int SqliteConnection::OnBusy(void* self, int count) {
    auto& c = *static_cast<SqliteConnection*>(self);
    if (c.busyMs_ <= 0) return 0;
    // A wait begins: the long writers are told.
    if (count == 0) c.sign_->Raise();
    // The waits between tries that SQLite's own busy_timeout takes.
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int kSteps = static_cast<int>(sizeof kDelays / sizeof kDelays[0]);
    int delay = 0, prior = 0;
    if (count < kSteps) {
        delay = kDelays[count];
        prior = kTotals[count];
    } else {
        delay = kDelays[kSteps - 1];
        prior = kTotals[kSteps - 1] + delay * (count - (kSteps - 1));
    }
    if (prior + delay > c.busyMs_) {
        delay = c.busyMs_ - prior;
        if (delay <= 0) return 0;
    }
    sqlite3_sleep(delay);
    return 1;
}

void SqliteConnection::SetBusyMs(int ms) {
    busyMs_ = ms;
    if (db_) sqlite3_busy_handler(db_, &SqliteConnection::OnBusy, this);
}

void SqliteConnection::LowerWaitSignIfQuiet() {
    if (!sign_->Raised() || waitingForLock_) return;
    // The transaction the wait took is still open: the sign stays until it
    // ends, so that a long writer goes on once the save has ended.
    if (db_ && !sqlite3_get_autocommit(db_)) return;
    sign_->Lower();
}

bool SqliteConnection::GiveWay(const std::function<bool()>& meanwhile) {
    if (!db_ || depth_ != 0 || !sqlite3_get_autocommit(db_)) return false;
    const int most = giveWayMostMs.load();
    if (most <= 0) return false;
    if (!sign_->OthersWaiting()) {
        waitersStuck_ = false;
        return false;
    }
    if (waitersStuck_) return false;
    const std::optional<unsigned long long> before = OthersCommits();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(most);
    while (sign_->OthersWaiting()) {
        if (meanwhile && meanwhile()) return true;
        if (std::chrono::steady_clock::now() >= until) {
            waitersStuck_ = before && OthersCommits() == before;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::size_t SqliteConnection::CachedTexts() const {
    return impl_->cache.Size();
}

std::size_t SqliteConnection::Translations() const {
    return impl_->translations;
}

bool SqliteConnection::LastErrorIs(int rc) const {
    // The connection's last error is this failure's only while its code is
    // rc: a statement run since (a PRAGMA, a rollback) or a fault that never
    // reached SQLite leaves another there ("not an error").
    return db_ && (sqlite3_extended_errcode(db_) == rc || sqlite3_errcode(db_) == (rc & 0xff));
}

std::string SqliteConnection::ErrorText(int rc) const {
    return LastErrorIs(rc) ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
}

void SqliteConnection::Fail(int rc, const std::string& context) const {
    failedWith_ = rc;
    std::string msg = ErrorText(rc);
    int ext = LastErrorIs(rc) ? sqlite3_extended_errcode(db_) : rc;
    if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
        throw DbError(msg, kDuplicateKeyError);
    // A full disk is named, with what to do, whatever step met it (a
    // statement, the commit): SQLite says "database or disk is full" or, with
    // a few KiB left, "disk I/O error".
    if (OutOfRoom(LastErrorIs(rc) ? db_ : nullptr, ext))
        throw DbError(FileProblem(ext, path_, db_) + " (" + msg + ")", kDiskFullError);
    if (!context.empty()) msg += " (" + context + ")";
    throw DbError(msg);
}

void SqliteConnection::OpenFailed(sqlite3* db, int rc, const std::string& what, bool created) {
    std::string msg =
        db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db) sqlite3_close_v2(db);
    // A file this open created is taken away again: an empty or half-made
    // database left behind would open "successfully" next time.
    if (created) {
        std::error_code ec;
        for (const char* ext : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path_ + ext, ec);
    }
    throw DbError("Cannot open database \"" + props_.InitialCatalog + "\" on \"" +
                  props_.DataSource + "\": " + what + " (" + msg + ").");
}

void SqliteConnection::Open() {
    if (db_) throw DbError("Operation is not allowed when the object is open.");
    std::error_code ec;
    // An empty file counts as new: the data-source layer makes a new file
    // first (to give it its mode) and there is nothing in it to keep.
    const bool created = create_ && (!std::filesystem::exists(path_, ec) ||
                                     std::filesystem::file_size(path_, ec) == 0);
    // One connection, one thread: SQLite need not lock the handle.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create_ ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) OpenFailed(db, rc, FileProblem(rc, path_, db), created);
    sqlite3_extended_result_codes(db, 1);
    busyMs_ = BusyLimitMs();
    sqlite3_busy_handler(db, &SqliteConnection::OnBusy, this);
    // Reading the schema tells a foreign or damaged file from a database.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) OpenFailed(db, rc, FileProblem(rc, path_, db), created);
    // The program writes to every database it opens; a file it cannot write
    // would fail at the first save instead.
    if (sqlite3_db_readonly(db, "main") == 1)
        OpenFailed(db, SQLITE_READONLY, FileProblem(SQLITE_READONLY, path_), created);
    {
        sqlite3_stmt* st = nullptr;
        rc = Injected("journal mode");
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        std::string mode;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const unsigned char* m = sqlite3_column_text(st, 0);
                mode = m ? Lower(reinterpret_cast<const char*>(m)) : "";
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        // SQLite answers with the mode it kept when it cannot switch. A new
        // file that cannot even take its header (a full disk) is no
        // database; an existing one is used in the mode it has, so that a
        // full disk still lets the operator read.
        if (rc == SQLITE_OK && mode != "wal")
            rc = sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errcode(db) : SQLITE_FULL;
        if (created && rc != SQLITE_OK && rc != SQLITE_DONE)
            OpenFailed(db, rc, FileProblem(rc, path_, db), created);
    }
    // A file renamed over this one while it was being opened (a database
    // made again or copied in by a tool that moves a new file into place):
    // this handle would read and write the old file, which no other program
    // sees any more. Said plainly, and nothing is used.
    if (int moved = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        OpenFailed(db, SQLITE_CANTOPEN,
                   "the database file " + path_ +
                       " was replaced by another while it was being opened; open it again",
                   false);
    sqlite3_exec(db, "PRAGMA foreign_keys=OFF;", nullptr, nullptr, nullptr);
    // One page cache for the connection's life: a posting changes pages of
    // big indexes all over, and a cache built at each transaction's start and
    // thrown away at its end makes every transaction start cold (and the
    // heap shrink and grow again around it).
    sqlite3_exec(db, ("PRAGMA cache_size=" + std::to_string(-cacheKiB_)).c_str(), nullptr, nullptr,
                 nullptr);
    // "x" names a column; a misspelt name must not turn into a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_create_function_v2(db, "bo_scalar_error", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                               ScalarError, nullptr, nullptr, nullptr);
    try {
        InstallSqlServerRuntime(db, RuntimeOptions{props_.InitialCatalog});
        DropStoredFormTriggers(db);
    } catch (const DbError& e) {
        OpenFailed(db, sqlite3_errcode(db),
                   FileProblem(sqlite3_errcode(db), path_, db) + ": " + e.Description(), created);
    }
    db_ = db;
    SetDepth(0);  // (a sign raised while it waited to open is taken down)
    impl_->cache.Clear();
    impl_->catalog.privates.clear();
    impl_->SchemaChanged();
}

namespace {
// The first column of each row of a reading statement.
std::set<std::string> Texts(sqlite3* db, const char* sql) {
    std::set<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (const unsigned char* t = sqlite3_column_text(st, 0))
                out.insert(reinterpret_cast<const char*>(t));
    sqlite3_finalize(st);
    return out;
}
const char* const kTempObjects = "SELECT type || ' ' || name FROM temp.sqlite_master";
const char* const kAttached =
    "SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp')";

// A worker changes its own temporary tables only: every other change is
// refused as it is prepared. The catalog's own rows are written only by the
// schema changes checked below (SQLite checks them as such first).
int OnlyTemporaryChanges(void*, int action, const char* table, const char*, const char* database,
                         const char*) {
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            if (database && std::string_view(database) == "temp") return SQLITE_OK;
            return table && sqlite3_strnicmp(table, "sqlite_", 7) == 0 ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_PRAGMA:
            return table && sqlite3_stricmp(table, "writable_schema") == 0 ? SQLITE_DENY
                                                                           : SQLITE_OK;
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VTABLE:
        case SQLITE_ALTER_TABLE:
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return SQLITE_DENY;
        default:
            return SQLITE_OK;
    }
}
}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::NewSibling(int cacheKiB) {
    if (!db_ || depth_ > 0 || !impl_->catalog.privates.empty()) return nullptr;
    const char* file = sqlite3_db_filename(db_, "main");
    if (!file || !*file || !Texts(db_, kAttached).empty()) return nullptr;  // in memory
    auto sibling = std::make_unique<SqliteConnection>(props_, path_);
    sibling->SetCacheKiB(cacheKiB);
    try {
        sibling->Open();
    } catch (const DbError&) {
        return nullptr;
    }
    // Whatever this connection made for itself (a TEMP table of a run) the
    // other would not see.
    const std::set<std::string> here = Texts(db_, kTempObjects),
                                there = Texts(sibling->db_, kTempObjects);
    if (!std::includes(there.begin(), there.end(), here.begin(), here.end())) return nullptr;
    return sibling;
}

std::unique_ptr<Connection> SqliteConnection::NewReader() {
    std::unique_ptr<SqliteConnection> reader = NewSibling();
    if (reader) sqlite3_exec(reader->db_, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    return reader;
}

std::unique_ptr<Connection> SqliteConnection::NewWorker() {
    std::unique_ptr<SqliteConnection> worker = NewSibling();
    if (worker) sqlite3_set_authorizer(worker->db_, OnlyTemporaryChanges, nullptr);
    return worker;
}

std::unique_ptr<Connection> SqliteConnection::NewBulkWorker() {
    // A year of bills joined to the items through a reader's 2 MiB cache
    // reads the items' pages from the system again for nearly every line:
    // the run took twice as long as the same sums on this connection.
    std::unique_ptr<SqliteConnection> worker = NewSibling(cacheKiB_);
    if (worker) sqlite3_set_authorizer(worker->db_, OnlyTemporaryChanges, nullptr);
    return worker;
}

std::unique_ptr<Connection> SqliteConnection::NewWriter() {
    // Opened as this one is (its busy time-out and settings): a write of
    // another window or computer meanwhile waits for it as for this one.
    // Its reading goes through a reader's page cache (a scan reads as fast
    // from the system's cache, and a report's sort keeps to a reader's
    // memory: SQLite sorts in memory up to the page cache's size); its
    // writing through this one's, so that its changed pages stay in memory
    // until the commit and the write lock is held no longer than here.
    std::unique_ptr<SqliteConnection> writer = NewSibling();
    if (writer) writer->writeCacheKiB_ = cacheKiB_;
    return writer;
}

void SqliteConnection::CacheForWriting(bool writing) {
    if (writeCacheKiB_ <= 0 || !db_) return;
    const int kib = writing ? writeCacheKiB_ : cacheKiB_;
    sqlite3_exec(db_, ("PRAGMA cache_size=" + std::to_string(-kib)).c_str(), nullptr, nullptr,
                 nullptr);
    if (!writing) sqlite3_db_release_memory(db_);
}

void SqliteConnection::Interrupt() {
    if (db_) sqlite3_interrupt(db_);
}

void SqliteConnection::Close() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    impl_->ReleaseStatements();
    impl_->catalog.Clear();
    impl_->catalog.privates.clear();
    sqlite3* db = db_;
    db_ = nullptr;
    SetDepth(0);
    int rc = Injected("close");
    if (rc == SQLITE_OK) rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw DbError("Cannot close the database " + path_ + ": " + msg + ".");
    }
}

int SqliteConnection::Step(std::string_view step, const char* sql) {
    int rc = Injected(step);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    LowerWaitSignIfQuiet();
    return rc;
}

void SqliteConnection::BeginTrans() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    // A begin run by what a wait let run (a button's delayed click, a
    // timer) would store a second time what the save that waits stores, or
    // join the transaction that is open (a Post waiting for a till).
    if (WaitUnderWayHere()) throw SaveAlreadyWaiting();
    RequirePrivateCopies();
    // The outermost transaction takes the write lock when it begins (a
    // transaction is begun to write), waiting up to the time-out for another
    // program's write; nested ones are savepoints.
    int rc = depth_ == 0 ? BeginOuter()
                         : Step("begin", ("SAVEPOINT bo_tx" + std::to_string(depth_)).c_str());
    if (rc != SQLITE_OK) Fail(rc, "begin");
    if (depth_ == 0) {
        ++impl_->transactions;
        CacheForWriting(true);
    }
    SetDepth(depth_ + 1);
}

void SqliteConnection::SetDepth(int depth) {
    depth_ = depth;
    if (depth_ == 0) LowerWaitSignIfQuiet();
    if (depth_ == 0)
        openNote_.Ended();
    else if (depth_ == 1)
        openNote_.Begun();
}

int SqliteConnection::BusyLimitMs() const {
    return props_.ConnectionTimeout > 0 ? props_.ConnectionTimeout * 1000 : 15000;
}

WriteLockWait SqliteConnection::LockWaitHere() const {
    // Inside a wait already (the first try of a text of its own): SQLite's
    // busy handler, as off the window's thread.
    return waitingForLock_ ? WriteLockWait() : WriteLockWaitHere();
}

std::string SqliteConnection::LockedDatabase() const {
    return DatabaseNamed(props_.Role, props_.DataSource);
}

int SqliteConnection::BeginOuter() {
    const int limit = BusyLimitMs();
    const WriteLockWait wait = LockWaitHere();
    if (!wait) {
        // Off the window's thread (or inside a wait already): blocked up to
        // the busy limit, as SQLite waits.
        const int rc = Step("begin", "BEGIN IMMEDIATE");
        if ((rc & 0xff) == SQLITE_BUSY)
            throw LockNotTaken(
                LockNotTakenText(LockWaitEnd::TimedOut, limit / 1000, LockedDatabase()));
        return rc;
    }
    // On the window's thread: a short wait, which this program's own
    // writers' short transactions never outlast, then the wait put in
    // place, trying without waiting.
    const int first = std::min(kFirstLockWaitMs, limit);
    return BeginThroughWait(wait, first, limit - first);
}

int SqliteConnection::BeginThroughWait(const WriteLockWait& wait, int firstMs, int restMs) {
    const int limit = BusyLimitMs();
    waitingForLock_ = true;
    int rc = SQLITE_BUSY;
    if (firstMs > 0) {
        SetBusyMs(firstMs);
        rc = Step("begin", "BEGIN IMMEDIATE");
    }
    LockWaitEnd end = LockWaitEnd::Taken;
    if ((rc & 0xff) == SQLITE_BUSY) {
        SetBusyMs(0);
        // Held for the whole wait, between the tries too.
        sign_->Raise();
        // While the wait runs the window's events, nothing they start writes
        // on this thread (WaitUnderWayHere).
        WaitUnderWay up;
        end = wait({[this, &rc] {
                        rc = Step("begin", "BEGIN IMMEDIATE");
                        return (rc & 0xff) != SQLITE_BUSY;
                    },
                    restMs, LockedDatabase()});
    }
    SetBusyMs(limit);
    waitingForLock_ = false;
    LowerWaitSignIfQuiet();
    if (end == LockWaitEnd::Taken) return rc;
    // Never held: said plainly, and the caller's typing is left alone (a
    // lock that the last try took after all is given back).
    if (rc == SQLITE_OK && !sqlite3_get_autocommit(db_)) Step("rollback", "ROLLBACK");
    throw LockNotTaken(LockNotTakenText(end, limit / 1000, LockedDatabase()));
}

std::optional<unsigned long long> SqliteConnection::OthersCommits() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    sqlite3_stmt* st = nullptr;
    std::optional<unsigned long long> version;
    if (sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = static_cast<unsigned long long>(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return version;
}

void SqliteConnection::CommitTrans() {
    if (!db_ || depth_ == 0) throw DbError("No transaction is active.");
    const int level = depth_ - 1;
    std::string sp = level == 0 ? std::string("COMMIT") : "RELEASE bo_tx" + std::to_string(level);
    int rc = Step(level == 0 ? "commit" : "release", sp.c_str());
    if (rc != SQLITE_OK) {
        // A commit that SQLite rolled back itself leaves no transaction;
        // otherwise the transaction stays for the caller to roll back.
        if (level == 0 && sqlite3_get_autocommit(db_)) {
            SetDepth(0);
            CacheForWriting(false);
        }
        Fail(rc, "commit");
    }
    SetDepth(level);
    if (depth_ == 0) CacheForWriting(false);
}

void SqliteConnection::RollbackTrans() {
    if (!db_ || depth_ == 0) throw DbError("No transaction is active.");
    const int level = depth_ - 1;
    if (level == 0 && sqlite3_get_autocommit(db_)) {
        // nothing to undo when SQLite already rolled back (a failed commit)
        SetDepth(0);
        CacheForWriting(false);
        AfterRollback();
        return;
    }
    // A rolled-back change of the schema (a table made, a private copy
    // dropped) takes its cookie back to what it was before.
    const int mainBefore = SchemaCookie(db_, "main"), tempBefore = SchemaCookie(db_, "temp");
    std::string sp = level == 0 ? std::string("ROLLBACK")
                                : "ROLLBACK TO bo_tx" + std::to_string(level) + "; RELEASE bo_tx" +
                                      std::to_string(level);
    int rc = Step("rollback", sp.c_str());
    if (rc != SQLITE_OK) {
        // The transaction is still open in SQLite, with its changes and its
        // lock: counted as ended, every later BEGIN would fail and this
        // connection would read the changes as if they were stored. Closing
        // the handle undoes the whole transaction.
        const std::string why = ErrorText(rc);
        Reopen();
        throw DbError("The transaction could not be rolled back (" + why +
                      "); the connection to the database was closed and opened again, which "
                      "undid the whole transaction.");
    }
    SetDepth(level);
    if (depth_ == 0) CacheForWriting(false);
    if (SchemaCookie(db_, "main") != mainBefore || SchemaCookie(db_, "temp") != tempBefore)
        impl_->SchemaChanged();
    AfterRollback();
}

bool SqliteConnection::UndoText(bool outer, const char* savepoint) {
    if (outer) return sqlite3_get_autocommit(db_) || Step("rollback", "ROLLBACK") == SQLITE_OK;
    // once rolled back to, a savepoint left unreleased holds nothing: the
    // outer transaction's end releases it
    const std::string name(savepoint);
    if (Step("rollback", ("ROLLBACK TO " + name).c_str()) != SQLITE_OK) return false;
    Step("release", ("RELEASE " + name).c_str());
    return true;
}

void SqliteConnection::Reopen() {
    // The names kept private stay private: their copies are made again in
    // the new handle, so that no later text reaches the shared table.
    auto privates = std::move(impl_->catalog.privates);
    impl_->ReleaseStatements();
    impl_->catalog.Clear();
    sqlite3* db = db_;
    db_ = nullptr;
    SetDepth(0);
    sqlite3_close_v2(db);
    Open();
    impl_->catalog.privates = std::move(privates);
    AfterRollback();
}

namespace {

// Drops this connection's own table or view `name` (a private copy), if any.
int DropTempObject(sqlite3* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    std::string type;
    if (sqlite3_prepare_v2(db,
                           "SELECT type FROM temp.sqlite_master WHERE type IN ('table','view') "
                           "AND name = ?1 COLLATE NOCASE",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) type = ColumnText(st, 0);
    }
    sqlite3_finalize(st);
    const std::string drop = type == "view" ? "DROP VIEW IF EXISTS temp." + QuoteIdent(name)
                                            : "DROP TABLE IF EXISTS temp." + QuoteIdent(name);
    return sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr);
}

// The CREATE texts that make a private copy of the database's table `name`
// (its columns, constraints and indexes, no rows), or none when the database
// has no table of that name. A view's copy is a view of the connection's
// own with the same definition: the names it reads reach the connection's
// private tables where there are some (a view in the database itself always
// reads the database's tables).
std::vector<std::string> PrivateCopy(sqlite3* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> out;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, sql FROM main.sqlite_master WHERE (type IN "
                           "('table','view') AND name = ?1 COLLATE NOCASE) OR (type = 'index' AND "
                           "tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL) "
                           "ORDER BY type <> 'index' DESC",
                           -1, &st, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errmsg(db));
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string type = ColumnText(st, 0), sql = ColumnText(st, 2);
        if (type == "view") {
            // "CREATE VIEW <name> [(columns)] AS ..." -> "CREATE TEMP VIEW <name> ..."
            const Tokens t = Tokenize(sql);
            if (t.size() < 3 || !t[0].Is("CREATE") || !t[1].Is("VIEW")) continue;
            std::size_t i = 2;
            while (i < t.size() && t[i].kind != TokenKind::LParen && !t[i].Is("AS")) ++i;
            if (i == t.size()) continue;
            out.insert(out.begin(), "CREATE TEMP VIEW " + QuoteIdent(ColumnText(st, 1)) + " " +
                                        sql.substr(t[i].offset));
        } else if (type == "table") {
            // "CREATE TABLE <name> (...)" -> "CREATE TEMP TABLE <name> (...)"
            const Tokens t = Tokenize(sql);
            std::size_t i = 0;
            while (i < t.size() && t[i].kind != TokenKind::LParen) ++i;
            if (i == t.size()) continue;
            out.insert(out.begin(), "CREATE TEMP TABLE " + QuoteIdent(ColumnText(st, 1)) + " " +
                                        sql.substr(t[i].offset));
        } else {
            // an index of a table goes into the table's schema: the copy's
            out.push_back(sql);
        }
    }
    sqlite3_finalize(st);
    return out;
}

}  // namespace

void SqliteConnection::AfterRollback() {
    // A private copy made inside the transaction went with it: it is made
    // again, empty, so that the text naming it never reaches the database's
    // table while the name is private.
    std::string failed;
    for (auto& [key, p] : impl_->catalog.privates) {
        if (p.copy.empty() || TempTableExists(db_, key)) {
            p.missing = false;
            continue;
        }
        int rc = Injected("private copy");
        for (std::size_t i = 0; rc == SQLITE_OK && i < p.copy.size(); ++i)
            rc = sqlite3_exec(db_, p.copy[i].c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const std::string why = ErrorText(rc);
            // half a copy (a table without its indexes) is no copy
            DropTempObject(db_, key);
            p.missing = true;
            if (failed.empty()) failed = key + " (" + why + ")";
        } else {
            p.missing = false;
        }
        impl_->SchemaChanged();
    }
    if (!failed.empty())
        throw DbError("The private table " + failed +
                      " could not be made again after a rollback; no statement runs on this "
                      "connection until it is.");
}

void SqliteConnection::RequirePrivateCopies() {
    bool missing = false;
    for (const auto& [key, p] : impl_->catalog.privates) missing = missing || p.missing;
    // Made again here when it can be; otherwise AfterRollback refuses.
    if (missing) AfterRollback();
}

void SqliteConnection::BeginPrivateTable(const std::string& table) {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    auto& privates = impl_->catalog.privates;
    const std::string key = Lower(table);
    if (auto it = privates.find(key); it != privates.end()) {
        ++it->second.uses;
        return;
    }
    SqliteCatalog::PrivateName p;
    p.copy = PrivateCopy(db_, table);
    p.uses = 1;
    // whatever a run before left under this name goes first
    if (DropTempObject(db_, table) != SQLITE_OK) {
        const std::string m = sqlite3_errmsg(db_);
        impl_->SchemaChanged();
        throw DbError("The table " + table + " cannot be made private: " + m);
    }
    for (const auto& sql : p.copy) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string m = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            DropTempObject(db_, table);
            impl_->SchemaChanged();
            throw DbError("The table " + table + " cannot be made private: " + m);
        }
    }
    privates.emplace(key, std::move(p));
    // kept translations and the catalog were read with the name as the
    // database's; SQLite itself prepares its statements again after a change
    // of the temporary schema
    impl_->SchemaChanged();
}

void SqliteConnection::EndPrivateTable(const std::string& table) {
    auto& privates = impl_->catalog.privates;
    auto it = privates.find(Lower(table));
    if (it == privates.end()) return;
    if (--it->second.uses > 0) return;
    privates.erase(it);
    if (!db_) return;  // closing dropped it
    int rc = DropTempObject(db_, table);
    impl_->SchemaChanged();
    if (rc != SQLITE_OK) Fail(rc, "drop the private table " + table);
}

namespace {

// What a database that another connection has open is told by, where only
// its being closed there lets the step go on: the one that holds it is most
// likely the back-office program itself.
const char* kOpenElsewhere =
    "the back-office program (or another backoffice-cli command) has it open: close the "
    "program, or let the command end, and try again";

bool Busy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Thrown by MakeSelfContained where another connection has the database
// open; a replacement says it in its own words.
struct OpenElsewhere : DbError {
    using DbError::DbError;
};

}  // namespace

void SqliteConnection::MakeSelfContained() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    if (depth_ > 0)
        throw DbError("The database cannot be made self-contained within a transaction.");
    // Everything the log holds goes into the file first, and the log is
    // emptied; a checkpoint that could not copy every page (a full disk,
    // another connection reading) stops here.
    int logFrames = 0, copied = 0;
    int rc = Injected("checkpoint");
    if (rc == SQLITE_OK)
        rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                       &copied);
    if (Busy(rc))
        throw OpenElsewhere("The database " + path_ +
                            " could not be made self-contained: " + kOpenElsewhere + ".");
    if (rc != SQLITE_OK || copied != logFrames)
        throw DbError("The database " + path_ +
                      " could not be made self-contained: its log could not be written "
                      "into it (" +
                      std::string(sqlite3_errstr(rc != SQLITE_OK ? rc : SQLITE_BUSY)) + ").");
    // Leaving WAL mode checkpoints the log into the file; SQLite stays in WAL
    // mode (and says so) when another connection has the database open.
    sqlite3_stmt* st = nullptr;
    rc = Injected("journal mode");
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=DELETE", -1, &st, nullptr);
    if (rc != SQLITE_OK) Fail(rc, "journal mode");
    rc = sqlite3_step(st);
    std::string mode = rc == SQLITE_ROW ? Lower(ColumnText(st, 0)) : "";
    sqlite3_finalize(st);
    // leaving WAL mode takes the file from every other connection
    if (Busy(rc))
        throw OpenElsewhere("The database " + path_ +
                            " could not be made self-contained: " + kOpenElsewhere + ".");
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc, "journal mode");
    if (mode != "delete")
        throw DbError("The database " + path_ +
                      " could not be made self-contained: its journal mode stays \"" + mode +
                      "\" (is another connection using it?).");
}

void SqliteConnection::ReplaceWithDatabaseFile(const std::string& source,
                                               const std::function<void()>& whileHeld) {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    if (depth_ > 0) throw DbError("The database cannot be replaced within a transaction.");
    // Leaving WAL mode fails while another connection has the database open.
    try {
        MakeSelfContained();
    } catch (const OpenElsewhere&) {
        throw DbError(std::string(kOpenElsewhere) + ".");
    }
    // From here the database is this connection's alone until it closes:
    // SQLite keeps an exclusive lock once taken in this locking mode, and a
    // program that opens the file meanwhile waits for it.
    int rc = Step("hold", "PRAGMA locking_mode=EXCLUSIVE");
    if (rc == SQLITE_OK) rc = Step("hold", "BEGIN EXCLUSIVE");
    if (rc == SQLITE_OK) rc = Step("hold", "COMMIT");
    if (rc != SQLITE_OK) {
        const std::string why = ErrorText(rc);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA locking_mode=NORMAL", nullptr, nullptr, nullptr);
        throw DbError(std::string(kOpenElsewhere) + " (" + why + ").");
    }
    // Another program that opened it between the check and the lock has put
    // it back into WAL mode, and has it open.
    {
        sqlite3_stmt* st = nullptr;
        std::string mode;
        if (sqlite3_prepare_v2(db_, "PRAGMA main.journal_mode", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            mode = Lower(ColumnText(st, 0));
        sqlite3_finalize(st);
        if (mode != "delete") throw DbError(std::string(kOpenElsewhere) + ".");
    }
    if (whileHeld) whileHeld();
    impl_->ReleaseStatements();
    CopyDatabaseInto(source, db_);
    impl_->cache.Clear();
    impl_->catalog.Clear();
    impl_->catalog.privates.clear();
    impl_->SchemaChanged();
}

void SqliteConnection::CheckIntegrity() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    sqlite3_stmt* st = nullptr;
    int rc = Injected("quick check");
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    std::string first;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            first = ColumnText(st, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw DbError("The database " + path_ + " cannot be checked: " +
                      FileProblem(rc, path_, db_) + " (" + sqlite3_errstr(rc) + ").");
    if (first != "ok") throw DbError("The database " + path_ + " is damaged: " + first);
}

}  // namespace sql

namespace sql {

namespace {

// The holder's words as another program wrote them, fit to be shown: only
// their printable characters (no control characters, line breaks, direction
// marks or bytes that are no UTF-8 text), trimmed.
std::string PrintablePart(const char* data, size_t size) {
    const QString text = QString::fromUtf8(data, static_cast<qsizetype>(size));
    QList<char32_t> kept;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (!QChar::isPrint(c) || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph || c == 0xFFFD)
            continue;
        kept.push_back(c);
    }
    return QString::fromUcs4(kept.constData(), kept.size()).trimmed().toStdString();
}

// A lock file holds "<turns>\n<holder's words>": the count of takes and
// gives-back (odd while a holder works) and what the last holder said.
struct LockFileText {
    unsigned long long turns = 0;
    std::string holder;
};

LockFileText ReadLockFile(int fd) {
    char buffer[512];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    LockFileText out;
    if (n <= 0) return out;
    const std::string_view text(buffer, static_cast<size_t>(n));
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    std::string_view words = text;
    if (digits > 0 && digits < text.size() && text[digits] == '\n') {
        for (size_t i = 0; i < digits; ++i) out.turns = out.turns * 10 + (text[i] - '0');
        words = text.substr(digits + 1);
    }
    out.holder = PrintablePart(words.data(), words.size());
    return out;
}

void WriteLockFile(int fd, unsigned long long turns, const std::string& holder) {
    const std::string text = std::to_string(turns) + "\n" + holder;
    if (ftruncate(fd, 0) == 0) {
        const ssize_t written = pwrite(fd, text.data(), text.size(), 0);
        (void)written;  // a hold without its words still holds
    }
}

// The lock is a write lock of the open file description on the whole file
// (an OFD lock): it conflicts between connections of one process as between
// processes, ends with the process however it ends, and can be looked at
// without being taken (F_OFD_GETLK).
struct flock WholeFile(short type) {
    return LockFromStart(type, 0);
}

class FileHold : public Connection::Hold {
  public:
    FileHold(int fd, unsigned long long turns, std::string holder)
        : fd_(fd), turns_(turns), holder_(std::move(holder)) {}
    ~FileHold() override {
        // Given back: the count goes on, so that a reader who looked before
        // the take and after this sees a change.
        WriteLockFile(fd_, turns_ + 1, holder_);
        struct flock f = WholeFile(F_UNLCK);
        (void)fcntl(fd_, F_OFD_SETLK, &f);
        ::close(fd_);
    }

  private:
    int fd_;
    unsigned long long turns_;
    std::string holder_;
};

}  // namespace

namespace {

// SQLite checkpoints whenever a commit leaves the log longer than a number of
// pages; a posting that commits a chunk of bills at a time dirties pages of
// the office's big indexes all over, so that nearly every commit ended in a
// checkpoint writing them into the file again.
class OneCheckpoint : public Connection::Hold {
  public:
    explicit OneCheckpoint(const SqliteConnection& c) : c_(c) {
        if (sqlite3* db = c_.Handle()) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA wal_autocheckpoint", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                pages_ = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            sqlite3_wal_autocheckpoint(db, 0);
        }
    }
    ~OneCheckpoint() override {
        // The handle of now: a failed rollback may have opened the file again.
        if (sqlite3* db = c_.Handle()) {
            sqlite3_wal_autocheckpoint(db, pages_);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }

  private:
    const SqliteConnection& c_;
    int pages_ = 1000;  // SQLite's default
};

}  // namespace

std::unique_ptr<Connection::Hold> SqliteConnection::OneFileWriteAtEnd() {
    return std::make_unique<OneCheckpoint>(*this);
}

Connection::LockTry SqliteConnection::TryLock(const std::string& name, const std::string& holder) {
    const std::string file = path_ + "-" + name + ".lock";
    // Never through a link, and readable only by this account, as the data
    // folder's other files: a link planted at the lock's name would have the
    // holder's words written over whatever file it points to.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int why = errno;
        if (why == ELOOP)
            throw DbError("The lock file " + file +
                          " is a link, which this program never follows: remove the link, then "
                          "try again.");
        throw DbError("The lock file " + file + " cannot be opened: " + std::strerror(why));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        throw DbError("The lock file " + file +
                      " is not a plain file of its own (a link to another file, or no file at "
                      "all): remove it, then try again.");
    }
    // A lock file made before it was kept to this account.
    if ((st.st_mode & 077) != 0) (void)fchmod(fd, 0600);
    struct flock take = WholeFile(F_WRLCK);
    if (fcntl(fd, F_OFD_SETLK, &take) == 0) {
        // The holder's words replace those of the one before; the count
        // turns odd (a holder that ended without giving it back left it odd).
        unsigned long long turns = ReadLockFile(fd).turns + 1;
        if (turns % 2 == 0) ++turns;
        WriteLockFile(fd, turns, holder);
        return {std::make_unique<FileHold>(fd, turns, holder), {}};
    }
    const int why = errno;
    std::string said;
    if (why == EAGAIN || why == EACCES) said = ReadLockFile(fd).holder;
    ::close(fd);
    if (why != EAGAIN && why != EACCES)
        throw DbError("The lock file " + file + " cannot be locked: " + std::strerror(why));
    return {nullptr, said};
}

Connection::LockLook SqliteConnection::LookAtLock(const std::string& name) {
    const std::string file = path_ + "-" + name + ".lock";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};  // never taken: free
    LockLook out;
    // A shared probe that takes nothing: whether a read lock could be had,
    // that is whether some holder has the write lock now.
    struct flock probe = WholeFile(F_RDLCK);
    if (fcntl(fd, F_OFD_GETLK, &probe) == 0) out.held = probe.l_type != F_UNLCK;
    const LockFileText text = ReadLockFile(fd);
    ::close(fd);
    out.turns = text.turns;
    out.holder = text.holder;
    return out;
}

}  // namespace sql
