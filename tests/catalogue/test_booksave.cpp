/*
 * Tests how BookSaver stores a typed book, either as a new entry in one of its modes or as an
 * edit. They also test the entry checks, how prices are read, and how an ISBN maps to a publisher
 * key. Each slot sets up a fresh database through TestHome. typeRow types one row into a DataSet
 * opened as a new entry, and then storeNew, storeChange or appendCopyOf is called on it. The
 * results are read back from three places: the rows in [书籍资料], the [编号值] counter in [系统信息], and
 * the changes caught by Heard. storedRows turns each stored book into one comparable string, so a
 * whole save can be checked against a list.
 */
#include <QDate>
#include <QTest>

#include "catalogue/rules/BookSave.h"
#include "catalogue/rules/PublisherKey.h"
#include "catalogue/storage/BookEntryStore.h"
#include "core/App.h"
#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Settings.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

using namespace booksave;

namespace {

const Connection& db() { return dm->ADOConnection1; }
// The numbering counter. In these tests every stored row moves it one step, including rows whose
// number was typed.
int counter() { return db().scalar("select [编号值] from [系统信息]").toInt(); }
// A fixed day passed to each save, so the 入库时间 of further rows can be compared as "2026-12-14".
const Day kToday(2026, 12, 14);

// A title already catalogued in class I247 (so the class's next 种次号 is 2 before a save).
void addOtherTitle() {
    // storedRows leaves this row out by its number OLD1, yet it still counts when a class's next
    // 种次号 is worked out.
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[种次号]) values ('OLD1','呐喊','I247','1')");
}

// A new book as the entry window opens it, with what the librarian typed.
void typeRow(DataSet& ds, const QString& number, const QString& ssh, const QString& cls) {
    // openNew puts the dataset into a pending new row dated kToday. The values after it are what
    // the checks compare. For example, 索书号 is built as class "/" 种次号, so I247 and 4 give "I247/4".
    bookentrystore::openNew(ds, kToday);
    ds.setValue("书籍编号", number);
    ds.setValue("书籍名称", "平凡的世界");
    ds.setValue("拼音", "PFDSJ");
    ds.setValue("标准ISBN", "9787530212345");
    ds.setValue("作者信息", "路遥");
    // 6480 cents, which furtherRowsCopyTheFirst expects back as 6480 in every copied row.
    ds.setValue("书籍价格", QVariant::fromValue(Money::fromCents(6480)));
    ds.setValue("中图分类", cls);
    ds.setValue("种次号", ssh);
    ds.setValue("索书号", cls + "/" + ssh);
    ds.setValue("存放位置", "二楼");
    ds.setValue("馆藏地", "总馆");
    // Compared byte for byte later, both in copied rows and in a row restored after a refusal.
    ds.setValue("bookimage", QByteArray("\xFF\xD8\xFF picture"));
    ds.setValue("藏书总量", 1);
}

// What the connection announced.
struct Heard {
    Heard() {
        // The context object owns the connection, so no more changes are recorded once a Heard
        // goes out of scope.
        QObject::connect(&db().changes(), &ChangeNotifier::changed, &context, [this](const changes::Change& c) { changes << c; });
    }
    QObject context;
    QVector<changes::Change> changes;
};

// number 当前本数 种次号 索书号 of every book of this save, in the order stored.
QStringList storedRows() {
    QStringList out;
    for (const Row& r : db().rows("select [书籍编号],[当前本数],[种次号],[索书号] from [书籍资料] where [书籍编号]<>'OLD1' order by [ID]"))
        out << QStringList{asText(r[0]), asText(r[1]), asText(r[2]), asText(r[3])}.join(' ');
    return out;
}

}  // namespace

class TestBookSave : public QObject {
    Q_OBJECT

private slots:
    // Runs before every slot, so a slot that changes the kind columns does not carry them into the
    // next one.
    void init() { app::settings().valuesForTest().KindColumns = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"); }

    // What each mode writes: numbers (from the typed number or the counter), 当前本数, 种次号,
    // 索书号, one counter step per row, in one transaction.
    void rowsOfEachMode() {
        TestHome home;
        home.createDm();
        // Counter numbers are the prefix plus zero padding up to a width of 6 in all. Counter 57
        // therefore gives "TS0058" for the first counted row.
        db().exec("update [系统信息] set [编号宽度]=6,[前置字符]='TS',[后置字符]=NULL");
        struct Case {
            const char* name;
            Mode mode;
            int count;
            QString unit;
            SshOption ssh;
            QString number, ssh0, cls;
            QStringList rows;
        };
        const auto inc = SshOption::Increment;
        const auto keep = SshOption::Keep;
        // Each case is mode, count, unit, 种次号 option, typed number, typed 种次号, class, and the
        // expected rows. A whole typed number such as 000120 counts up and keeps its width
        // (000121, 000122). Under Increment, copies add 1 to the typed 种次号 once for all further
        // rows, so 7 gives 8 and 8. Volumes add ":n" to the 种次号 and "第n" plus the unit to 当前本数.
        const Case cases[] = {
            {"plain", Mode::Plain, 0, "", inc, "B0001", "4", "I247", {"B0001  4 I247/4"}},
            {"copy book stores one", Mode::CopyBook, 0, "", keep, "B0001", "4", "I247", {"B0001  4 I247/4"}},
            {"上中下", Mode::ThreeVolumes, 0, "", inc, "000120", "15", "I247.5",
             {"000120 上册 15:1 I247.5/15:1", "000121 中册 15:2 I247.5/15:2", "000122 下册 15:3 I247.5/15:3"}},
            {"上中下 typed number, counter 57", Mode::ThreeVolumes, 0, "", keep, "B0012", "15", "I247.5",
             {"B0012 上册 15:1 I247.5/15:1", "TS0058 中册 15:2 I247.5/15:2", "TS0059 下册 15:3 I247.5/15:3"}},
            {"上下", Mode::TwoVolumes, 0, "", inc, "000120", "15", "I247.5",
             {"000120 上册 15:1 I247.5/15:1", "000121 下册 15:2 I247.5/15:2"}},
            {"复本 递增", Mode::Copies, 3, "", inc, "000120", "7", "I247",
             {"000120  7 I247/7", "000121  8 I247/8", "000122  8 I247/8"}},
            {"复本 不变", Mode::Copies, 3, "", keep, "000120", "7", "I247",
             {"000120  7 I247/7", "000121  7 I247/7", "000122  7 I247/7"}},
            // No number to add 1 to: the class's next, counting the first row's title.
            {"复本 递增 without a number", Mode::Copies, 3, "", inc, "A1", "", "I247",
             {"A1   I247/", "TS0058  3 I247/3", "TS0059  3 I247/3"}},
            {"复本 typed 0", Mode::Copies, 3, "", keep, "0", "7", "I247", {"0  7 I247/7", "1  7 I247/7", "2  7 I247/7"}},
            {"复本 count 1", Mode::Copies, 1, "", inc, "000120", "7", "I247", {"000120  7 I247/7"}},
            // Too large for a whole number: the counter numbers the copy.
            {"复本 ISBN as number", Mode::Copies, 2, "", keep, "9787530212345", "7", "I247",
             {"9787530212345  7 I247/7", "TS0058  7 I247/7"}},
            {"卷集 不变", Mode::Volumes, 3, "册", keep, "000120", "15", "I247",
             {"000120 第1册 15:1 I247/15:1", "000121 第2册 15:2 I247/15:2", "000122 第3册 15:3 I247/15:3"}},
            {"卷集 递增", Mode::Volumes, 3, "册", inc, "000120", "15", "I247",
             {"000120 第1册 15:1 I247/15:1", "000121 第2册 3 I247/3", "000122 第3册 3 I247/3"}},
            {"卷集 no unit", Mode::Volumes, 2, "", keep, "000120", "15", "I247",
             {"000120 第1 15:1 I247/15:1", "000121 第2 15:2 I247/15:2"}},
            {"卷集 count 1", Mode::Volumes, 1, "卷", keep, "000120", "15", "I247", {"000120 第1卷 15:1 I247/15:1"}},
        };
        // Each case starts from the same state: an empty table except OLD1, with the counter at
        // 57.
        for (const Case& c : cases) {
            db().exec("delete from [书籍资料]");
            db().exec("update [系统信息] set [编号值]=57");
            addOtherTitle();
            DataSet ds(&db());
            typeRow(ds, c.number, c.ssh0, c.cls);
            QVector<int> steps;
            BookSaver saver(ds);
            // The callback runs once per stored row, and the checks below compare its call count
            // with the rows.
            const auto out = saver.storeNew({c.mode, c.count, c.unit, c.ssh, kToday}, [&steps](int n) { steps << n; });
            QVERIFY2(out.ok(), c.name);
            QVERIFY2(storedRows() == c.rows, qPrintable(QString(c.name) + ": " + storedRows().join(" | ")));
            // The counter moves one step per row. The case "上中下 typed number" ends at 60, even
            // though its first number was typed.
            QVERIFY2(counter() == 57 + c.rows.size(), c.name);
            QCOMPARE(steps.size(), c.rows.size());
            QCOMPARE(out.rows, c.rows.size());
            QCOMPARE(ds.state(), DataSet::State::Browse);
            // After a good save the dataset is browsing again and still shows the typed number of
            // the edited row.
            QCOMPARE(ds.text("书籍编号"), c.number);
        }
    }

    // The further rows take the first row's columns, today's date and "在馆"; 上中下 rows get
    // the title's pinyin; nothing else (loans, marks) is copied.
    void furtherRowsCopyTheFirst() {
        TestHome home;
        home.createDm();
        // The same three-row save is checked both as copies and as 上中下 volumes. The count 3 is
        // passed in both cases.
        for (Mode m : {Mode::Copies, Mode::ThreeVolumes}) {
            db().exec("delete from [书籍资料]");
            DataSet ds(&db());
            typeRow(ds, "000120", "7", "I247");
            // These edits to the first row must stay on it alone. The further rows still get 在馆
            // and kToday.
            ds.setValue("在馆状态", "不可借");
            ds.setValue("入库时间", QDate(2020, 1, 1));
            ds.setValue("拼音", "XX");
            QVERIFY(BookSaver(ds).storeNew({m, 3, "", SshOption::Keep, kToday}).ok());
            const auto rows = db().rows(
                "select [书籍名称],[拼音],[标准ISBN],[作者信息],[书籍价格],[存放位置],[馆藏地],[bookimage],[藏书总量],"
                "[入库时间],[在馆状态],[借出次数],[选中] from [书籍资料] order by [ID]");
            QCOMPARE(rows.size(), 3);
            for (int i = 1; i < 3; ++i) {
                const Row& r = rows[i];
                QCOMPARE(r[0].toString(), QString("平凡的世界"));
                // 上中下 rows take the pinyin of the title, copies the first row's.
                QCOMPARE(r[1].toString(), m == Mode::Copies ? QString("XX") : QString("PFDSJ"));
                QCOMPARE(r[2].toString(), QString("9787530212345"));
                QCOMPARE(r[3].toString(), QString("路遥"));
                QCOMPARE(r[4].toLongLong(), 6480);
                QCOMPARE(r[5].toString(), QString("二楼"));
                QCOMPARE(r[6].toString(), QString("总馆"));
                QCOMPARE(r[7].toByteArray(), QByteArray("\xFF\xD8\xFF picture"));
                QCOMPARE(r[8].toInt(), 1);
                QCOMPARE(r[9].toString(), QString("2026-12-14"));
                QCOMPARE(r[10].toString(), QString("在馆"));
                // 借出次数 and 选中 start at zero in the further rows, whatever the first row holds.
                QCOMPARE(r[11].toInt(), 0);
                QCOMPARE(r[12].toInt(), 0);
            }
            QCOMPARE(rows[0][10].toString(), QString("不可借"));  // the edited row as typed
        }
    }

    // The books a save stored are announced once its transaction commits, never while it
    // stores: the edited row by its dataset, the further rows together.
    void announcedAfterCommit() {
        TestHome home;
        home.createDm();
        Heard heard;
        DataSet ds(&db());
        typeRow(ds, "B0001", "7", "I247");
        int heardWhileStoring = 0;
        const auto out = BookSaver(ds).storeNew({Mode::Copies, 3, "", SshOption::Keep, kToday},
                                                [&](int) { heardWhileStoring += int(heard.changes.size()); });
        QVERIFY(out.ok());
        QCOMPARE(heardWhileStoring, 0);
        QCOMPARE(heard.changes.size(), 2);
        QVector<qint64> ids;
        for (const changes::Change& c : heard.changes) {
            QCOMPARE(c.kind, changes::Kind::Book);
            QCOMPARE(c.action, changes::Action::Added);
            ids += c.ids;
        }
        // The first change announces the edited row. The second carries the IDs of both further
        // rows.
        QCOMPARE(heard.changes[1].ids.size(), 2);
        QVector<qint64> stored;
        for (const Row& r : db().rows("select [ID] from [书籍资料] order by [ID]")) stored << r[0].toLongLong();
        // All announced IDs, taken in order, equal the stored IDs in their storage order.
        QCOMPARE(ids, stored);
    }

    // A refusal anywhere in a save: nothing stored or announced, the counter where it was, the
    // edited row pending again with what was typed; the duplicate kind only for a number that
    // is taken.
    void refusalStoresNothing() {
        TestHome home;
        home.createDm();
        Heard heard;
        db().exec("update [系统信息] set [编号宽度]=6,[前置字符]='TS',[后置字符]=NULL");
        db().exec("create trigger refuse before insert on [书籍资料] when new.[书籍名称]='坏' "
                  "begin select raise(abort, '测试的触发器拒绝'); end");
        struct Case {
            const char* name;
            Mode mode;
            int count;
            QString number;
            const char* taken;  // stored before the save
            BookSaver::Outcome::Kind kind;
            QString refused;
            bool editedRow;
        };
        using K = BookSaver::Outcome::Kind;
        // taken is a number stored before the save, refused is the number the outcome reports, and
        // editedRow says whether that number was the typed row. In "letter case", b0012 clashes
        // with B0012. With the counter at 58, two volumes typed as TS0059 give the second volume
        // TS0059 as well.
        const Case cases[] = {
            {"edited number taken", Mode::Plain, 0, "B0012", "B0012", K::Duplicate, "B0012", true},
            {"letter case", Mode::Copies, 3, "b0012", "B0012", K::Duplicate, "b0012", true},
            {"third copy taken", Mode::Copies, 3, "000120", "000122", K::Duplicate, "000122", false},
            {"middle volume taken", Mode::ThreeVolumes, 0, "000120", "000121", K::Duplicate, "000121", false},
            // The counter gives the number typed for the first row.
            {"counter meets the edited number", Mode::TwoVolumes, 0, "TS0059", nullptr, K::Duplicate, "TS0059", false},
            {"other refusal", Mode::Copies, 3, "000120", nullptr, K::Failed, "000120", true},
        };
        for (const Case& c : cases) {
            db().exec("delete from [书籍资料]");
            db().exec("update [系统信息] set [编号值]=58");
            if (c.taken) db().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values (?,'已有')", {QString(c.taken)});
            DataSet ds(&db());
            typeRow(ds, c.number, "15", "I247");
            if (c.kind == K::Failed) ds.setValue("书籍名称", "坏");
            // A non-numeric 当前本数 typed by hand. After a refusal it must come back exactly as
            // typed.
            ds.setValue("当前本数", "甲");
            const auto out = BookSaver(ds).storeNew({c.mode, c.count, "", SshOption::Keep, kToday});
            QVERIFY2(out.kind == c.kind, c.name);
            QVERIFY2(heard.changes.isEmpty(), c.name);
            QCOMPARE(out.number, c.refused);
            QCOMPARE(out.editedRow, c.editedRow);
            if (c.kind == K::Failed) QVERIFY(out.message.contains("测试的触发器拒绝"));
            // Only the row stored before the save is left: a refusal at any row rolls back every
            // row of that save.
            QCOMPARE(db().scalar("select count(*) from [书籍资料]").toInt(), c.taken ? 1 : 0);
            QCOMPARE(counter(), 58);
            // Pending as typed, and storable once the number is mended.
            QCOMPARE(ds.state(), DataSet::State::Insert);
            QCOMPARE(ds.text("书籍编号"), c.number);
            QCOMPARE(ds.text("当前本数"), QString("甲"));
            QCOMPARE(ds.text("种次号"), QString("15"));
            QCOMPARE(ds.text("馆藏地"), QString("总馆"));
            QCOMPARE(ds.value("bookimage").toByteArray(), QByteArray("\xFF\xD8\xFF picture"));
            ds.setValue("书籍编号", "Z900");
            ds.setValue("书籍名称", "平凡的世界");
            // The same dataset, now holding a free number and an acceptable title, stores one row
            // under default options. The counter moves from 58 to 59.
            QVERIFY2(BookSaver(ds).storeNew({}).ok(), c.name);
            QCOMPARE(counter(), 59);
            // Clears the recorded changes so the next case's empty check covers only its own save.
            heard.changes.clear();
        }
    }

    // An edit: stored in place; a number of another book is a duplicate, its own is not.
    void storeChange() {
        TestHome home;
        home.createDm();
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('A1','甲'),('A2','乙')");
        DataSet ds(&db());
        // Opens the stored row A2 for editing. Keeping its own number A2 must pass.
        ds.openTable("书籍资料", "[书籍编号]=?", {"A2"});
        ds.setValue("书籍名称", "乙二");
        QVERIFY(BookSaver(ds).storeChange().ok());
        // "a1" differs from the stored A1 only in letter case and is still refused. The row stays
        // in Edit, and the earlier stored title 乙二 is kept.
        ds.setValue("书籍编号", "a1");
        const auto out = BookSaver(ds).storeChange();
        QCOMPARE(out.kind, BookSaver::Outcome::Kind::Duplicate);
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(db().scalar("select [书籍名称] from [书籍资料] where [书籍编号]='A2'").toString(), QString("乙二"));
    }

    // 复制本书's next row: the stored book's columns, no number, 种次号 by the option.
    void copyOfStoredBook() {
        TestHome home;
        home.createDm();
        addOtherTitle();
        // Increment adds 1 to a whole 种次号, so 7 gives 8, and Keep leaves 7. "7:1" is not a whole
        // number, so Increment falls back to the class's next: OLD1 and B1 are already in I247,
        // which gives 3.
        for (const auto& [ssh, stored, expected] : {std::tuple{SshOption::Increment, "7", "8"}, {SshOption::Keep, "7", "7"},
                                                    {SshOption::Increment, "7:1", "3"}}) {
            db().exec("delete from [书籍资料] where [书籍编号]<>'OLD1'");
            DataSet ds(&db());
            typeRow(ds, "B1", stored, "I247");
            BookSaver saver(ds);
            QVERIFY(saver.storeNew({Mode::CopyBook}).ok());
            // Opens a new pending row filled from the stored B1 rather than from the dataset's
            // current values.
            saver.appendCopyOf("B1", ssh, kToday);
            QCOMPARE(ds.state(), DataSet::State::Insert);
            QCOMPARE(ds.text("书籍编号"), QString());
            QCOMPARE(ds.text("书籍名称"), QString("平凡的世界"));
            QCOMPARE(ds.text("馆藏地"), QString("总馆"));
            QCOMPARE(ds.text("入库时间"), QString("2026-12-14"));
            QCOMPARE(ds.text("种次号"), QString(expected));
            QCOMPARE(ds.text("索书号"), QString("I247/") + expected);
        }
    }

    // The checks in their order, the stored price and the counts.
    void checksAndPrice() {
        struct Case {
            Entry entry;
            bool add;
            std::optional<Field> field;
            QString text;
        };
        // The fields are number, title, price, and then optionally mode and count. The checks run
        // in order: number, title, price, then count, so only the first failure is reported. A
        // price of 100000 passes while 100000.01 and "1e6" do not. An unreadable price such as
        // "12元" is no error. An empty count is refused, but "0" passes for volumes. Edits (add
        // false) skip the count check.
        const Case cases[] = {
            {{"", "", "abc"}, true, Field::Number, "请输入书籍编号！"},
            {{"  ", "书", ""}, true, Field::Number, "请输入书籍编号！"},
            {{"B1", " ", "999999"}, true, Field::Title, "请输入书籍名称！"},
            {{"B1", "书", "100000.01"}, true, Field::Price, "价格输入太大！"},
            {{"B1", "书", "1e6"}, true, Field::Price, "价格输入太大！"},
            {{"B1", "书", "100000"}, true, std::nullopt, ""},
            {{"B1", "书", "12元", Mode::Copies, ""}, true, Field::Count, "请输入复本数量！"},
            {{"B1", "书", "", Mode::Volumes, ""}, true, Field::Count, "请输入卷、集数量！"},
            {{"B1", "书", "", Mode::Volumes, "0"}, true, std::nullopt, ""},
            {{"B1", "书", "", Mode::Copies, ""}, false, std::nullopt, ""},  // edits ignore the modes
        };
        for (const Case& c : cases) {
            const auto r = check(c.entry, c.add);
            QCOMPARE(r.has_value(), c.field.has_value());
            if (!r) continue;
            QCOMPARE(r->field, *c.field);
            QCOMPARE(r->text, c.text);
            // Only an over-large price is an error titled 错误. Every other refusal is a 提示.
            QCOMPARE(r->caption, QString(c.field == Field::Price ? "错误" : "提示"));
            QCOMPARE(r->error, c.field == Field::Price);
        }
        // Unreadable text reads as 0, surrounding blanks are trimmed, and extra decimals round to
        // the cent: 12.345 gives 1235. Exponents and minus signs are read, so 1.5e2 gives 15000
        // and -3 gives -300.
        const QList<QPair<QString, qint64>> prices = {
            {"12元", 0}, {"", 0}, {"abc", 0}, {" 25.8 ", 2580}, {"12.345", 1235}, {"1.5e2", 15000}, {"-3", -300}, {"nan", 0},
        };
        for (const auto& [text, cents] : prices) {
            QCOMPARE(readPrice(text).value.cents(), cents);
            QVERIFY(!readPrice(text).tooLarge);
        }
    }

    // ISBN → publisher key.
    void publisherKeys() {
        const QList<QPair<QString, QString>> cases = {
            {"9787040123456", "7-04"},      // 13 characters: the 5th is 0, two characters
            {"7506012345", "7-5060"},       // 10 characters: the 2nd is 5, four characters
            {"9787111123456", "7-111"},     // 1: three characters
            {"9787801234567", "7-80123"},   // 8: five characters
            {"9787412345678", "7-"},        // 4: no code
            {"7-5006-1234-5", "7-5006"},    // a hyphenated ISBN-10 by its digits
            {"978-7-5006-1234-5", "7-5006"},
            {" 9787040123456 ", "7-04"},
        };
        // value_or("none") makes a missing key fail the comparison visibly instead of comparing an
        // empty optional.
        for (const auto& [isbn, key] : cases) QCOMPARE(bookentry::publisherKey(isbn).value_or("none"), key);
        // Too short or empty: no key at all, which is not the same as the bare "7-" key.
        QVERIFY(!bookentry::publisherKey("12345"));
        QVERIFY(!bookentry::publisherKey(""));
    }
};

QTEST_MAIN(TestBookSave)
#include "test_booksave.moc"
