#include "app/startup/frmBackup.h"

#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <exception>
#include <filesystem>
#include <iterator>

#include "app/startup/Backup.h"
#include "core/Connections.h"
#include "core/Errors.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/Names.h"
#include "core/sql/Trim.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowRoutines.h"

namespace core::startup {

namespace {

// A file name with no folder in it.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool IsFolder(const std::string& path) {
    const QFileInfo fi(QString::fromStdString(path));
    return fi.exists() && fi.isDir();
}

// The same folder, however its path is written (a closing slash, a link).
bool SameFolder(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && !ca.empty() && ca == cb;
}

// The backup and the safety copy hold every user's password, and a restore
// hands out whatever rights the backup holds: only an administrator chooses
// where a backup goes and restores one.
bool Administrator(const core::Session& s) {
    return s.UserAdmin == 1;
}

}  // namespace

frmBackup::frmBackup(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {
    setObjectName(QStringLiteral("frmBackup"));
    SetCaption("Back UP");

    lblDatabase = new ui::Label(this, "lblDatabase", QStringLiteral("Database"));
    txtDatabase = new ui::TextBox(this, "txtDatabase");
    txtDate = new ui::DateBox(this, "txtDate");
    txtDate->setReadOnly(true);
    lblPath = new ui::Label(this, "lblPath", QStringLiteral("Path"));
    txtBackUpPath = new ui::TextBox(this, "txtBackUpPath");
    lblRestoreFile = new ui::Label(this, "lblRestoreFile", QStringLiteral("Database"));
    txtRestore = new ui::TextBox(this, "txtRestore");
    lblRestorePath = new ui::Label(this, "lblRestorePath", QStringLiteral("Restore"));
    txtRestorePath = new ui::TextBox(this, "txtRestorePath");
    btnBackup = new ui::CommandButton(this, "btnBackup", QStringLiteral("Backup"));
    btnRestore = new ui::CommandButton(this, "btnRestore", QStringLiteral("Restore"));
    BtnClose = new ui::CommandButton(this, "BtnClose", QStringLiteral("Close"));
    txtBackUpPath->setMinimumWidth(320);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblDatabase, 0, 0);
    grid->addWidget(txtDatabase, 0, 1);
    grid->addWidget(txtDate, 0, 2);
    grid->addWidget(lblPath, 1, 0);
    grid->addWidget(txtBackUpPath, 1, 1, 1, 2);
    grid->addWidget(btnBackup, 1, 3);
    grid->addWidget(lblRestoreFile, 2, 0);
    grid->addWidget(txtRestore, 2, 1, 1, 2);
    grid->addWidget(lblRestorePath, 3, 0);
    grid->addWidget(txtRestorePath, 3, 1, 1, 2);
    grid->addWidget(btnRestore, 3, 3);
    grid->addWidget(BtnClose, 4, 3);
    // Tab goes along the rows as they stand: the backup's boxes reach Backup
    // before the restore's boxes begin.
    QWidget* order[] = {txtDatabase, txtDate,        txtBackUpPath, btnBackup,
                        txtRestore,  txtRestorePath, btnRestore,    BtnClose};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    btnBackup->Click = [this] { btnBackup_Click(); };
    btnRestore->Click = [this] { btnRestore_Click(); };
    BtnClose->Click = [this] { BtnClose_Click(); };
    SetCancelButton(BtnClose);
}

void frmBackup::Form_Load() {
    core::Session& s = Session();
    ui::MoveFormToOrigin(*this);
    // The working database: the one the program reconnects to.
    txtDatabase->SetText(s.DbName);
    txtDate->SetValue(Now().date());
    txtBackUpPath->SetText(s.settings ? s.settings->BackupFolder() : std::string());
    txtRestore->SetText("");
    txtRestorePath->SetText(s.settings ? s.settings->RestoreFolder() : std::string());
    // Other users back up into the backup folder of the settings only.
    const bool admin = Administrator(s);
    for (ui::TextBox* box : {txtBackUpPath, txtRestore, txtRestorePath}) box->setReadOnly(!admin);
}

void frmBackup::Fail(const std::string& text) {
    Prompt().Message(text, ui::Buttons::Ok, ui::Icon::Critical);
}

void frmBackup::btnBackup_Click() {
    core::Session& s = Session();
    lastBackup_.clear();
    const std::string folder = txtBackUpPath->Text();
    if (!Administrator(s)) {
        const std::string own = s.settings ? s.settings->BackupFolder() : std::string();
        if (own.empty() || !SameFolder(folder, own))
            return Fail("Only an administrator can back up into another folder: the \"" +
                        lblPath->Caption() + "\" box must name the backup folder \"" + own +
                        "\".\n\nNo backup was made.");
    }
    std::string error;
    {
        ui::BusyCursor hourglass;
        try {
            // The folder as it stands, blanks kept.
            lastBackup_ = RunFullBackup(s, txtDatabase->Text(), folder, Now());
        } catch (const std::exception& e) {
            lastBackup_.clear();
            error = DescribeError(e);
        }
    }
    if (!error.empty()) return Fail("The backup was not made.\n\n" + error);
    Prompt().Message(
        "The database \"" + txtDatabase->Text() + "\" was backed up to " + lastBackup_ + ".",
        ui::Buttons::Ok, ui::Icon::Information);
}

void frmBackup::btnRestore_Click() {
    core::Session& s = Session();
    lastSafety_.clear();
    restored_ = false;
    if (!Administrator(s))
        return Fail("Only an administrator can restore the database.\n\nNothing was restored.");
    const std::string d = s.DbName;
    const std::string folder = txtRestorePath->Text();
    const std::string file = sql::TrimBlanks(txtRestore->Text());
    // The safety copy of the working database goes where the settings keep
    // them, whatever folder the backup is read from.
    const std::string safetyFolder = s.settings ? s.settings->RestoreFolder() : std::string();

    // Nothing is touched until the backup file is known to be there.
    if (file.empty()) return Fail("Type the name of the backup file to restore.");
    if (!PlainFileName(file))
        return Fail("\"" + file +
                    "\" is not a file name: type the name of a file in the restore folder.");
    if (!IsFolder(folder)) return Fail("The restore folder \"" + folder + "\" does not exist.");
    const std::string path = JoinPath(folder, file);
    if (!QFileInfo(QString::fromStdString(path)).isFile())
        return Fail("The backup file \"" + path + "\" does not exist.");
    if (safetyFolder.empty() || !sql::MakePrivateFolder(safetyFolder))
        return Fail("The restore folder of the settings \"" + safetyFolder +
                    "\" cannot be made, so no safety copy of the database can be kept.\n\n"
                    "Nothing was restored.");
    // Everything done since that backup is lost: asked first, No by default.
    const std::string question =
        "Restore the database \"" + d + "\" from the backup file \"" + path +
        "\"?\n\nThe database as it stands now is replaced, and every change made since "
        "that backup is lost (a safety copy of it is kept in \"" +
        safetyFolder + "\").";
    if (Prompt().AskDestructive(question, ui::Icon::Question) != ui::Answer::Yes) return;
    // Without a connection (a database that cannot be opened) the restore
    // goes on: its file is kept as a plain copy first.

    std::string error, notice;
    {
        ui::BusyCursor hourglass;
        // The backup is checked and the database kept (a safety backup, or a
        // plain copy of a file that cannot be read) before anything is
        // replaced; without it nothing is restored.
        try {
            const std::string databaseFile = s.settings
                                                 ? sql::DataSources(s.settings->DataSourceConfig())
                                                       .DatabaseFile(core::MainProperties(s))
                                                 : std::string();
            RestorePreparation prepared =
                PrepareRestore(s.MainConnection.get(), d, databaseFile, path, safetyFolder, Now());
            s.SqlText = prepared.statement;
            lastSafety_ = prepared.safetyFile;
            if (prepared.plainCopy)
                notice = prepared.damage + "\n\nThe database's file was kept as it stood in " +
                         lastSafety_ + ".";
        } catch (const std::exception& e) {
            error = "Nothing was restored.\n\n" + DescribeError(e);
        }
        if (error.empty()) {
            ConnectToMaster(s);  // shows its own failure
            if (s.MainConnection && s.MainConnection->IsOpen()) {
                try {
                    s.MainConnection->Execute("Use Master");
                    s.MainConnection->Execute(RestoreStatement(d, folder, file));
                    restored_ = true;
                } catch (const std::exception& e) {
                    error = "The database was not restored.\n\n" + DescribeError(e) +
                            "\n\nThe safety backup of the database is " + lastSafety_ + ".";
                }
            }
            // Back on the working database, whatever happened.
            OpenMainConnection(s);
            if (s.MainConnection && s.MainConnection->IsOpen()) {
                try {
                    s.MainConnection->Execute(UseStatement(d));
                } catch (const std::exception& e) {
                    if (error.empty()) error = DescribeError(e);
                }
            }
        }
    }
    if (!error.empty()) return Fail(error);
    if (!notice.empty()) Prompt().Message(notice, ui::Buttons::Ok, ui::Icon::Exclamation);
    if (!restored_) return;
    std::string done = "The database \"" + d + "\" was restored from " + path + ".";
    if (!lastSafety_.empty())
        done += "\n\nThe database as it stood before is kept in " + lastSafety_ + ".";
    Prompt().Message(done, ui::Buttons::Ok, ui::Icon::Information);
}

void frmBackup::BtnClose_Click() {
    Unload();
}

void RegisterBackupWindow(core::WindowRegistry& registry) {
    registry.Register("frmBackup", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmBackup(s);
    });
}

}  // namespace core::startup

#include "moc_frmBackup.cpp"
