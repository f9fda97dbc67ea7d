#pragma once

#include <functional>
#include <memory>
#include <string>

// Held by value below; both are small headers of the database layer.
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

// The rest is named only: a file that uses one of these includes its header.
namespace sql {
class Connection;
}

namespace ui {
class Prompt;
}

namespace report {
class Reports;
}

namespace core {

struct ItemRequest;
class Settings;

// The program's shared run-time state: the installation profile, the
// connections, the logged-on user and the values windows hand each other.
// Windows receive it; tests build one on a temporary database. There are no
// other globals.
struct Session {
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Installation profile (fixed at start from the settings).
    std::string ShopName = "Brivalto";
    std::string ShopAddress;
    std::string ShopPhone;
    std::string DbServerName;
    std::string DbName;

    // Logged-on user.
    std::string LoggedUserName;
    std::string LoggedUserId;
    int UserAdmin = 0;

    // Connections.
    std::unique_ptr<sql::Connection> MainConnection;
    std::string MainConnectionString;
    std::unique_ptr<sql::Connection> CounterConnection;
    int CounterConnected = 0;
    std::string CurrentCounter;  // the counter digit, as text
    std::string CounterHost;
    std::unique_ptr<sql::Connection> AccountsConnection;
    std::string AccountsConnectionString;

    // Shared query text and recordsets.
    std::string SqlText;
    sql::Recordset SharedRs;
    sql::Recordset SharedRs2;

    // Hand-over values between windows.
    int MasterSaleMode = 0;
    int OrderFormMode = 0;
    int PurchaseFormMode = 0;
    std::string OptionTable;
    std::string OptionKeyColumn;
    std::string OptionGridSql;  // the list query handed to the two-level code-table editor
    int ItemPickerMode = 0;
    std::string ItemPickerCaller;
    // The window that asked and its side of the hand-over (core/ItemPicker.h);
    // null when nothing waits.
    std::unique_ptr<ItemRequest> ItemPickerRequest;

    // Label geometry: read from the first row of FormPosition at start (a null
    // column stays null), replaced from TscSetting before a label run.
    sql::Value LabelX0, LabelY0, LabelX1, LabelX2, LabelX3, LabelY1, LabelY2, LabelY3, LabelZ0,
        LabelZ1;
    std::string LabelFontName;
    std::string LabelPrinterName;

    // The main window's status bar: puts a text into a panel (1-based). Set by
    // the main window; empty in tests and the command-line tool.
    std::function<void(int panel, const std::string& text)> StatusPanelText;

    // Where the installation's settings and the message boxes come from.
    Settings* settings = nullptr;
    ui::Prompt* prompt = nullptr;
    // The report designs, their shared instances and the report window
    // (ShowReport); none in the command-line tool.
    std::unique_ptr<report::Reports> reports;
};

// The session's back-office connection; sql::DbError (kNoMainConnectionText,
// core/Errors.h) when there is none.
sql::Connection& MainConnectionOf(Session& session);

// Who holds a lock of the shop's database that this session takes (one Post
// at a time, one stock movement run at a time), as another station is told:
// this computer's name and the logged-on user, whichever are known.
std::string LockHolderText(const Session& session);

}  // namespace core
