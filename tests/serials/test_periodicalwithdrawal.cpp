#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "PeriodicalFixture.h"
#include "catalogue/storage/ItemWithdrawalStore.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "serials/windows/qikanzxDlg.h"
#include "serials/windows/qikanzxManDlg.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "support/FindChild.h"

using namespace fixture;

namespace {

const itemwithdrawalstore::Register& periodicalRegister() { return itemwithdrawalstore::periodicals(); }

// An issue with every column filled, as a catalogue holds it; returns its ID.
int addFullIssue(const QString& number, const QString& state = "在馆", int copies = 3, int left = 3) {
    QStringList cols, marks;
    Params values;
    for (const QString& c : itemwithdrawalstore::copiedColumns(periodicalRegister())) {
        cols << "[" + c + "]";
        marks << "?";
        if (c == "期刊编号") values << number;
        else if (c == "期刊价格") values << QVariant::fromValue(Money::fromCents(1250));
        else if (c == "馆藏总量") values << copies;
        else if (c == "馆内剩余") values << left;
        else if (c == "借出次数") values << 7;
        else if (c == "在馆状态") values << state;
        else if (c == "入库时间") values << "2020-01-02";
        else values << c + "·" + number;
    }
    return db().insert("insert into [期刊资料] (" + cols.join(",") + ") values (" + marks.join(",") + ")", values).toInt();
}

int registered(const QString& number) {
    return db().scalar("select count(*) from [期刊注销] where [期刊编号]=?", {number}).toInt();
}

void lookUp(TfrmQikanZx& w, const QString& number) {
    auto* e = child<QLineEdit>(w, "Edit1");
    e->setText(number);
    QTest::keyClick(e, Qt::Key_Return);
}

}  // namespace

class TestPeriodicalWithdrawal : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // An issue counts as lent by its state (one row per copy) or by its counters; only a lent
    // issue asks before it is withdrawn, and a No clears the window.
    void lentIssuesAsk() {
        struct Case {
            int oneToOne;
            QString state;
            int copies, left;
            bool asks;
        };
        const Case cases[] = {
            {0, "在馆", 3, 2, true},
            {0, "在馆", 3, 3, false},
            {1, "借出", 1, 1, true},
            {1, "在馆", 1, 0, false},
        };
        for (const Case& c : cases) {
            Library lib(c.oneToOne);
            addFullIssue("Q1", c.state, c.copies, c.left);
            TfrmQikanZx w;
            w.show();
            lib.home.messages.answers = {false};
            lookUp(w, "Q1");
            const QByteArray what = QString("%1 %2 %3/%4").arg(c.oneToOne).arg(c.state).arg(c.copies).arg(c.left).toUtf8();
            QVERIFY2(lib.home.messages.texts().contains("此期刊已经被借出！是否继续注销？") == c.asks, what);
            QVERIFY2((w.shownIssue() == 0) == c.asks, what);
            QVERIFY2(child<QLineEdit>(w, "Edit1")->text().isEmpty() == c.asks, what);
        }
    }

    // The issue moves into the register whole, with the picker's date, the reason, the remark
    // and the operator, in one transaction; the date, reason and remark stay for the next one.
    void withdrawMovesTheRow() {
        Library lib;
        addFullIssue("Q'1]");
        TfrmQikanZx w;
        w.show();
        w.BitBtn1Click();
        QCOMPARE(lib.home.messages.texts(), QStringList{"请查找要注销的期刊！"});
        lookUp(w, "nothing");
        QCOMPARE(lib.home.messages.last(), QString("没有找到该期刊编号！"));
        lib.home.messages.clear();
        lookUp(w, "  Q'1]  ");
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QString("期刊名称·Q'1]"));
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), QString("12.50"));
        child<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2026, 3, 9));
        child<QLineEdit>(w, "Edit11")->setText("破损");
        child<QPlainTextEdit>(w, "Memo1")->setPlainText("封面脱落");
        w.BitBtn1Click();
        QCOMPARE(lib.home.messages.texts(), (QStringList{"是否确定注销当前期刊？", "期刊注销成功！"}));
        QCOMPARE(count(), 0);
        const QVector<Row> r = db().rows("select [注销日期],[注销原因],[备注],[操作员],[期刊名称],[借出次数],[入库时间] from [期刊注销]");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toString(), QString("2026-03-09"));
        QCOMPARE(r[0][1].toString(), QString("破损"));
        QCOMPARE(r[0][2].toString(), QString("封面脱落"));
        QCOMPARE(r[0][3].toString(), QString("馆员甲"));
        QCOMPARE(r[0][4].toString(), QString("期刊名称·Q'1]"));
        QCOMPARE(r[0][5].toInt(), 7);
        QCOMPARE(r[0][6].toString(), QString("2020-01-02"));
        QVERIFY(child<QLineEdit>(w, "Edit1")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(w, "Edit11")->text(), QString("破损"));
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2026, 3, 9));

        // A delete the database refuses leaves the issue where it was, and no register row.
        addFullIssue("Q2");
        db().exec("create trigger [保留] before delete on [期刊资料] begin select raise(abort, '期刊被锁定'); end");
        lookUp(w, "Q2");
        w.BitBtn1Click();
        QVERIFY(lib.home.messages.last().contains("期刊被锁定"));
        QCOMPARE(registered("Q2"), 0);
        QCOMPARE(count("[期刊编号]='Q2'"), 1);
    }

    // 期刊上架 puts the issue back as a new row (a new key, 入库时间 today, 在馆), its counters as
    // withdrawn; a number on the shelf again meanwhile keeps it withdrawn.
    void reshelveAsANewRow() {
        Library lib;
        const int oldId = addFullIssue("Q1", "借出", 3, 2);
        itemwithdrawalstore::withdraw(db(), periodicalRegister(), oldId, {Day(2026, 1, 5), "遗失", {}, "馆员甲"});
        addFullIssue("Q2");
        itemwithdrawalstore::withdraw(db(), periodicalRegister(), column("Q2", "ID").toInt(), {Day(2026, 1, 5), "", {}, "馆员甲"});
        addFullIssue("Q2");  // on the shelf again

        TfrmQikanZxMan w;
        w.setManagement(true);
        w.show();
        QCOMPARE(w.dataSet()->recordCount(), 2);
        w.dataSet()->locate("期刊编号", "Q1");
        w.ToolButton14Click();
        QCOMPARE(lib.home.messages.texts(), (QStringList{"是否确定把当前期刊上架？", "期刊上架成功！"}));
        QVERIFY(column("Q1", "ID").toInt() != oldId);
        QCOMPARE(column("Q1", "入库时间").toString(), Day::today().toString());
        QCOMPARE(column("Q1", "在馆状态").toString(), QString("在馆"));
        QCOMPARE(column("Q1", "馆内剩余").toInt(), 2);
        QCOMPARE(column("Q1", "借出次数").toInt(), 7);
        QCOMPARE(registered("Q1"), 0);

        lib.home.messages.clear();
        w.dataSet()->locate("期刊编号", "Q2");
        w.ToolButton14Click();
        QCOMPARE(lib.home.messages.last(), QString("期刊编号【Q2】已经存在！此期刊不能上架！"));
        QCOMPARE(registered("Q2"), 1);
        QCOMPARE(count("[期刊编号]='Q2'"), 1);
    }

    // The register's quick search finds the exact number first, else a title holding the
    // text; the query mode only lists.
    void registerSearchAndModes() {
        Library lib;
        for (const char* n : {"期刊", "Q期刊2"}) {
            addFullIssue(n);
            itemwithdrawalstore::withdraw(db(), periodicalRegister(), column(n, "ID").toInt(), {Day(2026, 1, 5), "", {}, "馆员甲"});
        }
        TfrmQikanZxMan w;
        w.setManagement(false);
        w.show();
        auto* text = child<QLineEdit>(w, "Edit1");
        text->setText("  ");
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(lib.home.messages.texts(), QStringList{"请输入期刊编号或期刊名称！"});
        text->setText("期刊");
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(w.dataSet()->recordCount(), 1);  // the number 期刊 itself
        text->setText("刊名称·Q");
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(w.dataSet()->recordCount(), 1);  // 期刊名称·Q期刊2
        QCOMPARE(w.dataSet()->text("期刊编号"), QString("Q期刊2"));
        for (const char* b : {"ToolButton2", "ToolButton14", "ToolButton3"}) QVERIFY2(child<QToolButton>(w, b)->isHidden(), b);
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->editTriggers(), QAbstractItemView::NoEditTriggers);
        w.setManagement(true);
        QVERIFY(!child<QToolButton>(w, "ToolButton14")->isHidden());
    }
};

QTEST_MAIN(TestPeriodicalWithdrawal)
#include "test_periodicalwithdrawal.moc"
