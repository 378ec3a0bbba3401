#pragma once
// "系统参数设置": the row of 参数设置 and the switches kept in the settings file.

#include "shell/DlgKit.h"
#include <QString>

class Connection;
class Tfrmlogin;
class Tdm;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTreeView;
class QFileSystemModel;

// What the window's boxes hold when "保存" is pressed.
struct SysSetForm {
    QString validYears;      // Edit1 有效期
    QString bookFine;        // Edit2 书籍罚款 (hidden)
    QString periodicalFine;  // Edit3 期刊罚款 (hidden)
    QString pageSize;        // Edit4 分页记录
    QString showOverdue;     // ComboBox1 显示超期
    QString kindColumns;     // Edit5 种类条件
    QString backup;          // Edit6
    QString fenleishu;       // Edit7
    int returnMode = 1;      // 还书 1 / 0 / 2
    bool oneToOne = true;
    bool hh = true;
    int ss = 1;
    bool chongfu = false;
    bool autoNumber = false;
    bool school = true;
    bool oneLend = true;
};

// The first check that fails: its message and the objectName of the box to focus (may be
// empty). An empty message means every check passed.
struct SysSetRefusal {
    QString message;
    QString focus;
};
SysSetRefusal checkSysSet(const SysSetForm& f);

class TfrmsysSet : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmsysSet(QWidget* parent = nullptr);

    void FormShow() override;
    SysSetForm form() const;

private:
    void buildKindColumns();
    void save();
    void folderChosen();

    QSpinBox* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QSpinBox* Edit7;
    QComboBox* ComboBox1;
    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QFileSystemModel* folders_;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;
    QCheckBox* CheckBox8;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton7;
    QRadioButton* RadioButton8;
    QRadioButton* RadioButton9;
    QRadioButton* RadioButton10;
    QRadioButton* RadioButton11;
};

