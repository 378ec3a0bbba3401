#include "catalogue/windows/GridFormats.h"

#include <QDateEdit>
#include <QStyledItemDelegate>

#include "catalogue/rules/BookStatistics.h"
#include "core/DataSetModel.h"
#include "core/Day.h"
#include "shell/ListGrid.h"

namespace gridformats {

namespace {

const QString kDateFormat = Day::textFormat();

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
        const unsigned kind = kindOf(i);
        if (kind == kPlain) return;
        const QVariant v = i.data(Qt::EditRole);
        if (v.isNull() || !v.isValid()) return;
        if ((kind & kYuan) && isMoney(v)) o->text = bookstats::yuanText(v.value<Money>());
        else if (kind & kPercent) o->text = bookstats::percentText(v.toDouble());
    }

private:
    // A column's formats: money, share or both (by the lists given).
    static constexpr unsigned kPlain = 0, kYuan = 1, kPercent = 2;
    static QString fieldOf(const QModelIndex& i) {
        const auto* m = qobject_cast<const DataSetModel*>(i.model());
        return m ? m->fieldAt(i.column()) : QString();
    }
    // A column's format, resolved once per set of columns of the model.
    unsigned kindOf(const QModelIndex& i) const {
        const auto* m = qobject_cast<const DataSetModel*>(i.model());
        if (!m) return kPlain;
        if (m != model_ || m->columnsGeneration() != generation_) {
            model_ = m;
            generation_ = m->columnsGeneration();
            kinds_.fill(kPlain, m->columnCount());
            for (int c = 0; c < kinds_.size(); ++c) {
                const QString field = m->fieldAt(c);
                kinds_[c] = (f_.yuan.contains(field) ? kYuan : kPlain) | (f_.percent.contains(field) ? kPercent : kPlain);
            }
        }
        return i.column() < kinds_.size() ? kinds_[i.column()] : kPlain;
    }
    mutable const DataSetModel* model_ = nullptr;
    mutable quint64 generation_ = 0;
    mutable QVector<unsigned> kinds_;  // by model column
    Formats f_;
};

}  // namespace

void apply(ListGrid* grid, const Formats& formats) { grid->setItemDelegate(new FormatDelegate(formats, grid)); }

}  // namespace gridformats
