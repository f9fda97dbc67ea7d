#pragma once
// ZPL II label files: the lines of each label kind, three labels to a strip,
// each strip one format ("^XA " ... "^PR6", "^XZ") after an empty line,
// Windows-1252 text with CR LF line ends. Text fields cannot carry '^' or '~'.
// A file with a text Windows-1252 does not hold is UTF-8 throughout, each
// format switching the printer to UTF-8 ("^CI28") first.
#include <QByteArray>
#include <string>
#include <vector>

#include "labels/LabelQueue.h"

namespace labels {

// Where the labels of a strip stand across: 1 left, 2 middle, 3 right.
using LabelLines = std::vector<std::string>;

// The order window's labels at the horizontal setting x and the top line y.
LabelLines ZplPriceLabel(const QueueRow& row, int position, double x, double y);
LabelLines ZplBarcodeLabel(const QueueRow& row, int position, double x, double y);
// An article-number label: one line.
LabelLines ZplArtLabel(const QueueRow& row, int position, double x, double y);
// The floor window's label, at its fixed places.
LabelLines ZplFloorLabel(const QueueRow& row, int position);

// The whole command file: the labels three to a strip, left to right.
QByteArray ZplCommandFile(const std::vector<LabelLines>& labels);
// The batch file beside the order window's command file.
QByteArray ZplBatchFile(const std::string& copyTarget);

// The statement that records one written label in Barcode.
std::string BarcodeRowSql(const QueueRow& row);

}  // namespace labels
