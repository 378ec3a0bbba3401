#include "shell/windows/yyDayDlg.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>


TfrmyyDay::TfrmyyDay(QWidget* parent)
    : SysInfoFieldDlg(QStringLiteral("预约天数设置"), QStringLiteral("预约天数："), systemtablestore::InfoText::ReserveDays,
                      QStringLiteral("请输入预约天数！"), parent) {
    setObjectName(QStringLiteral("frmyyDay"));
    // The column holds a whole number of days: only digits can be typed.
    fieldValue->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
}
