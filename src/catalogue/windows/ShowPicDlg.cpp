/*
 * Builds the 放大 window: one label fills a margin-free layout and stretches whatever pixmap
 * setPicture gives it over the fixed 242 by 295 window, which stays above other windows.
 */
#include "catalogue/windows/ShowPicDlg.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "shell/NamedWidgets.h"

TfrmShowPic::TfrmShowPic(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmShowPic"));
    setWindowTitle(QStringLiteral("放大"));
    setFixedSize(242, 295);
    picture_ = ui::named<QLabel>(nullptr, "Image1");
    picture_->setScaledContents(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(picture_);
}

void TfrmShowPic::setPicture(const QPixmap& picture) { picture_->setPixmap(picture); }
