// What a librarian waits for when a file of 100,000 CNMARC records (GBK, one record a line as
// the program's export writes them: varied Chinese books of some 300 classes, titles met again
// now and then) goes into 书籍资料 with automatic numbers, 种次号 and 索书号: the file opened
// (read, records counted), the preview (every record through the field map [marc]) and the
// import (each row numbered, its title looked up for 种次号, written), each in a fresh
// process, into a new library and into one that already holds 1,000,000 books of the same
// classes. The floor is measured in the same run: the same rows written by the bare insert
// statement alone (values ready in memory, one transaction). Each step runs as the window runs
// it, on a worker (the import with a connection of its own): the longest the calling thread's
// event loop stood still is the longest the window goes unpainted, and the longest time between
// two progress reports the longest the bar stands still.
// Each figure is repeated 5 times; min, median and max are reported, by wall time and by the
// processor time the step used (the machine is shared with other work).
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <random>

#include "ChildSteps.h"
#include "catalogue/rules/BookNumbering.h"
#include "core/Money.h"
#include "core/rules/TitleColumns.h"
#include "exchange/MarcSamples.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/MarcImport.h"
#include "shell/workers/WorkerRun.h"
#include "exchange/storage/ImportStore.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kExisting = 1000000;
const QString kFolder = QStringLiteral("/tmp/library-bench-marc-v1");

const QStringList kTitleWords = QStringLiteral(
    "中国 近代 社会 变迁 经济 发展 研究 文学 史论 诗词 鉴赏 计算机 网络 原理 数据 结构 算法 分析 教育 心理 "
    "儿童 成长 哲学 思想 简史 艺术 设计 城市 规划 环境 保护 法律 实务 管理 方法 英语 阅读 写作 数学 物理 "
    "化学 实验 医学 基础 护理 农业 技术 机械 工程 电子 电路 金融 投资 会计 统计 旅游 地理 历史 文化 民俗")
                                     .split(QLatin1Char(' '));
const QStringList kSurnames = QStringLiteral("王 李 张 刘 陈 杨 赵 黄 周 吴 徐 孙 胡 朱 高 林 郭 何 罗 梁").split(QLatin1Char(' '));
const QStringList kNames = QStringLiteral("建国 秀英 志强 丽华 海燕 文博 晓明 春生 玉兰 国庆 子涵 思远 明哲 雨桐").split(QLatin1Char(' '));
const QStringList kPublishers = QStringLiteral(
    "人民出版社 商务印书馆 中华书局 科学出版社 清华大学出版社 高等教育出版社 机械工业出版社 人民邮电出版社 "
    "上海古籍出版社 作家出版社 中国社会科学出版社 北京大学出版社 电子工业出版社 译林出版社")
                                     .split(QLatin1Char(' '));
const QStringList kPlaces = QStringLiteral("北京 北京 上海 南京 杭州 成都 武汉 广州 西安").split(QLatin1Char(' '));
const QStringList kSentences = QStringLiteral(
    "本书系统介绍了该领域的基本理论和方法。 全书共分十章，内容丰富，条理清楚。 作者结合多年教学经验编写而成。 "
    "书中附有大量实例和习题。 适合高等院校相关专业师生阅读。 也可供有关工程技术人员参考。 "
    "通过生动的故事展现了时代的风貌。 是了解这一领域的入门读物。")
                                     .split(QLatin1Char(' '));
const char* const kBases[] = {"I247.5", "I207.2", "I712", "TP311", "TP312", "TP393", "O13", "O4", "K25", "K82",
                              "G62", "G44", "B84", "F12", "F83", "D92", "H31", "R47", "S5", "TU98", "J21", "X5",
                              "C91", "TN7"};

class Maker {
public:
    explicit Maker(unsigned seed) : rng_(seed) {}
    int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    const QString& pick(const QStringList& l) { return l[number(0, int(l.size()) - 1)]; }
    // About 300 classes, the first ones far more common.
    QString cls() {
        const int base = std::min(number(0, 23), number(0, 23));
        const int sub = number(0, 14);
        return QString::fromLatin1(kBases[base]) + (sub < 3 ? QString() : QString::number(sub - 3));
    }
    QString title() {
        QString t;
        for (int i = number(2, 4); i > 0; --i) t += pick(kTitleWords);
        return t;
    }
    QString author() { return pick(kSurnames) + pick(kNames) + (number(0, 3) ? QStringLiteral("著") : QStringLiteral("主编")); }
    QString summary() {
        QString s;
        for (int i = number(0, 6); i > 0; --i) s += pick(kSentences);
        return s;
    }

private:
    std::mt19937 rng_;
};

QString sf(char code, const QString& value) { return QChar(0x1F) + QLatin1Char(code) + value; }

// One book of the file: the fields a cataloguing agency's record holds.
QByteArray record(Maker& m, int i) {
    static QString lastTitle, lastAuthor;
    // Now and then a title met before (another edition or copy of it).
    const bool again = i > 0 && m.number(0, 9) == 0;
    const QString title = again ? lastTitle : m.title();
    const QString author = again ? lastAuthor : m.author();
    lastTitle = title;
    lastAuthor = author;
    const QString cls = m.cls();
    const QString year = QString::number(m.number(1985, 2024));
    QList<std::pair<QByteArray, QString>> f = {
        {"001", QStringLiteral("CAL%1").arg(i, 9, 10, QLatin1Char('0'))},
        {"005", year + QStringLiteral("0312101500.0")},
        {"010", QStringLiteral("  ") + sf('a', QStringLiteral("978-7-%1-%2-%3").arg(100 + m.number(0, 899)).arg(m.number(10000, 99999)).arg(m.number(0, 9))) +
                    sf('d', QStringLiteral("CNY%1.%2").arg(m.number(8, 199)).arg(m.number(0, 9) * 10, 2, 10, QLatin1Char('0')))},
        {"100", QStringLiteral("  ") + sf('a', year + QStringLiteral("0312d%1    em y0chiy50      ea").arg(year))},
        {"101", QStringLiteral("0 ") + sf('a', QStringLiteral("chi"))},
        {"102", QStringLiteral("  ") + sf('a', QStringLiteral("CN")) + sf('b', QStringLiteral("110000"))},
        {"200", QStringLiteral("1 ") + sf('a', title) + sf('9', QStringLiteral("pinyin")) + sf('f', author)},
        {"210", QStringLiteral("  ") + sf('a', m.pick(kPlaces)) + sf('c', m.pick(kPublishers)) + sf('d', year)},
        {"215", QStringLiteral("  ") + sf('a', QStringLiteral("%1页").arg(m.number(80, 900))) + sf('c', QStringLiteral("图")) +
                    sf('d', QStringLiteral("%1cm").arg(m.number(18, 29)))},
        {"330", QStringLiteral("  ") + sf('a', m.summary())},
        {"606", QStringLiteral("0 ") + sf('a', m.pick(kTitleWords)) + sf('x', QStringLiteral("研究"))},
        {"690", QStringLiteral("  ") + sf('a', cls) + sf('v', QStringLiteral("5"))},
        {"701", QStringLiteral(" 0") + sf('a', author) + sf('4', QStringLiteral("著"))},
        {"801", QStringLiteral(" 0") + sf('a', QStringLiteral("CN")) + sf('b', QStringLiteral("110000")) + sf('c', year + QStringLiteral("0312"))},
    };
    std::vector<std::pair<QByteArray, QByteArray>> raw;
    for (const auto& [tag, text] : f) raw.push_back({tag, gbk::encode(text)});
    return marcsamples::rawRecord(raw);
}

QString marcFile() {
    const QString path = kFolder + QStringLiteral("/books.iso");
    if (QFile::exists(path)) return path;
    QDir().mkpath(kFolder);
    QByteArray all;
    Maker m(7);
    for (int i = 0; i < kRecords; ++i) all += record(m, i) + "\r\n";
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly) || f.write(all) != all.size()) qFatal("file not written");
    f.close();
    QFile::rename(path + QStringLiteral(".part"), path);
    std::printf("%d records, %.1f MB, %.0f bytes a record\n", kRecords, double(all.size()) / 1e6, double(all.size()) / kRecords);
    return path;
}

QString populatedMaster() { return kFolder + QStringLiteral("/populated/excel/excel.cab"); }

// 1,000,000 books of the same classes and words, written once by the bare insert.
void makePopulated() {
    const QStringList columns = {QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("出版社名"),
                                 QStringLiteral("出版地点"), QStringLiteral("标准ISBN"), QStringLiteral("书籍价格"), QStringLiteral("中图分类"),
                                 QStringLiteral("种次号"),   QStringLiteral("索书号"),   QStringLiteral("内容简介"), QStringLiteral("入库时间")};
    Maker m(11);
    childsteps::fillLibrary(
        kFolder + QStringLiteral("/populated"), columns, kExisting,
        [&](int i) -> QVariantList {
            const QString cls = m.cls();
            const QString ssh = QString::number(m.number(1, 400));
            return {QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')), m.title(), m.author(), m.pick(kPublishers), m.pick(kPlaces),
                    QStringLiteral("978-7-%1-%2").arg(m.number(100, 999)).arg(m.number(10000, 99999)),
                    QVariant::fromValue(Money::fromCents(m.number(800, 19900))), cls, ssh, cls + QLatin1Char('/') + ssh, m.summary(),
                    QStringLiteral("2020-09-01")};
        },
        [](const Connection& c) { c.exec(QStringLiteral("update [系统信息] set [编号值]=?"), {kExisting + 1}); });
}

// The rows the import writes, as the bare insert gets them: the import's columns and values.
struct BareRows {
    QStringList columns;
    QVector<QVariantList> values;
};
BareRows bareRows(const marcimport::Map& map, const marcimport::Preview& p) {
    BareRows b;
    b.columns = {QStringLiteral("入库时间"), QStringLiteral("在馆状态"), QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("书籍编号")};
    QVector<int> mapped;
    for (const marcimport::MapRow& m : map) {
        if (m.target.isEmpty() || m.target == QStringLiteral("书籍编号") || m.target == QStringLiteral("书籍价格") || b.columns.contains(m.target)) {
            mapped << -1;
            continue;
        }
        mapped << int(b.columns.size());
        b.columns << m.target;
    }
    const int price = int(b.columns.size());
    b.columns << QStringLiteral("书籍价格") << QStringLiteral("种次号") << QStringLiteral("索书号");
    const int priceCell = marcimport::columnOf(map, QStringLiteral("书籍价格"));
    const int classCell = marcimport::columnOf(map, QStringLiteral("中图分类"));
    int n = 0;
    for (const marcimport::PreviewRow& r : p.rows) {
        QVariantList v(b.columns.size());
        v[0] = QStringLiteral("2024-03-15");
        v[1] = QStringLiteral("在馆");
        v[2] = v[3] = 1;
        v[4] = QStringLiteral("M%1").arg(++n, 7, 10, QLatin1Char('0'));
        for (int i = 0; i < mapped.size(); ++i)
            if (mapped[i] >= 0 && !r.cell(i).isEmpty()) v[mapped[i]] = r.cell(i);
        v[price] = QVariant::fromValue(Money::parseRounded(booknumbering::getJG(r.cell(priceCell))).value_or(Money()));
        v[price + 1] = QStringLiteral("1");
        v[price + 2] = r.cell(classCell) + QStringLiteral("/1");
        b.values << v;
    }
    return b;
}

double processorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One measured step in this (fresh) process: what, the file, "new" or "populated". Prints
// "<seconds> <processor seconds> <records> <longest unpainted ms> <longest still bar ms>
// <first search ms> <same search again ms>" (the searches after an import only).
int child(const QStringList& args) {
    const QString& what = args.value(0);
    const QString path = args.value(1);
    QTemporaryDir home;
    const Connection& c =
        childsteps::openLibrary(home.path(), args.value(2) == QStringLiteral("populated") ? populatedMaster() : QString());
    QElapsedTimer t;
    double cpu = 0;
    int records = 0;
    qint64 longestGap = 0;  // the calling thread's event loop
    qint64 longestBar = 0;  // the progress reports
    double wall = -1;
    childsteps::FirstSearch search;
    marcimport::MarcFile file;
    // As the window runs a step: on a worker, the calling thread's event loop turning (a timer
    // every 5 ms stands for the window's painting).
    QElapsedTimer gap, barGap;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, gap.restart()); });
    const auto startTicking = [&] {
        gap.start();
        barGap.start();
        tick.start(5);
    };
    const auto stopTicking = [&] {
        tick.stop();
        longestGap = std::max(longestGap, gap.elapsed());
        longestBar = std::max(longestBar, barGap.elapsed());
    };
    const workerrun::Progress bar = [&](int, int) { longestBar = std::max(longestBar, barGap.restart()); };
    if (what == QStringLiteral("open")) {
        t.start();
        cpu = processorSeconds();
        startTicking();
        const QString error = workerrun::run<QString>([&](const workerrun::Progress& progress) { return file.open(path, progress); }, bar);
        stopTicking();
        if (!error.isEmpty()) qFatal("not opened");
        records = file.records();
    } else {
        if (!file.open(path).isEmpty()) qFatal("not opened");
        const marcimport::Map map = marcimportstore::readMap(c, QStringLiteral("marc"));
        if (what == QStringLiteral("preview")) {
            t.start();
            cpu = processorSeconds();
            startTicking();
            records = int(workerrun::run<marcimport::Preview>(
                              [&](const workerrun::Progress& progress) { return marcimport::preview(file, map, progress); }, bar)
                              .rows.size());
            stopTicking();
        } else if (what == QStringLiteral("import")) {
            const marcimport::Preview p = marcimport::preview(file, map);
            marcimport::Options o;
            o.today = *Day::parse(QStringLiteral("2024-03-15"));
            o.titleColumns = kindcolumns::defaultText();
            t.start();
            cpu = processorSeconds();
            startTicking();
            const marcimport::Outcome out = workerrun::run<marcimport::Outcome>(
                c,
                [&](const Connection& own, const workerrun::Progress& progress) {
                    return marcimport::import(own, marcimport::Target::books(), map, p, o, progress);
                },
                bar);
            stopTicking();
            if (out.result != marcimport::Outcome::Result::Done || !out.skipped.isEmpty()) qFatal("%s", qPrintable(out.message));
            records = out.rows;
            wall = double(t.nsecsElapsed()) / 1e9;
            cpu = processorSeconds() - cpu;
            search = childsteps::firstSearch(c);
        } else {
            const BareRows rows = bareRows(map, marcimport::preview(file, map));
            t.start();
            cpu = processorSeconds();
            const std::unique_ptr<Connection> bulk = childsteps::bulkConnection(c);
            importstore::RowWriter writer(*bulk, QStringLiteral("书籍资料"), rows.columns);
            Transaction tx(*bulk);
            for (const QVariantList& v : rows.values) {
                writer.insert(v);
                ++records;
            }
            tx.commit();
        }
    }
    if (wall < 0) {
        wall = double(t.nsecsElapsed()) / 1e9;
        cpu = processorSeconds() - cpu;
    }
    std::printf("%.6f %.6f %d %lld %lld %.3f %.3f\n", wall, cpu, records, longestGap, longestBar, search.first, search.again);
    std::fflush(stdout);
    childsteps::closeLibrary();
    return 0;
}

struct Times {
    std::vector<double> wall, cpu;
};
std::map<std::string, Times> seconds;  // by figure, for the summary
std::map<std::string, childsteps::Searches> searches;  // by import figure: the first 模糊 search after it

void measured(benchmark::State& state, const std::string& figure, const QString& what, bool populated) {
    const QString path = marcFile();
    if (populated) childsteps::makeLibraryOnce(populatedMaster());
    for (auto _ : state) {
        const QStringList out = childsteps::runChild({what, path, populated ? QStringLiteral("populated") : QStringLiteral("new")});
        if (out.size() != 7 || out[2].toInt() != kRecords) {
            state.SkipWithError("step failed");
            break;
        }
        const double s = out[0].toDouble();
        seconds[figure].wall.push_back(s);
        seconds[figure].cpu.push_back(out[1].toDouble());
        state.SetIterationTime(s);
        state.counters["records_per_s"] = kRecords / s;
        state.counters["unpainted_ms"] = out[3].toDouble();
        state.counters["bar_still_ms"] = out[4].toDouble();
        if (what == QStringLiteral("import")) {
            searches[figure].first.push_back(out[5].toDouble());
            searches[figure].again.push_back(out[6].toDouble());
        }
    }
}

void registerAll() {
    struct Case {
        const char* name;
        const char* what;
        bool populated;
    };
    const Case cases[] = {
        {"Open/file", "open", false},
        {"Preview/file", "preview", false},
        {"Import/new_library", "import", false},
        {"Floor/bare_insert/new_library", "insert", false},
        {"Import/1M_books", "import", true},
        {"Floor/bare_insert/1M_books", "insert", true},
    };
    for (const Case& c : cases) {
        const std::string figure = c.name;
        const QString what = QString::fromLatin1(c.what);
        childsteps::registerFiveRuns(c.name, [=](benchmark::State& s) { measured(s, figure, what, c.populated); });
    }
}

void summary() {
    childsteps::printSearches("MARC", searches);
    std::printf("\nRecords a second (100,000 records), min / median / max over the runs, by processor time | by wall time;\n"
                "target for the import 20,000\n");
    auto rates = [](const std::vector<double>& s) {
        std::vector<double> r;
        for (double x : s) r.push_back(kRecords / x);
        std::sort(r.begin(), r.end());
        return r;
    };
    for (const auto& [figure, t] : seconds) {
        const std::vector<double> c = rates(t.cpu), w = rates(t.wall);
        if (c.empty()) continue;
        std::printf("  %-34s %9.0f %9.0f %9.0f | %9.0f %9.0f %9.0f\n", figure.c_str(), c.front(), c[c.size() / 2], c.back(), w.front(),
                    w[w.size() / 2], w.back());
    }
}

}  // namespace

int main(int argc, char** argv) {
    return childsteps::main(argc, argv, {.makeLibrary = makePopulated, .child = child, .registerAll = registerAll, .summary = summary});
}
