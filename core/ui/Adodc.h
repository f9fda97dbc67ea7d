#pragma once

#include <QObject>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/ui/ListModel.h"

namespace sql {
class Connection;
class RowStream;
}  // namespace sql

namespace ui {

// A data control: a query text (its record source) run on a connection, whose
// rows bound grids and combos show. Refresh runs the query again and the bound
// controls reload. It opens no connection of its own: SetAdodcConnections
// gives it the back-office connection.
class Adodc : public QObject {
    Q_OBJECT
  public:
    explicit Adodc(QObject* parent = nullptr, const char* name = nullptr);

    const std::string& ConnectionString() const { return connectionString_; }
    void SetConnectionString(std::string s) { connectionString_ = std::move(s); }
    // The connection the next Refresh runs on: the one in the bound slot when
    // there is one, else the connection given directly.
    sql::Connection* Connection() const { return slot_ ? slot_->get() : connection_; }
    void SetConnection(sql::Connection* c) {
        connection_ = c;
        slot_ = nullptr;
    }
    // Follows whatever connection the slot holds at each refresh: Re Connect
    // and a restore replace the session's connection object, and a window that
    // refreshes afterwards must use the new one, never the destroyed one.
    void SetConnectionSlot(const std::unique_ptr<sql::Connection>* slot) {
        slot_ = slot;
        connection_ = nullptr;
    }

    const std::string& RecordSource() const { return recordSource_; }
    void SetRecordSource(std::string sqlText) { recordSource_ = std::move(sqlText); }

    // Runs the record source and tells the bound controls. Without a
    // connection or a record source it throws, as the data control does.
    void Refresh();
    // The same for a query the operator typed: it runs read-only
    // (sql::Connection::ExecuteReadOnly), so a text that would change
    // anything is refused, and the rows shown stay as they were.
    void RefreshReadOnly();
    // Shows rows the caller has read itself, as if the record source had
    // just run (rows read inside the caller's transaction, which the next
    // Refresh would no longer see): the bound controls reload.
    void ShowRows(std::string recordSource, sql::Recordset rows);
    // Shows rows read elsewhere (off the window's thread) as if the record
    // source had just run: Recordset() gets the fields only, and the rows,
    // made as the bound controls show them, go to the first bound control
    // that reads them (TakeBatch), as the stream of a data control that
    // keeps no rows does.
    void ShowRows(std::string recordSource, std::vector<std::string> names, RowBatch rows);
    // A data control that keeps no rows streams them at each refresh straight
    // into the first bound control that reads them (TakeRows): a list of
    // hundreds of thousands of rows is then held once, by the list, never
    // beside the query's own copy. Recordset() then has the fields only.
    void SetKeepRows(bool on) { keepRows_ = on; }
    bool KeepRows() const { return keepRows_; }
    // For a bound control while Refreshed is being told, when the control
    // keeps no rows: the rows, forward once; null when they are kept (read
    // Recordset()) or another control took them. A failure while reading is
    // handed back with ReadFailed and thrown by Refresh.
    sql::RowStream* TakeRows();
    // The same for rows given to ShowRows made already; null when none.
    RowBatch* TakeBatch();
    void ReadFailed(std::exception_ptr error) {
        if (!readError_) readError_ = std::move(error);
    }

    // The rows of the last refresh.
    sql::Recordset& Recordset() { return rs_; }
    const sql::Recordset& Recordset() const { return rs_; }
    int RefreshCount() const { return refreshes_; }

  signals:
    void Refreshed();

  private:
    void Run(bool readOnly);
    std::string connectionString_;
    sql::Connection* connection_ = nullptr;
    const std::unique_ptr<sql::Connection>* slot_ = nullptr;
    std::string recordSource_;
    sql::Recordset rs_;
    bool keepRows_ = true;
    sql::RowStream* stream_ = nullptr;
    RowBatch* batch_ = nullptr;
    std::exception_ptr readError_;
    int refreshes_ = 0;
};

}  // namespace ui
