#include "BigLibrary.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <random>

#include "core/Money.h"
#include "core/rules/TextRoutines.h"
#include "shell/dmdal.h"

namespace biglibrary {

namespace {

const QStringList kWords = QStringLiteral(
    "中国 历史 文化 研究 现代 计算机 网络 程序设计 数据 管理 经济 发展 社会 教育 心理学 文学 小说 散文 诗歌 选集 "
    "艺术 音乐 美术 哲学 思想 科学 技术 工程 基础 原理 应用 实践 方法 理论 导论 教程 概论 手册 指南 入门 高级 "
    "数学 物理 化学 生物 医学 健康 营养 地理 旅行 城市 乡村 故事 儿童 青少年 世界 自然 环境 生态 农业 工业 法律 "
    "政治 国际 关系 语言 英语 汉语 写作 阅读 分析 设计 系统 信息 安全 人工智能 机器学习 算法 结构 红楼梦 三国 "
    "水浒 西游 长江 黄河 春秋 唐诗 宋词 元曲 明清 近代 古代 传统 民俗 考古 建筑 园林 书法 绘画 摄影 电影 戏剧 "
    "新闻 传播 广告 市场 营销 金融 银行 会计 统计 企业 战略 人力资源 领导力 创新 创业 家庭 婚姻 爱情 友谊 成长 "
    "梦想 时间 记忆 未来 数学分析 线性代数 概率论 微积分 操作系统 数据库 编译原理 软件工程 图书馆学 目录学")
                                .split(QLatin1Char(' '));
const QStringList kPhrases = QStringLiteral(
    "本书系统地介绍了 作者以翔实的资料 全书共分十二章 书中结合大量实例 深入浅出地阐述了 内容丰富 条理清晰 "
    "适合高等院校相关专业师生阅读 也可供工程技术人员参考 是一部难得的佳作 通过生动的故事 展现了 时代的变迁 "
    "作者多年的研究成果 对读者具有重要的启发意义 从理论与实践两个方面 详细讨论了 并附有习题和参考答案 "
    "以通俗易懂的语言 描绘了 人们的日常生活 反映了 社会各阶层的风貌 提出了新的观点 填补了国内该领域的空白")
                                  .split(QLatin1Char(' '));
const QStringList kSurnames = QStringLiteral("王 李 张 刘 陈 杨 赵 黄 周 吴 徐 孙 胡 朱 高 林 何 郭 马 罗 欧阳 司马").split(QLatin1Char(' '));
const QStringList kGiven = QStringLiteral("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 英 华 文 建 国 红 玉 兰 志 海 云 飞 晓 春 秋 冬 梅").split(QLatin1Char(' '));
const QStringList kRoles = QStringLiteral("著 编著 主编 译 编").split(QLatin1Char(' '));
const QStringList kPublishers = QStringLiteral(
    "人民文学出版社 商务印书馆 中华书局 科学出版社 清华大学出版社 北京大学出版社 高等教育出版社 机械工业出版社 "
    "电子工业出版社 人民邮电出版社 上海译文出版社 译林出版社 作家出版社 中信出版社 生活·读书·新知三联书店 "
    "浙江人民出版社 湖南文艺出版社 长江文艺出版社 中国青年出版社 外语教学与研究出版社 化学工业出版社 法律出版社 "
    "中国人民大学出版社 复旦大学出版社 南京大学出版社")
                                     .split(QLatin1Char(' '));
const QStringList kPlaces = QStringLiteral("北京 北京 北京 上海 上海 南京 杭州 长沙 武汉 广州 成都 西安").split(QLatin1Char(' '));
struct Class {
    const char* number;
    const char* name;
};
const Class kClasses[] = {
    {"I247.5", "中国当代小说"}, {"I207.411", "红楼梦研究"}, {"TP311.1", "程序设计"}, {"TP312", "程序语言"},
    {"TP393", "计算机网络"},   {"O13", "高等数学"},        {"O4", "物理学"},        {"K20", "中国史"},
    {"G4", "教育"},             {"F27", "企业管理"},        {"B84", "心理学"},       {"H31", "英语"},
    {"J2", "绘画"},             {"R1", "预防医学"},         {"D9", "法律"},          {"I561", "英国文学"},
    {"TP18", "人工智能"},       {"F83", "金融"},            {"G25", "图书馆学"},     {"K92", "地理"},
};
const QStringList kSizes = QStringLiteral("16开 32开 大32开 16开 32开 64开").split(QLatin1Char(' '));
const QStringList kLanguages = QStringLiteral("中文 中文 中文 中文 英文 日文").split(QLatin1Char(' '));
const QStringList kExtras = QStringLiteral("无 无 光盘1张 无 附册1本 磁带2盘").split(QLatin1Char(' '));
const QStringList kLevels = QStringLiteral("公开 公开 公开 内部").split(QLatin1Char(' '));
const QStringList kShelves = QStringLiteral("一楼 二楼 三楼 四楼").split(QLatin1Char(' '));
const QStringList kLocations = QStringLiteral("总馆 总馆 分馆 阅览室").split(QLatin1Char(' '));
const QStringList kVolumes = QStringLiteral("第1册 第1册 第1册 上册 下册 第2册").split(QLatin1Char(' '));
const QStringList kNotes = QStringLiteral(
    "捐赠图书 采购入库 馆际交换 复本 破损已修补 教师推荐书目 新书通报 年度采购计划").split(QLatin1Char(' '));

class Gen {
public:
    explicit Gen(unsigned seed) : rng_(seed) {}
    int num(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    const QString& pick(const QStringList& l) { return l[num(0, int(l.size()) - 1)]; }
    QString title() {
        QString t;
        const int n = num(2, 4);
        for (int i = 0; i < n; ++i) t += pick(kWords);
        if (num(0, 5) == 0) t += QStringLiteral("（第%1版）").arg(num(2, 6));
        return t;
    }
    QString author() {
        auto one = [&] { return pick(kSurnames) + pick(kGiven) + (num(0, 1) ? pick(kGiven) : QString()); };
        QString a = one();
        if (num(0, 3) == 0) a += QStringLiteral("，") + one();
        return a + QLatin1Char(' ') + pick(kRoles);
    }
    QString summary(int minChars, int maxChars) {
        const int want = num(minChars, maxChars);
        QString s;
        while (s.size() < want) {
            s += pick(kPhrases) + pick(kWords) + QStringLiteral("的") + pick(kWords);
            s += num(0, 2) ? QStringLiteral("，") : QStringLiteral("。");
        }
        s.truncate(want - 1);
        return s + QStringLiteral("。");
    }

private:
    std::mt19937 rng_;
};

QByteArray coverPicture() {
    QImage img(48, 64, QImage::Format_RGB32);
    img.fill(QColor(180, 40, 40));
    QPainter p(&img);
    p.fillRect(4, 4, 40, 20, QColor(240, 220, 160));
    p.setPen(Qt::white);
    for (int y = 30; y < 60; y += 6) p.drawLine(6, y, 42, y);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 70);
    return bytes;
}

void check(bool ok, const QSqlQuery& q) {
    if (!ok) {
        std::fprintf(stderr, "bench data: %s\n", qPrintable(q.lastError().text()));
        std::abort();
    }
}

void copyTree(const QString& from, const QString& to) {
    if (from.isEmpty()) return;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(from).relativeFilePath(f);
        if (rel.startsWith(QStringLiteral("excel/")) || rel.startsWith(QStringLiteral("set_ini/")) ||
            rel.startsWith(QStringLiteral("database/")) || !rel.contains(QLatin1Char('/')))
            continue;  // the program's own files and the executable stay out
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + rel).absolutePath());
        QFile::copy(f, to + QLatin1Char('/') + rel);
    }
}

void fill(const QString& dbPath) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchgen"));
        db.setDatabaseName(dbPath);
        if (!db.open()) std::abort();
        QSqlQuery q(db);
        for (const char* p : {"pragma journal_mode=off", "pragma synchronous=off", "pragma cache_size=-1000000"})
            q.exec(QString::fromLatin1(p));
        db.transaction();
        const Dialect sqlite(Dialect::Kind::SQLite);
        const QByteArray cover = coverPicture();
        const QStringList cols = QStringLiteral(
            "书籍编号 书籍名称 拼音 标准ISBN 作者信息 出版社名 出版地点 出版日期 书籍价格 书籍页码 书籍开本 书籍版次 "
            "印刷版面 所属语种 所属丛书 配送物品 中图分类 分类名称 种次号 索书号 当前本数 密级 存放位置 馆藏地 藏书总量 "
            "馆内剩余 在馆状态 入库时间 借出次数 选中 内容简介 备注信息 图片 bookimage 收藏次数 类型 年龄 书籍流水")
                                     .split(QLatin1Char(' '));
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        check(q.prepare(QStringLiteral("insert into [书籍资料] ([%1]) values (%2)").arg(cols.join(QStringLiteral("],[")), marks.join(QLatin1Char(',')))), q);
        Gen g(20261214);
        const QDate start(2005, 1, 1);
        for (int i = 1; i <= kBooks; ++i) {
            const QString title = g.title();
            const Class& cls = kClasses[g.num(0, int(std::size(kClasses)) - 1)];
            const QString clsNo = QString::fromUtf8(cls.number);
            const QString seq = QString::number(g.num(1, 3000));
            const bool lent = g.num(0, 9) == 0;
            const QVariantList values = {
                QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
                title,
                PinyinInitials(title),
                QStringLiteral("978-7-%1-%2-%3").arg(g.num(100, 999)).arg(g.num(10000, 99999)).arg(g.num(0, 9)),
                g.author(),
                g.pick(kPublishers),
                g.pick(kPlaces),
                QStringLiteral("%1-%2").arg(g.num(1980, 2026)).arg(g.num(1, 12), 2, 10, QLatin1Char('0')),
                Money::fromCents(g.num(500, 19800)).toDb(sqlite),
                QString::number(g.num(80, 900)),
                g.pick(kSizes),
                QStringLiteral("第%1版").arg(g.num(1, 5)),
                QStringLiteral("第%1次印刷").arg(g.num(1, 12)),
                g.pick(kLanguages),
                g.pick(kWords) + QStringLiteral("丛书"),
                g.pick(kExtras),
                clsNo,
                QString::fromUtf8(cls.name),
                seq,
                clsNo + QLatin1Char('/') + seq,
                g.pick(kVolumes),
                g.pick(kLevels),
                g.pick(kShelves) + QStringLiteral("%1区%2架").arg(QChar('A' + g.num(0, 5))).arg(g.num(1, 40)),
                g.pick(kLocations),
                1,
                lent ? 0 : 1,
                lent ? QStringLiteral("借出") : QStringLiteral("在馆"),
                start.addDays(g.num(0, 7900)).toString(QStringLiteral("yyyy-MM-dd")),
                g.num(0, 60),
                0,
                g.summary(80, 320),
                g.pick(kNotes) + g.summary(6, 30),
                QStringLiteral("%1.jpg").arg(i, 8, 10, QLatin1Char('0')),
                cover,
                g.num(0, 20),
                g.pick(kWords),
                QStringLiteral("%1-%2岁").arg(g.num(3, 12)).arg(g.num(13, 99)),
                QStringLiteral("LS%1").arg(i, 9, 10, QLatin1Char('0')),
            };
            for (int c = 0; c < values.size(); ++c) q.bindValue(c, values[c]);
            check(q.exec(), q);
            if (i % 100000 == 0) std::fprintf(stderr, "bench data: %d books\n", i);
        }
        check(q.prepare(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名],[拼音],[读者类型],[读者性别],[单位部门],"
                                       "[办证日期],[截止日期],[无限制],[读者状态],[押金金额],[联系电话],[联系地址]) "
                                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?)")),
              q);
        for (int i = 1; i <= kReaders; ++i) {
            const QString name = g.pick(kSurnames) + g.pick(kGiven) + g.pick(kGiven);
            const QVariantList values = {QStringLiteral("R%1").arg(i, 7, 10, QLatin1Char('0')), name, PinyinInitials(name),
                                         QStringLiteral("普通读者"), g.num(0, 1) ? QStringLiteral("男") : QStringLiteral("女"),
                                         QStringLiteral("%1年级%2班").arg(g.num(1, 6)).arg(g.num(1, 12)),
                                         start.addDays(g.num(0, 7000)).toString(QStringLiteral("yyyy-MM-dd")),
                                         QStringLiteral("2030-12-31"), QStringLiteral("否"), QStringLiteral("正常"),
                                         Money::fromCents(10000).toDb(sqlite), QStringLiteral("138%1").arg(g.num(10000000, 99999999)),
                                         g.pick(kPlaces) + QStringLiteral("市") + g.pick(kWords) + QStringLiteral("路%1号").arg(g.num(1, 999))};
            for (int c = 0; c < values.size(); ++c) q.bindValue(c, values[c]);
            check(q.exec(), q);
        }
        check(q.prepare(QStringLiteral("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
                                       "values (?,?,?,?,?,?,?)")),
              q);
        const QDate today = QDate::currentDate();
        for (int i = 1; i <= kLoans; ++i) {
            const QDate lent = today.addDays(-g.num(0, 60));
            const QVariantList values = {QStringLiteral("R%1").arg(g.num(1, kReaders), 7, 10, QLatin1Char('0')), g.num(1, kBooks),
                                         lent.toString(QStringLiteral("yyyy-MM-dd")),
                                         lent.addDays(30).toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("admin"), 1, 0};
            for (int c = 0; c < values.size(); ++c) q.bindValue(c, values[c]);
            check(q.exec(), q);
        }
        // Reservations that are still valid (the web front end writes them).
        check(q.prepare(QStringLiteral("insert into [读者预定] ([读者编号],[书籍索引],[终止日期]) values (?,?,?)")), q);
        for (int i = 1; i <= 2000; ++i) {
            q.bindValue(0, QStringLiteral("R%1").arg(g.num(1, kReaders), 7, 10, QLatin1Char('0')));
            q.bindValue(1, g.num(1, kBooks));
            q.bindValue(2, today.addDays(g.num(1, 30) + 3650).toString(QStringLiteral("yyyy-MM-dd")));
            check(q.exec(), q);
        }
        db.commit();
        q.exec(QStringLiteral("pragma journal_mode=wal"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchgen"));
}

}  // namespace

QString programFolder(const QString& stageDir) {
    const QString dir = QStringLiteral("/tmp/library-bench-v%1").arg(kDataVersion);
    const QString db = dir + QStringLiteral("/excel/excel.cab");
    const QString done = dir + QStringLiteral("/complete");
    if (!QFile::exists(done)) {
        QDir(dir).removeRecursively();
        for (const char* f : {"set_ini", "excel", "database", "report", "photo", "bookpic", "skin", "backup"})
            QDir(dir).mkpath(QString::fromLatin1(f));
        copyTree(stageDir, dir);
        std::fprintf(stderr, "bench data: making %s (takes a few minutes, kept for later runs)\n", qPrintable(dir));
        qputenv("LIBRARY_HOME", dir.toUtf8());
        {
            Tdm d;  // the schema of the program, with its seed rows
        }
        fill(db);
        QFile f(done);
        f.open(QIODevice::WriteOnly);
    } else if (!stageDir.isEmpty() && !QDir(dir + QStringLiteral("/skin")).entryList(QDir::Files).size()) {
        copyTree(stageDir, dir);
    }
    return dir;
}

void openDataModule(const QString& stageDir) {
    const QString dir = programFolder(stageDir);
    qputenv("LIBRARY_HOME", dir.toUtf8());
    dm = new Tdm();
}

QStringList bookListColumns() {
    return QStringLiteral(
               "选中 在馆状态 书籍编号 书籍名称 当前本数 标准ISBN 作者信息 中图分类 分类名称 种次号 索书号 书籍价格 藏书总量 "
               "馆内剩余 出版社名 出版地点 出版日期 书籍页码 密级 馆藏地 存放位置 书籍开本 所属语种 配送物品 书籍版次 所属丛书 "
               "印刷版面 借出次数 入库时间 备注信息")
        .split(QLatin1Char(' '));
}

namespace {
long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const auto& l : lines)
        if (l.startsWith(key)) return l.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}
}  // namespace

long residentKb() { return statusKb("VmRSS:"); }
long peakKb() { return statusKb("VmHWM:"); }
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace biglibrary
