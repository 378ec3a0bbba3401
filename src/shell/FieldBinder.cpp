/*
 * Keeps bound editor widgets and the fields of one DataSet's current record in step, in both
 * directions. Dataset signals reload every widget through loadOne: the set opening, moving to
 * another row, returning to browse or insert, or its current row changing. Each user edit writes
 * its one field at once through userChanged, and store() writes all widgets before a save. The
 * loading_ flag is raised around each write in either direction, so the signals that write sets
 * off do not echo back.
 */
#include "shell/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include "core/DataSet.h"
#include "core/Day.h"

FieldBinder::FieldBinder(DataSet* ds, QObject* parent) : QObject(parent), ds_(ds) {
    connect(ds, &DataSet::currentChanged, this, [this] { load(); });
    connect(ds, &DataSet::opened, this, [this] { load(); });
    connect(ds, &DataSet::stateChanged, this, [this](DataSet::State s) {
        if (s == DataSet::State::Browse || s == DataSet::State::Insert) load();
    });
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        // A change to the current row reloads the widgets, except while the binder is writing, so
        // the box being typed in is not reset.
        if (row == ds_->recNo() && !loading_) load();
    });
}

// With this plain binding, a checkbox stores 1 when checked and 0 when not.
void FieldBinder::bind(QWidget* w, const QString& field) { bindCheck(w, field, 1, 0); }

void FieldBinder::bindCheck(QWidget* w, const QString& field, const QVariant& checked, const QVariant& unchecked) {
    bindings_.push_back({w, field, checked, unchecked});
    // The edit signals capture the binding's index, so bindings are only appended. The widget
    // shows the record's value at once.
    connectEdits(bindings_.size() - 1);
    loadOne(bindings_.back());
}

void FieldBinder::connectEdits(int i) {
    QWidget* w = bindings_[i].widget;
    auto changed = [this, i] { userChanged(i); };
    // textEdited fires only for typing; the other signals also fire on setters, which loading_
    // filters out. Labels get no connection, as they only display.
    if (auto* e = qobject_cast<QLineEdit*>(w)) connect(e, &QLineEdit::textEdited, this, changed);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        connect(c, &QComboBox::currentTextChanged, this, changed);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) connect(p, &QPlainTextEdit::textChanged, this, changed);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) connect(t, &QTextEdit::textChanged, this, changed);
    else if (auto* cb = qobject_cast<QCheckBox*>(w)) connect(cb, &QCheckBox::toggled, this, changed);
    else if (auto* d = qobject_cast<QDateEdit*>(w)) connect(d, &QDateEdit::dateChanged, this, changed);
    else if (auto* s = qobject_cast<QSpinBox*>(w)) connect(s, &QSpinBox::valueChanged, this, changed);
    else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) connect(ds, &QDoubleSpinBox::valueChanged, this, changed);
}

QString FieldBinder::fieldOf(QWidget* w) const {
    for (const auto& b : bindings_)
        if (b.widget == w) return b.field;
    return {};
}

QWidget* FieldBinder::widgetOf(const QString& field) const {
    for (const auto& b : bindings_)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0) return b.widget;
    return nullptr;
}

void FieldBinder::loadOne(const Binding& b) {
    if (!b.widget) return;
    QVariant v;
    // An inactive set, an unknown field or no current row leaves v null, so the widget shows
    // empty.
    if (ds_->isActive() && ds_->hasField(b.field) && ds_->recNo() >= 0) v = ds_->value(b.field);
    const QString text = asText(v);
    loading_ = true;
    QWidget* w = b.widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != text) e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) c->setEditText(text);
        else c->setCurrentIndex(c->findText(text));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (p->toPlainText() != text) p->setPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        if (t->toPlainText() != text) t->setPlainText(text);
    } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
        // A field whose text matches the checked value's text checks the box; an empty value never
        // does.
        cb->setChecked(!text.isEmpty() && text == asText(b.checked));
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        // Only the first ten characters are parsed; a null or unreadable value shows the box's
        // minimum date.
        const Day day = Day::parse(text.left(10)).value_or(Day());
        d->setDate(day.isNull() ? d->minimumDate() : day.date());
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setValue(v.toInt());
    } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
        ds->setValue(v.toDouble());
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    }
    loading_ = false;
}

void FieldBinder::load() {
    for (const auto& b : bindings_) loadOne(b);
}

QVariant FieldBinder::widgetValue(const Binding& b) const {
    QWidget* w = b.widget;
    // With emptyAsNull_, an empty box stores null instead of an empty string.
    const auto text = [this](const QString& t) { return emptyAsNull_ && t.isEmpty() ? QVariant() : QVariant(t); };
    if (auto* e = qobject_cast<QLineEdit*>(w)) return text(e->text());
    if (auto* c = qobject_cast<QComboBox*>(w)) return text(c->currentText());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return text(p->toPlainText());
    if (auto* t = qobject_cast<QTextEdit*>(w)) return text(t->toPlainText());
    if (auto* cb = qobject_cast<QCheckBox*>(w)) return cb->isChecked() ? b.checked : b.unchecked;
    if (auto* d = qobject_cast<QDateEdit*>(w)) return Day(d->date()).toString();
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
    if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) return ds->value();
    return {};
}

void FieldBinder::userChanged(int i) {
    if (loading_) return;
    const Binding& b = bindings_[i];
    if (!b.widget || !ds_->isActive() || ds_->recNo() < 0 || !ds_->hasField(b.field)) return;
    // Labels only display and are never written back.
    if (qobject_cast<QLabel*>(b.widget.data())) return;
    loading_ = true;
    try {
        ds_->setValue(b.field, widgetValue(b));
    } catch (const DbError&) {
        // Text the field refuses (a money field while "-" or "12元" is typed) stays in the box
        // and the record keeps its last value; store() reports it.
    }
    loading_ = false;
}

void FieldBinder::store() {
    // Storing one box must not load the boxes not stored yet from the record: a text the record
    // refused while it was typed would be lost instead of reported.
    loading_ = true;
    for (const auto& b : bindings_) {
        if (!b.widget || qobject_cast<QLabel*>(b.widget.data()) || !ds_->hasField(b.field)) continue;
        try {
            ds_->setValue(b.field, widgetValue(b));
        } catch (const DbError&) {
            loading_ = false;
            // The refusing box takes the focus and the error goes on to the caller, leaving the
            // bindings after it unwritten.
            b.widget->setFocus();
            throw;
        }
    }
    loading_ = false;
}
