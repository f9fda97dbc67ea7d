/*
 * Defines Session's constructor and destructor where the types its unique_ptr members own are
 * complete, and two small readers of the session.
 */
#include "core/Session.h"

#include "core/Errors.h"
#include "core/ItemPicker.h"
#include "core/Settings.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"

namespace core {

Session::Session() = default;
Session::~Session() = default;

sql::Connection& MainConnectionOf(Session& session) {
    if (!session.MainConnection) throw sql::DbError(kNoMainConnectionText);
    return *session.MainConnection;
}

// Gives "PC1 (user U)", only "user U" without a computer name, only "PC1" without a user, or ""
// with neither.
std::string LockHolderText(const Session& session) {
    std::string who = session.settings ? session.settings->ComputerName() : std::string();
    if (!session.LoggedUserName.empty())
        who +=
            (who.empty() ? "user " : " (user ") + session.LoggedUserName + (who.empty() ? "" : ")");
    return who;
}

}  // namespace core
