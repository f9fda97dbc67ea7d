#include "core/ui/Adodc.h"

#include <utility>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"

namespace ui {

Adodc::Adodc(QObject* parent, const char* name) : QObject(parent) {
    if (name) setObjectName(QString::fromUtf8(name));
}

void Adodc::Refresh() {
    Run(false);
}

void Adodc::RefreshReadOnly() {
    Run(true);
}

void Adodc::Run(bool readOnly) {
    sql::Connection* connection = Connection();
    if (!connection)
        throw sql::DbError("The data control " + objectName().toStdString() + " has no connection");
    if (recordSource_.empty())
        throw sql::DbError("The data control " + objectName().toStdString() +
                           " has no record source");
    if (keepRows_) {
        rs_ = readOnly ? connection->ExecuteReadOnly(recordSource_)
                       : connection->Execute(recordSource_);
        rs_.MoveFirst();
        ++refreshes_;
        emit Refreshed();
        return;
    }
    // A typed query is read whole under the read-only guard, then handed
    // over as a stream like any other.
    const std::unique_ptr<sql::RowStream> rows =
        readOnly
            ? std::make_unique<sql::RecordsetStream>(connection->ExecuteReadOnly(recordSource_))
            : connection->Stream(recordSource_);
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(rows->FieldCount()));
    for (int f = 0; f < rows->FieldCount(); ++f) names.push_back(rows->FieldName(f));
    rs_ = sql::Recordset(std::move(names));
    ++refreshes_;
    readError_ = nullptr;
    {
        // The rows go with the statement: no control may take them afterwards.
        struct Offer {
            sql::RowStream*& slot;
            ~Offer() { slot = nullptr; }
        } offer{stream_};
        stream_ = rows.get();
        emit Refreshed();
    }
    if (readError_) {
        --refreshes_;
        std::rethrow_exception(std::exchange(readError_, nullptr));
    }
}

void Adodc::ShowRows(std::string recordSource, sql::Recordset rows) {
    recordSource_ = std::move(recordSource);
    rs_ = std::move(rows);
    rs_.MoveFirst();
    ++refreshes_;
    // The rows are kept whatever SetKeepRows says: they were read already.
    emit Refreshed();
}

void Adodc::ShowRows(std::string recordSource, std::vector<std::string> names, RowBatch rows) {
    recordSource_ = std::move(recordSource);
    rs_ = sql::Recordset(std::move(names));
    ++refreshes_;
    readError_ = nullptr;
    // The rows go with the telling: no control may take them afterwards.
    struct Offer {
        RowBatch*& slot;
        ~Offer() { slot = nullptr; }
    } offer{batch_};
    batch_ = &rows;
    emit Refreshed();
}

RowBatch* Adodc::TakeBatch() {
    return std::exchange(batch_, nullptr);
}

sql::RowStream* Adodc::TakeRows() {
    return std::exchange(stream_, nullptr);
}

}  // namespace ui

#include "moc_Adodc.cpp"
