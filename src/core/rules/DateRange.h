#pragma once
// A period of days, both ends counted: the "从 … 到 …" of the statistics and ranking windows.

#include <QDate>
#include <QString>

#include "core/Day.h"

struct DateRange {
    QDate from, to;

    // The two ends as the database stores days (Day's text), for binding.
    QString fromText() const { return Day(from).toString(); }
    QString toText() const { return Day(to).toString(); }
};
