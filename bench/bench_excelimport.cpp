// What a librarian waits for when a workbook of 100,000 books (20 columns: Chinese titles,
// authors, publishers, summaries, prices, dates) is imported into 书籍资料: the workbook
// opened (its titles read) and every row read, checked and written, in a fresh process whose
// peak memory is measured. Into a new library, and into one that already holds 1,000,000
// books. The floor is measured in the same run: the same rows written by the bare insert
// statement alone (values ready in memory, one transaction), and the bare read of the sheet.
// The workbook is made once in two forms: texts shared (as a spreadsheet program saves) and
// texts in the cells (as the program's own export writes). Each figure is repeated 5 times;
// min, median and max are reported.
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <optional>
#include <xlsxwriter.h>

#include "BigLibrary.h"
#include "ChildSteps.h"
#include "exchange/rules/ExcelImport.h"
#include "exchange/workers/ReadAhead.h"
#include "shell/workers/WorkerRun.h"
#include "exchange/storage/ImportStore.h"
#include "core/Money.h"

namespace {

constexpr int kRows = 100000;
constexpr int kExisting = 1000000;
const QString kFolder = QStringLiteral("/tmp/library-bench-excel-v1");

const QStringList kColumns = {
    QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
    QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍价格"),
    QStringLiteral("书籍页码"), QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("中图分类"),
    QStringLiteral("分类名称"), QStringLiteral("种次号"), QStringLiteral("索书号"), QStringLiteral("存放位置"),
    QStringLiteral("馆藏地"), QStringLiteral("藏书总量"), QStringLiteral("入库时间"), QStringLiteral("内容简介"),
};

// A fixed pseudo-random sequence, so every run sees the same books.
struct Dice {
    quint64 s;
    explicit Dice(quint64 seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    int operator()(int n) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((s >> 33) % quint64(n));
    }
};

QString pick(Dice& d, const char* const* list, int n) { return QString::fromUtf8(list[d(n)]); }

// Book `i` of the workbook: one value per column of kColumns (texts, numbers, a day).
QVariantList book(int i) {
    static const char* words[] = {"中国", "历史", "文学", "平凡", "世界", "科学", "技术", "教育", "心理", "经济", "管理", "哲学",
                                  "艺术", "音乐", "数学", "物理", "化学", "生物", "地理", "故事", "人生", "时间", "城市", "乡土",
                                  "战争", "和平", "青春", "记忆", "海洋", "星空", "文明", "自然"};
    static const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高", "林"};
    static const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "秀英"};
    static const char* publishers[] = {"人民文学出版社", "商务印书馆", "中华书局", "三联书店", "科学出版社", "高等教育出版社",
                                       "机械工业出版社", "清华大学出版社", "北京大学出版社", "作家出版社", "译林出版社", "上海译文出版社"};
    static const char* places[] = {"北京", "上海", "南京", "广州", "成都", "武汉", "西安", "杭州"};
    static const char* sizes[] = {"16开", "32开", "大32开", "64开"};
    static const char* classes[][2] = {{"I247.5", "中国小说"}, {"K20", "中国史"},     {"TP3", "计算技术"}, {"G4", "教育"},
                                       {"B84", "心理学"},      {"F12", "中国经济"},  {"O1", "数学"},      {"J6", "音乐"}};
    static const char* shelves[] = {"一楼A区", "一楼B区", "二楼A区", "二楼C区", "三楼书库"};
    static const char* phrases[] = {"本书讲述了", "一个普通家庭", "在时代变迁中的", "命运与抉择，", "作者以细腻的笔触",
                                    "描绘了", "广阔的社会画卷，", "适合大中学生阅读。", "书中收录了", "大量珍贵史料，",
                                    "并附有详细注释", "与参考文献。", "是了解这一领域的", "入门读物。"};
    Dice d(quint64(i) + 1);
    const auto& cls = classes[d(8)];
    const int serial = 1 + d(900);
    QString title = pick(d, words, 32) + pick(d, words, 32);
    if (d(3) == 0) title += pick(d, words, 32);
    title += QStringLiteral("（第%1卷）").arg(1 + i % 37);
    QString summary;
    const int parts = 4 + d(8);
    for (int p = 0; p < parts; ++p) summary += pick(d, phrases, 14);
    return {
        QStringLiteral("XL%1").arg(i, 7, 10, QLatin1Char('0')),
        title,
        double(9787000000000LL + qint64(i) * 7 % 99999999LL),
        pick(d, surnames, 16) + pick(d, given, 18) + (d(4) == 0 ? QStringLiteral(" 著") : QStringLiteral(" 编著")),
        pick(d, publishers, 12),
        pick(d, places, 8),
        QStringLiteral("%1-%2").arg(1980 + d(45)).arg(1 + d(12), 2, 10, QLatin1Char('0')),
        double(500 + d(19500)) / 100.0,
        QString::number(80 + d(900)),
        pick(d, sizes, 4),
        QStringLiteral("中文"),
        QString::fromUtf8(cls[0]),
        QString::fromUtf8(cls[1]),
        QString::number(serial),
        QString::fromUtf8(cls[0]) + QLatin1Char('/') + QString::number(serial),
        pick(d, shelves, 5) + QString::number(1 + d(30)) + QStringLiteral("架"),
        d(5) == 0 ? QStringLiteral("分馆") : QStringLiteral("总馆"),
        double(1 + d(3)),
        QDate(2015, 1, 1).addDays(d(3650)),
        summary,
    };
}

// The workbook of kRows books, made once: shared texts, or texts in the cells.
QString workbookFile(bool shared) {
    const QString path = kFolder + (shared ? QStringLiteral("/books-shared.xlsx") : QStringLiteral("/books-inline.xlsx"));
    if (QFile::exists(path)) return path;
    QDir().mkpath(kFolder);
    const QString part = path + QStringLiteral(".part");
    lxw_workbook_options opts{};
    opts.constant_memory = shared ? LXW_FALSE : LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(part).constData(), &opts);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    for (int c = 0; c < kColumns.size(); ++c) worksheet_write_string(ws, 0, lxw_col_t(c), kColumns[c].toUtf8().constData(), nullptr);
    for (int i = 1; i <= kRows; ++i) {
        const QVariantList v = book(i);
        for (int c = 0; c < v.size(); ++c) {
            if (v[c].typeId() == QMetaType::QDate) {
                const QDate q = v[c].toDate();
                lxw_datetime dt = {q.year(), q.month(), q.day(), 0, 0, 0};
                worksheet_write_datetime(ws, lxw_row_t(i), lxw_col_t(c), &dt, day);
            } else if (v[c].typeId() == QMetaType::Double) {
                worksheet_write_number(ws, lxw_row_t(i), lxw_col_t(c), v[c].toDouble(), nullptr);
            } else {
                worksheet_write_string(ws, lxw_row_t(i), lxw_col_t(c), v[c].toString().toUtf8().constData(), nullptr);
            }
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR) qFatal("workbook not written");
    QFile::rename(part, path);
    return path;
}

// Book `i` as the import hands it to the database: money, whole numbers, the day as text.
QVariantList stored(int i) {
    QVariantList v = book(i);
    v[2] = QString::number(qint64(v[2].toDouble()));
    v[7] = QVariant::fromValue(Money::fromCents(std::llround(v[7].toDouble() * 100)));
    v[17] = qlonglong(v[17].toDouble());
    v[18] = v[18].toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v;
}

QString populatedMaster() { return kFolder + QStringLiteral("/populated/excel/excel.cab"); }

void makePopulated() {
    childsteps::fillLibrary(kFolder + QStringLiteral("/populated"), kColumns, kExisting, [](int i) {
        QVariantList v = stored(kRows + i);
        v[0] = QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0'));
        return v;
    });
}

// One measured step in this (fresh) process: what, the workbook, "new" or "populated". Prints
// "<seconds> <peak kB> <rows> <first search ms> <same search again ms>" (the searches after an
// import only).
int child(const QStringList& args) {
    const QString& what = args.value(0);
    const QString xlsx = args.value(1);
    QTemporaryDir home;
    const Connection& c =
        childsteps::openLibrary(home.path(), args.value(2) == QStringLiteral("populated") ? populatedMaster() : QString());
    QElapsedTimer t;
    int rows = 0;
    double seconds = -1;
    childsteps::FirstSearch search;
    if (what == QStringLiteral("import")) {
        t.start();
        excelimport::ExcelImport x;
        const QString opened = x.open(xlsx);
        // As the window runs it: on a worker with a connection of its own.
        const excelimport::Outcome o = workerrun::run<excelimport::Outcome>(
            c,
            [&](const Connection& own, const workerrun::Progress& p) {
                return x.import(own, QStringLiteral("书籍资料"), p, {}, workbook::aheadOnWorker<excelimport::PreparedRow>());
            },
            {});
        if (!opened.isEmpty() || o.result != excelimport::Outcome::Result::Done) qFatal("%s%s", qPrintable(opened), qPrintable(o.message));
        rows = o.imported;
        seconds = double(t.nsecsElapsed()) / 1e9;
        search = childsteps::firstSearch(c);
    } else if (what == QStringLiteral("read")) {
        t.start();
        QString error;
        const std::unique_ptr<workbook::Reader> r = workbook::open(xlsx, &error);
        workbook::SheetRow row;
        while (r && r->next(row)) ++rows;
        --rows;  // the title row
    } else {
        // The import's insert statement alone, its values ready in memory before the clock
        // starts.
        QVector<QVariantList> values;
        values.reserve(kRows);
        for (int i = 1; i <= kRows; ++i) values << stored(i);
        t.start();
        const std::unique_ptr<Connection> bulk = childsteps::bulkConnection(c);
        importstore::RowWriter writer(*bulk, QStringLiteral("书籍资料"), kColumns);
        Transaction tx(*bulk);
        for (const QVariantList& v : values) {
            writer.insert(v);
            ++rows;
        }
        tx.commit();
    }
    if (seconds < 0) seconds = double(t.nsecsElapsed()) / 1e9;
    printf("%.6f %ld %d %.3f %.3f\n", seconds, biglibrary::peakKb(), rows, search.first, search.again);
    fflush(stdout);
    childsteps::closeLibrary();
    return 0;
}

std::map<std::string, childsteps::Searches> searches;  // by import figure: the first 模糊 search after it

// Runs one step in a fresh process and reports its time and peak memory.
void measured(benchmark::State& state, const std::string& figure, const QString& what, bool shared, bool populated) {
    const QString xlsx = workbookFile(shared);
    if (populated) childsteps::makeLibraryOnce(populatedMaster());
    for (auto _ : state) {
        const QStringList out = childsteps::runChild({what, xlsx, populated ? QStringLiteral("populated") : QStringLiteral("new")});
        if (out.size() != 5 || out[2].toInt() != kRows) {
            state.SkipWithError("step failed");
            break;
        }
        state.SetIterationTime(out[0].toDouble());
        state.counters["peak_MB"] = out[1].toDouble() / 1024.0;
        if (what == QStringLiteral("import")) {
            searches[figure].first.push_back(out[3].toDouble());
            searches[figure].again.push_back(out[4].toDouble());
        }
    }
}

void registerAll() {
    struct Case {
        const char* name;
        const char* what;
        bool shared, populated;
    };
    const Case cases[] = {
        {"Import/shared/new_library", "import", true, false},
        {"Import/inline/new_library", "import", false, false},
        {"Import/shared/1M_books", "import", true, true},
        {"Floor/bare_insert/new_library", "insert", true, false},
        {"Floor/bare_insert/1M_books", "insert", true, true},
        {"Floor/bare_read/shared", "read", true, false},
        {"Floor/bare_read/inline", "read", false, false},
    };
    for (const Case& c : cases) {
        const QString what = QString::fromLatin1(c.what);
        const std::string figure = c.name;
        childsteps::registerFiveRuns(c.name, [=](benchmark::State& s) { measured(s, figure, what, c.shared, c.populated); });
    }
}

void summary() { childsteps::printSearches("workbook", searches); }

}  // namespace

int main(int argc, char** argv) {
    return childsteps::main(argc, argv, {.makeLibrary = makePopulated, .child = child, .registerAll = registerAll, .summary = summary});
}
