#include "exchange/rules/MarcImport.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <optional>

#include "catalogue/rules/BookNumbering.h"
#include "catalogue/storage/BookStore.h"
#include "core/Changes.h"
#include "core/Money.h"
#include "core/Schema.h"
#include "core/rules/TitleColumns.h"
#include "core/storage/SystemTableStore.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/ImportValues.h"
#include "exchange/rules/MarcCharset.h"
#include "exchange/rules/MarcReader.h"
#include "exchange/rules/ProgressPace.h"
#include "exchange/storage/ImportStore.h"
#include "shell/IoErrors.h"

namespace marcimport {

namespace {

const QChar kCellMark(0x1F);
const QString kClass = QStringLiteral("中图分类");
const QString kSsh = QStringLiteral("种次号");
const QString kCallNumber = QStringLiteral("索书号");

// Adds a value to a cell: the first value takes the empty cell's place, a later one follows a
// "," unless it equals everything gathered so far.
void gather(QString& cell, bool& started, const QString& value) {
    if (!started || cell.isEmpty()) {
        cell = value;
        started = true;
    } else if (value != cell) {
        cell += QLatin1Char(',') + value;
    }
}

}  // namespace

int columnOf(const Map& map, const QString& column) {
    for (int i = 0; i < map.size(); ++i)
        if (map[i].target == column) return i;
    return -1;
}

// --- The file ------------------------------------------------------------------------------

QString MarcFile::open(const QString& path, const Progress& progress, const std::function<bool()>& stopped) {
    clear();
    const QString stoppedText = QStringLiteral("Marc数据文件【%1】没有打开：已停止。").arg(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("Marc数据文件【%1】不能打开：%2").arg(path, ioerrors::fileText(f));
    // Read in pieces, a stop heard between them: a large file takes seconds to read whole, a
    // pipe as long as its writer.
    constexpr qint64 kPiece = 4 << 20;
    qint64 size = f.isSequential() ? 0 : f.size(), done = 0;
    bytes_.resize(size);
    for (;;) {
        if (stopped && stopped()) {
            clear();
            return stoppedText;
        }
        if (done < size) {  // into place
            const qint64 got = f.read(bytes_.data() + done, std::min(kPiece, size - done));
            if (got <= 0) break;
            done += got;
            continue;
        }
        const QByteArray piece = f.read(kPiece);  // a pipe, or a file grown meanwhile
        if (piece.isEmpty()) break;
        bytes_.resize(done);
        bytes_ += piece;
        size = done = bytes_.size();
    }
    bytes_.resize(done);
    if (f.error() != QFileDevice::NoError) {
        const QString error = QStringLiteral("Marc数据文件【%1】不能读取：%2").arg(path, ioerrors::fileText(f));
        clear();
        return error;
    }
    marc::Reader r(bytes_);
    charsets_.clear(r.byteOrderMark());
    int n = 0;
    ProgressPace report(progress);
    while (r.next()) {
        if (stopped && stopped()) {
            clear();
            return stoppedText;
        }
        charsets_.add(r.ok() ? marccharset::weigh(r.record()) : marccharset::Reading());
        report.step(++n, 0);
    }
    report.end();
    records_ = n;
    return {};
}

void MarcFile::clear() {
    bytes_.clear();
    records_ = 0;
    charsets_.clear();
}

// --- The preview ---------------------------------------------------------------------------

PreviewRow::PreviewRow(int record, const QStringList& cells) : record_(record), size_(int(cells.size())) {
    joined_ = cells.join(kCellMark);
}

QString PreviewRow::cell(int column) const {
    if (column < 0 || column >= size_) return {};
    qsizetype from = 0;
    for (int i = 0; i < column; ++i) from = joined_.indexOf(kCellMark, from) + 1;
    const qsizetype to = joined_.indexOf(kCellMark, from);
    return joined_.mid(from, (to < 0 ? joined_.size() : to) - from);
}

QStringList PreviewRow::cells() const {
    if (size_ == 0) return {};
    return joined_.split(kCellMark);
}

namespace {

// The map rows by tag, with their codes as GBK bytes, so a record is walked once.
struct Lookup {
    struct Want {
        int column;
        QByteArray code;  // empty for "@"
        bool opening;
    };
    QHash<QByteArray, QVector<Want>> byTag;

    explicit Lookup(const Map& map) {
        for (int i = 0; i < map.size(); ++i) {
            const bool opening = map[i].code == QStringLiteral("@");
            byTag[map[i].tag.toLatin1()].push_back({i, opening ? QByteArray() : gbk::encode(map[i].code), opening});
        }
    }
};

QStringList cellsThrough(const marc::Record& record, const Lookup& lookup, int columns, marccharset::Charset charset) {
    const auto text = [charset](QByteArrayView bytes) { return marccharset::decode(bytes, charset); };
    QStringList cells(columns);
    QVector<bool> started(columns, false);
    for (int f = 0; f < record.fieldCount(); ++f) {
        const auto it = lookup.byTag.constFind(record.tag(f).toByteArray());
        if (it == lookup.byTag.constEnd()) continue;
        const QByteArrayView field = record.field(f);
        for (const Lookup::Want& w : *it) {
            if (w.opening) {
                gather(cells[w.column], started[w.column], text(marc::Record::head(field)));
                continue;
            }
            for (const marc::Subfield s : marc::Record::subfields(field))
                if (s.code == w.code) gather(cells[w.column], started[w.column], text(s.value));
        }
    }
    return cells;
}

}  // namespace

QStringList cellsOf(const marc::Record& record, const Map& map, bool fileSaysUtf8) {
    return cellsThrough(record, Lookup(map), int(map.size()), marccharset::of(record, fileSaysUtf8));
}

namespace {

// The replacement characters of a record's cells: bytes its character set could not decode.
qsizetype replaced(const QStringList& cells) {
    qsizetype n = 0;
    for (const QString& c : cells) n += c.count(QChar::ReplacementCharacter);
    return n;
}

QString charsetName(marccharset::Charset c) { return c == marccharset::Charset::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GBK"); }

// Why a record's text may not have been decoded right; empty when nothing says so.
QString doubtsOf(const marccharset::Choice& choice, const QStringList& cells) {
    QStringList doubts;
    if (const qsizetype n = replaced(cells))
        doubts << QStringLiteral("按%1读取时有%2处无法解码，已显示为替换字符“\uFFFD”").arg(charsetName(choice.charset)).arg(n);
    if (choice.eitherWay)
        doubts << QStringLiteral("其文字既可按GBK也可按UTF-8读取，已按%1读取，可能解码有误").arg(charsetName(choice.charset));
    if (choice.foreignLetters > 0)
        doubts << QStringLiteral("按GBK读取时有%1处汉字夹在西文字母中，可能是其他字符集（如ISO 8859-1、MARC-8）的西文字母").arg(choice.foreignLetters);
    if (choice.escapes) doubts << QStringLiteral("含有MARC-8切换字符集的转义符(1B)，其后的文字没有按MARC-8读取，可能有误");
    if (choice.big5) doubts << QStringLiteral("其文字按Big5读取比按GBK读取更通顺，可能是繁体中文（Big5）的文字，已按GBK读取，可能解码有误");
    return doubts.join(QStringLiteral("；"));
}

}  // namespace

Preview preview(const MarcFile& file, const Map& map, const Progress& progress, const std::function<bool()>& stopped) {
    Preview p;
    const Lookup lookup(map);
    const marccharset::FileCharsets& charsets = file.charsets();
    marc::Reader r(file.bytes());
    ProgressPace report(progress, 0, file.records());
    p.rows.reserve(file.records());
    while (r.next()) {
        if (stopped && stopped()) break;
        report.step(r.number(), file.records());
        if (!r.ok()) {
            p.leftOut.push_back({r.number(), QStringLiteral("记录格式错误，%1").arg(r.errorText())});
            continue;
        }
        if (const QString warning = r.warningText(); !warning.isEmpty())
            (r.cutApart() ? p.cutApart : p.warnings).push_back({r.number(), warning});
        marccharset::Choice choice;
        if (r.number() <= charsets.size()) choice = charsets.choose(r.number() - 1);
        else choice.charset = marccharset::of(r.record(), r.byteOrderMark());
        const QStringList cells = cellsThrough(r.record(), lookup, int(map.size()), choice.charset);
        if (const QString doubts = doubtsOf(choice, cells); !doubts.isEmpty()) p.undecoded.push_back({r.number(), doubts});
        p.rows.push_back(PreviewRow(r.number(), cells));
    }
    report.end();
    return p;
}

// --- Targets -------------------------------------------------------------------------------

Target Target::books() {
    Target t;
    t.table = QStringLiteral("书籍资料");
    t.numberColumn = t.numberCell = QStringLiteral("书籍编号");
    t.priceColumn = QStringLiteral("书籍价格");
    t.dayColumn = QStringLiteral("入库时间");
    t.fixed = {{QStringLiteral("在馆状态"), QStringLiteral("在馆")}, {QStringLiteral("藏书总量"), 1}, {QStringLiteral("馆内剩余"), 1}};
    t.numbering = Numbering::Kind::Book;
    t.callNumbers = true;
    return t;
}

Target Target::periodicals() {
    Target t;
    t.table = QStringLiteral("期刊资料");
    t.numberColumn = t.numberCell = QStringLiteral("期刊编号");
    t.priceColumn = QStringLiteral("期刊价格");
    t.dayColumn = QStringLiteral("入库时间");
    t.fixed = {{QStringLiteral("在馆状态"), QStringLiteral("在馆")}, {QStringLiteral("馆藏总量"), 1}, {QStringLiteral("馆内剩余"), 1}};
    t.numbering = Numbering::Kind::Periodical;
    return t;
}

Target Target::preCatalogue() {
    Target t;
    t.table = QStringLiteral("书籍预编");
    t.numberCell = QStringLiteral("书籍编号");
    t.priceColumn = QStringLiteral("书籍价格");
    return t;
}

// --- The import ----------------------------------------------------------------------------

namespace {

// The columns one import writes, in order, and where each map row's cell goes.
struct Plan {
    QStringList columns;
    QVector<schema::Kind> kinds;
    QVector<int> mapped;  // per map row: its place in columns, or -1 (shown only, or special)
    int number = -1, price = -1, ssh = -1, callNumber = -1;
    QVector<int> titlePlaces;  // per title column: its place in columns, or -1
    QString refusal;           // a map row naming a column the target cannot take

    int add(const schema::Table& t, const QString& name) {
        const int at = int(columns.indexOf(name));
        if (at >= 0) return at;
        columns << name;
        kinds << t.column(name)->kind;
        return int(columns.size() - 1);
    }
};

Plan planFor(const schema::Table& table, const Target& target, const Map& map, const QStringList& titleColumns) {
    Plan p;
    if (!target.dayColumn.isEmpty()) p.add(table, target.dayColumn);
    for (const auto& [name, value] : target.fixed) p.add(table, name);
    if (!target.numberColumn.isEmpty()) p.number = p.add(table, target.numberColumn);
    p.mapped.fill(-1, map.size());
    for (int i = 0; i < map.size(); ++i) {
        const QString& name = map[i].target;
        if (name.isEmpty() || name == target.numberCell || name == target.priceColumn) continue;
        const schema::Column* col = table.column(name);
        if (!col || col->isKey() || col->kind == schema::Kind::Picture) {
            p.refusal = QStringLiteral("Marc字段对照表第%1行的导入数据库字段【%2】不是数据表【%3】可以导入的字段，没有导入任何数据！")
                            .arg(map[i].order)
                            .arg(name, table.name);
            return p;
        }
        p.mapped[i] = p.add(table, col->name);
    }
    p.price = p.add(table, target.priceColumn);
    if (target.callNumbers) {
        p.ssh = p.add(table, kSsh);
        p.callNumber = p.add(table, kCallNumber);
    }
    for (const QString& t : titleColumns) p.titlePlaces << int(p.columns.indexOf(t));
    return p;
}

// The price cell as an amount: the digits and points before the first "," or ";"; 0 when
// there are none or they make no amount.
Money priceOf(const QString& cell) {
    if (cell.isEmpty()) return Money();
    return Money::parseRounded(booknumbering::getJG(cell)).value_or(Money());
}

// The numbers of a manual number cell, in the order their rows are written (last first).
QStringList numbersOf(const QString& cell) {
    QStringList out;
    const QStringList parts = cell.split(QLatin1Char(','));
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        if (const QString n = it->trimmed(); !n.isEmpty()) out << n;
    return out;
}

// Errors after which the database may have undone the whole transaction: the run stops.
bool fatal(const DbError& e) { return e.kind() != DbError::Kind::Other; }

struct Stop {
    DbError error;
};

class Run {
public:
    Run(const Connection& c, const Target& t, const Map& map, const Options& o, const Plan& plan, const QStringList& titleColumns,
        Outcome& out)
        : c_(c), target_(t), map_(map), options_(o), plan_(plan), out_(out),
          writer_(c, t.table, plan.columns, t.numberColumn),
          classColumn_(columnOf(map, kClass)), sshColumn_(columnOf(map, kSsh)),
          numberCell_(columnOf(map, t.numberCell)), priceCell_(columnOf(map, t.priceColumn)) {
        if (target_.callNumbers && options_.callNumbers && classColumn_ >= 0) probe_.emplace(c, titleColumns);
        // What every row holds before its cells: the day, the fixed values.
        start_.resize(plan.columns.size());
        if (!target_.dayColumn.isEmpty()) start_[0] = options_.today.toString();
        for (const auto& [name, value] : target_.fixed) start_[plan.columns.indexOf(name)] = value;
    }

    // Draws numbers from the counter: holds the counter for the run (raised and read).
    void startNumbering() {
        Numbering n(c_, target_.numbering);
        n.advance();
        rule_ = n.rule();
        next_ = rule_.next - 1;
    }
    // Counts the titles of every class at once when the rows hold many classes: one class is
    // counted by reading its books one by one, all of them by one pass over an index of the
    // whole catalogue, which is far quicker once there are more than a few classes.
    void countTitles(const QVector<PreviewRow>& rows) {
        constexpr int kManyClasses = 16;
        if (!probe_) return;
        QSet<QString> classes;
        for (const PreviewRow& r : rows)
            if (classes.size() <= kManyClasses) classes.insert(r.cell(classColumn_));
        if (classes.size() <= kManyClasses) return;
        titles_ = marcimportstore::titlesByClass(c_, options_.titleColumns);
        allCounted_ = true;
    }
    // Leaves the counter after the numbers the stored rows took.
    void endNumbering() {
        systemtablestore::writeCounter(c_, target_.numbering == Numbering::Kind::Periodical ? systemtablestore::NumberKind::Periodical
                                                                                           : systemtablestore::NumberKind::Book,
                                       next_);
    }

    void record(const PreviewRow& row) {
        // The cells split once (a preview row keeps them joined).
        const QStringList cells = row.cells();
        const auto cell = [&cells](int column) { return column >= 0 && column < cells.size() ? cells[column] : QString(); };
        if (!fillsAColumn(cells)) {
            skip(row, QStringLiteral("记录中没有字段对照表要导入的内容（可能不是CNMARC记录）"));
            return;
        }
        QVariantList values = start_;
        for (int i = 0; i < map_.size(); ++i) {
            const int at = plan_.mapped[i];
            if (at < 0) continue;
            const QString text = cell(i);
            const std::optional<QVariant> v = excelimport::cellValue(plan_.kinds[at], text);
            if (!v) {
                skip(row, QStringLiteral("【%1】的内容“%2”不符合字段的格式").arg(plan_.columns[at], text));
                return;
            }
            // An empty cell leaves what the row has already (入库时间 today, 在馆状态 在馆, ...).
            if (!v->isNull()) values[at] = *v;
        }
        values[plan_.price] = QVariant::fromValue(options_.price && priceCell_ >= 0 ? priceOf(cell(priceCell_)) : Money());

        QString cls;
        if (target_.callNumbers && classColumn_ >= 0) {
            cls = cell(classColumn_);
            if (cls.isEmpty()) {
                // A book without a class gets no call number.
            } else if (options_.callNumbers) {
                const QString ssh = QString::number(titlesIn(cls) + 1);
                values[plan_.ssh] = ssh;
                values[plan_.callNumber] = booknumbering::callNumber(cls, ssh);
            } else if (!cell(sshColumn_).isEmpty()) {
                values[plan_.callNumber] = booknumbering::callNumber(cls, cell(sshColumn_));
            }
        }

        bool written = false;
        if (target_.numberColumn.isEmpty()) {
            written = write(row, values, cls);
        } else if (options_.autoNumbers) {
            QString number;
            do number = Numbering::make(rule_.prefix, next_++, rule_.suffix, rule_.width);
            while (writer_.exists(number));
            values[plan_.number] = number;
            written = write(row, values, cls);
            if (!written) --next_;  // the number stays free for the next record
        } else {
            const QStringList numbers = numbersOf(cell(numberCell_));
            if (numbers.isEmpty()) skip(row, QStringLiteral("没有%1").arg(target_.numberColumn));
            for (const QString& number : numbers) {
                if (writer_.exists(number)) {
                    skip(row, QStringLiteral("%1【%2】已经存在").arg(target_.numberColumn, number));
                    continue;
                }
                values[plan_.number] = number;
                written = write(row, values, cls) || written;
            }
        }
        if (written) ++out_.records;
    }

private:
    void skip(const PreviewRow& row, const QString& why) { out_.skipped.push_back({row.record(), why}); }

    // True when a cell the row takes is not blank: a mapped column, the price (when prices are
    // imported), the number (when numbers are not drawn).
    bool fillsAColumn(const QStringList& cells) const {
        for (int i = 0; i < map_.size() && i < cells.size(); ++i) {
            const QString& name = map_[i].target;
            if (name.isEmpty() || cells[i].trimmed().isEmpty()) continue;
            if (name == target_.priceColumn && !options_.price) continue;
            if (name == target_.numberCell && (target_.numberColumn.isEmpty() || options_.autoNumbers)) continue;
            return true;
        }
        return false;
    }

    // The titles class `cls` has now: counted once, then followed as rows are written.
    int& titlesIn(const QString& cls) {
        auto it = titles_.find(cls);
        if (it == titles_.end()) it = titles_.insert(cls, allCounted_ ? 0 : bookstore::countTitlesInClass(c_, cls, options_.titleColumns));
        return *it;
    }

    bool write(const PreviewRow& row, const QVariantList& values, const QString& cls) {
        try {
            bool newTitle = false;
            if (probe_ && !cls.isEmpty()) {
                QVariantList title;
                for (int at : plan_.titlePlaces) title << (at >= 0 ? values[at] : QVariant());
                newTitle = !probe_->exists(cls, title);
            }
            writer_.insert(values);
            if (newTitle) ++titlesIn(cls);
        } catch (const DbError& e) {
            if (fatal(e)) throw Stop{e};
            skip(row, QStringLiteral("数据库不能写入：%1").arg(e.message()));
            return false;
        }
        ++out_.rows;
        return true;
    }

    const Connection& c_;
    const Target& target_;
    const Map& map_;
    const Options& options_;
    const Plan& plan_;
    Outcome& out_;
    importstore::RowWriter writer_;
    QVariantList start_;
    std::optional<marcimportstore::TitleProbe> probe_;
    QHash<QString, int> titles_;
    bool allCounted_ = false;  // titles_ holds every class of the catalogue
    Numbering::Rule rule_;
    qint64 next_ = 0;
    int classColumn_, sshColumn_, numberCell_, priceCell_;
};

Outcome refused(const QString& message) {
    Outcome o;
    o.result = Outcome::Result::Refused;
    o.message = message;
    return o;
}

}  // namespace

Outcome import(const Connection& c, const Target& target, const Map& map, const Preview& preview, const Options& options,
               const Progress& progress, RunStop* stop) {
    if (preview.rows.isEmpty() && preview.leftOut.isEmpty()) return refused(QStringLiteral("请先预览Marc数据！"));
    const schema::Table* table = schema::findTable(target.table);
    if (!table) return refused(QStringLiteral("没有数据表【%1】").arg(target.table));
    if (!target.numberColumn.isEmpty() && !options.autoNumbers && columnOf(map, target.numberCell) < 0)
        return refused(QStringLiteral("系统没有检测到【%1】字段，请选择 %2自动编号！")
                           .arg(target.numberColumn, target.numberColumn.left(2)));
    QStringList titleColumns = kindcolumns::parse(options.titleColumns);
    if (titleColumns.isEmpty()) titleColumns = kindcolumns::parse(kindcolumns::defaultText());
    const Plan plan = planFor(*table, target, map, titleColumns);
    if (!plan.refusal.isEmpty()) return refused(plan.refusal);

    Outcome out;
    out.skipped = preview.leftOut;
    out.warnings = preview.warnings;
    out.cutApart = preview.cutApart;
    out.undecoded = preview.undecoded;
    try {
        Transaction tx(c);
        Run run(c, target, map, options, plan, titleColumns, out);
        const bool numbered = !target.numberColumn.isEmpty() && options.autoNumbers;
        if (numbered) run.startNumbering();
        run.countTitles(preview.rows);
        const int total = int(preview.rows.size());
        ProgressPace report(progress, 0, total);
        bool stopped = false;
        for (int i = 0; i < total && !(stopped = stop && stop->requested()); ++i) {
            report.step(i + 1, total);
            run.record(preview.rows[i]);
        }
        if (!stopped) {
            if (numbered) run.endNumbering();
            if (out.rows > 0)
                if (const auto kind = changes::kindOfTable(table->name)) changes::announce(c, *kind, changes::Action::Added);
            // The bar stands full while the rows are committed.
            report.end();
        }
        // The last look comes just before the COMMIT; the transaction undoes what was written.
        if (stopped || !tx.commitUnless([stop] { return stop && stop->lastLook(); })) {
            out = Outcome{};
            out.result = Outcome::Result::Stopped;
            return out;
        }
    } catch (const Stop& s) {
        out = Outcome{};
        out.result = Outcome::Result::Failed;
        out.message = QStringLiteral("导入失败，没有导入任何数据！%1").arg(s.error.message());
        return out;
    } catch (const DbError& e) {
        out = Outcome{};
        out.result = Outcome::Result::Failed;
        out.message = QStringLiteral("导入失败，没有导入任何数据！%1").arg(e.message());
        return out;
    }
    out.message = outcomeText(out);
    return out;
}

namespace {

constexpr int kShown = 20;

// The records of `list` a line each ("第N条记录：why"), the first kShown of them.
QString listed(const QVector<Skip>& list) {
    QString text;
    for (int i = 0; i < list.size() && i < kShown; ++i) text += QStringLiteral("\n第%1条记录：%2").arg(list[i].record).arg(list[i].why);
    if (list.size() > kShown) text += QStringLiteral("\n……另有%1项").arg(list.size() - kShown);
    return text;
}

}  // namespace

QString outcomeText(const Outcome& o) {
    const QString counts = o.rows == o.records ? QStringLiteral("共导入%1条记录").arg(o.records)
                                               : QStringLiteral("共导入%1条记录，%2册").arg(o.records).arg(o.rows);
    QString text = o.skipped.isEmpty() ? QStringLiteral("导入数据成功！%1。").arg(counts)
                                       : QStringLiteral("导入完成，%1；以下%2项没有导入：").arg(counts).arg(o.skipped.size()) + listed(o.skipped);
    if (!o.warnings.isEmpty())
        text += QStringLiteral("\n以下%1条记录的格式有误，已按记录中的结束符读取，请核对：").arg(o.warnings.size()) + listed(o.warnings);
    if (!o.cutApart.isEmpty())
        text += QStringLiteral("\n以下%1条记录缺少记录结束符(1D)，已与其后的字节分开读取，请核对：").arg(o.cutApart.size()) + listed(o.cutApart);
    if (!o.undecoded.isEmpty())
        text += QStringLiteral("\n以下%1条记录中有无法解码或可能解码有误的文字，请核对：").arg(o.undecoded.size()) + listed(o.undecoded);
    return text;
}

}  // namespace marcimport
