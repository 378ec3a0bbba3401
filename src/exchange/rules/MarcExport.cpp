/*
 * Exports the catalogue's books as CNMARC records, one per line ended by CR LF, and sums up what
 * could not be written whole. exportBooks reads rows either one per copy or one per title and
 * turns each row into a map of column names to text. It hands that map to record, which fills one
 * reused TMarc from kFields, blanks control characters, shortens fields past a directory entry's
 * limit and gathers characters GBK lacks. Each record's losses land in the Outcome's Named lists,
 * and outcomeText turns the Outcome into the closing message.
 */
#include "exchange/rules/MarcExport.h"

#include <QIODevice>
#include <QFileDevice>

#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/Marc.h"
#include "exchange/rules/ProgressPace.h"
#include "exchange/storage/MarcExportStore.h"
#include "shell/IoErrors.h"

namespace marcexport {

namespace {

const QString kLeader = QStringLiteral("00423nam0 2200229   450 ");
const QString kId = QStringLiteral("001");
const QString kCopies = QStringLiteral("册数");
constexpr qsizetype kFieldMax = 9999;  // a directory entry's four digits, the field end included
constexpr int kNamed = 20;             // records named in the closing message, of each kind

struct Sub {
    char code;
    const char* column;  // nullptr: the subfield stays empty
};
struct FieldSpec {
    const char* tag;
    std::initializer_list<Sub> subfields;
};

// The fields in the order they are added; Rebuild puts tags and codes in order.
const FieldSpec kFields[] = {
    {"010", {{'a', "标准ISBN"}, {'b', "印刷版面"}, {'d', "书籍价格"}}},
    {"200", {{'a', "书籍名称"}, {'d', nullptr}, {'e', nullptr}, {'f', "作者信息"}, {'g', nullptr}, {'h', "当前本数"}, {'i', nullptr}}},
    {"205", {{'a', "书籍版次"}}},
    {"210", {{'c', "出版社名"}, {'a', "出版地点"}, {'d', "出版日期"}}},
    {"215", {{'a', "书籍页码"}, {'d', "书籍开本"}, {'c', nullptr}, {'e', nullptr}}},
    {"225", {{'a', nullptr}}},
    {"300", {{'a', nullptr}}},
    {"303", {{'a', nullptr}}},
    {"304", {{'a', nullptr}}},
    {"305", {{'a', nullptr}}},
    {"306", {{'a', nullptr}}},
    {"314", {{'a', nullptr}}},
    {"330", {{'a', "内容简介"}}},
    {"510", {{'a', nullptr}}},
    {"517", {{'a', nullptr}}},
    {"606", {{'a', "分类名称"}}},
    {"690", {{'a', "中图分类"}}},
    {"701", {{'a', nullptr}}},
    {"702", {{'a', nullptr}}},
    {"711", {{'a', nullptr}}},
    {"712", {{'a', nullptr}}},
    {"905", {{'b', "书籍编号"}, {'d', "中图分类"}, {'e', "种次号"}, {'f', "册数"}}},
};

// The bytes a data field takes: indicators, each subfield with its mark and code, the end.
qsizetype fieldBytes(const TField& f) {
    // 3 counts the two indicators and the field end, and each subfield adds its mark byte.
    // Example: one subfield "a" holding two hanzi takes 3 + 1 + 1 + 4 = 9 bytes.
    qsizetype n = 3;
    for (const TSubField& s : f.SubFields) n += 1 + gbk::encodedLength(s.Code) + gbk::encodedLength(s.Value);
    return n;
}

// Shortens the longest values of a field until it fits a directory entry; true when it cut.
bool fit(TField& f) {
    bool cut = false;
    // Each pass cuts only the longest value (the first of equal ones, measured in UTF-16 units),
    // then measures the field again. So an excess larger than that value can hold moves on to the
    // next longest value in a later pass.
    for (qsizetype over = fieldBytes(f) - kFieldMax; over > 0; over = fieldBytes(f) - kFieldMax) {
        TSubField* longest = &f.SubFields.front();
        for (TSubField& s : f.SubFields)
            if (s.Value.size() > longest->Value.size()) longest = &s;
        QString& v = longest->Value;
        // Whole characters off the end, surrogate pairs kept together.
        qsizetype drop = 0;
        qsizetype end = v.size();
        // Drops at least `over` bytes, and one more when the last character dropped takes two
        // bytes: with over = 5 and hanzi at the end, three hanzi go, 6 bytes.
        while (drop < over && end > 0) {
            const qsizetype step = end >= 2 && v[end - 1].isLowSurrogate() && v[end - 2].isHighSurrogate() ? 2 : 1;
            drop += gbk::encodedLength(QStringView(v).sliced(end - step, step));
            end -= step;
        }
        v.truncate(end);
        cut = true;
    }
    return cut;
}

// Characters for the closing message, each in quotes; one that shows nothing (a control or
// format character, a combining mark alone) as its code point.
QString shownCharacters(const QString& characters) {
    QStringList shown;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // A high surrogate with a unit after it is read as a pair, and the loop then skips that
        // second unit.
        const bool pair = characters[i].isHighSurrogate() && i + 1 < characters.size();
        const char32_t cp = pair ? QChar::surrogateToUcs4(characters[i], characters[i + 1]) : characters[i].unicode();
        const QChar::Category c = QChar::category(cp);
        // Example: a tab shows as "U+0009" and a zero-width space as "U+200B"; a printable hanzi
        // shows as itself in quotes.
        const bool visible = QChar::isPrint(cp) && c != QChar::Mark_NonSpacing && c != QChar::Mark_Enclosing && c != QChar::Separator_Space;
        shown << (visible ? QStringLiteral("“%1”").arg(characters.mid(i, pair ? 2 : 1))
                          : QStringLiteral("U+%1").arg(uint(cp), 4, 16, QLatin1Char('0')).toUpper());
        i += pair ? 1 : 0;
    }
    return shown.join(QStringLiteral("、"));
}

}  // namespace

QString clean(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Works per UTF-16 unit: every control character and DEL becomes one blank, surrogates
        // pass through, and CR LF together becomes a single blank, so "a\r\nb" turns into "a b".
        if (ch.unicode() >= 0x20 && ch.unicode() != 0x7F) {
            out += ch;
        } else {
            out += QLatin1Char(' ');
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;  // CR LF: one blank
        }
    }
    return out;
}

QByteArray record(TMarc& m, const Values& values, Losses* losses) {
    // The leader and the ID are set before NewRecord, and the ID's own characters are checked for
    // GBK like the subfield values.
    m.setLDR(kLeader);
    m.setMarcID(clean(values.value(kId)));
    m.NewRecord(mcCNMarc);
    Losses lost;
    gbk::collectLacking(lost.lacking, m.MarcID());
    for (const FieldSpec& field : kFields) {
        // Every field of kFields is added, even when all its subfields are empty.
        TField& f = m.AddField(QString::fromLatin1(field.tag), ' ', ' ');
        for (const Sub& s : field.subfields)
            m.AddSubField(QString(QLatin1Char(s.code)), s.column ? clean(values.value(QString::fromUtf8(s.column))) : QString());
        // Fitting comes before collecting, so characters that were cut off are not reported as
        // lacking.
        if (fit(f)) lost.cutFields << f.Tag;
        for (const TSubField& s : f.SubFields) gbk::collectLacking(lost.lacking, s.Value);
    }
    m.Rebuild(true, true);
    // The caller's Losses are replaced whole, and only when a pointer is given.
    if (losses) *losses = std::move(lost);
    return m.MarcBytes();
}

Outcome exportBooks(const Connection& c, Mode mode, QIODevice& out, const Progress& progress) {
    Outcome o;
    TMarc m;
    int done = 0;
    // One TMarc serves every row; id reads MarcID only after record has set it for this row. An
    // empty result counts the record as left out.
    auto write = [&](const Values& v) {
        Losses lost;
        const QByteArray bytes = record(m, v, &lost);
        const auto id = [&m] { return QStringLiteral("书籍编号【%1】").arg(m.MarcID()); };
        if (bytes.isEmpty()) {
            o.leftOut.add(id());
            return;
        }
        // A failed write throws DbError, which the catch below turns into o.error. That ends the
        // export, keeping the records counted so far.
        if (out.write(bytes + "\r\n") < 0) {
            const auto* file = qobject_cast<const QFileDevice*>(&out);
            throw DbError(QStringLiteral("文件不能写入：%1")
                              .arg(ioerrors::fileText(file ? file->error() : QFileDevice::WriteError, out.errorString())));
        }
        ++o.records;
        if (!lost.cutFields.isEmpty()) o.cut.add(id() + QStringLiteral("：字段") + lost.cutFields.join(QStringLiteral("、")));
        if (!lost.lacking.isEmpty()) o.lacking.add(id() + QStringLiteral("：") + shownCharacters(lost.lacking));
    };
    try {
        // One record per book row, its 001 taken from the book number.
        if (mode == Mode::PerCopy) {
            const QStringList& columns = marcexportstore::bookColumns();
            const int total = marcexportstore::countBooks(c);
            ProgressPace report(progress, 0, total);
            marcexportstore::forEachBook(c, [&](const Row& r) {
                Values v;
                for (int i = 0; i < columns.size(); ++i) v.insert(columns[i], asText(r[i]));
                v.insert(kId, v.value(QStringLiteral("书籍编号")));
                write(v);
                report.step(++done, total);
            });
            report.end();
        } else {
            const QStringList& columns = marcexportstore::titleColumns();
            const int isbn = int(columns.indexOf(QStringLiteral("标准ISBN")));
            const int title = int(columns.indexOf(QStringLiteral("书籍名称")));
            const int callNumber = int(columns.indexOf(QStringLiteral("索书号")));
            const int total = marcexportstore::countTitles(c);
            ProgressPace report(progress, 0, total);
            marcexportstore::CopyFinder copies(c);
            marcexportstore::forEachTitle(c, [&](const Row& r) {
                Values v;
                for (int i = 0; i < columns.size(); ++i) v.insert(columns[i], asText(r[i]));
                // A title row carries one column past titleColumns, the number of copies, which
                // fills 905$f.
                v.insert(kCopies, asText(r[columns.size()]));
                // The title's copies are found by call number, ISBN and title. Their numbers,
                // joined by commas, fill 905$b, and the first becomes 001, which stays empty when
                // none is found.
                const marcexportstore::Copies found = copies.find(r[callNumber], r[isbn], r[title]);
                v.insert(QStringLiteral("书籍编号"), found.numbers.join(QLatin1Char(',')));
                v.insert(QStringLiteral("内容简介"), found.summary);
                v.insert(kId, found.numbers.value(0));
                write(v);
                report.step(++done, total);
            });
            report.end();
        }
    } catch (const DbError& e) {
        o.error = e.message();
    }
    return o;
}

void Named::add(const QString& line) {
    // count counts every record, while lines keeps only the first kNamed of them.
    if (++count <= kNamed) lines << line;
}

QString outcomeText(const Outcome& o) {
    QString text = QStringLiteral("导出完毕");
    const auto named = [&text](const Named& n, const QString& heading) {
        if (n.count == 0) return;
        text += QLatin1Char('\n') + heading.arg(n.count);
        for (const QString& line : n.lines) text += QLatin1Char('\n') + line;
        // Example: 25 cut records show 20 lines, then "……另有5项".
        if (n.count > n.lines.size()) text += QStringLiteral("\n……另有%1项").arg(n.count - n.lines.size());
    };
    named(o.cut, QStringLiteral("其中%1条记录有字段超过9999字节，已截短："));
    named(o.lacking, QStringLiteral("其中%1条记录有GBK中没有的字符，已写为“?”："));
    named(o.leftOut, QStringLiteral("有%1条记录超过99999字节，没有导出："));
    return text;
}

}  // namespace marcexport
