#pragma once
// "添加新读者" / "修改读者资料": the reader entry window. It edits the row of the reader list's
// query that its opener appended or put into edit state; the save checks, numbers, renumbers
// and writes that row (readerrecord::save). Also the reader numbering routines that other
// windows call, the identity-card read into the record, the card write, the photo commands
// and the camera.

#include <QString>
#include <functional>

#include "catalogue/PictureCamera.h"
#include "shell/DlgKit.h"

class Connection;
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

    // The openers: the list's dataset holds a new row with its presets / the row being changed.
    static void showForNew();
    static void showForEdit();

    DataSet* dataSet() const;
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

    QLineEdit* DBEdit1;             // 读者编号
    QToolButton* SpeedButton5;      // 自动编号
    QToolButton* SpeedButton3;      // 写卡 (not shown as laid out)
    QLineEdit* DBEdit3;             // 身份证号
    QToolButton* SpeedButton4;      // 读身份证
    QLineEdit* DBEdit2;             // 读者姓名
    QLineEdit* DBEdit4;             // 读者类型
    QToolButton* SpeedButton1;      // type picker
    QComboBox* DBComboBox4;         // 读者性别
    QLabel* departmentLabel;
    QComboBox* DBComboBox3;         // 单位部门
    QLineEdit* DBEdit6;             // 押金金额
    QLineEdit* DBDateTimeEditEh1;   // 出生日期
    QLineEdit* DBDateTimeEditEh2;   // 办证日期
    QComboBox* DBComboBox1;         // 无限制
    QLineEdit* DBDateTimeEditEh3;   // 截止日期
    QLineEdit* DBEdit10;            // 联系电话
    QLineEdit* DBEdit11;            // 电子邮件
    QLineEdit* DBEdit12;            // 联系地址
    QComboBox* DBComboBox2;         // 读者状态
    QPlainTextEdit* DBMemo1;        // 备注信息
    QLineEdit* DBEdit18;            // 照片 (hidden)
    QLineEdit* DBEdit14;            // 拼音 (hidden)
    QLabel* Image1;                 // the photo
    QToolButton* SpeedButton2;      // 选择照片
    QToolButton* SpeedButton7;      // 取消照片
    QToolButton* SpeedButton19;     // 视频照相
    QPushButton* BitBtn1;           // 保存信息(&S)
    QToolButton* SpeedButton6;
    QPushButton* BitBtn2;           // 取消退出(&C)
    QToolButton* SpeedButton8;
    QToolButton* SpeedButton10;     // 编号宽度设置

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    void showPhoto(const QByteArray& bytes);
    void setPhoto(const QByteArray& bytes);
    void nameChanged(const QString& name);
    void startNewRow();
    QWidget* nextInChain(QWidget* w, bool down, bool enter) const;

    FieldBinder* binder_;
};
