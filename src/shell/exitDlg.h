#pragma once
// The exit dialog every close of the main window passes through.

#include <QDialog>
#include <QString>

class QGroupBox;
class QPushButton;

class TfrmExit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExit(QWidget* parent = nullptr);

    // The button chosen: "直接退出" (also when the dialog is closed by its title bar),
    // "备份退出" or "取消退出".
    QString ExitChoice = QStringLiteral("直接退出");

    QGroupBox* GroupBox1 = nullptr;
    QPushButton* Button1 = nullptr;  // 直接退出
    QPushButton* Button2 = nullptr;  // 备份退出
    QPushButton* Button3 = nullptr;  // 取消退出 (Esc)

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

