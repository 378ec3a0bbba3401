#pragma once
// Spine labels and barcode labels of books: the layouts that come with the program (files
// report/<base>.json, edited in the layout editor), the book list's two drop-down menus "打印书标"
// and "设计书标", and printing the rows of a list — as it holds them, or a range of book numbers
// chosen in "打印书标条码".

#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

class DataSet;
class QMenu;
class QWidget;

namespace booklabels {

// A menu entry or radio button and the base name of the layout it prints.
struct Choice {
    QString caption;
    QString base;
};

// The book list's "打印书标" entries, in menu order.
const QVector<Choice>& printChoices();
// The book list's "设计书标" entries, in menu order (the same layouts).
const QVector<Choice>& designChoices();
// The label window's radio buttons, in order; the one at previewDefault() is checked first.
const QVector<Choice>& previewChoices();
int previewDefault();

// What a list of books gives the label commands.
class BookRows {
public:
    virtual ~BookRows() = default;
    // The rows the list holds now; the labels are theirs.
    virtual DataSet* labelRows() = 0;
    // The list shows the books numbered `from` to `to` (compared as texts, ordered by number)
    // until it is paged or searched again. Throws DbError.
    virtual void showNumberRange(const QString& from, const QString& to) = 0;
};

// A plain dataset as such a list: the range reopens it with `columns` (empty: every column).
class DataSetBookRows : public BookRows {
public:
    DataSetBookRows(DataSet* ds, QStringList columns = {}) : ds_(ds), columns_(std::move(columns)) {}
    DataSet* labelRows() override { return ds_; }
    void showNumberRange(const QString& from, const QString& to) override;

private:
    DataSet* ds_;
    QStringList columns_;
};

// A print entry: "打印书标条码" asks how to print; unless cancelled, layout `base` over the
// list's rows is shown in the report preview. A missing or malformed layout file is reported
// by name and nothing is shown. Returns true when the preview was shown.
bool printLabels(BookRows& list, const QString& base, QWidget* parent = nullptr);
// A design entry: layout `base` in the layout editor, its preview filled from the list's rows.
void designLabels(BookRows& list, const QString& base, QWidget* parent = nullptr);

// Fills the drop-down menus of the buttons "打印书标" (`print`) and "设计书标" (`design`) with an
// entry per layout, acting on `list`. The entries are named PrintLabelN / DesignLabelN (1-8).
void fillMenus(QMenu* print, QMenu* design, BookRows* list, QWidget* parent);

}  // namespace booklabels
