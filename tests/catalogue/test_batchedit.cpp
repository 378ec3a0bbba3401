/*
 * Tests batch editing of book records: the column value checks and count rules in batcheditstore,
 * then the whole-table, range and marked-book windows driven through their widgets. Each database
 * test builds a fresh store with TestHome and addFixture, sets widgets by object name, clicks the
 * action button, and compares the messages shown and the columns read back through column(). Qt
 * Test runs cleanup after every slot, so no window outlives its test.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "catalogue/storage/BatchEditStore.h"
#include "catalogue/windows/editPiliangDlg.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/rules/Numbering.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

// Only valid once a test has called home.createDm(); rangeBoxesTakeABookNumber never calls it and
// never touches the database.
const Connection& db() { return dm->ADOConnection1; }

// Four books; B2 has no location (NULL), B3 an empty one.
void addFixture() {
    db().exec("insert into [存放位置] ([存放位置]) values ('一楼'),('二楼')");
    db().exec("insert into [馆藏地] ([馆藏地]) values ('总馆'),('分馆')");
    // A nullptr becomes a typed null QString variant, so B2's location and B4's holding are stored
    // as NULL while B3's location is an empty text; the "空" cases rely on telling these two apart.
    const char* rows[][3] = {{"B1", "一楼", "总馆"}, {"B2", nullptr, "总馆"}, {"B3", "", "分馆"}, {"B4", "二楼", nullptr}};
    for (const auto& r : rows)
        db().exec("insert into [书籍资料] ([书籍编号],[存放位置],[馆藏地],[书籍价格]) values (?,?,?,?)",
                  {r[0], r[1] ? QVariant(QString::fromUtf8(r[1])) : QVariant(QMetaType(QMetaType::QString)),
                   r[2] ? QVariant(QString::fromUtf8(r[2])) : QVariant(QMetaType(QMetaType::QString)),
                   QVariant::fromValue(Money::fromCents(1000))});
    // Marks B1 to B3 and leaves B4 unmarked, which is why markedBooks lists three rows and expects
    // B4 to stay unchanged.
    db().exec("insert into [书籍选中] ([ID]) select [ID] from [书籍资料] where [书籍编号]<>'B4'");
}

// Each book's value of `column` ("<NULL>" for none), in number order.
QStringList column(const QString& col) {
    QStringList out;
    // NULL is shown as "<NULL>" so it never equals an empty text. The price is read back through
    // Money with the connection's dialect, so the fixture's 1000 cents reads as "10.00".
    for (const Row& r : db().rows("select [" + col + "] from [书籍资料] order by [书籍编号]"))
        out << (r[0].isNull()           ? QString("<NULL>")
                : col == "书籍价格" ? Money::fromDb(r[0], db().dialect()).toString()
                                    : r[0].toString());
    return out;
}

// Chooses an existing entry when its text is listed; otherwise the text is typed into the box's
// edit part.
void pick(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    if (i >= 0) c->setCurrentIndex(i);
    else c->setEditText(text);
}

}  // namespace

class TestBatchEdit : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { windows::destroyAll(); }

    // A refused value gives an empty result. Prices take decimals, so 25.5 becomes 2550 cents.
    // Counts refuse fractions, negatives including -0.0, and values too large. Dates must be real
    // days. Notes keep their blanks and quotes. The listed columns, including a name shaped like
    // SQL, can never be edited.
    void valueKinds() {
        QVERIFY(!batcheditstore::valueFor("书籍价格", "abc"));
        QCOMPARE(batcheditstore::valueFor("书籍价格", "25.5")->value<Money>(), Money::fromCents(2550));
        for (const char* count : {"藏书总量", "馆内剩余"})
            for (const char* bad : {"2.5", "-5", "-0.0", "99999999999"})
                QVERIFY2(!batcheditstore::valueFor(count, bad), bad);
        QCOMPARE(batcheditstore::valueFor("馆内剩余", "0")->toInt(), 0);
        QVERIFY(!batcheditstore::valueFor("入库时间", "2026-13-01"));
        QCOMPARE(batcheditstore::valueFor("入库时间", "2026-12-01")->toString(), QString("2026-12-01"));
        QCOMPARE(batcheditstore::valueFor("备注信息", " a'b ")->toString(), QString(" a'b "));
        for (const char* left : {"ID", "选中", "书籍编号", "bookimage", "借出次数", "拼音", "书籍名称]=1;--"})
            QVERIFY2(!batcheditstore::valueFor(left, "1"), left);
        QVERIFY(batcheditstore::offeredColumns().contains("存放位置"));
    }

    // A count never leaves more copies on the shelf than the book has: a change that would is
    // refused for every book of it, by range and by list.
    void countsStayPossible() {
        TestHome home;
        home.createDm();
        addFixture();
        // Starting state for every case: each book holds 3 copies with 2 on the shelf, except B2,
        // which holds 5.
        db().exec("update [书籍资料] set [藏书总量]=3,[馆内剩余]=2");
        db().exec("update [书籍资料] set [藏书总量]=5 where [书籍编号]='B2'");
        auto counts = [] {
            QStringList out;
            for (const Row& r : db().rows("select [藏书总量],[馆内剩余] from [书籍资料] order by [书籍编号]"))
                out << r[0].toString() + "/" + r[1].toString();
            return out;
        };
        const QStringList before = counts();
        struct Case {
            const char* column;
            int value;
            bool byRange;
            QStringList after;  // empty: refused, nothing changed
        };
        // For example, 馆内剩余=3 over B1..B2 gives B1 3/3 and B2 5/3 and leaves B3 and B4 at 3/2,
        // while 藏书总量=1 would leave 2 on the shelf out of 1 and is refused.
        const Case cases[] = {
            {"馆内剩余", 99, true, {}},
            {"馆内剩余", 4, false, {}},  // fits B2 (5), not B1 (3): the whole list is refused
            {"藏书总量", 1, true, {}},
            {"馆内剩余", 3, true, {"3/3", "5/3", "3/2", "3/2"}},
            {"藏书总量", 2, false, {"2/2", "2/2", "3/2", "3/2"}},
        };
        for (const Case& c : cases) {
            bool refused = false;
            try {
                if (c.byRange) batcheditstore::setRange(db(), c.column, c.value, "B1", "B2");
                else batcheditstore::setBooks(db(), c.column, c.value, {"B1", "B2"});
            } catch (const DbError& e) {
                refused = true;
                QVERIFY(e.message().contains("馆内剩余将大于藏书总量"));
            }
            // A refusal must come as a DbError carrying the message, and only in the cases with no
            // expected result.
            QCOMPARE(refused, c.after.isEmpty());
            QCOMPARE(counts(), c.after.isEmpty() ? before : c.after);
            // Restores the starting counts, because the successful cases change them.
            db().exec("update [书籍资料] set [藏书总量]=3,[馆内剩余]=2");
            db().exec("update [书籍资料] set [藏书总量]=5 where [书籍编号]='B2'");
        }
    }

    // The whole-table replacement: refusals, "空" both ways, a No changing nothing.
    void replaceEverywhere() {
        struct Case {
            bool location, holding;
            QString oldLoc, newLoc, oldHold, newHold;
            QList<bool> answers;
            QStringList messages, locations, holdings;
        };
        // The fixture's columns in number order, which is what every refused or declined case must
        // leave.
        const QStringList locs = {"一楼", "<NULL>", "", "二楼"}, holds = {"总馆", "总馆", "分馆", "<NULL>"};
        // "空" as the old value matches both NULL and empty text: 空→二楼 moves B2 and B3 to 二楼, and
        // B4 was already there. As the new value it writes empty text, so 一楼→空 makes B1 "" while
        // B2 stays NULL. B4 is unmarked but still changes, since this part covers the whole table.
        const Case cases[] = {
            {false, false, {}, {}, {}, {}, {}, {"请选择要修改的字段！"}, locs, holds},
            {true, false, "一楼", "一楼", {}, {}, {}, {"新位置和旧位置一样！"}, locs, holds},
            {true, false, "空", "二楼", {}, {}, {}, {"是否确定批量修改存放位置？", "存放位置修改成功！"}, {"一楼", "二楼", "二楼", "二楼"}, holds},
            {true, false, "一楼", "空", {}, {}, {}, {"是否确定批量修改存放位置？", "存放位置修改成功！"}, {"", "<NULL>", "", "二楼"}, holds},
            // A refusal or a No in the second part leaves the first undone too.
            {true, true, "一楼", "二楼", "总馆", "总馆", {}, {"是否确定批量修改存放位置？", "新馆藏地和旧馆藏地一样！"}, locs, holds},
            {true, true, "一楼", "二楼", "总馆", "分馆", {true, false}, {"是否确定批量修改存放位置？", "是否确定批量修改馆藏地？"}, locs, holds},
            {true, true, "一楼", "二楼", "空", "分馆", {}, {"是否确定批量修改存放位置？", "是否确定批量修改馆藏地？", "存放位置修改成功！", "馆藏地修改成功！"},
             {"二楼", "<NULL>", "", "二楼"}, {"总馆", "总馆", "分馆", "分馆"}},
        };
        // Each case gets its own store and window, so one case's edits never reach the next.
        for (const Case& c : cases) {
            TestHome home;
            home.createDm();
            addFixture();
            TfrmEditPiliang w;
            w.show();
            child<QCheckBox>(w, "CheckBox1")->setChecked(c.location);
            child<QCheckBox>(w, "CheckBox2")->setChecked(c.holding);
            pick(child<QComboBox>(w, "ComboBox1"), c.oldLoc);
            pick(child<QComboBox>(w, "ComboBox2"), c.newLoc);
            pick(child<QComboBox>(w, "ComboBox3"), c.oldHold);
            pick(child<QComboBox>(w, "ComboBox4"), c.newHold);
            // Replies to the questions in order. With an empty list the questions are still
            // accepted, as the last case's success shows.
            home.messages.answers = c.answers;
            child<QPushButton>(w, "BitBtn1")->click();
            QCOMPARE(home.messages.texts(), c.messages);
            QCOMPARE(column("存放位置"), c.locations);
            QCOMPARE(column("馆藏地"), c.holdings);
        }
    }

    // The range: its refusals, a reversed range, a value not fitting the column, 25.5 only
    // inside the range, the empty entry written as an empty text.
    void range() {
        struct Case {
            QString from, to;
            bool location;
            QString newLoc;
            bool other;
            QString col, value;
            QStringList messages, prices, locations;
        };
        const QStringList prices = {"10.00", "10.00", "10.00", "10.00"}, locs = {"一楼", "<NULL>", "", "二楼"};
        // The "abc" case asks about the shelf and then refuses the price, leaving the location
        // unwritten too. The lowercase "b2" still starts at B2, so B2 and B3 get 25.50, and B2's
        // NULL location becomes an empty text.
        const Case cases[] = {
            {"", "B2", false, {}, true, "书籍价格", "1", {"请输入书籍编号范围！"}, prices, locs},
            {"B3", "B1", false, {}, true, "书籍价格", "1", {"书籍编号范围的起始编号大于终止编号，没有修改任何资料！"}, prices, locs},
            {"B1", "B2", false, {}, true, "", "1", {"请选择要修改的字段！"}, prices, locs},
            {"B1", "B2", false, {}, true, "书籍价格", "", {"请输入要修改的内容！"}, prices, locs},
            {"B1", "B2", true, "二楼", true, "书籍价格", "abc", {"是否确定修改存放位置为【二楼】？", "修改的内容输入错误！"}, prices, locs},
            {"b2", "B3", true, "", true, "书籍价格", "25.5", {"是否确定修改存放位置为【】？", "存放位置修改成功！", "修改成功！"},
             {"10.00", "25.50", "25.50", "10.00"}, {"一楼", "", "", "二楼"}},
            {"B1", "B2", false, {}, true, "备注信息", "x' or '1'='1", {"修改成功！"}, prices, locs},
        };
        for (const Case& c : cases) {
            TestHome home;
            home.createDm();
            addFixture();
            TfrmEditPiliang w;
            w.show();
            child<QLineEdit>(w, "Edit1")->setText(c.from);
            child<QLineEdit>(w, "Edit2")->setText(c.to);
            child<QCheckBox>(w, "CheckBox3")->setChecked(c.location);
            pick(child<QComboBox>(w, "ComboBox5"), c.newLoc);
            child<QCheckBox>(w, "CheckBox5")->setChecked(c.other);
            pick(child<QComboBox>(w, "ComboBox7"), c.col);
            child<QLineEdit>(w, "Edit3")->setText(c.value);
            child<QPushButton>(w, "BitBtn3")->click();
            QCOMPARE(home.messages.texts(), c.messages);
            // Each question asked in these runs must carry the warning icon.
            for (const msg::Shown& s : home.messages.shown)  // moving the shelves asks under the warning icon
                if (s.kind == msg::Kind::Question) QVERIFY2(s.warningIcon, qPrintable(s.text));
            QCOMPARE(column("书籍价格"), c.prices);
            QCOMPARE(column("存放位置"), c.locations);
        }
    }

    // The range boxes take a book number and no more: at most as long as the widest numbering
    // rule, as the range boxes of 高级操作.
    void rangeBoxesTakeABookNumber() {
        TfrmEditPiliang w;
        for (const char* name : {"Edit1", "Edit2"}) {
            auto* box = child<QLineEdit>(w, name);
            // Types 20 digits more than the widest numbering rule allows; the box must keep
            // exactly Numbering::maxWidth of them.
            QTest::keyClicks(box, QString(Numbering::maxWidth + 20, QChar('9')));
            QCOMPARE(box->text(), QString(Numbering::maxWidth, QChar('9')));
        }
    }

    // The marked books: listed, set together after the question; No changes nothing; marks stay.
    void markedBooks() {
        TestHome home;
        home.createDm();
        addFixture();
        // Lists only the books marked in 书籍选中 and writes the chosen field for all of them at once.
        TfrmEditpiliangSel w;
        w.show();
        QCOMPARE(child<QTreeWidget>(w, "ListView1")->topLevelItemCount(), 3);
        pick(child<QComboBox>(w, "ComboBox1"), "所属丛书");
        // The brackets and comment dashes must be stored verbatim, as the later column check
        // shows.
        child<QLineEdit>(w, "Edit1")->setText("丛书]--");
        // The first question is answered No, so nothing may change; the second click runs with no
        // reply set and goes ahead.
        home.messages.answers = {false};
        child<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(home.messages.texts(), QStringList{"是否确定修改字段【所属丛书】内容为【丛书]--】？"});
        QVERIFY(home.messages.shown.last().warningIcon);
        QCOMPARE(column("所属丛书"), (QStringList{"<NULL>", "<NULL>", "<NULL>", "<NULL>"}));
        home.messages.clear();
        child<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(home.messages.last(), QString("修改成功！"));
        QCOMPARE(column("所属丛书"), (QStringList{"丛书]--", "丛书]--", "丛书]--", "<NULL>"}));
        QCOMPARE(db().scalar("select count(*) from [书籍选中]").toInt(), 3);  // the marks stay
        home.messages.clear();
        pick(child<QComboBox>(w, "ComboBox1"), "馆内剩余");
        // A non-number for a count is refused before any question is asked.
        child<QLineEdit>(w, "Edit1")->setText("x");
        child<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(home.messages.texts(), QStringList{"修改的内容输入错误！"});

        // With no marks left, showing the window again reads an empty list and offers no fields,
        // and the button then shows no message at all.
        db().exec("delete from [书籍选中]");
        w.hide();
        w.show();
        QCOMPARE(child<QTreeWidget>(w, "ListView1")->topLevelItemCount(), 0);
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->count(), 0);
        home.messages.clear();
        child<QPushButton>(w, "BitBtn3")->click();
        QVERIFY(home.messages.shown.isEmpty());
    }
};

// Builds the test program's main function, which runs every private slot of TestBatchEdit.
QTEST_MAIN(TestBatchEdit)
#include "test_batchedit.moc"
