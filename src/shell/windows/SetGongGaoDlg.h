#pragma once
// "网站公告栏设置": the bulletins (公告栏) shown by the web front end.

#include "shell/DlgKit.h"

class QLineEdit;
class QPlainTextEdit;

class TfrmSetGongGao : public dlgkit::RowEditDialog {
    Q_OBJECT
public:
    explicit TfrmSetGongGao(QWidget* parent = nullptr);

protected:
    bool completeRow() override;
    void afterPost() override;

private:
    QLineEdit* bulletinTitle;  // DBEdit1: 标题
    QPlainTextEdit* bulletinBody;  // DBMemo1: 内容
};

