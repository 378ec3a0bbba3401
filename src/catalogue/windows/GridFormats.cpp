/*
 * Sets how a catalogue grid shows and edits its cells. apply first gives the money and share
 * fields the grid's own formats, then installs a FormatDelegate that runs every cell's text
 * through the grid's formatting when it is drawn. The delegate also tints rows and edits the
 * listed date fields in a QDateEdit. It finds a cell's field through the DataSetModel, reads the
 * stored value through Day::fromDb and writes Day's text back.
 */
#include "catalogue/windows/GridFormats.h"

#include <QDateEdit>

#include "core/DataSetModel.h"
#include "core/Day.h"
#include "shell/ListGrid.h"

namespace gridformats {

namespace {

// The display format of every date box, taken from Day once when the program starts.
const QString kDateFormat = Day::textFormat();

// The cells as the grid formats them (and so its print), rows tinted; dates edited in a date box.
class FormatDelegate : public GridCells {
public:
    FormatDelegate(const QStringList& dates, ListGrid* grid) : GridCells(grid), dates_(dates), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // A cell whose field is not in the date list gets the default editor.
        if (!dates_.contains(fieldOf(i))) return QStyledItemDelegate::createEditor(parent, o, i);
        auto* e = new QDateEdit(parent);
        e->setDisplayFormat(kDateFormat);
        e->setCalendarPopup(true);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override {
        if (auto* e = qobject_cast<QDateEdit*>(editor)) {
            const Day d = Day::fromDb(i.data(Qt::EditRole));
            // A null stored day opens the box on today rather than on QDateEdit's minimum date.
            e->setDate((d.isNull() ? Day::today() : d).date());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, i);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& i) const override {
        if (auto* e = qobject_cast<QDateEdit*>(editor)) {
            // The model receives Day's text form, not a QDate.
            model->setData(i, Day(e->date()).toString());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, i);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        // row() counts from 0, so rows 0, 2, … are records 1, 3, …; the tint applies only where
        // the model set no background brush.
        if (i.row() % 2 == 0 && o->backgroundBrush.style() == Qt::NoBrush) o->backgroundBrush = QColor(0xE9, 0xFB, 0xFE);
        // The grid's format for this column replaces the text, so the screen matches the formats
        // apply() gave the grid.
        o->text = grid_->formatted(i.column(), o->text);
    }

private:
    static QString fieldOf(const QModelIndex& i) {
        const auto* m = qobject_cast<const DataSetModel*>(i.model());
        return m ? m->fieldAt(i.column()) : QString();
    }
    QStringList dates_;
    ListGrid* grid_;
};

}  // namespace

void apply(ListGrid* grid, const Formats& formats) {
    // The grid's own formats: its print shows the cells as the screen does.
    for (const QString& f : formats.yuan) grid->setMoneyFormat(f, QStringLiteral("￥"));
    for (const QString& f : formats.percent) grid->setNumberFormat(f, 2, {}, QStringLiteral("%"));
    grid->setItemDelegate(new FormatDelegate(formats.dates, grid));
}

}  // namespace gridformats
