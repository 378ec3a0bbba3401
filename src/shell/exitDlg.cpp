/*
 * Builds a fixed-size exit dialog with three buttons in one row. Clicking any button stores that
 * button's caption in ExitChoice and accepts the dialog. Each show resets ExitChoice to "直接退出", so
 * closing by the title bar, which rejects without a click, reports that choice.
 */
#include "shell/exitDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExit::TfrmExit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExit"));
    setWindowTitle(QStringLiteral("退出选项"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    GroupBox1 = new QGroupBox(QStringLiteral("单机版用户建议选备份退出"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* row = new QHBoxLayout(GroupBox1);
    int n = 0;
    // n indexes captions before it is incremented, so button k gets caption k-1 and the object
    // name "Buttonk". Each lambda captures its caption by value.
    for (QPushButton** b : {&Button1, &Button2, &Button3}) {
        static const char* captions[] = {"直接退出", "备份退出", "取消退出"};
        const QString caption = QString::fromUtf8(captions[n]);
        *b = new QPushButton(caption, GroupBox1);
        (*b)->setObjectName(QStringLiteral("Button%1").arg(++n));
        (*b)->setAutoDefault(false);
        (*b)->setMinimumSize(96, 34);
        row->addWidget(*b);
        connect(*b, &QPushButton::clicked, this, [this, caption] {
            ExitChoice = caption;
            accept();
        });
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(GroupBox1);
    setFixedSize(sizeHint().expandedTo(QSize(380, 110)));
}

// Reset on every show so a choice from an earlier showing does not carry over.
void TfrmExit::showEvent(QShowEvent* e) {
    ExitChoice = QStringLiteral("直接退出");
    QDialog::showEvent(e);
}

void TfrmExit::keyPressEvent(QKeyEvent* e) {
    // Esc clicks the cancel button so ExitChoice becomes "取消退出". QDialog's own Esc handling would
    // reject and leave the default "直接退出", which means exit.
    if (e->key() == Qt::Key_Escape) {
        Button3->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
