/*
 * Drives the book hand-out window TfrmBookFF and its register window TfrmBookFFman through their
 * named child widgets, and calls distributionstore directly where a window cannot set up the case.
 * Each slot builds its own TestHome and database, adds readers and books through fixture helpers,
 * then types into boxes and presses keys as a librarian would. home.messages gathers the messages
 * and questions shown, so a slot can compare them in order. Shelf counts and rows of the hand-out
 * table are read back with SQL to check what a commit wrote, and cleanup destroys every window so
 * the next slot gets a new one.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "ReaderFixture.h"
#include "circulation/CirculationEntries.h"
#include "circulation/storage/DistributionStore.h"
#include "circulation/windows/bookFFDlg.h"
#include "circulation/windows/bookFFmanDlg.h"
#include "core/DataSet.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "support/DrawnTexts.h"
#include "support/FindChild.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

using fixture::count;
using fixture::db;

namespace {

// Inserts one book with a fixed title prefix, class and publisher. The price defaults to 2500
// cents, which shows as 25.00; a null QVariant leaves the price column empty, as B2 in
// handOutLowersTheShelf uses.
void addBook(const QString& number, int onShelf, const QVariant& price = QVariant::fromValue(Money::fromCents(2500))) {
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[分类名称],[出版社名],[书籍价格],[馆内剩余]) values (?,?,?,?,?,?)",
              {number, QStringLiteral("书") + number, QStringLiteral("文学"), QStringLiteral("人民出版社"), price, onShelf});
}

// count is used here to read the one value the query selects, so this is the book's on-shelf
// number that a commit lowers.
int onShelf(const QString& number) { return count("select [馆内剩余] from [书籍资料] where [书籍编号]=?", {number}); }

// The hand-out window's boxes and list, by their component names.
QLineEdit* box(TfrmBookFF* w, const char* name) { return child<QLineEdit>(*w, name); }
// Enter in Edit1 looks the reader up and fills Edit2 with the name and Edit3 with the type.
QLineEdit* readerNumber(TfrmBookFF* w) { return box(w, "Edit1"); }
QLineEdit* readerName(TfrmBookFF* w) { return box(w, "Edit2"); }
QLineEdit* readerType(TfrmBookFF* w) { return box(w, "Edit3"); }
// Edit4 holds the copies of the next line and Edit5 the book number; Enter in Edit5 adds the line.
QLineEdit* quantity(TfrmBookFF* w) { return box(w, "Edit4"); }
QLineEdit* bookNumber(TfrmBookFF* w) { return box(w, "Edit5"); }
// One row per accepted line: column 2 holds the copies, 3 the class and 4 the price.
QTreeWidget* lineList(TfrmBookFF* w) { return child<QTreeWidget>(*w, "ListView1"); }
// BitBtn1 starts the commit; with no line listed it only shows a message (lineChecks).
QPushButton* commitButton(TfrmBookFF* w) { return child<QPushButton>(*w, "BitBtn1"); }

// Types a quantity and a book number and presses Enter, as the librarian scans a book.
void scan(TfrmBookFF* w, const QString& copies, const QString& number) {
    quantity(w)->setText(copies);
    bookNumber(w)->setText(number);
    // Both boxes are filled before the key, so the window reads the quantity and the number
    // together when Enter reaches Edit5.
    QTest::keyClick(bookNumber(w), Qt::Key_Return);
}

}  // namespace

class TestDistribution : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after every slot and after every data row, so windows::instance always
    // hands the next case a new window.
    void cleanup() { windows::destroyAll(); }

    // Lines of one book count together against its shelf; the commit copies the book, values
    // the copies exactly, lowers the shelf once per line and clears the window.
    void handOutLowersTheShelf() {
        // Each slot sets up its own home, database and shell, so no rows or windows carry over
        // from an earlier slot.
        TestHome home;
        home.createDm();
        ShellWindows shell(home);
        // The third argument sets further reader columns; here it is the type that Edit3 must
        // show.
        fixture::addReader("R1", "张三", {{"读者类型", "教师"}});
        addBook("B1", 5);
        addBook("B2", 4, QVariant());  // no price
        auto* w = windows::instance<TfrmBookFF>();
        w->show();
        readerNumber(w)->setText("R1");
        // The look-up also moves focus to the quantity box, which the focus check below relies on.
        QTest::keyClick(readerNumber(w), Qt::Key_Return);
        QCOMPARE(readerName(w)->text(), QString("张三"));
        QCOMPARE(readerType(w)->text(), QString("教师"));
        QCOMPARE(w->focusWidget(), quantity(w));

        scan(w, "2", "B1");
        // This first line of B2 takes 3 of its 4. The next scan is checked against the sum of B2's
        // lines, 3 + 3 = 6, not against 3 alone.
        scan(w, "3", "B2");
        scan(w, "3", "B2");  // 3 + 3 > 4
        QCOMPARE(home.messages.last(), QString("此书馆内剩余数量小于发放数量！"));
        // The refused scan adds no line, so only the two accepted ones are listed.
        QCOMPARE(lineList(w)->topLevelItemCount(), 2);
        const QTreeWidgetItem* first = lineList(w)->topLevelItem(0);
        QCOMPARE(first->text(2), QString("2"));
        QCOMPARE(first->text(3), QString("文学"));
        // B1's 2500 cents show with two decimals; B2 has no price and shows an empty cell.
        QCOMPARE(first->text(4), QString("25.00"));
        QCOMPARE(lineList(w)->topLevelItem(1)->text(4), QString());

        home.messages.clear();
        // The window is made active first so that F5, sent to the list, is taken as the window's
        // key.
        QApplication::setActiveWindow(w);
        QTest::keyClick(lineList(w), Qt::Key_F5);
        // The question is followed by success, so home.messages answers it with yes by default.
        QCOMPARE(home.messages.texts(), QStringList({"是否确定书籍发放？", "书籍发放成功！"}));
        // 5 − 2 = 3 and 4 − 3 = 1: each line lowered its own book's shelf once.
        QCOMPARE(onShelf("B1"), 3);
        QCOMPARE(onShelf("B2"), 1);
        QCOMPARE(count("select count(*) from [书籍发放]"), 2);
        // Ordered by book number, so rows[0] is B1 and rows[1] is B2.
        const auto rows = db().rows("select [读者编号],[读者姓名],[读者类型],[发放数量],[价值金额],[书籍价格],[操作员],[发放日期] "
                                    "from [书籍发放] order by [书籍编号]");
        QCOMPARE(rows[0][0].toString(), QString("R1"));
        QCOMPARE(rows[0][2].toString(), QString("教师"));
        QCOMPARE(rows[0][3].toInt(), 2);
        // The value is copies times price: 2 × 2500 cents = 5000 cents, read back in the
        // database's dialect.
        QCOMPARE(Money::fromDb(rows[0][4], db().dialect()), Money::fromCents(5000));
        QCOMPARE(Money::fromDb(rows[0][5], db().dialect()), Money::fromCents(2500));
        QCOMPARE(rows[0][6].toString(), QString("admin"));
        // The hand-out date is stored as today's date in yyyy-MM-dd text.
        QCOMPARE(rows[0][7].toString(), QDate::currentDate().toString("yyyy-MM-dd"));
        // A book without a price leaves the value null rather than zero.
        QVERIFY(rows[1][4].isNull());
        // After the commit both the lines and the reader box are empty, ready for the next reader.
        QCOMPARE(lineList(w)->topLevelItemCount(), 0);
        QVERIFY(readerNumber(w)->text().isEmpty());
    }

    // A price of ten figures shows whole in the list of lines, never ended in "…".
    void priceShowsWhole() {
        TestHome home;
        home.createDm();
        ShellWindows shell(home);
        fixture::addReader("R1", "张三");
        // 123456789012 cents is 1234567890.12, with ten figures before the point.
        addBook("B1", 5, QVariant::fromValue(Money::fromCents(123456789012)));
        auto* w = windows::instance<TfrmBookFF>();
        w->show();
        readerNumber(w)->setText("R1");
        QTest::keyClick(readerNumber(w), Qt::Key_Return);
        scan(w, "1", "B1");
        // The item holds the full text; the check on what was drawn shows the column is wide
        // enough not to cut it.
        QCOMPARE(lineList(w)->topLevelItem(0)->text(4), QString("1234567890.12"));
        // Collects the texts painted in the list; describe() lists them when whole() fails.
        const drawn::Texts shown = drawn::Texts::ofWidget(lineList(w));
        QVERIFY2(shown.whole("1234567890.12"), qPrintable(shown.describe()));
    }

    // The checks of a line, in order, each with its message and without a line.
    void lineChecks_data() {
        // quantityCleared is whether Edit4 is emptied. Only a quantity that is present but not a
        // whole number above zero is cleared. An empty box, and any fault found later in the book
        // number or the shelf, leave Edit4 as typed.
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("quantityCleared");
        // A single blank counts as an empty quantity.
        QTest::newRow("empty quantity") << " " << "B1" << "请输入发放数量！" << false;
        QTest::newRow("text") << "abc" << "B1" << "发放数量输入错误！" << true;
        QTest::newRow("fraction") << "2.5" << "B1" << "发放数量输入错误！" << true;
        QTest::newRow("zero") << "0" << "B1" << "发放数量输入错误！" << true;
        QTest::newRow("negative") << "-1" << "B1" << "发放数量输入错误！" << true;
        // The number is checked only after the quantity passes, and 1 is a valid quantity.
        QTest::newRow("no number") << "1" << " " << "请输入书籍编号！" << false;
        QTest::newRow("unknown book") << "1" << "X9" << "没有找到该书籍编号！" << false;
        // B1 has 4 on the shelf and no other line is listed, so 5 copies are refused.
        QTest::newRow("short shelf") << "5" << "B1" << "此书馆内剩余数量小于发放数量！" << false;
    }
    void lineChecks() {
        QFETCH(QString, copies);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(bool, quantityCleared);
        TestHome home;
        home.createDm();
        ShellWindows shell(home);
        addBook("B1", 4);
        auto* w = windows::instance<TfrmBookFF>();
        w->show();
        home.messages.clear();
        scan(w, copies, number);
        // Exactly one message in each row, because the first failing check stops the rest.
        QVERIFY2(home.messages.texts() == QStringList{message}, qPrintable(home.messages.texts().join('|')));
        QCOMPARE(lineList(w)->topLevelItemCount(), 0);
        QCOMPARE(quantity(w)->text().isEmpty(), quantityCleared);
        home.messages.clear();
        // With no line listed, the commit is refused before any question is asked.
        commitButton(w)->click();
        QCOMPARE(home.messages.texts(), QStringList{"请输入书籍信息！"});
    }

    // Lost, cancelled and expired cards are refused at the look-up and again at the commit; an
    // unknown number is no error and the name may be typed.
    void readerChecks() {
        TestHome home;
        home.createDm();
        ShellWindows shell(home);
        fixture::addReader("L", "甲", {{"读者状态", "挂失"}});
        fixture::addReader("C", "乙", {{"读者状态", "注销"}});
        // An expired card: not unlimited, and its closing date is past.
        fixture::addReader("E", "丙", {{"无限制", "否"}, {"截止日期", "2020-01-01"}});
        fixture::addReader("OK", "丁");
        addBook("B1", 4);
        auto* w = windows::instance<TfrmBookFF>();
        w->show();
        const std::pair<const char*, const char*> refused[] = {
            {"L", "该读者已经挂失！"}, {"C", "该读者已经注销！"}, {"E", "该读者已经过期！"}};
        // Each refused card shows only its own message and leaves the name box empty.
        for (const auto& [number, message] : refused) {
            home.messages.clear();
            readerNumber(w)->setText(number);
            QTest::keyClick(readerNumber(w), Qt::Key_Return);
            QCOMPARE(home.messages.texts(), QStringList{QString(message)});
            QVERIFY(readerName(w)->text().isEmpty());
        }
        home.messages.clear();
        readerNumber(w)->setText("NOBODY");
        QTest::keyClick(readerNumber(w), Qt::Key_Return);
        QVERIFY(home.messages.texts().isEmpty());
        // Focus moves to the name box here, where a found reader moves it to the quantity.
        QCOMPARE(w->focusWidget(), readerName(w));

        // Looked up while in order, lost before the commit: nothing is handed out.
        readerNumber(w)->setText("OK");
        QTest::keyClick(readerNumber(w), Qt::Key_Return);
        scan(w, "1", "B1");
        // The card becomes lost in the database after the look-up, so only the check made at
        // commit time can catch it.
        db().exec("update [读者资料] set [读者状态]='挂失' where [读者编号]='OK'");
        home.messages.clear();
        commitButton(w)->click();
        // The question comes first, and the reader is checked again after it; the refusal stops
        // the commit.
        QCOMPARE(home.messages.texts(), QStringList({"是否确定书籍发放？", "该读者已经挂失！"}));
        // Nothing was written, and the line stays listed.
        QCOMPARE(onShelf("B1"), 4);
        QCOMPARE(count("select count(*) from [书籍发放]"), 0);
        QCOMPARE(lineList(w)->topLevelItemCount(), 1);
    }

    // A shelf emptied by another desk after the lines were listed: the commit writes nothing
    // and names the book.
    void commitIsAllOrNothing() {
        TestHome home;
        home.createDm();
        addBook("B1", 5);
        addBook("B2", 2);
        // findBook gives an empty result for an unknown number; line carries the book's data as a
        // hand-out line, to which only the quantity is added.
        const auto b1 = distributionstore::findBook(db(), "B1");
        const auto b2 = distributionstore::findBook(db(), "B2");
        QVERIFY(b1 && b2);
        distributionstore::Line l1 = b1->line, l2 = b2->line;
        l1.quantity = 2;
        l2.quantity = 2;
        // Another desk leaves B2 with 1 while its line still asks for 2.
        db().exec("update [书籍资料] set [馆内剩余]=1 where [书籍编号]='B2'");
        // commit takes the reader's number, name and type, the lines, the operator and the day,
        // and returns done and, on a shortage, the short book's number.
        const auto out = distributionstore::commit(db(), {"R", "甲", "学生"}, {l1, l2}, "admin", Day(2026, 12, 14));
        QVERIFY(!out.done);
        QCOMPARE(out.shortBook, QString("B2"));
        // B1 is listed first and still keeps its 5: no line is written when any one of them fails.
        QCOMPARE(onShelf("B1"), 5);
        QCOMPARE(count("select count(*) from [书籍发放]"), 0);
    }

    // The register: searches fall back from the exact number to the name, deleting gives
    // nothing back to the shelf, and the query mode hides the writing buttons.
    void registerSearchesAndDeletes() {
        TestHome home;
        home.createDm();
        // Makes the entry names actBookFFFind and actBookFFMan known to entries::open.
        circulation::registerEntries();
        ShellWindows shell(home);
        addBook("B1", 5);
        addBook("B2", 5);
        const auto b1 = distributionstore::findBook(db(), "B1");
        const auto b2 = distributionstore::findBook(db(), "B2");
        distributionstore::Line l1 = b1->line, l2 = b2->line;
        l1.quantity = 1;
        l2.quantity = 2;
        // Two hand-outs committed directly, leaving 5 − 1 = 4 of B1 and 5 − 2 = 3 of B2.
        QVERIFY(distributionstore::commit(db(), {"R1", "张三", "学生"}, {l1}, "admin", Day(2026, 12, 1)).done);
        QVERIFY(distributionstore::commit(db(), {"R2", "李四", "学生"}, {l2}, "admin", Day(2026, 12, 2)).done);

        // A modal runner that does nothing, so opening the modal register returns at once and
        // leaves the window for the test.
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog*) {}));
        entries::open(QStringLiteral("actBookFFFind"));
        auto* w = windows::existing<TfrmBookFFman>();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("书籍发放查询"));
        auto* handOuts = child<ListGrid>(*w, "DBGridEh1")->dataSet();
        auto* bookText = child<QLineEdit>(*w, "Edit1");
        auto* readerText = child<QLineEdit>(*w, "Edit2");
        auto* deleteButton = child<QToolButton>(*w, "ToolButton2");
        // In the query entry both ToolButton1 and the delete button are hidden.
        QVERIFY(child<QToolButton>(*w, "ToolButton1")->isHidden() && deleteButton->isHidden());
        QCOMPARE(handOuts->recordCount(), 2);

        // Each entry gives the box, the text and the rows expected. B2 matches one book number
        // exactly. 书B matches no number and falls back to the names, which both titles hold. R1 is
        // an exact reader number, and 李 falls back to the reader name.
        const std::tuple<QLineEdit*, const char*, int> searches[] = {
            {bookText, "B2", 1}, {bookText, "书B", 2}, {readerText, "R1", 1}, {readerText, "李", 1}};
        for (const auto& [box, text, rows] : searches) {
            box->setText(text);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(handOuts->recordCount(), rows);
        }
        // The last search left only 李四's row, reader R2.
        QCOMPARE(handOuts->text("读者编号"), QString("R2"));
        readerText->clear();
        QTest::keyClick(readerText, Qt::Key_Return);
        QCOMPARE(home.messages.last(), QString("请输入读者编号或读者名称！"));

        // The management entry reuses the same window, retitled, shows the delete button and lists
        // every row again.
        entries::open(QStringLiteral("actBookFFMan"));
        QCOMPARE(w->windowTitle(), QString("书籍发放管理"));
        QVERIFY(!deleteButton->isHidden());
        QCOMPARE(handOuts->recordCount(), 2);
        // deleteClick asks first, and the default answer lets the current row go.
        w->deleteClick();
        QCOMPARE(home.messages.last(), QString("是否确定删除当前记录？"));
        QCOMPARE(count("select count(*) from [书籍发放]"), 1);
        // Still 4 + 3 = 7: deleting a hand-out row gives no copies back to the shelf.
        QCOMPARE(onShelf("B1") + onShelf("B2"), 7);
        // Clears the runner from the registry so it does not outlast this slot.
        registry::set<windows::ModalRunner>(nullptr);
    }
};

QTEST_MAIN(TestDistribution)
#include "test_distribution.moc"
