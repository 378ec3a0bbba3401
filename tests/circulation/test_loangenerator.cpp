/*
 * Drives the loan-record generator window TfrmCreateJh, which fills the return history with
 * finished loans drawn from readers and books. It also calls loanrecordstore::generate directly
 * with its own seeded random engine. openGenerator fixes the window's seed, count, per-reader
 * limit and date range before BitBtn1 is pressed, so the draws repeat from run to run. Each slot
 * starts from the same small library and checks the written rows with SQL: their dates, days and
 * operator, the readers and books drawn, and that open loans and book counters stay untouched.
 * Refusals are checked by the message shown or by the kind of generate's Outcome.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "ReaderFixture.h"
#include "catalogue/storage/BookStore.h"
#include "circulation/storage/LoanRecordStore.h"
#include "circulation/windows/createJhDlg.h"
#include "support/FindChild.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

using fixture::count;
using fixture::db;

namespace {

// Only the number and the class are set; the class column is what classPrefix filters on in
// filtersRestrictReadersAndBooks.
void addBook(const QString& number, const QString& cls) {
    db().exec("insert into [书籍资料] ([书籍编号],[中图分类]) values (?,?)", {number, cls});
}

// A library of five readers (two teachers) and six books (two of class I).
void smallLibrary() {
    for (const char* n : {"S1", "S2", "S3"}) fixture::addReader(n, "学生" + QString(n));
    fixture::addReader("T1", "老师1", {{"读者类型", "教师"}});
    fixture::addReader("T2", "老师2", {{"读者类型", "教师"}});
    // Also adds 教师 to the reader-type table, so ComboBox2 can offer it when the type column is
    // chosen.
    db().exec("insert into [读者类型] ([类型名称]) values ('教师')");
    for (const char* n : {"B1", "B2", "B3", "B4"}) addBook(n, "K825");
    addBook("I1", "I247");
    addBook("I2", "I210");
}

TfrmCreateJh* openGenerator(const QString& count, int perReader) {
    auto* w = windows::instance<TfrmCreateJh>();
    // A fixed seed makes the window's draws the same in every run.
    w->setSeed(7);
    w->show();
    // Edit2 holds the number of records to make, and Edit1 caps the books drawn for one reader at
    // a time.
    child<QLineEdit>(*w, "Edit2")->setText(count);
    child<QSpinBox>(*w, "Edit1")->setValue(perReader);
    // The lending range; both ends may be drawn.
    child<QDateEdit>(*w, "DateTimePicker1")->setDate(QDate(2026, 11, 1));
    child<QDateEdit>(*w, "DateTimePicker2")->setDate(QDate(2026, 11, 30));
    return w;
}

}  // namespace

class TestLoanGenerator : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { windows::destroyAll(); }

    // With at most one book a reader, exactly N finished loans, every one on a weekday of the
    // range, returned after the lending days, by the operator; books and readers untouched.
    void exactCountOnWeekdays() {
        TestHome home;
        home.createDm();
        ShellWindows shell(home);
        smallLibrary();
        auto* w = openGenerator("40", 1);
        // Edit3 holds the lending days, so every return falls that many days after its loan.
        child<QSpinBox>(*w, "Edit3")->setValue(9);
        child<QPushButton>(*w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), QStringList({"是否确定生成记录？", "生成记录成功！"}));
        // One book per draw, so 40 records are exactly 40 rows.
        QCOMPARE(count("select count(*) from [书籍归还清单]"), 40);
        const auto rows = db().rows("select [借阅日期],[归还日期],[借出天数],[操作员],[罚款金额],[超期天数] from [书籍归还清单]");
        for (const Row& r : rows) {
            const Day lent = Day::fromDb(r[0]);
            QVERIFY(lent >= Day(2026, 11, 1) && lent <= Day(2026, 11, 30));
            // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a value below 6 is a weekday.
            QVERIFY2(lent.date().dayOfWeek() < 6, qPrintable(r[0].toString()));
            // With 9 days lent, the return date is the loan date plus 9.
            QCOMPARE(Day::fromDb(r[1]), lent.addDays(9));
            QCOMPARE(r[2].toInt(), 9);
            QCOMPARE(r[3].toString(), QString("admin"));
            // Generated rows carry neither a fine nor overdue days.
            QVERIFY(r[4].isNull() && r[5].isNull());
        }
        // No open loan is added, and no book's lending count changes.
        QCOMPARE(count("select count(*) from [书籍借阅清单]"), 0);
        QCOMPARE(count("select sum([借出次数]) from [书籍资料]"), 0);

        // Up to three books a loan: between N and 3N rows more.
        child<QSpinBox>(*w, "Edit1")->setValue(3);
        child<QPushButton>(*w, "BitBtn1")->click();
        const int more = count("select count(*) from [书籍归还清单]") - 40;
        // 40 draws of one to three books each give 40 to 120 rows; more than 40 shows that at
        // least one draw took several books.
        QVERIFY2(more > 40 && more <= 120, qPrintable(QString::number(more)));
    }

    // The reader filter of the type column and the class filter of the books hold for every row.
    void filtersRestrictReadersAndBooks() {
        TestHome home;
        home.createDm();
        ShellWindows shell(home);
        smallLibrary();
        auto* w = openGenerator("30", 2);
        // RadioButton2 asks for filtered readers; with no filter built yet, the press is refused.
        child<QRadioButton>(*w, "RadioButton2")->setChecked(true);
        child<QPushButton>(*w, "BitBtn1")->click();
        QCOMPARE(home.messages.last(), QString("请筛选读者！"));
        // ComboBox1 picks the column, index 0 being the type column, and ComboBox2 picks its
        // value; each Change call rebuilds the condition shown in Edit4.
        child<QComboBox>(*w, "ComboBox1")->setCurrentIndex(0);
        w->ComboBox1Change();
        QComboBox* value = child<QComboBox>(*w, "ComboBox2");
        value->setCurrentIndex(value->findText("教师"));
        w->ComboBox2Change();
        QCOMPARE(child<QLineEdit>(*w, "Edit4")->text(), QString("读者类型='教师'"));
        // RadioButton4 asks for filtered books and is refused in the same way while no book filter
        // is set.
        child<QRadioButton>(*w, "RadioButton4")->setChecked(true);
        child<QPushButton>(*w, "BitBtn1")->click();
        QCOMPARE(home.messages.last(), QString("请筛选图书！"));
        // Neither refusal wrote a row.
        QCOMPARE(count("select count(*) from [书籍归还清单]"), 0);

        // The class picker's result, as 选择图书分类 sets it.
        const auto byClass = bookstore::classPrefix(db().dialect(), "I");
        loanrecordstore::Settings s;
        s.count = 30;
        s.maxPerReader = 2;
        s.from = Day(2026, 11, 1);
        s.to = Day(2026, 11, 30);
        // readerFilter hands over the condition the window built, so the direct call draws from
        // the same two teachers.
        s.readers = w->readerFilter();
        s.books = byClass;
        std::mt19937 rng(3);
        const auto out = loanrecordstore::generate(db(), s, rng);
        QCOMPARE(out.kind, loanrecordstore::Outcome::Kind::Done);
        // written is the number of rows generate wrote, and it matches the table.
        QCOMPARE(count("select count(*) from [书籍归还清单]"), out.written);
        // Only T1 and T2 appear as readers.
        QCOMPARE(count("select count(*) from [书籍归还清单] where [读者索引] not in ('T1','T2')"), 0);
        // Every book drawn has a class starting with I.
        QCOMPARE(count("select count(*) from [书籍归还清单] r join [书籍资料] b on b.[ID]=r.[书籍索引] "
                       "where b.[中图分类] not like 'I%'"), 0);
        // Both teachers and both class-I books are drawn over 30 loans.
        QCOMPARE(count("select count(distinct [读者索引]) from [书籍归还清单]"), 2);
        QCOMPARE(count("select count(distinct [书籍索引]) from [书籍归还清单]"), 2);
    }

    // Draws that cannot succeed stop with a message before anything is written.
    void stopsWhenNothingCanBeDrawn_data() {
        QTest::addColumn<QString>("bookClass");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("readerType");
        QTest::addColumn<QString>("message");
        // No book's class starts with Z.
        QTest::newRow("no book of the class") << "Z" << QDate(2026, 11, 1) << QDate(2026, 11, 30) << ""
                                              << "没有符合条件的图书！";
        // A range holding only a Saturday and a Sunday leaves no lending day.
        QTest::newRow("weekend only") << "" << QDate(2026, 11, 28) << QDate(2026, 11, 29) << ""
                                      << "借书时间范围内没有可以借书的日期！";
        // An end before the start is treated as an empty range, with the same message.
        QTest::newRow("end before start") << "" << QDate(2026, 11, 30) << QDate(2026, 11, 1) << ""
                                          << "借书时间范围内没有可以借书的日期！";
        // No reader has the type 馆长.
        QTest::newRow("no reader of the type") << "" << QDate(2026, 11, 1) << QDate(2026, 11, 30) << "馆长"
                                               << "没有符合条件的读者！";
    }
    void stopsWhenNothingCanBeDrawn() {
        QFETCH(QString, bookClass);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, readerType);
        QFETCH(QString, message);
        TestHome home;
        home.createDm();
        ShellWindows shell(home);
        smallLibrary();
        auto* w = openGenerator("5", 1);
        child<QDateEdit>(*w, "DateTimePicker1")->setDate(from);
        child<QDateEdit>(*w, "DateTimePicker2")->setDate(to);
        // The same case is built as Settings for generate; readers is a condition with its
        // parameters, here a test on the type.
        loanrecordstore::Settings s;
        s.count = 5;
        s.from = Day(from);
        s.to = Day(to);
        if (!bookClass.isEmpty()) s.books = bookstore::classPrefix(db().dialect(), bookClass);
        if (!readerType.isEmpty()) s.readers = {"[读者类型]=?", {readerType}};
        std::mt19937 rng(1);
        // message maps the Outcome kind to the text the window shows.
        QCOMPARE(loanrecordstore::message(loanrecordstore::generate(db(), s, rng).kind), message);
        // Only the date rows are set up in the window itself, so only they are checked there.
        if (bookClass.isEmpty() && readerType.isEmpty()) {  // the window says the same
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(home.messages.last(), message);
        }
        // No row is written in any case.
        QCOMPARE(count("select count(*) from [书籍归还清单]"), 0);
        // An empty count box is refused before any draw.
        child<QLineEdit>(*w, "Edit2")->clear();
        child<QPushButton>(*w, "BitBtn1")->click();
        QCOMPARE(home.messages.last(), QString("请输入生成数量！"));
    }
};

QTEST_MAIN(TestLoanGenerator)
#include "test_loangenerator.moc"
