/*
 * A fixed-size white About dialog that shows the product name, bold and at twice its normal point
 * size, above a version line, both centred.
 */
#include "app/main/frmSplash.h"

#include <QLabel>
#include <QVBoxLayout>

namespace core {

frmSplash::frmSplash(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSplash");
    setWindowTitle("About US");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // Without automatic fill, the white Window colour set in the palette would not be painted
    // behind the labels.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    lblProductName = new QLabel("Brivalto", this);
    lblProductName->setObjectName("lblProductName");
    QFont big = lblProductName->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = new QLabel("Version 1.0", this);
    lblVersion->setObjectName("lblVersion");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProductName, 0, Qt::AlignCenter);
    layout->addWidget(lblVersion, 0, Qt::AlignCenter);
    setFixedSize(360, 180);
}

}  // namespace core

#include "moc_frmSplash.cpp"
