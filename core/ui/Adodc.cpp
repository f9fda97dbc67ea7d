#include "core/ui/Adodc.h"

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
    rs_ =
        readOnly ? connection->ExecuteReadOnly(recordSource_) : connection->Execute(recordSource_);
    rs_.MoveFirst();
    ++refreshes_;
    emit Refreshed();
}

}  // namespace ui
