#pragma once
// A window's long lists filled off the window's thread: the window shows and
// answers at once whatever the shop's size. A list's rows are read on a
// connection of their own (Connection::NewReader, report::RowsRead) and made
// into list rows there; the window's thread only puts them in place. Until
// then the controls that show the list are disabled and a drop-down says
// "Reading the list…", so that the clerk never chooses from half a list; the
// fill chooses no row. Where the database gives no reader (inside a
// transaction, a server database) the list is read at once, as before.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/ListModel.h"

class QTimer;
class QWidget;

namespace report {
class RowsRead;
}
namespace sql {
class Connection;
}
namespace ui {
class Adodc;
class DataGrid;
}  // namespace ui

namespace core {

class ListFill : public QObject {
    Q_OBJECT
  public:
    // The rows read: the fields' names and the rows as the list shows them.
    struct Rows {
        std::vector<std::string> names;
        ui::RowBatch rows;
    };
    using Put = std::function<void(Rows rows)>;
    // Reads `query` through a reader of `db` and gives the rows to `put` on
    // the window's thread (a failure is told as a handler's error is, from
    // `origin`); `trimmed`: texts trimmed as the list fillers trim them
    // (ui::FillGrid), else as a bound control shows them. The fill belongs
    // to `owner` (what it fills): a later fill of the same owner, or the
    // owner's end, stops it. `held` stay disabled until it ends. A short list
    // is in (put) before this returns.
    static ListFill* Start(QObject& owner, QWidget* origin, sql::Connection& db, std::string query,
                           bool trimmed, Put put, std::vector<QWidget*> held);
    // The same for a read of the caller's own (a list and what is read
    // beside each of its rows): `read` runs on the reader's thread (on `db`
    // itself where no reader can be had), counting what it has read in
    // `count` and ending with sql::ReadStopped once `stop` is set; it keeps
    // what it read where `then` finds it. `then` runs on the window's thread
    // once the read is done.
    using Read = std::function<void(sql::Connection& c, std::atomic<long long>& count,
                                    const std::atomic<bool>& stop)>;
    static ListFill* StartRead(QObject& owner, QWidget* origin, sql::Connection& db, Read read,
                               std::function<void()> then, std::vector<QWidget*> held);
    ~ListFill() override;
    ListFill(const ListFill&) = delete;
    ListFill& operator=(const ListFill&) = delete;

    bool Done() const { return done_; }
    // Stops the read; the list stays as it was, the controls held are given
    // back.
    void Stop();

    // How long the window waits for a list before it shows without it.
    static constexpr int kWaitMs = 60;
    // While one lives, every list is read off the window's thread however
    // short (a test's list held at a gate).
    class AlwaysOffThread {
      public:
        AlwaysOffThread();
        ~AlwaysOffThread();
        AlwaysOffThread(const AlwaysOffThread&) = delete;
        AlwaysOffThread& operator=(const AlwaysOffThread&) = delete;

      private:
        bool before_;
    };

  signals:
    // The rows are in place (or the read failed and was told).
    void Filled();

  private:
    ListFill(QObject& owner, QWidget* origin, std::function<void()> then,
             std::vector<QWidget*> held);
    void Tick();
    void Finish();
    void Release();
    QPointer<QWidget> origin_;
    std::function<void()> then_;
    // the controls held, and whether this fill disabled them
    std::vector<std::pair<QPointer<QWidget>, bool>> held_;
    std::shared_ptr<report::RowsRead> read_;
    std::exception_ptr error_;
    QTimer* ticker_ = nullptr;
    bool done_ = false;
};

// The data control's record source read off the window's thread; once in,
// it shows the rows (its bound controls reload) and `then` runs. Its bound
// controls and `held` wait disabled meanwhile.
ListFill* RefreshOffThread(ui::Adodc& data, std::vector<QWidget*> held = {},
                           std::function<void()> then = {});
// ui::FillGrid off the window's thread: the grid waits disabled meanwhile.
ListFill* FillGridOffThread(ui::DataGrid& grid, sql::Connection& db, std::string query,
                            std::function<void()> then = {});
// Whether a list of `window` (or of a control inside it) is still being read.
bool FillingLists(const QWidget& window);

}  // namespace core
