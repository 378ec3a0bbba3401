#pragma once
// The layout editor of reports and labels: the page settings and the objects of one layout file
// in two tables (positions and sizes in millimetres), a live preview of the first page, and
// saving to the layout file.

#include <QDialog>
#include <memory>

#include "shell/ReportEngine.h"

class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

class TfrmReportDesign : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportDesign(QWidget* parent = nullptr);
    ~TfrmReportDesign() override;

    // Opens a layout file; rows (optional) fill the preview. A missing file starts an empty
    // layout to be saved under that name (after saying so); a malformed one is reported and
    // not opened (returns false).
    bool openFile(const QString& path, const report::RowSource* rows = nullptr);
    bool saveFile();

    const report::Layout& layout() const { return layout_; }
    const QString& fileName() const { return file_; }

    // Object columns of ObjectTable, in order.
    enum Col { CName, CKind, CBand, CX, CY, CW, CH, CText, CField, CFormat, CFont, CSize, CBold, CAlign, CSymbology, CShowText, CFile, CLineWidth, CCount };

    void addObject(report::ObjectKind kind);
    void deleteObject();
    // The preview of the first page as a picture (what the window shows).
    QImage previewImage() const;

protected:
    // Closing with changes not saved asks whether to save them.
    void reject() override;

private:
    QTableWidget* pageTable;     // PageTable
    QTableWidget* objectTable;   // ObjectTable
    QLabel* preview;             // Preview
    QToolButton* addButton;      // AddButton
    QToolButton* deleteButton;   // DeleteButton
    QToolButton* saveButton;     // SaveButton
    QToolButton* closeButton;    // CloseButton

    void fillTables();
    void pageEdited(QTableWidgetItem* item);
    void objectEdited(QTableWidgetItem* item);
    void refreshPreview();
    void setObjectRow(int row, const report::Object& o);

    report::Layout layout_;
    QString file_;
    const report::RowSource* rows_ = nullptr;
    std::unique_ptr<report::RowSource> sample_;
    bool filling_ = false;
    bool changed_ = false;  // edits since the file was opened or saved
};


// "设计…" commands: opens layout report/<base>.json in the layout editor, modally.
void designReport(const QString& base, const report::RowSource* rows = nullptr, QWidget* parent = nullptr);
