/*
 * Turns counts into rates through whole hundredths of a percent, so the number and the text of a
 * rate always round alike, and gathers the library's totals and the rows of its top-level classes
 * from the statistics store. classRows divides each class's books lent by the reader and holdings
 * counts of the Totals it is handed, so its rows agree with the summary that totals() produced.
 */
#include "circulation/rules/CirculationRates.h"

namespace circrates {

namespace {

// Hundredths of a percent of part / whole, rounded half away from zero.
qint64 hundredths(qint64 part, qint64 whole) {
    // Scaling by 10000 keeps two decimals of the percent: part 1, whole 3 gives num 10000.
    const qint64 num = part * 10000;
    // Twice the magnitude plus whole, over twice whole, rounds half away from zero: 1/3 gives
    // 20003 / 6 = 3333 (33.33), 1/20000 gives 40000 / 40000 = 1 (0.01). whole is positive here
    // because both callers return first when it is 0 or less.
    const qint64 q = (2 * (num < 0 ? -num : num) + whole) / (2 * whole);
    // The sign goes back on after the magnitude is rounded, so -0.5 hundredths becomes -1, not 0.
    return num < 0 ? -q : q;
}

}  // namespace

std::optional<double> percent(qint64 part, qint64 whole) {
    if (whole <= 0) return std::nullopt;
    return double(hundredths(part, whole)) / 100.0;
}

QString percentText(qint64 part, qint64 whole) {
    if (whole <= 0) return {};
    const qint64 h = hundredths(part, whole);
    const qint64 a = h < 0 ? -h : h;
    // Sign, whole part and padded remainder are written separately: h = -1250 gives "-12.50%", h =
    // 5 gives "0.05%".
    return QStringLiteral("%1%2.%3%").arg(h < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

Totals totals(const Connection& c, bool oneToOne, const std::optional<DateRange>& period) {
    Totals t;
    t.holdings = circulationstatisticsstore::holdings(c, oneToOne);
    t.readers = circulationstatisticsstore::readerCount(c);
    t.all = circulationstatisticsstore::circulation(c, period);
    return t;
}

QVector<circulationstatisticsstore::ClassRow> classRows(const Connection& c, bool oneToOne, const std::optional<DateRange>& period,
                                       const Totals& t, const std::function<void(int, int)>& step) {
    const QVector<circulationstatisticsstore::TopClass> classes = circulationstatisticsstore::topClasses(c);
    QStringList codes;
    for (const circulationstatisticsstore::TopClass& k : classes) codes << k.code;
    // All classes' figures come from one query; figures[i] relies on it returning one entry per
    // code, in the order of `codes`.
    const QVector<circulationstatisticsstore::Circulation> figures = circulationstatisticsstore::classCirculations(c, codes, period);
    QVector<circulationstatisticsstore::ClassRow> rows;
    for (int i = 0; i < classes.size(); ++i) {
        const circulationstatisticsstore::TopClass& k = classes[i];
        circulationstatisticsstore::ClassRow r;
        r.type = k.code + QLatin1Char('-') + k.name;
        // Holdings are read once per class and take no period.
        r.holdings = circulationstatisticsstore::holdings(c, oneToOne, k.code);
        const circulationstatisticsstore::Circulation& f = figures[i];
        r.events = f.events;
        r.books = f.books;
        r.borrowers = f.borrowers;
        r.circulationRate = percent(r.books, r.holdings);
        r.borrowingRate = percent(r.books, t.readers);
        r.shareRate = percent(r.books, t.holdings);
        rows.push_back(r);
        if (step) step(i + 1, int(classes.size()));
    }
    return rows;
}

}  // namespace circrates
