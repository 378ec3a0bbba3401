#pragma once
// "系统参数设置": the row of 参数设置 and the switches kept in the settings file.

#include "shell/DlgKit.h"
#include <QString>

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

    QSpinBox* validYears;  // Edit1
    QLineEdit* bookFine;  // Edit2
    QLineEdit* periodicalFine;  // Edit3
    QLineEdit* pageSize;  // Edit4
    QLineEdit* kindColumns;  // Edit5
    QLineEdit* backupFolder;  // Edit6
    QSpinBox* classDigits;  // Edit7
    QComboBox* showOverdue;  // ComboBox1
    QComboBox* drives;  // DriveComboBox1
    QTreeView* folderList;  // DirectoryListBox1
    QFileSystemModel* folders_;
    QCheckBox* titleByName;  // CheckBox1
    QCheckBox* titleByPublisher;  // CheckBox2
    QCheckBox* titleByAuthor;  // CheckBox3
    QCheckBox* titleByIsbn;  // CheckBox4
    QCheckBox* openCardReader;  // CheckBox5
    QCheckBox* coverWithIsbn;  // CheckBox6
    QCheckBox* warnRepeatLoan;  // CheckBox7
    QCheckBox* autoNumber;  // CheckBox8
    QRadioButton* oneToOne;  // RadioButton1
    QRadioButton* oneToMany;  // RadioButton2
    QRadioButton* returnListsLoans;  // RadioButton3
    QRadioButton* returnCardThenBooks;  // RadioButton4
    QRadioButton* coverSource1;  // RadioButton5
    QRadioButton* coverSource2;  // RadioButton6
    QRadioButton* school;  // RadioButton7
    QRadioButton* organisation;  // RadioButton8
    QRadioButton* lendAtScan;  // RadioButton9
    QRadioButton* lendOnConfirm;  // RadioButton10
    QRadioButton* returnAtScan;  // RadioButton11
};

