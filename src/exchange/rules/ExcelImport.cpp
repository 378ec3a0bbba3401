#include "exchange/rules/ExcelImport.h"

#include <QDir>

#include "core/Changes.h"
#include "exchange/rules/ImportValues.h"
#include "exchange/rules/ProgressPace.h"
#include "exchange/storage/ImportStore.h"

namespace excelimport {

namespace {

const QString kPageTotal = QStringLiteral("本页合计");

// Why an import that read the workbook to its end wrote no row.
QString nothingImported(const Outcome& o, int rows, const QString& key, bool keyColumn) {
    if (rows == 0) return QStringLiteral("没有导入任何数据：Excel文件除第一行的列名外没有数据！");
    if (!keyColumn) return QStringLiteral("没有导入任何数据：Excel文件中没有【%1】列，每一行都被跳过了！").arg(key);
    return QStringLiteral("没有导入任何数据：Excel文件的%1行数据的【%2】都已经存在或是“本页合计”，都被跳过了！").arg(o.skipped).arg(key);
}

Outcome refused(const QString& message) {
    Outcome o;
    o.result = Outcome::Result::Refused;
    o.message = message;
    return o;
}

}  // namespace

const QStringList& targetTables() {
    static const QStringList tables = {
        QStringLiteral("书籍资料"), QStringLiteral("期刊资料"), QStringLiteral("读者资料"),
        QStringLiteral("书籍预编"), QStringLiteral("期刊目录"), QStringLiteral("书籍归还清单"),
    };
    return tables;
}

QString keyColumnOf(const QString& table) {
    if (table == QStringLiteral("书籍资料")) return QStringLiteral("书籍编号");
    if (table == QStringLiteral("期刊资料")) return QStringLiteral("期刊编号");
    if (table == QStringLiteral("读者资料")) return QStringLiteral("读者编号");
    return {};
}

QStringList tableColumns(const QString& table) {
    const schema::Table* t = targetTables().contains(table) ? schema::findTable(table) : nullptr;
    return t ? t->columnNames() : QStringList();
}

QVector<ColumnMatch> matchColumns(const QString& table, const QStringList& titles) {
    static const QStringList never = {QStringLiteral("ID"), QStringLiteral("序号"), QStringLiteral("选中")};
    QVector<ColumnMatch> out;
    const schema::Table* t = targetTables().contains(table) ? schema::findTable(table) : nullptr;
    if (!t) return out;
    for (const schema::Column& col : t->columns) {
        const QString name = col.name.trimmed();
        // A flag or a picture has no text form a cell could hold.
        if (never.contains(name, Qt::CaseInsensitive) || col.kind == schema::Kind::Boolean || col.kind == schema::Kind::Picture)
            continue;
        for (int i = 0; i < titles.size(); ++i) {
            if (titles[i].trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                out.push_back({col.name, col.kind, i});
                break;
            }
        }
    }
    return out;
}

std::unique_ptr<workbook::Reader> ExcelImport::reopen(QString* error, QStringList* titles, const Progress& progress,
                                                      const workbook::Cancelled& cancelled) const {
    if (opened_) {
        *titles = titles_;
        opened_->setCancelled(cancelled);
        return std::move(opened_);
    }
    std::unique_ptr<workbook::Reader> reader = workbook::open(path_, error, progress, cancelled);
    if (!reader) return nullptr;
    workbook::SheetRow first;
    if (!reader->next(first) || first.number != 1) {
        *error = !reader->error().isEmpty() ? reader->error()
                                            : QStringLiteral("Excel文件【%1】的第一行没有列名！").arg(QDir::toNativeSeparators(path_));
        return nullptr;
    }
    titles->clear();
    for (const QString& t : first.cells) titles->append(t.trimmed());
    // Columns after the last title have no name to be matched or listed by.
    while (!titles->isEmpty() && titles->last().isEmpty()) titles->removeLast();
    return reader;
}

QString ExcelImport::open(const QString& path, const Progress& progress, const workbook::Cancelled& cancelled) {
    opened_.reset();
    path_ = path;
    titles_.clear();
    QString error;
    QStringList titles;
    std::unique_ptr<workbook::Reader> reader = reopen(&error, &titles, progress, cancelled);
    if (!reader) {
        path_.clear();
        return error;
    }
    // The run that opened it is over: the next one hands over its own.
    reader->setCancelled({});
    titles_ = titles;
    opened_ = std::move(reader);
    return {};
}

QString ExcelImport::preview(const std::function<void(const workbook::SheetRow&)>& row, const Progress& progress,
                             const workbook::Cancelled& cancelled) const {
    if (!isOpen()) return QStringLiteral("请先打开Excel文件！");
    QString error;
    QStringList titles;
    const std::unique_ptr<workbook::Reader> reader = reopen(&error, &titles, {}, cancelled);
    if (!reader) return error;
    ProgressPace report(progress, 1, 1);
    workbook::SheetRow r;
    const qsizetype width = titles_.size();
    while (reader->next(r)) {
        report.step(r.number, reader->lastRow());
        QStringList cells;
        cells.reserve(width);
        for (qsizetype i = 0; i < width; ++i) cells.append(r.cell(int(i)).trimmed());
        r.cells = cells;
        row(r);
    }
    report.end();
    return reader->error();
}

Outcome ExcelImport::import(const Connection& c, const QString& table, const Progress& progress, RunStop* stop,
                            const RowFeed& feed) const {
    const workbook::Cancelled cancelled = stop ? stop->asker() : workbook::Cancelled();
    if (!isOpen()) return refused(QStringLiteral("请先打开Excel文件！"));
    if (!targetTables().contains(table)) return refused(QStringLiteral("请选择要导入的数据表！"));

    Outcome o;
    QString error;
    QStringList titles;
    std::unique_ptr<workbook::Reader> reader = reopen(&error, &titles, {}, cancelled);
    const auto stopped = [] {
        Outcome s;
        s.result = Outcome::Result::Stopped;
        s.message = QStringLiteral("已停止导入，没有写入任何数据！");
        return s;
    };
    if (!reader) {
        if (cancelled && cancelled()) return stopped();
        o.result = Outcome::Result::Failed;
        o.message = error;
        return o;
    }
    const QVector<ColumnMatch> columns = matchColumns(table, titles);
    if (columns.isEmpty())
        return refused(QStringLiteral("Excel文件的列名与数据表【%1】的字段名没有一个相同，没有可导入的数据！").arg(table));
    const QString key = keyColumnOf(table);
    int keyAt = -1;  // the number's place among `columns`
    int rows = 0;    // data rows read
    QStringList names;
    for (int i = 0; i < columns.size(); ++i) {
        names << columns[i].column;
        if (columns[i].column == key) keyAt = i;
    }

    auto fail = [&](int row, const QString& column, const QString& message) {
        o.result = Outcome::Result::Failed;
        o.failedRow = row;
        o.failedColumn = column;
        o.message = message;
        return false;
    };
    auto refusedByDatabase = [&](int row, const DbError& e) {
        return fail(row, {}, QStringLiteral("数据导入错误！第%1行不能写入数据库：%2").arg(row).arg(e.message()));
    };
    try {
        importstore::RowWriter writer(c, table, names, key);

        // The sheet is read and its cells converted as the feed makes the rows (the window's
        // on a worker, while the rows before are checked against the table and written).
        const itemfeed::Make<PreparedRow> make = [&](PreparedRow& p) {
            if (!reader->next(p.row)) return false;
            p.lastRow = reader->lastRow();
            p.number = keyAt < 0 ? QString() : p.row.cell(columns[keyAt].sheetColumn).trimmed();
            p.values.clear();
            p.refused = -1;
            for (int i = 0; i < columns.size() && p.refused < 0; ++i) {
                const std::optional<QVariant> v = cellValue(columns[i].kind, i == keyAt ? p.number : p.row.cell(columns[i].sheetColumn));
                if (v) p.values.append(*v);
                else p.refused = i;
            }
            return true;
        };
        const itemfeed::Take<PreparedRow> next = feed ? feed(make) : make;

        // One row: left out, written, or false when it stops the run.
        auto importRow = [&](const PreparedRow& p) {
            const int row = p.row.number;
            if (!key.isEmpty()) {
                // Without a number column every row is left out, as a list's total row is.
                if (p.number.isEmpty() && keyAt >= 0)
                    return fail(row, key, QStringLiteral("数据导入错误！第%1行【%2】是空的，编号不能为空！").arg(row).arg(key));
                try {
                    if (keyAt < 0 || p.number == kPageTotal || writer.exists(p.number)) {
                        ++o.skipped;
                        return true;
                    }
                } catch (const DbError& e) {
                    return refusedByDatabase(row, e);
                }
            }
            if (p.refused >= 0) {
                const ColumnMatch& m = columns[p.refused];
                return fail(row, m.column, refusalText(row, m.column, m.kind, p.row.cell(m.sheetColumn)));
            }
            try {
                writer.insert(p.values);
            } catch (const DbError& e) {
                return refusedByDatabase(row, e);
            }
            ++o.imported;
            return true;
        };

        Transaction tx(c);
        ProgressPace report(progress, 1, 1);
        PreparedRow p;
        bool read = true;
        while ((read = next(p))) {
            if (cancelled && cancelled()) break;
            ++rows;
            report.step(p.row.number, p.lastRow);
            if (!importRow(p)) break;
        }
        if (stop && stop->requested()) return stopped();
        // The feed is done with the reader once the last row came.
        if (!read && !reader->error().isEmpty()) {
            // Damaged part-way: what was read of it is not kept either.
            o = Outcome{};
            fail(0, {}, reader->error());
            return o;
        }
        report.end();
        // Lists of the table refresh themselves once the rows stand.
        if (o.imported > 0)
            if (const auto kind = changes::kindOfTable(table)) changes::announce(c, *kind, changes::Action::Added);
        // The last look comes just before the COMMIT: a stop while the question is open waits
        // for its answer there, and no question comes after it. The transaction undoes what was
        // written.
        if (!tx.commitUnless([stop] { return stop && stop->lastLook(); })) return stopped();
    } catch (const DbError& e) {
        // Nothing could be kept (the transaction could not be begun or committed).
        const int row = o.failedRow;
        o = Outcome{};
        fail(row, {}, QStringLiteral("数据导入错误！%1").arg(e.message()));
        return o;
    }
    if (o.result == Outcome::Result::Done) o.message = o.imported > 0 ? QStringLiteral("导入数据成功！") : nothingImported(o, rows, key, keyAt >= 0);
    return o;
}

}  // namespace excelimport
