#pragma once

#include <QDialog>

class QLabel;

namespace core {

// The About window: the product's name and version on a fixed white dialog.
class frmSplash : public QDialog {
    Q_OBJECT
  public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
};

}  // namespace core
