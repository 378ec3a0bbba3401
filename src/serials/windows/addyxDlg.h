#pragma once
// "添加修改": adds or edits one audio-visual item of its own (音像制品). In add mode a save
// asks whether to go on adding, or with "复制当前信息" starts the next item from the one just
// saved (found again by its 编号) without a message. The list follows the change announced.

#include <QList>

#include "shell/DlgKit.h"

class DataSet;
class FieldBinder;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

class TfrmAddYx : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAddYx(QWidget* parent = nullptr);

    // Shows the window modally on a new item ("添加") or on the item keyed `id` ("修改").
    static void openNew(QWidget* parent = nullptr);
    static void openEdit(const QVariant& id, QWidget* parent = nullptr);
    // The same without showing. Throws DbError (also when the item is gone).
    void startNew();
    void startEdit(const QVariant& id);
    DataSet* record() const { return item_; }

    void FormShow() override;
    void BitBtn1Click();       // 保存信息(&S)
    void SpeedButton1Click();  // the type picker
    void SpeedButton4Click();  // the publisher picker
    void SpeedButton3Click();  // 选择文件
    void SpeedButton2Click();  // 选择图片
    void SpeedButton7Click();  // 取消图片

protected:
    void reject() override;

private:
    bool adding() const;
    void showPicture();

    DataSet* item_;
    FieldBinder* binder_;
    QTabWidget* tabs_;
    QLineEdit* numberEdit_;     // DBEdit1 编号
    QLineEdit* nameEdit_;       // DBEdit2 名称
    QLineEdit* copiesEdit_;     // DBEdit12 总数量
    QLineEdit* remainingEdit_;  // DBEdit13 剩余数量
    QLineEdit* pathEdit_;       // DBEdit14 路径
    QComboBox* gradeBox_;       // DBComboBox1 密级
    QComboBox* goodsBox_;       // DBComboBox4 商品类型
    QList<QComboBox*> dictionaryBoxes_;
    QLabel* picture_;           // Image1
    QCheckBox* copyBox_;        // CheckBox2 复制当前信息
};
