#pragma once

#include <QDateTime>
#include <functional>
#include <string>

#include "core/SessionWindow.h"
#include "core/ui/Clock.h"
#include "core/ui/Controls.h"

namespace core {
class WindowRegistry;
}

namespace core::startup {

// The backup window: a full backup of the working database into a file named
// by the database and the day, and a restore from a backup file after a
// safety backup. The database box shows the working database; the backup
// takes the database named there, which may be another database of the same
// data folder, while the restore always works on the working database. The
// folders come from the settings; only an administrator may change them, and
// only an administrator restores, after a question whose default is No. The
// safety copy a restore makes always goes into the restore folder of the
// settings. The file names are made from the database's name and the date,
// except the name of the file to restore, which must be a plain file name in
// the folder of the "Restore" box.
class frmBackup : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit frmBackup(core::Session& session, QWidget* parent = nullptr);

    ui::Label* lblDatabase;
    ui::TextBox* txtDatabase;
    ui::DateBox* txtDate;
    ui::Label* lblPath;
    ui::TextBox* txtBackUpPath;
    ui::Label* lblRestoreFile;
    ui::TextBox* txtRestore;
    ui::Label* lblRestorePath;
    ui::TextBox* txtRestorePath;
    ui::CommandButton* btnBackup;
    ui::CommandButton* btnRestore;
    ui::CommandButton* BtnClose;

    void Form_Load() override;
    // Each shows what went wrong, and nothing on success.
    void btnBackup_Click();
    void btnRestore_Click();
    void BtnClose_Click();

    // What the last click wrote ("" when nothing): the backup file, and the
    // safety backup a restore made.
    const std::string& LastBackupFile() const { return lastBackup_; }
    const std::string& LastSafetyFile() const { return lastSafety_; }
    // Whether the last restore replaced the database.
    bool LastRestoreDone() const { return restored_; }

    // The clock the file names are made from (the computer's; tests fix it).
    std::function<QDateTime()> Now = [] { return QDateTime(ui::Today(), QTime::currentTime()); };

  private:
    void Fail(const std::string& text);

    std::string lastBackup_;
    std::string lastSafety_;
    bool restored_ = false;
};

// Registers the backup window under "frmBackup", a child of the main window.
void RegisterBackupWindow(core::WindowRegistry& registry);

}  // namespace core::startup
