#pragma once
// "添加新读者" / "修改读者资料": the reader entry window. It edits a reader of its own: a new
// one with the presets, or the reader of a number, opened from 读者资料. The save checks,
// numbers, renumbers and writes it (readerrecord::save); the lists of readers refresh
// themselves from what the save announces. Also the reader numbering routines that other
// windows call, the identity-card read into the record, the card write, the photo commands
// and the camera.

#include <QString>
#include <functional>

#include "catalogue/PictureCamera.h"
#include "shell/DlgKit.h"

class DataSet;
class FieldBinder;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class TfrmAddreader : public dlgkit::FormDialog, public PictureTarget {
    Q_OBJECT
public:
    explicit TfrmAddreader(QWidget* parent = nullptr);

    // The reader numbering routines on the reader columns of 系统信息.
    static QString getNum();      // the next number; the counter is not raised
    static int getNumLength();    // the width of generated numbers
    static void incNum();         // raises the counter

    // The openers: the window on a new reader with its presets ("添加新读者") / on the reader
    // numbered `number` ("修改读者资料"), shown modally. They return the number of the last
    // reader saved in it (empty when none was saved). A database error is shown and opens
    // nothing.
    static QString showForNew();
    static QString showForEdit(const QString& number);

    // The reader edited.
    DataSet* record() const { return reader_; }
    bool isAdding() const { return windowTitle() == QStringLiteral("添加新读者"); }

    void FormShow() override;
    void BitBtn1Click();        // 保存信息(&S), also SpeedButton6
    void BitBtn2Click();        // 取消退出(&C), also SpeedButton8
    void SpeedButton5Click();   // 自动编号 (also a double click on the number)
    void SpeedButton3Click();   // 写卡
    void SpeedButton4Click();   // 读身份证
    void SpeedButton1Click();   // the reader-type picker
    void SpeedButton2Click();   // 选择照片
    void SpeedButton7Click();   // 取消照片
    void SpeedButton19Click();  // 视频照相
    void SpeedButton10Click();  // the numbering rules
    void DBComboBox1Click();    // a choice in 无截止日期 (无限制)

    // Chooses the photo file for 选择照片 (tests replace it); empty = cancelled.
    std::function<QString()> photoChooser;

    // PictureTarget: the camera's 保存读者图像.
    Kind pictureKind() const override { return Kind::Reader; }
    QString pictureNumber() const override;
    void focusPictureNumber() override;
    void takePicture(const QString& jpegFile) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    // A new reader with the presets / the reader of `number` (DbError when it is gone).
    void startNew();
    void startEdit(const QString& number);
    void showPhoto(const QByteArray& bytes);
    void setPhoto(const QByteArray& bytes);
    void nameChanged(const QString& name);
    void startNewRow();
    QWidget* nextInChain(QWidget* w, bool down, bool enter) const;

    DataSet* reader_;  // the reader edited
    FieldBinder* binder_;
    QString saved_;    // the number of the last reader saved

    QLineEdit* numberBox_;          // DBEdit1 读者编号
    QToolButton* autoNumber_;       // SpeedButton5 自动编号
    QToolButton* writeCard_;        // SpeedButton3 写卡 (not shown as laid out)
    QLineEdit* idNumberBox_;        // DBEdit3 身份证号
    QToolButton* readIdCard_;       // SpeedButton4 读身份证
    QLineEdit* nameBox_;            // DBEdit2 读者姓名
    QLineEdit* typeBox_;            // DBEdit4 读者类型
    QToolButton* typePicker_;       // SpeedButton1
    QComboBox* sexBox_;             // DBComboBox4 读者性别
    QLabel* departmentLabel_;
    QComboBox* departmentBox_;      // DBComboBox3 单位部门
    QLineEdit* depositBox_;         // DBEdit6 押金金额
    QLineEdit* birthBox_;           // DBDateTimeEditEh1 出生日期
    QLineEdit* issuedBox_;          // DBDateTimeEditEh2 办证日期
    QComboBox* unlimitedBox_;       // DBComboBox1 无限制
    QLineEdit* validToBox_;         // DBDateTimeEditEh3 截止日期
    QLineEdit* phoneBox_;           // DBEdit10 联系电话
    QLineEdit* emailBox_;           // DBEdit11 电子邮件
    QLineEdit* addressBox_;         // DBEdit12 联系地址
    QComboBox* stateBox_;           // DBComboBox2 读者状态
    QPlainTextEdit* remarkBox_;     // DBMemo1 备注信息
    QLineEdit* photoFileBox_;       // DBEdit18 照片 (hidden)
    QLineEdit* pinyinBox_;          // DBEdit14 拼音 (hidden)
    QLabel* photo_;                 // Image1
    QToolButton* choosePhoto_;      // SpeedButton2 选择照片
    QToolButton* dropPhoto_;        // SpeedButton7 取消照片
    QToolButton* camera_;           // SpeedButton19 视频照相
    QPushButton* saveButton_;       // BitBtn1 保存信息(&S)
    QToolButton* saveGlyph_;        // SpeedButton6
    QPushButton* cancelButton_;     // BitBtn2 取消退出(&C)
    QToolButton* cancelGlyph_;      // SpeedButton8
    QToolButton* widthButton_;      // SpeedButton10 编号宽度设置
};
