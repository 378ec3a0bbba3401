/*
 * Keeps the date and text quote characters of the chosen database kind; a new helper starts with
 * the pAccess quotes.
 */
#include "core/Bast.h"

TBast::TBast(QObject* parent) : QObject(parent) { setDBObject(pAccess); }

void TBast::setDBObject(TDBObject d) {
    db_ = d;
    if (d == pAccess) {
        dateQuote_ = QStringLiteral("#");
        stringQuote_ = QStringLiteral("\"");
    } else {
        dateQuote_ = stringQuote_ = QStringLiteral("'");
    }
}

QStringList TBast::Split(const QString& text, QChar delimiter) {
    if (text.isEmpty()) return {};
    return text.split(delimiter, Qt::KeepEmptyParts);
}
