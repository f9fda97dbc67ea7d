#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "core/sql/Recordset.h"

namespace sql {
class Connection;
}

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
    int refreshes_ = 0;
};

}  // namespace ui
