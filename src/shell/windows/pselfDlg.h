#pragma once
// "自定义条码打印": runs of free barcode numbers made into the table barcode, listed, printed
// as labels with the layout report/zdy, cleared and exported.

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QLineEdit;

class TfrmpSelf : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmpSelf(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 立即产生
    void BitBtn2Click();  // 打印设计
    void BitBtn3Click();  // 打印条码
    void BitBtn4Click();  // 清空数据
    void BitBtn5Click();  // 导出数据

private:
    DataSet* labels_;  // ADOQuery1: the labels, ordered by 条形码
    ListGrid* grid_;   // DBGridEh1

    void reopen();

    QLineEdit* width;       // Edit6 条码宽度
    QLineEdit* start;       // Edit1 起始数值
    QLineEdit* prefix;      // Edit2 前置字符
    QLineEdit* suffix;      // Edit7 后置字符
    QLineEdit* above;       // Edit3 上方标题
    QLineEdit* below;       // Edit4 下方描述
    QLineEdit* count;       // Edit5 产生数量
};
