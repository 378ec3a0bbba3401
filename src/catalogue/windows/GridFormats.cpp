#include "catalogue/windows/GridFormats.h"

#include <QDateEdit>
#include <QStyledItemDelegate>

#include "catalogue/rules/BookStatistics.h"
#include "core/DataSetModel.h"
#include "core/Day.h"
#include "shell/ListGrid.h"

namespace gridformats {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

class FormatDelegate : public QStyledItemDelegate {
public:
    FormatDelegate(const Formats& f, QObject* parent) : QStyledItemDelegate(parent), f_(f) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (!f_.dates.contains(fieldOf(i))) return QStyledItemDelegate::createEditor(parent, o, i);
        auto* e = new QDateEdit(parent);
        e->setDisplayFormat(kDateFormat);
        e->setCalendarPopup(true);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override {
        if (auto* e = qobject_cast<QDateEdit*>(editor)) {
            const Day d = Day::fromDb(i.data(Qt::EditRole));
            e->setDate((d.isNull() ? Day::today() : d).date());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, i);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& i) const override {
        if (auto* e = qobject_cast<QDateEdit*>(editor)) {
            model->setData(i, Day(e->date()).toString());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, i);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        if (i.row() % 2 == 0 && o->backgroundBrush.style() == Qt::NoBrush) o->backgroundBrush = QColor(0xE9, 0xFB, 0xFE);
        const QString field = fieldOf(i);
        const QVariant v = i.data(Qt::EditRole);
        if (v.isNull() || !v.isValid()) return;
        if (f_.yuan.contains(field) && isMoney(v)) o->text = bookstats::yuanText(v.value<Money>());
        else if (f_.percent.contains(field)) o->text = bookstats::percentText(v.toDouble());
    }

private:
    static QString fieldOf(const QModelIndex& i) {
        const auto* m = qobject_cast<const DataSetModel*>(i.model());
        return m ? m->fieldAt(i.column()) : QString();
    }
    Formats f_;
};

}  // namespace

void apply(ListGrid* grid, const Formats& formats) { grid->setItemDelegate(new FormatDelegate(formats, grid)); }

}  // namespace gridformats
