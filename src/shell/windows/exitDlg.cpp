/*
 * Asks how to leave the program. Each of the three buttons stores its own caption in ExitChoice
 * and then accepts the dialog. showEvent resets ExitChoice to "直接退出" every time the dialog opens,
 * so closing it from the title bar leaves that value. The Esc key is routed to the cancel button.
 */
#include "shell/windows/exitDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExit::TfrmExit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExit"));
    setWindowTitle(QStringLiteral("退出选项"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    choiceGroup = new QGroupBox(QStringLiteral("单机版用户建议选备份退出"), this);
    choiceGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* row = new QHBoxLayout(choiceGroup);
    int n = 0;
    // The pointers are listed in the same order as the captions. n indexes the caption before it
    // is incremented for the object name, so Button1 to Button3 match the captions in order.
    for (QPushButton** b : {&plainExitButton, &backupExitButton, &cancelExitButton}) {
        static const char* captions[] = {"直接退出", "备份退出", "取消退出"};
        const QString caption = QString::fromUtf8(captions[n]);
        *b = new QPushButton(caption, choiceGroup);
        (*b)->setObjectName(QStringLiteral("Button%1").arg(++n));
        (*b)->setAutoDefault(false);
        (*b)->setMinimumSize(96, 34);
        row->addWidget(*b);
        // The caption is captured by value, so ExitChoice receives exactly that text.
        connect(*b, &QPushButton::clicked, this, [this, caption] {
            ExitChoice = caption;
            accept();
        });
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(choiceGroup);
    // The window is fixed at its size hint, grown to at least 380×110.
    setFixedSize(sizeHint().expandedTo(QSize(380, 110)));
}

void TfrmExit::showEvent(QShowEvent* e) {
    ExitChoice = QStringLiteral("直接退出");
    QDialog::showEvent(e);
}

void TfrmExit::keyPressEvent(QKeyEvent* e) {
    // Without this, QDialog would reject on Esc and leave "直接退出" as the choice. Clicking the
    // cancel button makes Esc mean "取消退出".
    if (e->key() == Qt::Key_Escape) {
        cancelExitButton->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
