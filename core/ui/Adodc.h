#pragma once

#include <QObject>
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
    sql::Connection* Connection() const { return connection_; }
    void SetConnection(sql::Connection* c) { connection_ = c; }

    const std::string& RecordSource() const { return recordSource_; }
    void SetRecordSource(std::string sqlText) { recordSource_ = std::move(sqlText); }

    // Runs the record source and tells the bound controls. Without a
    // connection or a record source it throws, as the data control does.
    void Refresh();
    // The rows of the last refresh.
    sql::Recordset& Recordset() { return rs_; }
    const sql::Recordset& Recordset() const { return rs_; }
    int RefreshCount() const { return refreshes_; }

signals:
    void Refreshed();

private:
    std::string connectionString_;
    sql::Connection* connection_ = nullptr;
    std::string recordSource_;
    sql::Recordset rs_;
    int refreshes_ = 0;
};

}  // namespace ui
