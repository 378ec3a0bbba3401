#pragma once
// "选择书籍" over the caller's own rows: the caller hands its open book dataset, shows the
// window modally and, with Ok, reads the dataset's current row, which the grid moved to the
// chosen book.

#include <QStyle>

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QToolButton;

namespace bookpicker {
// A book picker's grid: the columns in this order ("当前本数" titled "卷册号"), whole rows
// selected, read-only, footers counting the books and summing price and copies.
void setupGrid(ListGrid* grid, const QStringList& columns);
// A picture button of a picker: text beside a standard icon.
QToolButton* pictureButton(const char* name, const QString& text, QStyle::StandardPixmap icon, QWidget* window);
}  // namespace bookpicker

class TfrmSelBook : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmSelBook(QWidget* parent = nullptr);

    // The candidates (DataSource1's dataset); the grid moves its current row.
    void setDataSource(DataSet* ds);

    void FormShow() override;
    void SpeedButton1Click();  // choose
    void SpeedButton2Click();  // cancel

    bool Ok = false;

private:
    ListGrid* grid_;  // DBGridEh1
};
