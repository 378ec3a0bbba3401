#pragma once
// "打印读者条形码、读者借阅证": the readers of a search shown in a report preview, either as
// barcode labels (report/readercode) or as borrowing cards with their photos
// (report/reader), and printed.

#include <memory>

#include "shell/DlgKit.h"

class DataSet;
class PageView;
class QRadioButton;
class QToolButton;
namespace report {
class Report;
class DataSetRows;
}  // namespace report

class TfrmAllreader : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAllreader(QWidget* parent = nullptr);
    ~TfrmAllreader() override;

    void FormShow() override;
    void SpeedButton19Click();  // 高级查询
    void SpeedButton20Click();  // 显示全部
    void SpeedButton23Click();  // 开始打印
    void Button1Click();        // the preview refresh

    // The report shown (nullptr when its layout could not be read).
    report::Report* shownReport() const { return report_.get(); }
    // The readers to print (ADOQuery1).
    DataSet* dataSet() const { return readers_; }

private:
    DataSet* readers_;              // ADOQuery1
    PageView* preview_;             // frPreview1
    QToolButton* advancedButton_;   // SpeedButton19 高级查询
    QToolButton* allButton_;        // SpeedButton20 显示全部
    QToolButton* printButton_;      // SpeedButton23 开始打印
    QToolButton* closeButton_;      // SpeedButton25 退出操作
    QRadioButton* labelsChoice_;    // RadioButton1 预览读者条形码
    QRadioButton* cardsChoice_;     // RadioButton2 预览读者借阅证
    std::unique_ptr<report::DataSetRows> rows_;
    std::unique_ptr<report::Report> report_;
};
