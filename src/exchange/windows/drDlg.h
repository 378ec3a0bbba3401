#pragma once
// "数据导入": copies the rows of an Excel workbook's first sheet into one of six tables. The
// first row names the columns; a table column takes the workbook column of its name.

#include <QVector>

#include "exchange/rules/ExcelImport.h"
#include "shell/DlgKit.h"

class PreviewList;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TfrmDr : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmDr(QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click();    // 打开Excel文件
    void ComboBox1Click();  // a table chosen
    void BitBtn4Click();    // 预览Excel数据
    void BitBtn1Click();    // 导入到数据库

private:
    bool hasTitles() const;

    excelimport::ExcelImport workbook_;
    bool tableOpened_ = false;  // a table was chosen in the list
    QVector<QString> rows_;     // the preview rows, cells joined by 0x1F
    QLineEdit* path_;           // Edit1
    QComboBox* table_;          // ComboBox1
    QPlainTextEdit* titles_;    // Memo1
    QPlainTextEdit* columns_;   // Memo2
    PreviewList* list_;         // ListView1
};
