#pragma once
// "添加修改图书类型": the number and name of one class, for the category editor. The editor
// sets the caption and the boxes, shows it and reads Ok.

#include "shell/DlgKit.h"

class QLineEdit;

class TfrmAddBookType : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAddBookType(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 保存
    void BitBtn2Click();  // 取消

    void setTexts(const QString& code, const QString& name);
    QString code() const;
    QString name() const;

    bool Ok = false;  // true when 保存 closed the dialog

protected:
    // Refuses a "*" in the name as well (the name is stored as typed, the tree cuts it there).
    bool refuseStarInName = false;

private:
    QLineEdit* codeBox;  // Edit1 "分类号："
    QLineEdit* nameBox;  // Edit2 "分类名："
};
