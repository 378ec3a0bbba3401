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

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QGroupBox* choiceGroup = nullptr;  // GroupBox1
    QPushButton* plainExitButton = nullptr;  // Button1: 直接退出
    QPushButton* backupExitButton = nullptr;  // Button2: 备份退出
    QPushButton* cancelExitButton = nullptr;  // Button3: 取消退出 (Esc)
};

