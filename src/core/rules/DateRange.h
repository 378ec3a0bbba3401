#pragma once
// A period of days, both ends counted: the "从 … 到 …" of the statistics and ranking windows.

#include <QDate>
#include <QString>

struct DateRange {
    QDate from, to;

    // The two ends as the database stores dates ('yyyy-MM-dd'), for binding.
    QString fromText() const { return from.toString(QStringLiteral("yyyy-MM-dd")); }
    QString toText() const { return to.toString(QStringLiteral("yyyy-MM-dd")); }
};
