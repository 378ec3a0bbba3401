// The loan query, the return history and the overdue list driven as the librarian uses them,
// on loans and returns written straight into the test database.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QToolButton>

#include "ReaderFixture.h"
#include "SmsFixture.h"
#include "catalogue/windows/bookDlg.h"
#include "circulation/CirculationEntries.h"
#include "circulation/LostLoan.h"
#include "circulation/rules/Lending.h"
#include "circulation/rules/LoanQueries.h"
#include "circulation/rules/Returns.h"
#include "circulation/storage/LoanQueryStore.h"
#include "circulation/windows/booklendFindDlg.h"
#include "circulation/windows/bookreturnfindDlg.h"
#include "circulation/windows/readerDlg.h"
#include "circulation/windows/showcqDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/CleanUpStore.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "shell/windows/PrintPreview.h"
#include "shell/windows/findtyDlg.h"
#include "support/FindChild.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"
#include "support/TickGaps.h"

using fixture::count;
using fixture::db;

namespace {

// Today plus offset, as text in the form Day writes and the loan tables store.
QString day(int offset = 0) { return Day::today().addDays(offset).toString(); }

// Inserts a book with one copy and none on the shelf, lent by default, and returns its ID. An
// empty price stores null; any other price is parsed into Money and written in the dialect's form.
qint64 addBook(const QString& number, const QString& title, const QString& price = "25.80", const QString& state = "借出") {
    return db().insert("insert into [书籍资料] ([书籍编号],[书籍名称],[在馆状态],[藏书总量],[馆内剩余],[书籍价格],[作者信息],"
                       "[出版社名]) values (?,?,?,1,0,?,'作者','科学出版社')",
                       {number, title, state, price.isEmpty() ? QVariant() : Money::parse(price)->toDb(db().dialect())})
        .toLongLong();
}

// An open loan made by admin, renewable and not yet renewed; book is an ID from addBook.
void addLoan(const QString& reader, qint64 book, const QString& lent, const QString& due) {
    db().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
              "values (?,?,?,?,'admin',1,0)",
              {reader, book, lent, due});
}

// A finished loan of 5 days. Rent and fine are texts parsed into Money, or null; a fine also sets
// 2 overdue days, and no fine sets none.
void addReturn(const QString& reader, qint64 book, const QString& lent, const QString& back, const QVariant& rent,
               const QVariant& fine) {
    auto money = [](const QVariant& v) { return v.isNull() ? v : Money::parse(v.toString())->toDb(db().dialect()); };
    db().exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期],[借出天数],[租金金额],[超期天数],"
              "[罚款金额],[操作员]) values (?,?,?,?,5,?,?,?,'admin')",
              {reader, book, lent, back, money(rent), fine.isNull() ? QVariant() : QVariant("2"), money(fine)});
}

// The values of one field over every loaded row, as text, in the data set's order.
QStringList column(const DataSet* ds, const QString& field) {
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << asText(ds->valueAt(r, ds->fieldIndex(field)));
    return out;
}

// Acts once on the first painting of a widget named `name` (or of one of its children).
class PaintTouch : public QObject {
public:
    // Installed on the whole application, so it sees the paints of every widget, those during a
    // modal loop included; the destructor removes it.
    PaintTouch(const char* name, std::function<void(QWidget*)> act) : name_(name), act_(std::move(act)) { qApp->installEventFilter(this); }
    ~PaintTouch() override { qApp->removeEventFilter(this); }
    bool done = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // No event is ever consumed, and once done every event passes straight through.
        if (done || e->type() != QEvent::Paint) return false;
        auto* w = qobject_cast<QWidget*>(o);
        // Walks from the painted widget up through its parents, stopping at its window, so a paint
        // of a child counts for the named ancestor.
        for (; w && w->objectName() != name_; w = w->isWindow() ? nullptr : w->parentWidget()) {}
        if (!w) return false;
        // Set before act_ runs, so events that the action causes cannot start it a second time.
        done = true;
        act_(w);
        return false;
    }

private:
    QString name_;
    std::function<void(QWidget*)> act_;
};

// Common setup: a home with a database, the circulation entries and a shell. The setup's messages
// are cleared so each test sees only its own, and script.steps are run in turn on the modal
// dialogs that open.
struct Run {
    TestHome home;
    std::unique_ptr<ShellWindows> shell;
    fixture::ModalScript script;
    Run() {
        home.createDm();
        circulation::registerEntries();
        shell = std::make_unique<ShellWindows>(home);
        home.messages.clear();
    }
    // Opens an entry whose window is modal; the window stays for the test to drive.
    template <typename W>
    W* open(const QString& entry) {
        // An empty step lets the modal open return without closing the dialog, so the window stays
        // for the test to drive.
        script.steps << [](QDialog*) {};
        entries::open(entry);
        W* w = windows::existing<W>();
        // Shown again, since the modal run has returned.
        w->show();
        return w;
    }
};

// Readers 12, 112, 120 and 5, each with one loan lent on the day of its offset.
void fourLoans() {
    // 12, 112, 120 and 5 are chosen so that the part 12 finds three readers and an exact 12 finds
    // one.
    for (const auto& [reader, lent] : QList<QPair<QString, int>>{{"12", -3}, {"112", -2}, {"120", -1}, {"5", 0}}) {
        fixture::addReader(reader, "读者" + reader, {{"读者类型", "学生"}, {"单位部门", "一班"}});
        // Books B12, B112, B120 and B5, each due in 30 days.
        addLoan(reader, addBook("B" + reader, "书" + reader), day(lent), day(30));
    }
}

}  // namespace

class TestLoanQueries : public QObject {
    Q_OBJECT
private slots:
    void dueRanges_data() {
        // An empty QDate in from means the range has no lower end.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        using L = loanquery::DueList;
        // Overdue means due before today, with no start.
        QTest::newRow("overdue: before today") << QDate(2026, 12, 14) << int(L::Overdue) << 0 << QDate() << QDate(2026, 12, 13);
        QTest::newRow("31 Jan: this month") << QDate(2027, 1, 31) << int(L::ThisMonth) << 0 << QDate(2027, 1, 1) << QDate(2027, 1, 31);
        // Next month after the last of January ends on the last of February, not on a day of
        // March.
        QTest::newRow("31 Jan: next month") << QDate(2027, 1, 31) << int(L::NextMonth) << 0 << QDate(2027, 2, 1) << QDate(2027, 2, 28);
        // In a leap year, February ends on the 29th.
        QTest::newRow("31 Jan of a leap year") << QDate(2028, 1, 31) << int(L::NextMonth) << 0 << QDate(2028, 2, 1) << QDate(2028, 2, 29);
        QTest::newRow("December: next is January") << QDate(2026, 12, 14) << int(L::NextMonth) << 0 << QDate(2027, 1, 1) << QDate(2027, 1, 31);
        QTest::newRow("in 0 days: today") << QDate(2026, 12, 14) << int(L::OnDay) << 0 << QDate(2026, 12, 14) << QDate(2026, 12, 14);
        // UpTo has no start and ends days after today.
        QTest::newRow("within 10 days") << QDate(2026, 12, 14) << int(L::UpTo) << 10 << QDate() << QDate(2026, 12, 24);
    }
    void dueRanges() {
        QFETCH(QDate, today);
        QFETCH(int, list);
        QFETCH(int, days);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto r = loanquery::dueRange(loanquery::DueList(list), Day(today), days);
        QCOMPARE(r.from.date(), from);
        QCOMPARE(r.to.date(), to);
        // dayCount gives nothing for empty text, ignores blanks around a number, and gives 10 for
        // any other text.
        QCOMPARE(loanquery::dayCount(""), std::nullopt);
        QCOMPARE(loanquery::dayCount(" 3 "), 3);
        QCOMPARE(loanquery::dayCount("三天"), 10);
    }

    // The clauses of the filter panel as the librarian types them.
    void loanSearch_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QStringList>("readers");
        // As a part, 12 finds 12, 112 and 120 but not 5.
        QTest::newRow("fuzzy reader 12") << "Edit5" << "12" << true << QStringList{"12", "112", "120"};
        QTest::newRow("exact reader 12") << "Edit5" << "12" << false << QStringList{"12"};
        // The exact match compares the text as typed, so a leading blank finds nothing.
        QTest::newRow("typed with blanks: exact") << "Edit5" << " 12" << false << QStringList{};
        QTest::newRow("title part") << "Edit2" << "书11" << true << QStringList{"112"};
        // A quote is matched as itself; loanSearch retitles book B5 with one.
        QTest::newRow("quote") << "Edit2" << "书'" << true << QStringList{"5"};
        // A bracket and SQL comment dashes are taken as plain text: no row, and no message.
        QTest::newRow("bracket and dashes") << "Edit6" << "]--" << true << QStringList{};
        // The type list matches only whole values, even with fuzzy on, and 学 alone is no type.
        QTest::newRow("type list always exact") << "ComboBox1" << "学" << true << QStringList{};
        QTest::newRow("department") << "ComboBox2" << "一班" << true << QStringList{"12", "112", "120", "5"};
    }
    void loanSearch() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(bool, fuzzy);
        QFETCH(QStringList, readers);
        Run run;
        fourLoans();
        db().exec("update [书籍资料] set [书籍名称]='书''5' where [书籍编号]='B5'");
        auto* w = run.open<TfrmbooklendFind>("actBookLendFind");
        child<QCheckBox>(*w, "CheckBox2")->setChecked(fuzzy);
        // Only direct children of the window are searched for a line edit of that name; the combo
        // boxes are searched with SpeedButton5 instead.
        if (auto* e = w->findChild<QLineEdit*>(box, Qt::FindDirectChildrenOnly)) {
            e->setText(text);
            QTest::keyClick(e, Qt::Key_Return);
        } else {
            auto* c = w->findChild<QComboBox*>(box);
            c->setEditText(text);
            child<QToolButton>(*w, "SpeedButton5")->click();
        }
        // Sorted on both sides, because the order of rows is not what this test checks.
        QStringList got = column(child<DataSet>(*w, "ADOQuery1"), "读者编号");
        got.sort();
        readers.sort();
        QCOMPARE(got, readers);
        // None of these searches shows a message.
        QCOMPARE(run.home.messages.texts(), QStringList());
    }

    // A part typed into the filter panel finds, through the indexes of the book and reader
    // columns, exactly the loans and returns of the plain LIKE over the joined rows; and neither
    // history is walked whole to find them.
    void partsFindWhatLikeFinds() {
        TestHome home;
        home.createDm();
        // Titles hold %, _ and a quote, mixed case and a repeated title, so the escaping and the
        // case of the indexed search must agree with LIKE.
        const QStringList titles{"中国通史", "红楼梦", "ABC数据库", "abc 入门", "100%纯净", "a_b", "书'5", "中国", "梦", "中国通史"};
        const QStringList readers{"张三", "张三丰", "李四", "O'Neil", "王_五", "Abc"};
        for (int r = 0; r < readers.size(); ++r) fixture::addReader("R" + QString::number(r), readers[r]);
        for (int b = 0; b < titles.size(); ++b) {
            // Odd entries get lower-case b numbers, for parts of book numbers in either case.
            const qint64 book = addBook((b % 2 ? "b" : "B") + QString::number(b + 1), titles[b]);
            addLoan("R" + QString::number(b % readers.size()), book, day(-b), day(30));
            // Three returns of each book, each by a different reader.
            for (int k = 0; k < 3; ++k) addReturn("R" + QString::number((b + k) % readers.size()), book, day(-40 - k), day(-30), "0.10", {});
        }
        // Every third book ID gets another author and publisher, so those parts split the rows.
        db().exec("update [书籍资料] set [作者信息]='鲁迅',[出版社名]='人民文学出版社' where [ID]%3=0");
        // Loans whose book or reader is gone are not listed by either search.
        addLoan("R1", 999, day(-1), day(30));
        addReturn("R无", addBook("B99", "中国梦"), day(-9), day(-1), {}, {});
        struct Part {
            // A pointer to one Filter field, so each part fills only that box.
            QString loanquery::Filter::*box;
            QString text;
        };
        using F = loanquery::Filter;
        const QList<Part> parts{
            {&F::title, "中"},      {&F::title, "中国"},   {&F::title, "中国通史"}, {&F::title, "国通"}, {&F::title, "abc"},
            {&F::title, "ABC数"},   {&F::title, "%"},      {&F::title, "_"},        {&F::title, "'"},    {&F::title, " 入"},
            {&F::title, "通史x"},   {&F::title, "梦"},     {&F::bookNumber, "B1"}, {&F::bookNumber, "b1"}, {&F::bookNumber, "9"},
            {&F::bookNumber, "%"},  {&F::readerName, "张"}, {&F::readerName, "张三"}, {&F::readerName, "三丰"},
            {&F::readerName, "'"}, {&F::readerName, "_"},  {&F::readerName, "abc"}, {&F::readerName, "x"},
            {&F::author, "鲁"},    {&F::author, "作者"},  {&F::publisher, "人民"},  {&F::readerNumber, "r1"},
            {&F::readerNumber, "R"}, {&F::readerNumber, "%"},
        };
        // Opens one history with the given clauses and returns every row as joined text, sorted,
        // together with the SQL the data set ran.
        auto rowsOf = [](loanquerystore::History h, const loanquery::Clauses& clauses) {
            DataSet ds;
            ds.setConnection(&db());
            loanquerystore::open(ds, h, {}, clauses);
            QStringList out;
            for (int r = 0; r < ds.recordCount(); ++r) {
                QStringList values;
                for (int f = 0; f < ds.fieldNames().size(); ++f) values << asText(ds.valueAt(r, f));
                out << values.join('|');
            }
            out.sort();
            return std::make_pair(out, ds.sql());
        };
        for (const auto h : {loanquerystore::History::Loans, loanquerystore::History::Returns}) {
            const QString table = loanquerystore::tableOf(h);
            // The rows the search finds, checked against the plain search's.
            auto check = [&](const F& f, const QString& what) {
                // loanquerystore::filterClauses builds the indexed search, and
                // loanquery::filterClauses the plain LIKE over the table, which serves as the
                // reference.
                const loanquery::Clauses clauses = loanquerystore::filterClauses(db(), f, h);
                const auto [indexed, sql] = rowsOf(h, clauses);
                const auto plain = rowsOf(h, loanquery::filterClauses(f, table)).first;
                QStringList plan;
                // Column 3 of SQLite's query plan is its detail text, where SCAN marks a walk over
                // a whole table.
                for (const Row& r : db().rows("explain query plan " + sql, clauses.params)) plan << asText(r.value(3));
                const QByteArray said = (table + ": " + what + "\n" + plan.join('\n')).toUtf8();
                // The checks sit in their own lambda, so a failing QVERIFY returns from it and not
                // from check; the loop then stops on currentTestFailed.
                [&] {
                    QVERIFY2(indexed == plain, said.constData());
                    QVERIFY2(!plan.join('\n').contains("SCAN " + table), said.constData());
                    QVERIFY2(!plan.contains("SCAN 读者资料"), said.constData());
                }();
                return indexed.size();
            };
            int found = 0;
            for (const Part& p : parts) {
                F f;
                f.*p.box = p.text;
                found += check(f, p.text);
                if (QTest::currentTestFailed()) return;
            }
            // At least one part found rows, so not every comparison was between two empty lists.
            QVERIFY(found > 0);
            // Parts of several boxes beside a list and the loan-date range.
            F f;
            f.title = "中国";
            f.readerName = "张";
            f.author = "作";
            f.readerType = "普通读者";
            // The loan-date range reaches 45 days back, which covers every loan.
            f.dateRange = true;
            f.from = Day::today().addDays(-45);
            f.to = Day::today();
            QVERIFY(check(f, "中国, 张, 作, 普通读者, 借阅日期") > 0);
        }
    }

    void loanDateRangeAndNothingAsked() {
        Run run;
        fourLoans();
        auto* w = run.open<TfrmbooklendFind>("actBookLendFind");
        w->showAll();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 4);
        // Blanks only and no range: the list stays.
        child<QLineEdit>(*w, "Edit1")->setText("  ");
        w->search();
        QCOMPARE(run.home.messages.last(), "请输入查询条件！");
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 4);
        // From D to D lists the loans lent on D; both ends count.
        child<QCheckBox>(*w, "CheckBox1")->setChecked(true);
        child<QDateEdit>(*w, "DateTimePicker1")->setDate(QDate::currentDate().addDays(-2));
        child<QDateEdit>(*w, "DateTimePicker2")->setDate(QDate::currentDate().addDays(-2));
        w->search();
        // Only reader 112 was lent two days ago.
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "读者编号"), QStringList{"112"});
        child<QDateEdit>(*w, "DateTimePicker1")->setDate(QDate::currentDate().addDays(-3));
        child<QDateEdit>(*w, "DateTimePicker2")->setDate(QDate::currentDate().addDays(-1));
        w->search();
        // Three days back to yesterday holds 12, 112 and 120, but not 5, lent today.
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 3);
    }

    // 显示全部 lists the whole history by reader without sorting it first: the readers are
    // walked in the order of their numbers, so the first rows of millions come at once.
    void showAllWalksTheReaders() {
        Run run;
        fourLoans();
        // Returns are added in an order different from the one expected, so the order seen must
        // come from walking the readers.
        for (const QString reader : {"5", "120", "12"})
            addReturn(reader, addBook("H" + reader, "还" + reader, "25.80", "在馆"), day(-20), day(-10), "0", {});
        auto check = [](QWidget& w, const QStringList& readers) {
            const DataSet* ds = child<DataSet>(w, "ADOQuery1");
            QCOMPARE(column(ds, "读者编号"), readers);
            QStringList plan;
            for (const Row& r : db().rows("explain query plan " + ds->sql(), {})) plan << asText(r.value(3));
            // A TEMP B-TREE in the plan means SQLite sorts the result, which the walk by reader
            // must not need.
            QVERIFY2(!plan.join('\n').contains("TEMP B-TREE"), qPrintable(plan.join('\n')));
        };
        auto* loans = run.open<TfrmbooklendFind>("actBookLendFind");
        loans->showAll();
        // Reader numbers compare as text, so 112 comes before 12, 12 before 120, and 120 before 5.
        check(*loans, {"112", "12", "120", "5"});
        auto* returns = run.open<Tfrmbookreturnfind>("actBookReturnFind");
        returns->showAll();
        // Reader 112 has no return.
        check(*returns, {"12", "120", "5"});
    }

    // 高级查询: the builder's condition over the three tables, after the join's own.
    void advancedQuery() {
        Run run;
        fourLoans();
        auto* w = run.open<TfrmbooklendFind>("actBookLendFind");
        QString tables;
        // Run on the query builder: it records the tables it was offered and answers as if a
        // two-parameter condition had been built and accepted.
        run.script.steps << [&tables](QDialog* d) {
            auto* f = qobject_cast<TfrmFindTy*>(d);
            tables = f->TableName;
            f->Ok = true;
            f->Condition = {"([读者资料].[读者编号]=? or [书籍资料].[书籍编号]=?)", {"112", "B5"}};
        };
        w->advancedQuery();
        QCOMPARE(tables, "书籍资料,读者资料,书籍借阅清单");
        QStringList got = column(child<DataSet>(*w, "ADOQuery1"), "读者编号");
        got.sort();
        // Reader 112 is found by number and reader 5 through book B5.
        QCOMPARE(got, (QStringList{"112", "5"}));
    }

    void overdueAndToday() {
        Run run;
        fixture::addReader("7", "七");
        addLoan("7", addBook("Y", "昨天到期"), day(-30), day(-1));
        addLoan("7", addBook("T", "今天到期"), day(-30), day(0));
        addLoan("7", addBook("N", "今天借出"), day(0), day(30));
        // A loan of a reader missing from the reader table: past due and lent today, yet neither
        // list below shows it.
        addLoan("ghost", addBook("G", "读者已删"), day(0), day(-5));
        auto* w = run.open<TfrmbooklendFind>("actBookLendFind");
        w->findChild<QToolButton*>("ToolButton4")->click();  // 显示超期
        // Due yesterday counts as overdue, and due today does not.
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "书籍名称"), QStringList{"昨天到期"});

        w = run.open<TfrmbooklendFind>("actTodayBookLend");
        QCOMPARE(w->windowTitle(), "【" + day() + "】 借出图书");
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "书籍名称"), QStringList{"今天借出"});
        // The menu afterwards keeps the result under its own caption.
        w = run.open<TfrmbooklendFind>("actBookLendFind");
        QCOMPARE(w->windowTitle(), "书籍借阅查询");
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 1);
        // The price footer sums the listed books: one book at 25.80.
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->footerText("书籍价格"), "25.80");
    }

    void openedFromTheReaderAndBookLists() {
        Run run;
        fourLoans();
        auto* reader = windows::instance<Tfrmreader>();
        // The reader list holds only reader 112, so it is the current reader.
        reader->dataSet()->openTable("读者资料", "[读者编号]=?", {"112"});
        run.script.steps << [](QDialog*) {};
        // Opens the loan query modally; the empty step returns with it still open and searched on
        // reader 112.
        reader->queryLoans();
        auto* w = windows::existing<TfrmbooklendFind>();
        QCOMPARE(child<QLineEdit>(*w, "Edit5")->text(), "112");
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "书籍编号"), QStringList{"B112"});

        // The book list's pop-up on its current book (lent): searched by its whole number.
        auto* books = windows::instance<Tfrmbook>();
        books->showAll();
        // B12 becomes the current book; searched by its whole number, it is found alone, without
        // B120.
        QVERIFY(books->dataSet()->locate("书籍编号", "B12"));
        run.script.steps << [](QDialog*) {};
        books->queryBorrowers();
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), "B12");
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "书籍编号"), QStringList{"B12"});
        child<QLineEdit>(*w, "Edit1")->clear();
        // searchItemNumber returns false for an empty number and shows a message.
        QVERIFY(!w->searchItemNumber());
        QCOMPARE(run.home.messages.last(), "请输入书籍编号！");

        // The return history of a book lists every book whose number holds it (模糊查询).
        addReturn("12", db().scalar("select [ID] from [书籍资料] where [书籍编号]='B12'").toLongLong(), day(-9), day(-1), "1.50", "0.20");
        addReturn("5", db().scalar("select [ID] from [书籍资料] where [书籍编号]='B120'").toLongLong(), day(-9), day(-1), "1.00", {});
        run.script.steps << [](QDialog*) {};
        books->queryHistory();
        auto* r = windows::existing<Tfrmbookreturnfind>();
        QCOMPARE(r->windowTitle(), "书籍归还查询");
        // Both B12 and B120 hold B12, so both returns are listed.
        QCOMPARE(child<DataSet>(*r, "ADOQuery1")->recordCount(), 2);
    }

    void returnHistory() {
        Run run;
        // The branch label setting names the column header that the grid shows at position 3.
        app::settings().valuesForTest().BranchGroupLabel = "单位部门";
        fixture::addReader("2", "乙", {{"单位部门", "财务科"}});
        fixture::addReader("1", "甲");
        const qint64 a = addBook("A1", "甲书"), b = addBook("B1", "乙书");
        addReturn("2", a, day(-20), day(0), "1.50", "0.30");
        addReturn("1", b, day(-10), day(0), "2.25", "0.10");
        addReturn("1", a, day(-40), day(-30), {}, {});  // from the record generator: no money
        // Only today's returns: the third one came back 30 days ago.
        auto* w = run.open<Tfrmbookreturnfind>("actTodayBookReturn");
        QCOMPARE(w->windowTitle(), "【" + day() + "】 归还图书");
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "读者编号"), (QStringList{"1", "2"}));
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->model()->headerData(3, Qt::Horizontal).toString(), "单位部门");
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->model()->headerData(6, Qt::Horizontal).toString(), "卷册号");
        // 1.50 + 2.25 = 3.75 and 0.30 + 0.10 = 0.40.
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->footerText("租金金额"), "3.75");
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->footerText("罚款金额"), "0.40");
        w->showAll();  // by reader, a reader's returns by their loan dates
        // The older return has no fine and so no overdue days; reader 1's two returns come first,
        // the earlier loan first.
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "超期天数"), (QStringList{"", "2", "2"}));
        // The null rent adds nothing, so the sum stays 3.75.
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->footerText("租金金额"), "3.75");
        // The date range is on the loan date.
        child<QCheckBox>(*w, "CheckBox1")->setChecked(true);
        // From 40 to 20 days back by loan date, which holds the returns lent 40 and 20 days ago,
        // even though neither came back within that range.
        child<QDateEdit>(*w, "DateTimePicker1")->setDate(QDate::currentDate().addDays(-40));
        child<QDateEdit>(*w, "DateTimePicker2")->setDate(QDate::currentDate().addDays(-20));
        w->search();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 2);
    }

    void returnSelectListFromKnownColumns() {
        Run run;
        fixture::addReader("1", "甲");
        addReturn("1", addBook("A1", "甲书"), day(-3), day(0), "1.00", "0.00");
        // A layout file that moves 书籍名称 first and names a column of its own.
        QDir().mkpath(run.home.file("database"));
        QFile f(run.home.file("database/bookReturnfind.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each line gives a column name and two numbers, separated by tabs; the second line names
        // no known column and carries SQL text.
        f.write(QString("书籍名称\t1\t120\n[读者编号] from [管理员]--\t1\t80\n读者编号\t1\t80\n").toUtf8());
        f.close();
        auto* w = run.open<Tfrmbookreturnfind>("actBookReturnFind");
        // selectList follows the file's order for the known columns.
        QCOMPARE(w->selectList().value(0), "书籍名称");
        child<QLineEdit>(*w, "Edit5")->setText("1");
        w->search();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->fieldNames().first(), "书籍名称");
        // The unknown name is dropped and does not reach the query.
        QVERIFY(!child<DataSet>(*w, "ADOQuery1")->fieldNames().join(',').contains("管理员"));
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 1);
    }

    void overdueList() {
        Run run;
        fixture::addReader("1", "甲", {{"联系电话", "13800000001"}});
        addLoan("1", addBook("P", "过期"), day(-40), day(-1));
        addLoan("1", addBook("T", "今天"), day(-30), day(0));
        addLoan("1", addBook("F", "五天后"), day(-30), day(5));
        // No step is queued, because the overdue list opens modeless and no modal dialog runs.
        run.script.steps.clear();
        entries::open("actShowCq");
        auto* w = windows::existing<TfrmShowCq>();
        QVERIFY(w->isVisible());  // modeless
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "书籍名称"), QStringList{"过期"});
        child<QLineEdit>(*w, "Edit1")->setText("0");
        // 0 in Edit1 lists the loans due today.
        w->dueOnDay();
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "书籍名称"), QStringList{"今天"});
        child<QLineEdit>(*w, "Edit2")->setText("0");
        // 0 in Edit2 lists the loans due up to today: the overdue one and today's.
        w->dueUpTo();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 2);
        child<QLineEdit>(*w, "Edit2")->setText("x");  // 10 days
        w->dueUpTo();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 3);
        child<QLineEdit>(*w, "Edit1")->setText(" ");  // nothing happens
        w->dueOnDay();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 3);

        // The loans purged by 高级操作 leave the list on screen.
        cleanupstore::purge(app::session().connection(), cleanupstore::Purge::BookLoans);
        // Lets the purge's notice reach the list so that it reads again.
        QCoreApplication::processEvents();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 0);
        w->close();
    }

    void overdueNotices() {
        SmsHome s;
        circulation::registerEntries();
        ShellWindows shell(s.home);
        fixture::addReader("1", "甲", {{"联系电话", "13800000001"}});
        fixture::addReader("2", "乙", {{"联系电话", "13800000002"}});
        addLoan("1", addBook("P1", "A&B=1"), day(-40), day(-1));
        addLoan("1", addBook("P2", "二"), day(-40), day(-2));
        addLoan("2", addBook("P3", "三"), day(-40), day(-3));
        auto* w = windows::open<TfrmShowCq>({windows::Show::Modeless});
        // The first question is answered no, so nothing is posted.
        s.home.messages.answers << false;
        child<QToolButton>(*w, "ToolButton4")->click();
        QCOMPARE(s.home.messages.last(), "是否确定发送短信通知？");
        QVERIFY(s.gateway.requests.isEmpty());

        // One reply per message; 1 counts as sent and -2 as failed.
        s.gateway.replies = {"1", "1", "-2"};
        child<QToolButton>(*w, "ToolButton4")->click();
        QCOMPARE(s.home.messages.last(), "发送成功：2条，发送失败：1条。");
        QCOMPARE(s.gateway.requests.size(), 3);
        // In list order (by reader); a title holding "&" and "=" stays one field.
        QStringList mobiles, contents;
        for (const auto& r : s.gateway.requests) {
            QCOMPARE(r.path, "/WS/BatchSend.aspx");
            QCOMPARE(r.fields().size(), 6);
            mobiles << r.field("Mobile");
            contents << r.field("Content");
        }
        // Reader 1's two loans come first, then reader 2's.
        QCOMPARE(mobiles, (QStringList{"13800000001", "13800000001", "13800000002"}));
        QVERIFY(contents.contains("尊敬的用户，您所借阅的书籍《A&B=1》已经超期，请尽快归还！"));

        // Without the right nothing is asked or posted.
        app::session().logIn("clerk", Rights());
        s.home.messages.clear();
        child<QToolButton>(*w, "ToolButton4")->click();
        QCOMPARE(s.home.messages.texts(), QStringList{"您没有发送短信的权限！"});
        QCOMPARE(s.gateway.requests.size(), 3);
        w->close();
    }

    // The loan query, the return history and the overdue list read their rows again when the
    // counter renews, returns or lends: once per action, and a hidden list only when shown.
    void listsFollowTheCounter() {
        Run run;
        fixture::addReader("7", "七");
        addLoan("7", addBook("A", "甲"), day(-40), day(-1));
        addLoan("7", addBook("B", "乙"), day(-40), day(-2));
        addBook("C", "丙", "25.80", "在馆");
        auto* loans = run.open<TfrmbooklendFind>("actBookLendFind");
        loans->showAll();
        auto* history = run.open<Tfrmbookreturnfind>("actBookReturnFind");
        history->showAll();
        entries::open("actShowCq");
        auto* overdue = windows::existing<TfrmShowCq>();
        QMap<QString, int> reads;
        const QList<QPair<QString, QWidget*>> lists{{"loans", loans}, {"history", history}, {"overdue", overdue}};
        auto rows = [&](const QString& name) {
            for (const auto& [n, w] : lists)
                if (n == name) return child<DataSet>(*w, "ADOQuery1")->recordCount();
            return -1;
        };
        // Counts every opening of the three data sets, to check that each counter action causes
        // one reread.
        for (const auto& [name, w] : lists)
            connect(child<DataSet>(*w, "ADOQuery1"), &DataSet::opened, this, [&reads, name = name] { ++reads[name]; });
        QCOMPARE(rows("loans"), 2);
        QCOMPARE(rows("overdue"), 2);
        const Connection& c = app::session().connection();

        // Counter desks on the session connection act as the counter does; renewing the ticked
        // loan moves its due date, so one loan stays overdue.
        counter::RenewalDesk renewal(c, counter::books());
        QCOMPARE(renewal.lookUp("7"), counter::ReaderRefusal::None);
        renewal.setTicked(0, true);
        QCOMPARE(renewal.renew("7").status, counter::RenewalStatus::Renewed);
        QCoreApplication::processEvents();
        QCOMPARE(rows("overdue"), 1);
        // The renewal reread the loans and the overdue list once each; the history gained no row
        // and was not read.
        QCOMPARE(reads, (QMap<QString, int>{{"loans", 1}, {"overdue", 1}}));

        counter::ReturnDesk desk(c, counter::books());
        desk.lookUp("7");
        QCOMPARE(desk.commit("7").status, counter::CommitStatus::Returned);
        QCoreApplication::processEvents();
        QCOMPARE(rows("loans"), 0);
        QCOMPARE(rows("history"), 2);
        QCOMPARE(rows("overdue"), 0);
        // The return reread all three lists, making the totals 2, 1 and 2.
        QCOMPARE(reads, (QMap<QString, int>{{"loans", 2}, {"history", 1}, {"overdue", 2}}));

        // While hidden, the loan query is not reread when C is lent.
        loans->hide();
        counter::LendingDesk lending(c, counter::books());
        lending.lookUp("7");
        QCOMPARE(lending.scan("7", "C", counter::ScanBy::Number, {}).status, counter::ScanStatus::Lent);
        QCoreApplication::processEvents();
        QCOMPARE(reads["loans"], 2);
        loans->show();
        // Shown again, it reads once and lists the new loan of C.
        QCOMPARE(rows("loans"), 1);
        QCOMPARE(reads["loans"], 3);
        overdue->close();
    }

    // A common part finds more rows than the first step reads: the rest comes in later steps
    // between events, and the window ends with every row once and its count and sums over all
    // of them, whatever comes meanwhile: a new search, a return at the counter, the export.
    void largeResultReadInSteps() {
        Run run;
        fixture::addReader("7", "七");
        // More rows than the first step reads, so a search on them is still incomplete when it
        // returns.
        const int many = 250;
        {
            // All the inserts run in one transaction.
            Transaction t(db());
            for (int i = 0; i < many; ++i)
                addReturn("7", addBook(QString("C%1").arg(i, 3, 10, QChar('0')), QString("计算机第%1册").arg(i)), day(-20), day(-1),
                          "1.00", "0.10");
            for (const char* n : {"D0", "D1", "D2"}) addReturn("7", addBook(n, "数据库原理"), day(-20), day(-1), "2.00", "0.00");
            // An open loan with a title holding 计算机; the return at the counter later adds it to
            // the history.
            addLoan("7", addBook("C999", "计算机网络"), day(-5), day(30));
            t.commit();
        }
        auto* w = run.open<Tfrmbookreturnfind>("actBookReturnFind");
        auto* rows = child<DataSet>(*w, "ADOQuery1");
        auto* grid = child<ListGrid>(*w, "DBGridEh1");
        auto search = [&](const QString& part) {
            child<QLineEdit>(*w, "Edit2")->setText(part);
            w->search();
        };
        auto numbers = [&] {
            QStringList n = column(rows, "书籍编号");
            n.sort();
            return n;
        };
        QStringList common;
        // Book numbers C000 to C249, padded with zeros to three figures.
        for (int i = 0; i < many; ++i) common << QString("C%1").arg(i, 3, 10, QChar('0'));

        // A new search while the first is reading: its own rows only, none of the old.
        search("计算机");
        QVERIFY(!rows->isComplete());
        QVERIFY(rows->recordCount() < many);
        // A second search before the first has finished; no row of the first may remain.
        search("数据库");
        QTRY_VERIFY(rows->isComplete());
        // A short wait after completion gives any late step of the old search the chance to show
        // up.
        QTest::qWait(20);
        QCOMPARE(numbers(), (QStringList{"D0", "D1", "D2"}));
        // 3 × 2.00 = 6.00.
        QCOMPARE(grid->footerText("租金金额"), "6.00");

        search("计算机");
        QVERIFY(!rows->isComplete());
        QTRY_VERIFY(rows->isComplete());
        QCOMPARE(numbers(), common);
        // The number footer counts rows: 250.
        QCOMPARE(grid->footerText("书籍编号"), QString::number(many));
        // 250 × 1.00 and, below, 250 × 0.10.
        QCOMPARE(grid->footerText("租金金额"), "250.00");
        QCOMPARE(grid->footerText("罚款金额"), "25.00");

        // A return at the counter while the result is reading: read again, each row once.
        search("计算机");
        QVERIFY(!rows->isComplete());
        counter::ReturnDesk desk(app::session().connection(), counter::books());
        desk.lookUp("7");
        QCOMPARE(desk.commit("7").status, counter::CommitStatus::Returned);
        QTRY_VERIFY(rows->isComplete());
        // The return adds C999 once, and none of the 250 appears twice.
        QCOMPARE(numbers(), common + QStringList{"C999"});
        QCOMPARE(grid->footerText("书籍编号"), QString::number(many + 1));

        // The export (and the print) wait for the whole result.
        search("计算机");
        QVERIFY(!rows->isComplete());
        int exported = -1;
        // Run on the export dialog: it records how many rows the grid holds when the dialog opens,
        // then cancels.
        run.script.steps << [&](QDialog* d) {
            exported = grid->model()->rowCount();
            d->reject();
        };
        w->exportData();
        // 251 rows: the export waited until every row was read.
        QCOMPARE(exported, many + 1);
        QCOMPARE(grid->footerText("书籍编号"), QString::number(many + 1));
    }

    // 报表打印 of a result still reading: the rest is read behind a panel over the window telling
    // the rows read, the window keeping its events; one press of Escape in the grid asks once,
    // 否 reads on and prints every row, 是 prints nothing (the list reads on as before).
    void printReadsTheRestBehindAPanel() {
        Run run;
        fixture::addReader("7", "七");
        // Enough rows that reading the rest takes many steps.
        const int many = 20000;
        {
            Transaction t(db());
            // A recursive query inserts books C1 to C20000 in one statement, and the next
            // statement gives each of them one return by reader 7.
            db().exec("with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                      "insert into [书籍资料] ([书籍编号],[书籍名称]) select 'C'||i, '计算机第'||i||'册' from n",
                      {many});
            db().exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期],[操作员]) "
                      "select '7', [ID], ?, ?, 'admin' from [书籍资料]",
                      {day(-20), day(-1)});
            t.commit();
        }
        auto* w = run.open<Tfrmbookreturnfind>("actBookReturnFind");
        auto* rows = child<DataSet>(*w, "ADOQuery1");
        const QString question = "是否停止打印？";
        // The question is answered no first, reading on and printing, and yes second, stopping.
        for (const bool stop : {false, true}) {
            child<QLineEdit>(*w, "Edit2")->setText("计算机");
            w->search();
            QVERIFY(!rows->isComplete());
            run.home.messages.clear();
            run.home.messages.answers = {stop};
            QString shown;
            int printed = -1;
            // Run on the dialogs that open. For the print preview, printed records the rows read
            // if it has a document, else 0; every dialog is rejected.
            run.script.steps = {[&](QDialog* d) {
                if (auto* preview = qobject_cast<PrintPreview*>(d)) printed = preview->document() ? rows->recordCount() : 0;
                d->reject();
            }};
            // At the panel's first painting: what it says, then Escape in the grid.
            PaintTouch touch("ProgressPanel", [&](QWidget* panel) {
                shown = panel->findChild<QLabel*>("Label1")->text();
                QTest::keyClick(child<ListGrid>(*w, "DBGridEh1"), Qt::Key_Escape);
            });
            // TickGaps measures the longest stretch without event processing during printReport;
            // it must stay below its limit.
            TickGaps gaps;
            w->printReport();
            QVERIFY2(touch.done, "the panel showed while the rest was read");
            QVERIFY2(shown.startsWith("正在读取要打印的资料，已读取 "), qPrintable(shown));
            QCOMPARE(run.home.messages.texts(), QStringList{question});
            // When stopped, the preview never opens and printed stays -1; when read on, it prints
            // all 20000.
            QCOMPARE(printed, stop ? -1 : many);
            QVERIFY2(gaps.longest() < TickGaps::kLongestMs, qPrintable(QString::number(gaps.longest())));
        }
        // The list itself keeps reading after either answer.
        QTRY_VERIFY(rows->isComplete());
        QCOMPARE(rows->recordCount(), many);
    }

    // A long result reads on a connection of its own: while 书籍归还查询 is still reading, another
    // workstation commits, and the counter lends and returns all the same (a reading on the
    // connection that writes would hold a snapshot older than that commit, and every save would
    // be refused until the reading ends). The list then reads again with the new return.
    void readingLeavesTheCounterFree() {
        Run run;
        fixture::addReader("7", "七");
        const int many = 250;
        {
            Transaction t(db());
            for (int i = 0; i < many; ++i) addReturn("7", addBook(QString("C%1").arg(i), "计算机基础"), day(-20), day(-1), "1.00", "0.10");
            addLoan("7", addBook("L1", "计算机网络"), day(-5), day(30));
            addBook("S1", "数据库原理", "25.80", "在馆");
            t.commit();
        }
        auto* w = run.open<Tfrmbookreturnfind>("actBookReturnFind");
        auto* rows = child<DataSet>(*w, "ADOQuery1");
        child<QLineEdit>(*w, "Edit2")->setText("计算机");
        w->search();
        QVERIFY(!rows->isComplete());

        const Connection& c = app::session().connection();
        {
            // A second connection to the same file acts as another workstation and commits a
            // change while the long read is open; the scope closes it.
            Connection other("other-desk");
            other.openSqlite(c.sharedFile());
            other.exec("update [读者资料] set [联系电话]='13800000007' where [读者编号]='7'");
        }
        counter::ReturnDesk desk(c, counter::books());
        desk.lookUp("7");
        QCOMPARE(desk.commit("7").status, counter::CommitStatus::Returned);
        counter::LendingDesk lending(c, counter::books());
        lending.lookUp("7");
        QCOMPARE(lending.scan("7", "S1", counter::ScanBy::Number, {}).status, counter::ScanStatus::Lent);
        // The loan of S1 was written.
        QCOMPARE(count("select count(*) from [书籍借阅清单] where [书籍索引]=(select [ID] from [书籍资料] where [书籍编号]='S1')"), 1);
        QTRY_VERIFY(rows->isComplete());
        // The 250 returns plus the one of L1 just made at the counter.
        QCOMPARE(rows->recordCount(), many + 1);
        QCOMPARE(run.home.messages.texts(), QStringList());
    }

    // 丢失处理 hands the current loan to the registered write-off and shows the list again.
    void writeOff() {
        Run run;
        fixture::addReader("1", "甲", {{"读者性别", "女"}, {"身份证号", "110"}});
        // An empty price stores null, so the lost loan carries no price.
        const qint64 lost = addBook("L1", "丢了", "");
        addLoan("1", lost, day(-40), day(-1));
        addLoan("1", addBook("K1", "还在", "12.50"), day(-40), day(-1));
        auto* w = run.open<TfrmbooklendFind>("actBookLendFind");
        // A search that finds nothing, so the first write-off has no current loan.
        child<QLineEdit>(*w, "Edit1")->setText("不存在");
        w->search();
        QList<lostloan::LostLoan> asked;
        // Records each loan it is handed and deletes it itself, reporting success.
        struct Recorder : lostloan::WriteOff {
            QList<lostloan::LostLoan>& asked;
            explicit Recorder(QList<lostloan::LostLoan>& a) : asked(a) {}
            bool writeOffLoan(QWidget*, const lostloan::LostLoan& l) override {
                asked << l;
                db().exec("delete from [书籍借阅清单] where [序号]=?", {l.serial});
                return true;
            }
        };
        // Registers the recorder as the write-off for the rest of this scope.
        registry::Scoped<lostloan::WriteOff> writeOff(std::make_shared<Recorder>(asked));
        w->writeOff();  // an empty list: nothing
        QVERIFY(asked.isEmpty());

        w->showAll();
        QVERIFY(child<DataSet>(*w, "ADOQuery1")->locate("书籍编号", "L1"));
        w->writeOff();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].bookId, lost);
        // L1's loan was inserted just before K1's, so once it is deleted the lowest serial left is
        // K1's, one above it.
        QCOMPARE(asked[0].serial, db().scalar("select min([序号]) from [书籍借阅清单]").toLongLong() - 1);
        QCOMPARE(asked[0].bookNumber, "L1");
        QCOMPARE(asked[0].reader, "1");
        QCOMPARE(asked[0].sex, "女");
        QCOMPARE(asked[0].idNumber, "110");
        QVERIFY(!asked[0].price);
        // The list is shown again without L1.
        QCOMPARE(column(child<DataSet>(*w, "ADOQuery1"), "书籍编号"), QStringList{"K1"});
        w->writeOff();
        QCOMPARE(asked[1].price, Money::parse("12.50"));

        // With no write-off registered, the window only shows a message; the new loan below gives
        // it a current row.
        registry::set<lostloan::WriteOff>(nullptr);
        addLoan("1", lost, day(-1), day(9));
        w->showAll();
        w->writeOff();
        QCOMPARE(run.home.messages.last(), "该功能尚未提供！");
    }
};

QTEST_MAIN(TestLoanQueries)
#include "test_loanqueries.moc"
