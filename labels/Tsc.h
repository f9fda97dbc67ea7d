#pragma once
// The TSC route: price and barcode labels drawn three across a strip through
// the seven operations of the TSC printer library. TscPort is those seven
// operations; TscRecorder records the calls, TsplPort turns them into TSPL,
// the command language of TSC printers.
#include <QByteArray>
#include <functional>
#include <string>
#include <vector>

#include "labels/LabelQueue.h"

namespace labels {

class TscPort {
  public:
    virtual ~TscPort() = default;
    virtual void openport(const std::string& printer) = 0;
    virtual void setup(const std::string& width, const std::string& height,
                       const std::string& speed, const std::string& density,
                       const std::string& sensor, const std::string& gap,
                       const std::string& offset) = 0;
    virtual void clearbuffer() = 0;
    virtual void windowsfont(int x, int y, int height, int rotation, int style, int underline,
                             const std::string& face, const std::string& text) = 0;
    virtual void barcode(const std::string& x, const std::string& y, const std::string& type,
                         const std::string& height, const std::string& readable,
                         const std::string& rotation, const std::string& narrow,
                         const std::string& wide, const std::string& content) = 0;
    virtual void printlabel(const std::string& sets, const std::string& copies) = 0;
    virtual void closeport() = 0;
};

// Records every call as one line, e.g. windowsfont(16,20,25,0,2,0,"Arial","Brivalto").
class TscRecorder : public TscPort {
  public:
    void openport(const std::string& printer) override;
    void setup(const std::string& width, const std::string& height, const std::string& speed,
               const std::string& density, const std::string& sensor, const std::string& gap,
               const std::string& offset) override;
    void clearbuffer() override;
    void windowsfont(int x, int y, int height, int rotation, int style, int underline,
                     const std::string& face, const std::string& text) override;
    void barcode(const std::string& x, const std::string& y, const std::string& type,
                 const std::string& height, const std::string& readable,
                 const std::string& rotation, const std::string& narrow, const std::string& wide,
                 const std::string& content) override;
    void printlabel(const std::string& sets, const std::string& copies) override;
    void closeport() override;

    std::vector<std::string> calls;
};

// TSPL: each openport starts a new batch of commands; closeport hands the
// batch to `send` and adds it to Sent(). A run delivers Sent() to the
// printer's target once, as one stream, after its last strip. Texts are
// Windows-1252; a text it does not hold is written in UTF-8 between
// "CODEPAGE UTF-8" and "CODEPAGE 1252"; a double quote inside a string is
// written \["].
class TsplPort : public TscPort {
  public:
    using Sender = std::function<void(const std::string& printer, const QByteArray& bytes)>;
    explicit TsplPort(Sender send) : send_(std::move(send)) {}

    void openport(const std::string& printer) override;
    void setup(const std::string& width, const std::string& height, const std::string& speed,
               const std::string& density, const std::string& sensor, const std::string& gap,
               const std::string& offset) override;
    void clearbuffer() override;
    void windowsfont(int x, int y, int height, int rotation, int style, int underline,
                     const std::string& face, const std::string& text) override;
    void barcode(const std::string& x, const std::string& y, const std::string& type,
                 const std::string& height, const std::string& readable,
                 const std::string& rotation, const std::string& narrow, const std::string& wide,
                 const std::string& content) override;
    void printlabel(const std::string& sets, const std::string& copies) override;
    void closeport() override;

    // Everything sent so far, batch after batch.
    const QByteArray& Sent() const { return sent_; }

  private:
    void Line(const std::string& utf8);
    Sender send_;
    std::string printer_;
    bool open_ = false;
    QByteArray batch_;
    QByteArray sent_;
};

// The label values the TSC route draws with.
struct TscLayout {
    std::string printerName;
    std::string width, height;  // LabelX0 and LabelY0 as stored, as text
    double x1 = 0, x2 = 0, x3 = 0, y1 = 0, y2 = 0, y3 = 0;
    std::string fontName;
    std::string shopName;
};

enum class LabelKind { Price, Barcode };

// Draws the queued labels, three to a strip; nothing at all for no rows.
void PrintTsc(const std::vector<QueueRow>& rows, LabelKind kind, const TscLayout& layout,
              TscPort& port);

}  // namespace labels
