// The rows of the large library: titles with several copies and series over about 2,000
// classes, hundreds of publishers, readers of several types and departments, open loans of
// random books and five years of returns. Written straight through SQLite's C interface with
// prepared statements, one transaction per batch, the indexes built once at the end, and a
// large page cache for this connection only; the program's own settings are not touched.
#include <sqlite3.h>

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "BigLibrary.h"
#include "LibraryWords.h"
#include "core/rules/TextRoutines.h"

namespace biglibrary {

namespace {

using namespace words;

// Every SQLite failure in this file ends here: the message SQLite holds for the connection is
// printed and the process aborts, so a partly built library never passes as complete.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "bench data: %s: %s\n", what, sqlite3_errmsg(db));
    std::abort();
}

void exec(sqlite3* db, const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "bench data: %s\n  %s\n", err ? err : "?", qPrintable(sql));
        std::abort();
    }
}

// One prepared insert: values are bound in column order, then run() writes the row.
class Insert {
public:
    // Builds one statement with a ? per column, bracket-quoted so the Chinese column names pass as
    // they are: three columns 分类号, 分类名称, 父号 give "insert into [图书类型] ([分类号],[分类名称],[父号]) values
    // (?,?,?)". Callers must then give exactly one value per column, in this order, before each
    // run().
    Insert(sqlite3* db, const QString& table, const QStringList& columns) : db_(db) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        const QString sql = QStringLiteral("insert into [%1] ([%2]) values (%3)")
                                .arg(table, columns.join(QStringLiteral("],[")), marks.join(QLatin1Char(',')));
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s_, nullptr) != SQLITE_OK) fail(db, "prepare");
    }
    ~Insert() { sqlite3_finalize(s_); }
    // SQLite numbers parameters from 1, hence the pre-increment of i_. A null QString binds SQL
    // NULL, while an empty but non-null one binds empty text. The length is in bytes, two per
    // UTF-16 unit, and SQLITE_TRANSIENT makes SQLite copy the text, so temporaries passed in may
    // die at once.
    Insert& operator<<(const QString& v) {
        if (v.isNull()) sqlite3_bind_null(s_, ++i_);
        else sqlite3_bind_text16(s_, ++i_, v.utf16(), int(v.size() * 2), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& operator<<(qint64 v) {
        sqlite3_bind_int64(s_, ++i_, v);
        return *this;
    }
    // Sends plain ints through the 64-bit overload, so literals such as 0 and 1 in the chains
    // below pick one overload.
    Insert& operator<<(int v) { return *this << qint64(v); }
    // A null QByteArray binds NULL: a reader without a photo gets NULL in Image rather than an
    // empty blob.
    Insert& operator<<(const QByteArray& v) {
        if (v.isNull()) sqlite3_bind_null(s_, ++i_);
        else sqlite3_bind_blob(s_, ++i_, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Anything but SQLITE_DONE aborts. The reset readies the statement for the next row, and
    // zeroing i_ restarts binding at parameter 1; the old bindings stay, but every row binds all
    // columns again.
    void run() {
        if (sqlite3_step(s_) != SQLITE_DONE) fail(db_, "insert");
        sqlite3_reset(s_);
        i_ = 0;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
    int i_ = 0;
};

// Commits every `size` rows, so no transaction grows without bound.
class Batches {
public:
    // The first transaction opens on construction and the last commits on destruction. Inserts
    // declared after a Batches are destroyed first, so their statements are finalized before that
    // last commit.
    Batches(sqlite3* db, int size) : db_(db), size_(size) { exec(db_, QStringLiteral("begin")); }
    ~Batches() { exec(db_, QStringLiteral("commit")); }
    void row() {
        // With size 100000, commits fall after rows 100000, 200000, … and a new transaction opens
        // each time. One object counts the rows of every table written inside its scope.
        if (++n_ % size_ == 0) {
            exec(db_, QStringLiteral("commit"));
            exec(db_, QStringLiteral("begin"));
        }
    }

private:
    sqlite3* db_;
    int size_;
    int n_ = 0;
};

// A fixed seed gives the same draws in the same order on every run, so the titles made from it
// repeat between runs of one size.
class Rng {
public:
    explicit Rng(unsigned seed) : g_(seed) {}
    // Both ends are included and lo must not exceed hi: num(1, 12) yields 1 to 12.
    int num(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g_); }
    double real() { return std::uniform_real_distribution<double>(0, 1)(g_); }
    bool chance(double p) { return real() < p; }
    // The list must not be empty; each entry is equally likely, so a word listed twice (as in the
    // frequency and language lists below) is drawn twice as often.
    const QString& pick(const QStringList& l) { return l[num(0, int(l.size()) - 1)]; }
    double normal(double mean, double sd) { return std::normal_distribution<double>(mean, sd)(g_); }
    std::mt19937& engine() { return g_; }

private:
    std::mt19937 g_;
};

// Draws an index by weight (cumulative weights, binary search).
class Weighted {
public:
    // Stores running totals: weights {1, 3, 2} become {1, 4, 6}.
    explicit Weighted(const std::vector<double>& w) {
        cum_.reserve(w.size());
        double s = 0;
        for (double x : w) cum_.push_back(s += x);
    }
    int draw(Rng& r) const {
        // x is uniform in [0, total). upper_bound finds the first total above x, so with {1, 4, 6}
        // index 0 is drawn for x < 1 (1 in 6), index 1 for 1 ≤ x < 4 (3 in 6) and index 2
        // otherwise. A zero weight repeats the previous total and is never drawn. The list must be
        // non-empty with a positive total.
        const double x = r.real() * cum_.back();
        return int(std::upper_bound(cum_.begin(), cum_.end(), x) - cum_.begin());
    }

private:
    std::vector<double> cum_;
};

// Weights 1/(rank+1)^s over n items, in a random order: a few items popular, most rare.
std::vector<double> zipf(int n, double s, Rng& r) {
    std::vector<double> w(n);
    // With s = 1 and n = 3 the weights are 1, 0.5 and 0.333; the shuffle makes the most popular
    // item a random one rather than always the first.
    for (int i = 0; i < n; ++i) w[i] = 1.0 / std::pow(i + 1.0, s);
    std::shuffle(w.begin(), w.end(), r.engine());
    return w;
}

// Words of titles drawn as real titles use them: weight falling with the rank in the order given, the
// ranked words first, the other words after them in a random order, then a tail of pairs of
// common characters that few titles hold.
class TitleWords {
public:
    // Words enter in rank order, then the shuffled other words, then the shuffled tail. A word
    // seen before keeps its earlier, higher rank, and the list stops at kWords = 5000, so much of
    // the tail may be cut off. With k tail characters the tail holds k × (k − 1) ordered pairs,
    // since a character is never paired with itself.
    explicit TitleWords(Rng& r) {
        QStringList others = otherTitleWords();
        std::shuffle(others.begin(), others.end(), r.engine());
        QStringList tail;
        for (const QString& a : tailChars())
            for (const QString& b : tailChars())
                if (a != b) tail << a + b;
        std::shuffle(tail.begin(), tail.end(), r.engine());
        QSet<QString> seen;
        for (const QStringList* l : std::initializer_list<const QStringList*>{&rankedTitleWords(), &others, &tail})
            for (const QString& w : *l)
                if (!seen.contains(w) && words_.size() < kWords) {
                    seen.insert(w);
                    words_ << w;
                }
        std::vector<double> w(size_t(words_.size()));
        // 1/(rank+q), q = 2.5: the head a little flatter than 1/rank, so that the most common
        // word stays near a tenth of the books with the other places it comes from.
        for (size_t i = 0; i < w.size(); ++i) w[i] = 1.0 / (double(i) + 2.5);
        // Index 0 weighs 1/2.5 = 0.4 and index 1 weighs 1/3.5 ≈ 0.286, so the first word is drawn
        // 1.4 times as often as the second.
        weights_ = Weighted(w);
    }
    const QString& draw(Rng& r) const { return words_[weights_.draw(r)]; }

private:
    static constexpr int kWords = 5000;
    QStringList words_;
    // Weighted has no default constructor, so the member starts with one weight and the
    // constructor body replaces it.
    Weighted weights_{std::vector<double>{1.0}};
};

// Names, places and terms of two to four characters (a person, a county, a plant, a work), such
// as real titles hold beside their common words: drawn from the several thousand characters of
// hanzi(), each level in a random order, a character's weight falling with its place there and
// the second level's characters rarer than the first's. They make the titles hold many distinct
// pairs of characters, as a real library's do.
class Terms {
public:
    // Common characters come first and rare ones after, each group shuffled on its own, so a
    // character's place within its group sets its weight.
    explicit Terms(Rng& r) {
        QStringList common = hanzi().mid(0, kCommonHanzi), rare = hanzi().mid(kCommonHanzi);
        std::shuffle(common.begin(), common.end(), r.engine());
        std::shuffle(rare.begin(), rare.end(), r.engine());
        chars_ = common + rare;
        std::vector<double> w(size_t(chars_.size()));
        // A character at place p of its group weighs 1/(p + 50)^0.2, times 0.6 in the rare group,
        // where p restarts (modulo kCommonHanzi) after the common block. Place 0 weighs 1/50^0.2 ≈
        // 0.457 and place 950, where the group is that long, weighs 1/1000^0.2 ≈ 0.251. The
        // weights fall slowly, so many characters get drawn.
        for (size_t i = 0; i < w.size(); ++i) w[i] = (i < size_t(kCommonHanzi) ? 1.0 : kRareShare) / std::pow(double(i % kCommonHanzi) + kFlat, kSlope);
        weights_ = Weighted(w);
    }
    QString draw(Rng& r) const {
        const double x = r.real();
        // Terms are 2 characters long 40% of the time, 3 characters 40% and 4 characters 20%.
        // Characters are drawn independently, so one may repeat within a term.
        const int n = x < 0.4 ? 2 : x < 0.8 ? 3 : 4;
        QString t;
        for (int i = 0; i < n; ++i) t += chars_[weights_.draw(r)];
        return t;
    }

private:
    static constexpr double kFlat = 50, kSlope = 0.2, kRareShare = 0.6;
    QStringList chars_;
    Weighted weights_{std::vector<double>{1.0}};
};

// ISO dates (yyyy-MM-dd), the form every date column here is written in; "yyyy-MM-dd" text sorts
// the same way as the dates do.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Draws a plain cover-like picture (a pale band and white lines on the background colour) and
// returns it as JPEG bytes at quality 70. The callers make it once and bind the same bytes to
// every row.
QByteArray jpeg(QColor back, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(back);
    QPainter p(&img);
    p.fillRect(4, 4, w - 8, h / 3, QColor(240, 220, 160));
    p.setPen(Qt::white);
    for (int y = h / 2; y < h - 4; y += 6) p.drawLine(6, y, w - 6, y);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 70);
    return bytes;
}

// One title with its copies and volumes, shared by all its copies: each copy becomes a book row
// with these values.
struct Title {
    QString title, author, publisher, place, isbn, published, series, volume, edition;
    int cls = 0;
    int copies = 1;
    qint64 cents = 0;
    int pages = 0;
    int seq = 0;  // 种次号 within the class
    // A relative weight: drawBook picks titles in proportion to it for open loans and returns.
    double popularity = 1;
};

QString chineseName(Rng& r) {
    // A surname and one given character, or two given characters 70% of the time.
    return r.pick(surnames()) + r.pick(givenChars()) + (r.chance(0.7) ? r.pick(givenChars()) : QString());
}

// A pool of authors, some of whom write many books.
struct Authors {
    // names and weights are built from the same n, so index i of one matches index i of the other.
    QStringList names;
    Weighted weights;
    // Weights of exponent 0.9, shuffled, so a few random authors receive many titles and most
    // receive one or none.
    Authors(Rng& r, int n) : names(make(r, n)), weights(zipf(n, 0.9, r)) {}
    static QStringList make(Rng& r, int n) {
        QStringList l;
        l.reserve(n);
        for (int i = 0; i < n; ++i) l << chineseName(r);
        return l;
    }
    const QString& draw(Rng& r) const { return names[weights.draw(r)]; }
};

QString isbnOf(int publisherCode, int codeDigits, int titleNo) {
    // The prefix 9787, the publisher code and the item number always make 12 digits, because the
    // item is padded to 8 − codeDigits digits and taken modulo 10^(8 − codeDigits). With a 3-digit
    // code, title number 123456 becomes item 23456.
    const QString pub = QString::number(publisherCode);
    const QString item = QStringLiteral("%1").arg(titleNo % int(std::pow(10, 8 - codeDigits)), 8 - codeDigits, 10, QLatin1Char('0'));
    const QString digits = QStringLiteral("9787") + pub + item;
    int sum = 0;
    // EAN-13 check digit, with weights 1 and 3 alternating. For publisher 100 and title 1 the
    // digits are 978710000001, the sum is 9+21+8+21+1+0+0+0+0+0+0+3 = 63, and the check is (10 −
    // 3) % 10 = 7, giving 978-7-100-00001-7.
    for (int i = 0; i < 12; ++i) sum += (digits[i].unicode() - '0') * (i % 2 ? 3 : 1);
    return QStringLiteral("978-7-%1-%2-%3").arg(pub, item).arg((10 - sum % 10) % 10);
}

QString subjectOf(const Class& c, Rng& r) {
    // A class named "A、B—C" gives subject A or B: the text before the first — is split at 、. A
    // name with no 、 is used whole up to the —.
    const QString base = c.name.section(QStringLiteral("—"), 0, 0);
    const QStringList parts = base.split(QStringLiteral("、"), Qt::SkipEmptyParts);
    return parts.isEmpty() ? base : parts[r.num(0, int(parts.size()) - 1)];
}

QString literatureTitle(Rng& r) {
    const QString a = r.pick(literatureImages()), n = r.pick(literatureNouns());
    // Each of the ten patterns has a chance of 1 in 10.
    switch (r.num(0, 9)) {
    case 0: return a + QStringLiteral("的") + n;
    case 1: return a + n;
    case 2: return n + QStringLiteral("与") + r.pick(literatureNouns());
    case 3: return a + QStringLiteral("里的") + n;
    case 4: return QStringLiteral("我的") + a;
    case 5: return a;
    case 6: return a + QStringLiteral("三部曲");
    case 7: return a + QStringLiteral("之") + n;
    case 8: return a + QStringLiteral("·") + n;
    default: return QStringLiteral("在") + a + QStringLiteral("的") + n;
    }
}

// A title of the common words and the class's subject.
QString wordsTitle(const Class& c, Rng& r, const QString& author, const TitleWords& words) {
    // Literature classes take the author's text before its first space plus a collection word 8%
    // of the time, a ranked word + 的 + noun in 30% of the rest, and a literary pattern otherwise.
    // A further 8% get a subtitle after ——.
    QString t;
    if (c.kind == 'L') {
        if (r.chance(0.08)) t = author.section(QLatin1Char(' '), 0, 0) + r.pick({QStringLiteral("诗选"), QStringLiteral("散文集"),
                                                                                    QStringLiteral("作品集"), QStringLiteral("小说选")});
        else if (r.chance(0.3)) t = words.draw(r) + QStringLiteral("的") + r.pick(literatureNouns());
        else t = literatureTitle(r);
        if (r.chance(0.08)) t += QStringLiteral("——") + literatureTitle(r);
        return t;
    }
    // In technology classes a technical term replaces the class subject 60% of the time under TP
    // or TN and 25% of the time elsewhere.
    const bool tech = c.kind == 'T' && r.chance(c.number.startsWith(QStringLiteral("TP")) || c.number.startsWith(QStringLiteral("TN")) ? 0.6 : 0.25);
    const QString subject = tech ? r.pick(techTerms()) : subjectOf(c, r);
    // 2% become yearbook-style titles such as a year from 1990 to 2026, a word and 年鉴. They return
    // at once, without a kind suffix or edition note.
    if (r.chance(0.02)) return QStringLiteral("%1年%2%3").arg(r.num(1990, 2026)).arg(words.draw(r), r.pick({QStringLiteral("年鉴"), QStringLiteral("发展报告"), QStringLiteral("统计资料")}));
    if (r.chance(0.2)) t = r.pick(titlePrefixes());
    // One or two words of the ranked vocabulary beside the subject, as real titles combine them.
    const double x = r.real();
    // Here 35% put a word before the subject, 30% put one after it, 10% join two words with 与 and
    // leave out the subject, and 25% keep the subject alone.
    if (x < 0.35) t += words.draw(r) + subject;
    else if (x < 0.65) t += subject + words.draw(r);
    else if (x < 0.75) t += words.draw(r) + QStringLiteral("与") + words.draw(r);
    else t += subject;
    t += r.pick(c.kind == 'T' ? titleKindsTech() : titleKindsSocial());
    if (r.chance(0.01)) t += QStringLiteral("%1问").arg(r.pick({QStringLiteral("100"), QStringLiteral("365"), QStringLiteral("1000")}));
    if (c.kind == 'S' && r.chance(0.06)) t += QStringLiteral("——以") + r.pick(literatureImages()) + QStringLiteral("为例");
    // 20% get an edition note (第2版 to 第8版) in the title itself, apart from the title's 书籍版次
    // column.
    if (r.chance(0.2)) t += QStringLiteral("（第%1版）").arg(r.num(2, 8));
    return t;
}

QString titleFor(const Class& c, Rng& r, const QString& author, const TitleWords& words, const Terms& terms) {
    // 0.2% of titles are a rare word plus a kind and carry no terms, for searches that should
    // match almost nothing.
    if (r.chance(0.002)) return r.pick(rareWords()) + r.pick(titleKindsSocial());
    QString t = wordsTitle(c, r, author, words);
    // A title names someone or something of its own before its words, and many a second after them.
    t = terms.draw(r) + t;
    // Every other title starts with a term, and 60% end with ： and a second term.
    if (r.chance(0.6)) t += QStringLiteral("：") + terms.draw(r);
    return t;
}

int copiesOf(Rng& r, char kind) {
    const double x = r.real();
    // The cut-offs give 1 copy 45% of the time, 2 copies 20%, 3 copies 12%, 4–5 copies 12%, 6–10
    // copies 8% and 11–30 copies 3%. Technology titles add 5 to 20 more 10% of the time.
    int n = x < 0.45 ? 1 : x < 0.65 ? 2 : x < 0.77 ? 3 : x < 0.89 ? r.num(4, 5) : x < 0.97 ? r.num(6, 10) : r.num(11, 30);
    if (kind == 'T' && r.chance(0.1)) n += r.num(5, 20);  // textbooks
    return n;
}

// The titles of the library, copies summing to size().books.
std::vector<Title> makeTitles(Rng& r) {
    // Classes are chosen by their own weight and publishers by a shuffled rank weight of exponent
    // 1, so a few random publishers issue most titles.
    const QVector<Class>& cls = classes();
    std::vector<double> cw;
    for (const Class& c : cls) cw.push_back(c.weight);
    const Weighted pickClass(cw);
    const QVector<Publisher>& pubs = publishers();
    const Weighted pickPub(zipf(int(pubs.size()), 1.0, r));
    std::vector<int> pubCode(pubs.size()), pubDigits(pubs.size());
    // Each publisher gets a 3- to 5-digit code in that length's range (4 digits: 1000 to 9999),
    // which isbnOf pads the item number around.
    for (size_t i = 0; i < pubCode.size(); ++i) {
        pubDigits[i] = r.num(3, 5);
        pubCode[i] = r.num(int(std::pow(10, pubDigits[i] - 1)), int(std::pow(10, pubDigits[i])) - 1);
    }
    // The 150000 authors and the word and term pools draw from r before the first title, so their
    // order in the calls is part of what the seed repeats.
    const Authors authors(r, 150000);
    const TitleWords words(r);
    const Terms terms(r);
    std::vector<int> seqOfClass(cls.size(), 0);
    QStringList series;
    for (int i = 0; i < 2500; ++i)
        series << (r.chance(0.5) ? r.pick(literatureImages()) + QStringLiteral("文库") : r.pick(titlePrefixes()) + r.pick(techTerms()) + QStringLiteral("丛书"));
    const QStringList roles = {QStringLiteral("著"), QStringLiteral("著"), QStringLiteral("编著"), QStringLiteral("主编"), QStringLiteral("编")};
    const QStringList translated = {QStringLiteral("I313"), QStringLiteral("I512"), QStringLiteral("I561"),
                                    QStringLiteral("I565"), QStringLiteral("I712"), QStringLiteral("I1")};

    std::vector<Title> out;
    int books = 0, titleNo = 0;
    // Titles are added until the copies reach size().books exactly; the copy counts are capped
    // below so the last title fills the gap rather than overshooting.
    while (books < size().books) {
        Title t;
        t.cls = pickClass.draw(r);
        const Class& c = cls[t.cls];
        // Prefix match: "I1" also matches any class number starting with I1. In such classes 80%
        // of titles get a foreign author with a translator, and the foreign name is then the one
        // that literature titles quote.
        const bool foreign = std::any_of(translated.begin(), translated.end(), [&](const QString& p) { return c.number.startsWith(p); });
        QString first = authors.draw(r);
        if (foreign && r.chance(0.8)) {
            const QString name = r.pick(foreignNames());
            // Gives text such as "[country] name 著；translator 译", the translator drawn from the
            // same author pool.
            t.author = QStringLiteral("[%1] %2 著；%3 译").arg(r.pick(countries()), name, authors.draw(r));
            first = name;
        } else {
            t.author = first + (r.chance(0.25) ? QStringLiteral("，") + authors.draw(r) : QString()) + QLatin1Char(' ') + r.pick(roles);
        }
        t.title = titleFor(c, r, first, words, terms);
        const int p = pickPub.draw(r);
        t.publisher = pubs[p].name;
        t.place = pubs[p].place;
        t.isbn = isbnOf(pubCode[p], pubDigits[p], ++titleNo);
        // Counts years back from 2026 with an exponential of mean 7 and never earlier than 1980. A
        // draw of 0.5 gives −ln 0.5 × 7 ≈ 4.85, floored to 4, so the year is 2022; 1 − real() is
        // never 0, so the log stays finite.
        const int year = std::max(1980, 2026 - int(std::floor(-std::log(1 - r.real()) * 7)));
        t.published = QStringLiteral("%1-%2").arg(year).arg(r.num(1, 12), 2, 10, QLatin1Char('0'));
        const double base = c.kind == 'L' ? 38 : c.kind == 'T' ? 59 : 48;
        // A per-kind base times a lognormal spread times an age factor that rises from 0.45 in
        // 1980 to 1.0 in 2026, held between 3 and 398 yuan.
        const double yuan = std::clamp(base * std::exp(r.normal(0, 0.35)) * (0.45 + 0.55 * (year - 1980) / 46.0), 3.0, 398.0);
        // Rounds to a tenth of a yuan, then stores cents: 47.26 yuan gives llround(472.6) = 473,
        // which is 4730 cents.
        t.cents = qint64(std::llround(yuan * 10)) * 10;
        t.pages = std::clamp(int(r.normal(c.kind == 'T' ? 420 : 300, 120)), 48, 1200);
        t.edition = QStringLiteral("第%1版").arg(r.chance(0.8) ? 1 : r.num(2, 6));
        // The cap keeps the running total at or below size().books.
        t.copies = std::min(copiesOf(r, c.kind), size().books - books);
        // 种次号 counts titles within each class from 1, so the call numbers below are distinct
        // within a class.
        t.seq = ++seqOfClass[t.cls];
        // Cubing a uniform number skews most titles toward the 0.05 floor, with a few up to 10.05,
        // or 20.05 in literature, where every weight is doubled.
        t.popularity = (c.kind == 'L' ? 2.0 : 1.0) * std::pow(r.real(), 3) * 10 + 0.05;
        if (r.chance(0.08)) t.series = series[r.num(0, int(series.size()) - 1)];
        // A work in several volumes: one title per volume.
        const int volumes = r.chance(0.04) ? r.num(2, 4) : 1;
        // 4% of works have 2 to 4 volumes; the loop stops early when the library is full, so a
        // work may lose its last volumes.
        for (int v = 1; v <= volumes && books < size().books; ++v) {
            Title one = t;
            if (volumes > 1) {
                // Two volumes are 上册 and 下册; three or four are 第n册.
                one.volume = volumes == 2 ? (v == 1 ? QStringLiteral("上册") : QStringLiteral("下册")) : QStringLiteral("第%1册").arg(v);
                one.title += QStringLiteral("（") + one.volume + QStringLiteral("）");
                // Each volume gets a new ISBN, the first one included. The first volume keeps the
                // title's 种次号 and later volumes take new numbers.
                one.isbn = isbnOf(pubCode[p], pubDigits[p], ++titleNo);
                one.seq = v == 1 ? t.seq : ++seqOfClass[t.cls];
            }
            // Copies are capped again per volume, since earlier volumes of the same work may have
            // nearly filled the library.
            one.copies = std::min(t.copies, size().books - books);
            books += one.copies;
            out.push_back(one);
        }
    }
    return out;
}

// limit is how many books a reader of the type may hold at once, and days is the loan period used
// for due dates and overdue days.
struct ReaderType {
    const char* name;
    double share;
    int limit, days;
};
// The shares add up to 1.00. At these shares a reader holds about 11.7 books' limit on average,
// well above the five open loans per reader the sizes call for.
const ReaderType kReaderTypes[] = {
    {"学生", 0.80, 10, 30}, {"研究生", 0.08, 15, 60}, {"教师", 0.07, 30, 90}, {"职工", 0.04, 10, 30}, {"校外读者", 0.01, 3, 30},
};

struct Reader {
    QString number;
    int type = 0;
    int loans = 0;  // open loans
    int total = 0;  // 借阅次数
};

QDate loanDay(Rng& r, const QDate& from, const QDate& to) {
    // School terms lend most; the holidays of winter and summer and the weekends lend little.
    static const double month[] = {0.6, 0.3, 1.0, 1.0, 1.0, 0.9, 0.4, 0.3, 1.0, 1.0, 1.0, 0.9};
    // Rejection sampling: a uniform day in [from, to] is kept with probability month weight × 0.3
    // on weekends. A February Saturday is kept 0.3 × 0.3 = 9% of the time. Every weight is above
    // zero, so the loop ends; from must not be after to.
    const int span = int(from.daysTo(to));
    for (;;) {
        const QDate d = from.addDays(r.num(0, span));
        const double w = month[d.month() - 1] * (d.dayOfWeek() >= 6 ? 0.3 : 1.0);
        if (r.real() < w) return d;
    }
}

// Periodical issues: titles of a head word (now and then two, or a word of the titles) and a
// kind, 30 to 100 issues each, of classes and publishers of the books.
void fillPeriodicals(sqlite3* db, Rng& r, const TitleWords& words) {
    // n counts issues across all titles, and the inner loop also stops at the total, so the last
    // title may have fewer than 30 issues.
    Batches tx(db, 100000);
    Insert ins(db, QStringLiteral("期刊资料"),
               QStringLiteral("期刊编号 期刊名称 拼音 标准ISSN 主编信息 期刊价格 中图分类 分类名称 出版社名 出版地点 期刊刊次 总刊次数 "
                              "期刊刊期 所属语种 期刊开本 期刊页数 存放位置 统一刊号 馆藏总量 馆内剩余 在馆状态 借出次数 入库时间 备注信息")
                   .split(QLatin1Char(' ')));
    const QStringList frequencies = QStringLiteral("月刊 月刊 月刊 半月刊 周刊 双月刊 季刊").split(QLatin1Char(' '));
    const QStringList shelves = QStringLiteral("期刊阅览室 过刊库 一楼 二楼 三楼").split(QLatin1Char(' '));
    const QVector<Class>& cls = classes();
    const QVector<Publisher>& pubs = publishers();
    const QDate start(2005, 1, 1);
    for (int n = 0; n < size().periodicals;) {
        const double x = r.real();
        // 20% of names start with a ranked title word instead of a head word, and 20% add a second
        // head word before the tail.
        const QString name = (x < 0.2 ? words.draw(r) : r.pick(periodicalHeads())) + (x > 0.8 ? r.pick(periodicalHeads()) : QString()) +
                             r.pick(periodicalTails());
        const Class& c = cls[r.num(0, int(cls.size()) - 1)];
        const Publisher& p = pubs[r.num(0, int(pubs.size()) - 1)];
        const QString issn = QStringLiteral("%1-%2").arg(r.num(1000, 2999)).arg(r.num(1000, 9999));
        const QString frequency = r.pick(frequencies);
        const qint64 cents = r.num(3, 60) * 50;
        const int firstYear = r.num(2005, 2020);
        // Issue k of a title falls in year firstYear + k/12, issue k%12 + 1: k = 13 gives the
        // second issue of the following year.
        for (int k = 0, issues = r.num(30, 100); k < issues && n < size().periodicals; ++k, ++n) {
            const int copies = r.num(1, 3);
            // 10% of issues have 1 up to all of their copies out; 馆内剩余 is copies − out, and the
            // status is 借出 whenever any copy is out.
            const int out = r.chance(0.1) ? r.num(1, copies) : 0;
            ins << QStringLiteral("QK%1").arg(n + 1, 7, 10, QLatin1Char('0')) << name << PinyinInitials(name) << issn
                << r.pick(periodicalHeads()) + QStringLiteral("编辑部") << cents << c.number << c.name << p.name << p.place
                << QStringLiteral("%1年第%2期").arg(firstYear + k / 12).arg(k % 12 + 1) << QStringLiteral("总第%1期").arg(100 + k) << frequency
                << QStringLiteral("中文") << QStringLiteral("16开") << QString::number(r.num(48, 160)) << r.pick(shelves)
                << QStringLiteral("CN11-%1/%2").arg(r.num(1000, 9999)).arg(c.number.left(1)) << copies << copies - out
                << (out > 0 ? QStringLiteral("借出") : QStringLiteral("在馆")) << r.num(0, 40)
                << day(start.addDays(r.num(0, 7000))) << (r.chance(0.15) ? QStringLiteral("合订本") : QString());
            ins.run();
            tx.row();
        }
    }
}

void fillClasses(sqlite3* db) {
    // The class table is small, so everything here commits as one transaction when tx is
    // destroyed.
    Batches tx(db, 100000);
    QHash<QString, qint64> idOf;
    sqlite3_stmt* q = nullptr;
    // The top-level classes (父号 = 0) are already in the file, keyed by their 分类号, so new classes
    // can be hung under them.
    sqlite3_prepare_v2(db, "select [ID],[分类号] from [图书类型] where [父号]=0", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW)
        idOf.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 1))), sqlite3_column_int64(q, 0));
    sqlite3_finalize(q);
    Insert ins(db, QStringLiteral("图书类型"), {QStringLiteral("分类号"), QStringLiteral("分类名称"), QStringLiteral("父号")});
    for (const Class& c : classes()) {
        // A number without '-' hangs under its first letter's top-level class (TP312 under T). A
        // number with '-' hangs under the part before it (TP312-43 under TP312), which must have
        // been inserted earlier in classes(). A number not found maps to 0.
        const QString base = c.number.section(QLatin1Char('-'), 0, 0);
        const qint64 parent = base == c.number ? idOf.value(c.number.left(1)) : idOf.value(base);
        ins << c.number << c.name << parent;
        ins.run();
        // Records the new row's ID so that later dashed numbers based on this class find their
        // parent.
        idOf.insert(c.number, sqlite3_last_insert_rowid(db));
    }
}

}  // namespace

// Journal off, no syncing, a page cache of about 1,000,000 KiB (a negative size counts KiB),
// temporary data in memory and an exclusive lock apply to this connection. They trade crash safety
// for speed while the file is built.
void fillLibrary(const QString& dbPath) {
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.toUtf8().constData(), &db) != SQLITE_OK) fail(db, "open");
    for (const char* p : {"pragma journal_mode=off", "pragma synchronous=off", "pragma cache_size=-1000000",
                          "pragma temp_store=memory", "pragma locking_mode=exclusive"})
        exec(db, QString::fromLatin1(p));
    // The indexes are built once over the finished tables (a sort each) instead of row by row.
    const QStringList tables = {QStringLiteral("书籍资料"), QStringLiteral("读者资料"), QStringLiteral("书籍借阅清单"),
                                QStringLiteral("书籍归还清单"), QStringLiteral("读者预定"), QStringLiteral("图书类型"),
                                QStringLiteral("期刊资料")};
    QStringList indexes;
    {
        sqlite3_stmt* q = nullptr;
        // Only indexes with SQL text can be dropped and rebuilt; the automatic ones behind UNIQUE
        // and PRIMARY KEY have none and stay. The table names are compared without regard to case.
        sqlite3_prepare_v2(db, "select name, sql, tbl_name from sqlite_master where type='index' and sql is not null", -1, &q, nullptr);
        QStringList names;
        while (sqlite3_step(q) == SQLITE_ROW) {
            const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
            if (!tables.contains(table, Qt::CaseInsensitive)) continue;
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
            indexes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
        }
        sqlite3_finalize(q);
        for (const QString& n : names) exec(db, QStringLiteral("drop index [%1]").arg(n));
    }
    // The triggers that keep a marked row's mark through INSERT OR REPLACE look each new row up
    // by its number: without the indexes that is a scan of the table per row. No row is marked
    // while the library is made, so they are set aside and made again with the indexes.
    QStringList markTriggers;
    {
        sqlite3_stmt* q = nullptr;
        // The CREATE TRIGGER texts are kept so they can be run again unchanged after the indexes
        // are rebuilt.
        sqlite3_prepare_v2(db, "select name, sql from sqlite_master where type='trigger' and (name like '%选中_bi' or name like '%选中_ai')",
                           -1, &q, nullptr);
        QStringList names;
        while (sqlite3_step(q) == SQLITE_ROW) {
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
            markTriggers << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
        }
        sqlite3_finalize(q);
        for (const QString& n : names) exec(db, QStringLiteral("drop trigger [%1]").arg(n));
    }

    // The seed fixes the titles. Later draws can also depend on the current date, through the date
    // spans given to num().
    Rng r(20261214);
    const QDate today = QDate::currentDate();
    std::fprintf(stderr, "bench data: titles\n");
    const std::vector<Title> titles = makeTitles(r);
    // Book index i (ID i + 1) maps to its title, with a title's copies next to each other. Copies
    // 2, 1 and 3 give titleOf {0,0,1,2,2,2} and firstCopy {0,2,3}.
    std::vector<int> titleOf;  // book ID - 1 -> title
    std::vector<int> firstCopy(titles.size());
    titleOf.reserve(size().books);
    for (size_t t = 0; t < titles.size(); ++t) {
        firstCopy[t] = int(titleOf.size());
        for (int k = 0; k < titles[t].copies; ++k) titleOf.push_back(int(t));
    }
    std::vector<double> tw;
    for (const Title& t : titles) tw.push_back(t.popularity);
    const Weighted pickTitle(tw);
    // A title is drawn by popularity, then one of its copies uniformly, so the loans of a popular
    // title spread over its copies.
    auto drawBook = [&] {
        const int t = pickTitle.draw(r);
        return firstCopy[t] + r.num(0, titles[t].copies - 1);
    };

    // Readers, with how active each is.
    std::vector<Reader> readers(size().readers);
    // Types are drawn by share, so about 80% of readers are 学生.
    std::vector<double> typeShares;
    for (const ReaderType& t : kReaderTypes) typeShares.push_back(t.share);
    const Weighted pickType(typeShares);
    for (int i = 0; i < size().readers; ++i) {
        readers[i].number = QStringLiteral("R%1").arg(i + 1, 7, 10, QLatin1Char('0'));
        readers[i].type = pickType.draw(r);
    }
    // How much each reader borrows: most a few books a term, some a book a week.
    std::vector<double> activity(size().readers);
    // Lognormal activity: a reader at exp(2) ≈ 7.4 is drawn 7.4 times as often as one at exp(0) =
    // 1.
    for (double& a : activity) a = std::exp(r.normal(0, 1.0));
    const Weighted pickReader(activity);

    // Open loans: distinct random books, each reader within the limit of the type.
    struct Loan {
        // book and reader are 0-based indexes into the vectors above; the rows written store book
        // + 1 and the reader's number.
        int book, reader;
        QDate lent;
    };
    std::vector<Loan> loans;
    loans.reserve(size().loans);
    std::vector<char> lent(size().books, 0);
    std::vector<int> lendings(size().books, 0);
    while (int(loans.size()) < size().loans) {
        int b = drawBook();
        // Up to 20 draws by popularity look for a copy not yet lent, then uniform draws take any
        // free book. This ends because the open loans are fewer than the books.
        for (int tries = 0; lent[b] && tries < 20; ++tries) b = drawBook();
        while (lent[b]) b = r.num(0, size().books - 1);
        // A reader at the type's limit is replaced by a uniform one; this ends while there is room
        // left under the limits.
        int rd = pickReader.draw(r);
        while (readers[rd].loans >= kReaderTypes[readers[rd].type].limit) rd = r.num(0, size().readers - 1);
        lent[b] = 1;
        ++lendings[b];
        ++readers[rd].loans;
        ++readers[rd].total;
        // The loan age is exponential with mean 35 days, capped at 200. A draw of 0.5 gives 24.26
        // days, so the book was lent 24 days ago.
        loans.push_back({b, rd, today.addDays(-int(std::min(200.0, -std::log(1 - r.real()) * 35)))});
    }

    std::fprintf(stderr, "bench data: %d books\n", size().books);
    {
        Batches tx(db, 100000);
        Insert ins(db, QStringLiteral("书籍资料"),
                   QStringLiteral("书籍编号 书籍名称 拼音 标准ISBN 作者信息 出版社名 出版地点 出版日期 书籍价格 书籍页码 书籍开本 书籍版次 "
                                  "印刷版面 所属语种 所属丛书 配送物品 中图分类 分类名称 种次号 索书号 当前本数 密级 存放位置 馆藏地 "
                                  "藏书总量 馆内剩余 在馆状态 入库时间 借出次数 选中 内容简介 备注信息 图片 bookimage 收藏次数 类型 年龄 书籍流水")
                       .split(QLatin1Char(' ')));
        // Returns are drawn first so that each book's 借出次数 counts them.
        const QByteArray cover = jpeg(QColor(180, 40, 40), 48, 64);
        // A word listed several times is drawn more often: 16开 and 32开 each come 2 times in 6.
        const QStringList sizes = QStringLiteral("16开 32开 大32开 16开 32开 64开").split(QLatin1Char(' '));
        const QStringList languages = QStringLiteral("中文 中文 中文 中文 中文 中文 英文 日文").split(QLatin1Char(' '));
        const QStringList extras = QStringLiteral("无 无 无 无 光盘1张 附册1本").split(QLatin1Char(' '));
        const QStringList levels = QStringLiteral("公开 公开 公开 内部").split(QLatin1Char(' '));
        const QStringList shelves = QStringLiteral("一楼 二楼 三楼 四楼").split(QLatin1Char(' '));
        const QStringList locations = QStringLiteral("总馆 总馆 总馆 分馆 阅览室").split(QLatin1Char(' '));
        const QStringList notes = QStringLiteral("捐赠图书 采购入库 馆际交换 复本 破损已修补 教师推荐书目 新书通报 年度采购计划").split(QLatin1Char(' '));
        const QStringList printings = QStringLiteral("第1次印刷 第1次印刷 第2次印刷 第3次印刷 第5次印刷").split(QLatin1Char(' '));
        const QDate firstDay(2005, 1, 4);
        // 入库时间 rises with the book number, from 2005-01-04 to three days ago. qint64 keeps i ×
        // span from overflowing an int: 3,000,000 books times about 7,000 days is about 2.1 ×
        // 10^10.
        const int span = int(firstDay.daysTo(today.addDays(-3)));
        // The returns' lendings are counted here already (drawn with the same popularity).
        std::vector<int> returnBook(size().returns), returnReader(size().returns);
        // The returns' books and readers are drawn now so that each book's 借出次数 and each reader's
        // 借阅次数 count returns as well as open loans when the rows are written.
        for (int i = 0; i < size().returns; ++i) {
            returnBook[i] = drawBook();
            returnReader[i] = pickReader.draw(r);
            ++lendings[returnBook[i]];
            ++readers[returnReader[i]].total;
        }
        for (int i = 0; i < size().books; ++i) {
            const Title& t = titles[titleOf[i]];
            const Class& c = classes()[t.cls];
            // Other tables refer to this book by i + 1, the same number as here.
            const QString number = QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0'));
            // The call number is class/种次号, such as TP312/17.
            const QString callNo = c.number + QLatin1Char('/') + QString::number(t.seq);
            const QString summaryStart = r.pick(summaryPhrases());
            QString summary;
            // Phrases are added until the text reaches want UTF-16 units, then it is cut to want −
            // 1 and ends with 。, so it is exactly want units long: want 80 keeps 79 and adds 。.
            const int want = r.num(80, 320);
            while (summary.size() < want) {
                summary += r.pick(summaryPhrases()) + r.pick(summaryWords()) + QStringLiteral("的") + r.pick(summaryWords());
                summary += r.chance(0.6) ? QStringLiteral("，") : QStringLiteral("。");
            }
            summary.truncate(want - 1);
            summary += QStringLiteral("。");
            ins << number << t.title << PinyinInitials(t.title) << t.isbn << t.author << t.publisher << t.place << t.published
                << t.cents << QString::number(t.pages) << (c.kind == 'T' ? QStringLiteral("16开") : r.pick(sizes)) << t.edition
                << r.pick(printings) << (c.number.startsWith(QStringLiteral("H31")) ? QStringLiteral("英文") : r.pick(languages))
                << t.series << r.pick(extras) << c.number << c.name << QString::number(t.seq) << callNo
                << (t.volume.isEmpty() ? QStringLiteral("1") : t.volume) << r.pick(levels)
                << r.pick(shelves) + QStringLiteral("%1区%2架").arg(QChar('A' + r.num(0, 5))).arg(r.num(1, 40)) << r.pick(locations)
                << 1 << (lent[i] ? 0 : 1) << (lent[i] ? QStringLiteral("借出") : QStringLiteral("在馆"))
                << day(firstDay.addDays(qint64(i) * span / size().books)) << lendings[i] << 0 << summary
                << r.pick(notes) + (r.chance(0.3) ? QStringLiteral("，") + summaryStart : QString()) << number + QStringLiteral(".jpg")
                << cover << r.num(0, 20) << r.pick(summaryWords()) << QStringLiteral("%1-%2岁").arg(r.num(3, 12)).arg(r.num(13, 99))
                << QStringLiteral("LS%1").arg(i + 1, 9, 10, QLatin1Char('0'));
            ins.run();
            tx.row();
            if ((i + 1) % 250000 == 0) std::fprintf(stderr, "bench data: %d books\n", i + 1);
        }

        std::fprintf(stderr, "bench data: %d returns\n", size().returns);
        Insert ret(db, QStringLiteral("书籍归还清单"),
                   QStringLiteral("读者索引 书籍索引 借阅日期 归还日期 借出天数 租金金额 超期天数 罚款金额 操作员").split(QLatin1Char(' ')));
        const QStringList operators = {QStringLiteral("admin"), QStringLiteral("王老师"), QStringLiteral("李老师"), QStringLiteral("张老师")};
        const QDate first(today.year() - 5, 1, 1);
        std::vector<std::pair<QDate, int>> order(size().returns);
        // Lending days are spread over five years up to two days ago with term and weekday
        // weights, then sorted so returns are written in date order.
        for (int i = 0; i < size().returns; ++i) order[i] = {loanDay(r, first, today.addDays(-2)), i};
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [lentOn, i] : order) {
            const ReaderType& type = kReaderTypes[readers[returnReader[i]].type];
            // The loan length is lognormal with median e^2.7 ≈ 15 days, held between 1 and 120
            // days; a return that would fall today or later is moved to yesterday, and days is
            // recomputed from the dates.
            int days = std::clamp(int(std::exp(r.normal(2.7, 0.7))), 1, 120);
            const QDate back = std::min(lentOn.addDays(days), today.addDays(-1));
            days = int(lentOn.daysTo(back));
            // Overdue days count past the type's loan period: a 学生 (30 days) who kept a book 45
            // days is 15 days over. 超期天数 then reads "15" and the fine is 150; otherwise it reads
            // 未超期 and the fine is 0.
            const int overdue = days - type.days;
            ret << readers[returnReader[i]].number << qint64(returnBook[i] + 1) << day(lentOn) << day(back) << days
                << qint64(r.chance(0.08) ? r.num(1, 4) * 50 : 0) << (overdue > 0 ? QString::number(overdue) : QStringLiteral("未超期"))
                << qint64(overdue > 0 ? overdue * 10 : 0) << operators[r.num(0, int(operators.size()) - 1)];
            ret.run();
            tx.row();
        }

        std::fprintf(stderr, "bench data: %d open loans, %d readers\n", size().loans, size().readers);
        Insert loan(db, QStringLiteral("书籍借阅清单"),
                    QStringLiteral("读者索引 书籍索引 借阅日期 应还日期 操作员 允许续借 已经续借").split(QLatin1Char(' ')));
        // Open loans are written in order of their lending day. Each due date is the lending day
        // plus the reader type's loan period.
        std::sort(loans.begin(), loans.end(), [](const Loan& a, const Loan& b) { return a.lent < b.lent; });
        for (const Loan& l : loans) {
            const ReaderType& type = kReaderTypes[readers[l.reader].type];
            // 允许续借 is always 1 and 已经续借 is 1 for 15% of loans.
            loan << readers[l.reader].number << qint64(l.book + 1) << day(l.lent) << day(l.lent.addDays(type.days))
                 << operators[r.num(0, int(operators.size()) - 1)] << 1 << (r.chance(0.15) ? 1 : 0);
            loan.run();
            tx.row();
        }

        Insert rd(db, QStringLiteral("读者资料"),
                  QStringLiteral("读者编号 读者姓名 拼音 读者类型 读者性别 单位部门 押金金额 出生日期 办证日期 无限制 截止日期 联系电话 "
                                 "电子邮件 联系地址 读者状态 身份证号 Image 借阅次数")
                      .split(QLatin1Char(' ')));
        const QByteArray photo = jpeg(QColor(60, 90, 160), 90, 120);
        for (const Reader& x : readers) {
            const ReaderType& type = kReaderTypes[x.type];
            const QString name = chineseName(r);
            // Types 0 and 1 (学生 and 研究生) count as students: they enrolled within the last seven
            // years, were born 18 to 22 years before enrolling, pay a deposit of 10000, and their
            // cards end on 1 July after 4 years (3 years for 研究生).
            const bool student = x.type <= 1;
            const int entry = student ? today.year() - r.num(0, 7) : r.num(1995, today.year());
            const QDate joined(entry, 9, r.num(1, 15));
            // Days of birth go up to 28 only, so every month gives a valid date.
            const QDate born(student ? entry - 18 - r.num(0, 4) : entry - 25 - r.num(0, 15), r.num(1, 12), r.num(1, 28));
            const QString dept = x.type == 4 ? QStringLiteral("校外")
                                 : student   ? r.pick(colleges()) + QStringLiteral("%1级").arg(entry)
                                             : r.pick(colleges());
            // Gives 18 characters: six digits, the birth date as yyyyMMdd and four zero-padded
            // digits.
            const QString id = QStringLiteral("%1%2%3").arg(r.num(110000, 659000)).arg(born.toString(QStringLiteral("yyyyMMdd"))).arg(r.num(0, 9999), 4, 10, QLatin1Char('0'));
            // The null QString for 电子邮件 and the null QByteArray for readers without a photo (70%
            // of them) are written as NULL. 借阅次数 counts open loans and returns together.
            rd << x.number << name << PinyinInitials(name) << QString::fromUtf8(type.name)
               << (r.chance(0.5) ? QStringLiteral("男") : QStringLiteral("女")) << dept << qint64(student ? 10000 : 0) << day(born)
               << day(joined) << QStringLiteral("否") << day(student ? QDate(entry + (x.type == 1 ? 3 : 4), 7, 1) : QDate(2030, 12, 31))
               << QStringLiteral("1%1%2").arg(r.num(30, 89)).arg(r.num(10000000, 99999999)) << QString()
               << publishers()[r.num(0, int(publishers().size()) - 1)].place + QStringLiteral("市") + r.pick(summaryWords()) + QStringLiteral("路%1号").arg(r.num(1, 999))
               << QStringLiteral("正常") << id << (r.chance(0.3) ? photo : QByteArray()) << x.total;
            rd.run();
            tx.row();
        }

        // Reservations still running (the web front end writes them), mostly of lent books.
        Insert res(db, QStringLiteral("读者预定"), {QStringLiteral("读者编号"), QStringLiteral("书籍索引"), QStringLiteral("预定日期"), QStringLiteral("终止日期")});
        for (int i = 0; i < 2000; ++i) {
            // Each reservation is for a book now on loan, taken from a random open loan; its
            // reader is drawn uniformly and unrelated to the borrower. The end lies about ten
            // years ahead, so the reservation stays running.
            const Loan& l = loans[r.num(0, size().loans - 1)];
            res << readers[r.num(0, size().readers - 1)].number << qint64(l.book + 1) << day(today.addDays(-r.num(0, 20)))
                << day(today.addDays(r.num(1, 30) + 3650));
            res.run();
        }
    }
    std::fprintf(stderr, "bench data: %d periodical issues\n", size().periodicals);
    // A new TitleWords draws from r after the books, so periodical names use a different word
    // order than the book titles.
    fillPeriodicals(db, r, TitleWords(r));
    // Classes are added after the books; fillClasses opens its own transaction, since the block
    // above has already committed.
    fillClasses(db);
    {
        Insert types(db, QStringLiteral("读者类型"),
                     QStringLiteral("类型名称 书籍借出册数 书籍借出天数 书籍续借次数 书籍续借天数 书籍每日租金 书籍超期罚款 杂志借出册数 "
                                    "杂志借出天数 期刊续借次数 期刊续借天数 期刊每日租金 期刊超期罚款 无限制")
                         .split(QLatin1Char(' ')));
        for (const ReaderType& t : kReaderTypes) {
            // The renewal days equal the loan period. Periodicals allow half the book limit with
            // integer division, so 校外读者 (limit 3) may hold 1 issue.
            types << QString::fromUtf8(t.name) << t.limit << t.days << 1 << t.days << 0 << 10 << t.limit / 2 << 15 << 1 << 15 << 0
                  << 10 << QStringLiteral("否");
            types.run();
        }
    }
    std::fprintf(stderr, "bench data: %d indexes\n", int(indexes.size()));
    // Each index is built once over full tables. The triggers are restored after this, so their
    // lookups by number use the indexes.
    for (const QString& sql : indexes) exec(db, sql);
    for (const QString& sql : markTriggers) exec(db, sql);
    // WAL mode is recorded in the database file, so the program opens the library in WAL mode.
    exec(db, QStringLiteral("pragma journal_mode=wal"));
    sqlite3_close(db);
}

}  // namespace biglibrary
