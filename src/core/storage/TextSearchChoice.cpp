#include "core/storage/TextSearchChoice.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QVarLengthArray>
#include <QVector>
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>

#include "core/rules/QueryCondition.h"
#include "core/storage/TextSearchStore.h"

namespace textsearchstore::choice {

using schema::Table;
using schema::TextSearch;
using namespace parts;

namespace {

QString id(const QString& name) { return Dialect::ident(name); }

// The costs of a search's two ways measured on the file (see "which way finds a part sooner").
struct Rates {
    double scan = 0, keep = 0, lookup = 0, check = 0;  // µs a row, the least measured
    int taken = 0, checksTaken = 0;                    // probes taken
};

// What was measured, by the connection's handle and the index's name.
QMutex ratesLock;
QHash<sqlite3*, QHash<QString, Rates>>& rates() {
    static QHash<sqlite3*, QHash<QString, Rates>> r;
    return r;
}

template <typename F>
auto withRates(sqlite3* h, F f) {
    const QMutexLocker locked(&ratesLock);
    return f(rates()[h]);
}

// ---- which way finds a part sooner ---------------------------------------------------------------
//
// Both ways keep the keys they find in a table of the connection; what a list does next (the
// marks, the count, the page) reads those keys and costs the same either way. Finding them
// differs, by what each costs on the file at hand, measured at the first kProbes searches of an
// index in a connection (Rates: the least time of each kind counts, a busy moment only ever
// slowing a probe; about 2 ms a probe at 1,000,000 books):
// - by the plain test: every row's text is read and tested (measured: kProbeRows rows of the
//   copy read in the order of their keys and tested against the part, as the scan reads the
//   narrowest index holding the column), and each hit is kept in the column's order (measured:
//   the keys of its first kProbeRows texts in that index kept in a table of the connection:
//   cheap where the column's order follows the keys, as numbers given in turn do);
// - through the index: each row its tokens give is looked up among the table's keys and kept in
//   their order (measured: kProbeKeys keys of the sample, spread over the table, looked up so); a
//   part of three characters or more is looked up and checked where its column is read, in an
//   index holding the key and the column or else in the table's own rows, however wide they are
//   (measured the same way); beside that, in shares of a lookup measured at 1,000,000 books, one
//   character merges the lists of every token it begins (kMerged an entry), more read each
//   pair's list (kPairRead an entry).
// The index is taken only where it costs at most kIndexShare of the scan: the scan is what a
// search is held to, and the costs so reckoned came within half of each way's own time (200,000
// and 1,000,000 books, under load), so a close call goes to the scan.
constexpr double kMerged = 0.22, kPairRead = 0.055, kIndexShare = 0.7;
constexpr int kProbes = 5, kProbeRows = 2048, kProbeKeys = 512;

// How many rows hold a part is learnt from a sample of the index's own copy of the column,
// about a millisecond's reading: the whole copy when it holds at most kSlices × kSliceKeys
// rows, else kSlices runs of up to kSliceKeys rows spread over the rows, whatever their keys.
// The keys are cut into ranges, each narrowed to the keys it holds, by halving the widest again
// and again while the ranges span more than twice as many keys as there are rows (so a far
// key, or a gap between runs of keys, takes no share of the sample for its width; at most
// kSlices ranges); the runs are shared out over the ranges by their widths, each read from the
// start of its own stretch of keys, and each row of a run stands for as many rows of its
// stretch as the run's own keys say (one, when the run reaches the stretch's end).
constexpr qint64 kSlices = 64, kSliceKeys = 32;

struct Sample {
    QVector<qint64> keys;
    QVector<QByteArray> texts;  // each row's characters as LIKE reads them, as codes (encodeChar)
    QVector<double> weights;    // the rows of the copy each stands for
    qint64 middle = 0;          // a key of the copy amid its rows
};

// One statement of the sample, prepared once and run again with other keys bound.
class SampleQuery {
public:
    SampleQuery(sqlite3* h, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        failed_ = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st_, nullptr) != SQLITE_OK;
    }
    ~SampleQuery() { sqlite3_finalize(st_); }
    SampleQuery(const SampleQuery&) = delete;
    SampleQuery& operator=(const SampleQuery&) = delete;

    // Runs it with `keys` bound in turn; `row` is called at each row (reading it through keyAt()
    // and codesAt()). Once it failed, it no longer runs.
    template <typename F>
    void run(std::initializer_list<qint64> keys, F row) {
        if (failed_) return;
        sqlite3_reset(st_);
        int i = 0;
        for (qint64 k : keys) sqlite3_bind_int64(st_, ++i, k);
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW) row();
        failed_ = rc != SQLITE_DONE;
        sqlite3_reset(st_);
    }
    // The key in the first column of its one row (none: NULL, or it failed).
    std::optional<qint64> key(std::initializer_list<qint64> keys) {
        std::optional<qint64> out;
        run(keys, [&] { out = keyAt(0); });
        return failed_ ? std::nullopt : out;
    }
    std::optional<qint64> keyAt(int column) const {
        return sqlite3_column_type(st_, column) == SQLITE_NULL ? std::nullopt : std::optional<qint64>(sqlite3_column_int64(st_, column));
    }
    QByteArray codesAt(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
        return codesOf(text, text ? sqlite3_column_bytes(st_, column) : 0);
    }
    // Binds a text to ?`at`, for the runs that follow.
    void bindText(int at, const QByteArray& text) {
        text_ = text;
        if (!failed_) sqlite3_bind_text(st_, at, text_.constData(), int(text_.size()), SQLITE_STATIC);
    }
    bool failed() const { return failed_; }

private:
    sqlite3_stmt* st_ = nullptr;
    QByteArray text_;
    bool failed_ = false;
};

// The keys from `lo` to `hi`, both keys of the copy; its width counted in 128 bits (the keys of
// 64 bits span 2^64).
struct KeyRange {
    qint64 lo, hi;
    unsigned __int128 width() const { return static_cast<unsigned __int128>(quint64(hi) - quint64(lo)) + 1; }
};

Sample sampleOf(const Connection& c, const TextSearch& ts) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return {};
    const QString content = id(copyName(ts)), text = id(ts.columns.value(0));
    Sample s;
    const auto keep = [&](SampleQuery& q, double weight) {
        s.keys << q.keyAt(0).value_or(0);
        s.texts << q.codesAt(1);
        s.weights << weight;
    };
    const std::optional<qint64> rows = indexedRows(c, ts);
    if (rows && *rows <= kSlices * kSliceKeys) {
        SampleQuery all(h, QStringLiteral("select [ID], %2 from %1 order by [ID]").arg(content, text));
        all.run({}, [&] { keep(all, 1); });
        if (all.failed()) return {};
    } else {
        SampleQuery ends(h, QStringLiteral("select (select min([ID]) from %1), (select max([ID]) from %1)").arg(content));
        std::optional<qint64> lo, hi;
        ends.run({}, [&] {
            lo = ends.keyAt(0);
            hi = ends.keyAt(1);
        });
        if (ends.failed()) return {};
        if (!lo || !hi) return s;  // an empty copy
        QVector<KeyRange> ranges{{*lo, *hi}};
        const auto spanned = [&] {
            unsigned __int128 keys = 0;
            for (const KeyRange& r : ranges) keys += r.width();
            return keys;
        };
        SampleQuery below(h, QStringLiteral("select max([ID]) from %1 where [ID]<=?1").arg(content));
        SampleQuery above(h, QStringLiteral("select min([ID]) from %1 where [ID]>?1").arg(content));
        while (ranges.size() < kSlices && spanned() > static_cast<unsigned __int128>(2 * std::max<qint64>(rows.value_or(0), 1))) {
            const auto widest = std::max_element(ranges.begin(), ranges.end(), [](const KeyRange& a, const KeyRange& b) { return a.width() < b.width(); });
            if (widest->lo == widest->hi) break;
            const KeyRange r = *widest;
            const auto mid = qint64(quint64(r.lo) + (quint64(r.hi) - quint64(r.lo)) / 2);
            const std::optional<qint64> leftEnd = below.key({mid}), rightStart = above.key({mid});
            // (Another writer changed the copy between two looks: the index answers.)
            if (!leftEnd || !rightStart || *leftEnd < r.lo || *rightStart > r.hi) return {};
            *widest = {r.lo, *leftEnd};
            ranges.insert(widest + 1, KeyRange{*rightStart, r.hi});
        }
        // Each range's runs, by its share of the keys spanned (one at least).
        const unsigned __int128 all = spanned();
        QVector<KeyRange> stretches;
        for (const KeyRange& r : ranges) {
            const auto runs = std::max<unsigned __int128>(1, (r.width() * kSlices + all / 2) / all);
            for (unsigned __int128 j = 0; j < runs; ++j) {
                const auto from = qint64(quint64(r.lo) + quint64(r.width() * j / runs));
                const auto to = qint64(quint64(r.lo) + quint64(r.width() * (j + 1) / runs - 1));
                stretches << KeyRange{from, to};
            }
        }
        SampleQuery run(h, QStringLiteral("select [ID], %2 from %1 where [ID]>=?1 and [ID]<=?2 order by [ID] limit %3").arg(content, text).arg(kSliceKeys));
        for (const KeyRange& r : stretches) {
            const qsizetype at = s.texts.size();
            qint64 last = r.lo;
            run.run({r.lo, r.hi}, [&] {
                last = run.keyAt(0).value_or(last);
                keep(run, 1);
            });
            if (run.failed()) return {};
            // A run that ends before its stretch stands for the stretch's rows as its keys are spread.
            if (s.texts.size() - at == kSliceKeys && last < r.hi)
                std::fill(s.weights.begin() + at, s.weights.end(), double(r.width()) / double(KeyRange{r.lo, last}.width()));
        }
    }
    if (!s.keys.isEmpty()) s.middle = s.keys[s.keys.size() / 2];
    return s;
}

// The tokens of a row's text (its codes) that begin with the character `first` (its code): the
// pairs it begins, each once, and itself where it ends the text.
int tokensBeginning(const QByteArray& codes, const QByteArray& first) {
    const auto length = [](unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 7; };
    QVarLengthArray<QByteArray, 8> pairs;
    int tokens = 0;
    for (qsizetype at = 0; at < codes.size();) {
        const qsizetype n = length(static_cast<unsigned char>(codes[at]));
        const bool is = codes.mid(at, n) == first;
        at += n;
        if (!is) continue;
        if (at >= codes.size()) return tokens + 1;
        const QByteArray next = codes.mid(at, length(static_cast<unsigned char>(codes[at])));
        if (!pairs.contains(next)) {
            pairs.append(next);
            ++tokens;
        }
    }
    return tokens;
}

// Takes a probe of each cost into `r` (the least so far stays; with `check`, the check of a
// longer part too), testing `pattern` as the scan would.
void probe(const Connection& c, const Table& t, const TextSearch& ts, const Sample& s, const QString& pattern, bool check, Rates& r) {
    sqlite3* h = c.sqliteHandle();
    const QString copy = id(copyName(ts)), key = id(t.keyColumn()), table = id(t.name);
    const QString keys = QStringLiteral("temp.") + id(ts.name + QStringLiteral("_试"));
    const query::SqlCondition plain = query::contains(id(ts.columns.value(0)), pattern);
    const QString tested = QString(plain.sql).replace(QStringLiteral("like ?"), QStringLiteral("like ?3"));
    const QByteArray like = plain.params.value(0).toString().toUtf8();
    c.exec(QStringLiteral("create temp table if not exists %1 ([ID] integer primary key)").arg(keys));
    SampleQuery empty(h, QStringLiteral("delete from %1").arg(keys));
    // The keys in one statement (each its own would be a transaction of the temporary database).
    SampleQuery add(h, QStringLiteral("insert or ignore into %1 select value from json_each(?1)").arg(keys));
    empty.run({}, [] {});
    const qsizetype every = std::max<qsizetype>(1, s.keys.size() / kProbeKeys);
    QByteArray list("[");
    for (qsizetype i = 0; i < s.keys.size(); i += every) list += QByteArray::number(s.keys[i]) + ',';
    list.back() = ']';
    add.bindText(1, list);
    add.run({}, [] {});
    const qint64 added = s.keys.isEmpty() ? 0 : sqlite3_changes64(h);
    // The run of rows the scan's probe reads, and how many.
    SampleQuery end(h, QStringLiteral("select [ID] from %1 where [ID]>=?1 order by [ID] limit 1 offset %2").arg(copy).arg(kProbeRows));
    const qint64 to = end.key({s.middle}).value_or(std::numeric_limits<qint64>::max());
    SampleQuery count(h, QStringLiteral("select count(*) from %1 where [ID]>=?1 and [ID]<?2").arg(copy));
    const qint64 scanned = count.key({s.middle, to}).value_or(0);
    SampleQuery scan(h, QStringLiteral("select count(*) from %1 where [ID]>=?1 and [ID]<?2 and %2").arg(copy, tested));
    const QString kept = QStringLiteral("temp.") + id(ts.name + QStringLiteral("_试留"));
    c.exec(QStringLiteral("create temp table if not exists %1 ([ID] integer primary key)").arg(kept));
    SampleQuery unkeep(h, QStringLiteral("delete from %1").arg(kept));
    const QString column = id(ts.columns.value(0)), via = indexHolding(t, ts.columns, false);
    SampleQuery keep(h, QStringLiteral("insert into %1 select %2 from %3%4 where %5>'' order by %5 limit %6").arg(kept, key, table, via, column).arg(kProbeRows));
    SampleQuery lookup(h, QStringLiteral("select count(*) from %1%2 where %3 in (select [ID] from %4)").arg(table, narrowestLedByKey(t), key, keys));
    SampleQuery checked(h, QStringLiteral("select count(*) from %1%2 where %3 in (select [ID] from %4) and %5")
                               .arg(table, indexHolding(t, ts.columns, true), key, keys, tested));
    scan.bindText(3, like);
    checked.bindText(3, like);
    const auto timed = [](SampleQuery& q, std::initializer_list<qint64> bound, qint64 rows) {
        QElapsedTimer clock;
        clock.start();
        q.run(bound, [] {});
        return double(clock.nsecsElapsed()) / 1000.0 / double(std::max<qint64>(rows, 1));
    };
    const double lookupUs = timed(lookup, {}, added), scanUs = timed(scan, {s.middle, to}, scanned);
    const double checkUs = check ? timed(checked, {}, added) : 0;
    QElapsedTimer clock;
    clock.start();
    keep.run({}, [] {});
    const qint64 keptRows = sqlite3_changes64(h);
    const double keepUs = double(clock.nsecsElapsed()) / 1000.0 / double(std::max<qint64>(keptRows, 1));
    unkeep.run({}, [] {});
    empty.run({}, [] {});
    if (added == 0 || scanned == 0 || keptRows == 0 || lookup.failed() || scan.failed() || checked.failed() || keep.failed()) return;
    const auto least = [](double& value, int taken, double measured) { value = taken == 0 ? measured : std::min(value, measured); };
    least(r.lookup, r.taken, lookupUs);
    least(r.scan, r.taken, scanUs);
    least(r.keep, r.taken, keepUs);
    ++r.taken;
    if (check) {
        least(r.check, r.checksTaken, checkUs);
        ++r.checksTaken;
    }
}

}  // namespace

// By the costs above for as many rows as the sample says hold the part.
bool scanIsQuicker(const Connection& c, const Table& t, const TextSearch& ts, const QString& text) {
    const Sample s = sampleOf(c, ts);
    if (s.texts.isEmpty()) return false;
    const qsizetype chars = text.toUcs4().size();
    sqlite3* h = c.sqliteHandle();
    Rates r = withRates(h, [&](QHash<QString, Rates>& rates) { return rates.value(ts.name); });
    // Two probes at first, so that no single busy moment decides.
    for (int i = 0; i < 2 && (r.taken < kProbes || (chars > 2 && r.checksTaken < kProbes)); ++i) {
        const bool first = r.taken == 0 || (chars > 2 && r.checksTaken == 0);
        probe(c, t, ts, s, text, chars > 2 && r.checksTaken < kProbes, r);
        withRates(h, [&](QHash<QString, Rates>& rates) { rates.insert(ts.name, r); });
        if (!first) break;
    }
    if (r.taken == 0 || (chars > 2 && r.checksTaken == 0)) return false;
    const QByteArray part = codesOf(text);
    QVector<QByteArray> pairs;
    for (const QString& pair : pairsOf(text)) pairs << codesOf(pair);
    // Rows the index finds (with three characters or more: holding every pair, the part itself
    // checked afterwards), entries of the lists it reads (one character: of every token it
    // begins), rows holding the part. Each row counts for the rows of the copy it stands for.
    double rows = 0, found = 0, entries = 0, holding = 0;
    for (qsizetype i = 0; i < s.texts.size(); ++i) {
        const QByteArray& row = s.texts[i];
        const double w = s.weights[i];
        qsizetype held = 0;
        for (const QByteArray& pair : pairs) held += row.contains(pair) ? 1 : 0;
        const bool holds = row.contains(part);
        rows += w;
        found += (chars > 2 ? held == pairs.size() : holds) ? w : 0;
        entries += w * double(chars == 1 ? (holds ? tokensBeginning(row, part) : 0) : held);
        holding += holds ? w : 0;
    }
    const double viaIndex = found * (chars > 2 ? r.check : r.lookup) + entries * r.lookup * (chars == 1 ? kMerged : kPairRead);
    const double plain = rows * r.scan + holding * r.keep;
    return viaIndex > kIndexShare * plain;
}

void forget(sqlite3* h) {
    const QMutexLocker locked(&ratesLock);
    rates().remove(h);
}

}  // namespace textsearchstore::choice
