#pragma once
// "图书馆名称设置", and the one-box window it shares with "预约天数设置": one column of
// 系统信息 in the box Edit1.

#include "shell/DlgKit.h"
#include <QString>

#include "core/storage/SystemTableStore.h"

class QLineEdit;

class SysInfoFieldDlg : public dlgkit::FormDialog {
    Q_OBJECT
public:
    void FormShow() override;
    void BitBtn1Click();  // 保存(&E)

protected:
    SysInfoFieldDlg(const QString& caption, const QString& label, systemtablestore::InfoText column,
                    const QString& emptyMessage, QWidget* parent);

    QLineEdit* fieldValue;  // Edit1

private:
    systemtablestore::InfoText column_;
    QString emptyMessage_;
};

class TfrmName : public SysInfoFieldDlg {
    Q_OBJECT
public:
    explicit TfrmName(QWidget* parent = nullptr);
};

