/*
 * Reader-record rules on top of the reader Numbering, the reader store and a DataSet being edited.
 * nextNumber only peeks at the counter and raiseCounter advances it, so an insert has to raise the
 * counter itself, which save does in the same transaction as the post. readDate serves save, which
 * rewrites each date field in the stored form before posting. save returns at the first failed
 * check, leaving the DataSet in its edit or insert state.
 */
#include "circulation/rules/ReaderRecord.h"

#include <QRegularExpression>

#include "circulation/storage/ReaderStore.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/rules/Numbering.h"

namespace readerrecord {

namespace {
const QString kNumber = QStringLiteral("读者编号");
const char* const kDateFields[] = {"出生日期", "办证日期", "截止日期"};
}  // namespace

QString nextNumber(const Connection& c) { return Numbering(c, Numbering::Kind::Reader).peek(); }

int numberWidth(const Connection& c) { return Numbering(c, Numbering::Kind::Reader).width(); }

void raiseCounter(const Connection& c) { Numbering(c, Numbering::Kind::Reader).advance(); }

// The product is taken in qint64, so a large year count does not overflow int; leap days are not
// added.
Day validUntil(const Day& from, int years) { return from.addDays(qint64(years) * 365); }

Day readDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // Exactly eight digits, tried first; the second form allows -, /, . or 年/月 as separators with
    // spaces around them, an optional 日, and ignores anything after a blank, such as a time.
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression parts(QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(\\s.*)?$"));
    QRegularExpressionMatch m = digits.match(t);
    if (!m.hasMatch()) m = parts.match(t);
    if (!m.hasMatch()) return {};
    return Day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

bool isFileSafeNumber(const QString& number) { return paths::isSafeFileName(number); }

void presetNew(DataSet& ds, const Day& day) {
    ds.setValue(QStringLiteral("办证日期"), day.toString());
    ds.setValue(QStringLiteral("读者状态"), QStringLiteral("正常"));
    ds.setValue(QStringLiteral("押金金额"), 0);
    ds.setValue(QStringLiteral("无限制"), QStringLiteral("是"));
}

SaveOutcome save(const Connection& c, DataSet& ds) {
    if (!ds.isEditing()) return {};
    const QString number = ds.text(kNumber).trimmed();
    if (number.isEmpty()) return {Save::NoNumber, {}, {}};
    if (ds.text(QStringLiteral("读者姓名")).isEmpty()) return {Save::NoName, {}, {}};
    if (ds.text(QStringLiteral("读者类型")).isEmpty()) return {Save::NoType, {}, {}};
    // Dates are stored as "yyyy-mm-dd"; an empty box stores no date.
    for (const char* f : kDateFields) {
        const QString field = QString::fromUtf8(f);
        const QString text = ds.text(field);
        if (text.trimmed().isEmpty()) {
            // A stored value is cleared only when one is there, so an empty, unchanged box does
            // not touch the field.
            if (!ds.value(field).isNull()) ds.setValue(field, QVariant());
            continue;
        }
        const Day d = readDate(text);
        if (d.isNull()) return {Save::BadDate, field, {}};
        const QString iso = d.toString();
        // The field is rewritten only when the typed text differs from the stored form, e.g.
        // "2000/1/5" becomes "2000-01-05".
        if (iso != text) ds.setValue(field, iso);
    }

    const bool adding = ds.state() == DataSet::State::Insert;
    QString oldNumber;
    bool renumbered = false;
    if (!adding) {
        // The old number is read through rowAt at the current record rather than through text(),
        // which holds the edited value.
        oldNumber = asText(ds.rowAt(ds.recNo())[ds.fieldIndex(kNumber)]);
        // A change of letter case only still counts as renumbered, so the loans are moved, but it
        // skips the exists test.
        renumbered = oldNumber.trimmed() != number;
        // Another reader with the new number; a change of letter case only is the same reader.
        if (renumbered && oldNumber.trimmed().compare(number, Qt::CaseInsensitive) != 0 && readerstore::exists(c, number))
            return {Save::NumberTaken, {}, {}};
    }
    // The trimmed number is written back, so the value stored is the one that was checked.
    if (ds.text(kNumber) != number) ds.setValue(kNumber, number);
    try {
        Transaction tx(c);
        // Renumbering the loan tables, raising the counter and posting the row share one
        // transaction: none of them is kept unless commit is reached.
        if (renumbered) readerstore::renumber(c, oldNumber, number);
        if (adding) raiseCounter(c);
        ds.post();
        tx.commit();
    } catch (const DbError& e) {
        // After a failed insert, a number that exists now is reported as WriteRefused; every other
        // failure carries the database's message.
        if (adding && readerstore::exists(c, number)) return {Save::WriteRefused, {}, {}};
        return {Save::WriteFailed, {}, e.message()};
    }
    return {};
}

}  // namespace readerrecord
