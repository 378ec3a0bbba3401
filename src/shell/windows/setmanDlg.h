#pragma once
// "管理员设置": the operators (管理员) with their passwords and 25 right flags.

#include <QList>

#include "shell/DlgKit.h"

class QCheckBox;
class QLineEdit;

class TfrmSetMan : public dlgkit::RowEditDialog {
    Q_OBJECT
public:
    explicit TfrmSetMan(QWidget* parent = nullptr);

protected:
    void prepareNew() override;
    bool completeRow() override;
    bool mayDelete() override;
    void editingChanged() override;

private:
    void showPassword();
    void passwordEdited(const QString& text);

    QLineEdit* userName;  // DBEdit1: 用户名
    QLineEdit* password;  // DBEdit2: 密码
    QList<QCheckBox*> flags_;
    // The password box shows a stand-in while the stored hash is kept; typing replaces it.
    bool passwordShown_ = false;
    bool passwordTouched_ = false;
};

