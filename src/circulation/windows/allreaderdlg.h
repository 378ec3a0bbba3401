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

    DataSet* ADOQuery1;           // the readers to print
    PageView* frPreview1;
    QToolButton* SpeedButton19;
    QToolButton* SpeedButton20;
    QToolButton* SpeedButton23;
    QToolButton* SpeedButton25;
    QRadioButton* RadioButton1;   // 预览读者条形码
    QRadioButton* RadioButton2;   // 预览读者借阅证

private:
    std::unique_ptr<report::DataSetRows> rows_;
    std::unique_ptr<report::Report> report_;
};
