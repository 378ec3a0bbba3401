#pragma once
// Binds entry widgets to fields of a DataSet, as data-aware controls do: each widget shows the
// field of the current row, and a change typed by the user goes into the record (a browsing
// dataset enters the edit state).

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>

class DataSet;
class QWidget;

class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(DataSet* ds, QObject* parent = nullptr);

    // Supported: QLineEdit, QComboBox, QPlainTextEdit, QTextEdit, QCheckBox (checked = 1 or
    // the text given), QDateEdit, QSpinBox, QDoubleSpinBox, QLabel (read-only).
    void bind(QWidget* w, const QString& field);
    // For a check box bound to a text column: the texts stored for checked and unchecked.
    void bindCheck(QWidget* w, const QString& field, const QVariant& checked, const QVariant& unchecked);

    // Shows the current row in every bound widget.
    void load();
    // Writes every bound widget's value into the record (the dataset must be editing). A money
    // field is edited as text; text that is no amount throws DbError with the reason, and the
    // widget keeps it.
    void store();

    // An empty text box (line, combo, text) writes NULL into its field in place of an empty
    // text; off unless set.
    void setEmptyAsNull(bool on) { emptyAsNull_ = on; }

    QString fieldOf(QWidget* w) const;
    QWidget* widgetOf(const QString& field) const;

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        QVariant checked;
        QVariant unchecked;
    };
    void connectEdits(int i);
    void loadOne(const Binding& b);
    QVariant widgetValue(const Binding& b) const;
    void userChanged(int i);

    DataSet* ds_;
    QVector<Binding> bindings_;
    bool loading_ = false;
    bool emptyAsNull_ = false;
};
