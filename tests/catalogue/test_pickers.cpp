#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Money.h"
#include "shell/ListGrid.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

void addBooks(int n) {
    Transaction tx(db());
    for (int i = n; i >= 1; --i)  // stored out of number order
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[作者信息],[书籍价格],[藏书总量],[馆内剩余]) values (?,?,?,?,1,1)",
                  {QString::asprintf("B%05d", i), i % 10 == 0 ? QStringLiteral("第%1本数据结构").arg(i) : QStringLiteral("其他"),
                   QStringLiteral("作者%1").arg(i % 3), QVariant::fromValue(Money::fromCents(110))});
    tx.commit();
}

// A fresh program folder whose books titled 其他 (B00001 to B00003) are a caller's rows for
// 选择书籍, in the order of their numbers.
struct CallersRows {
    TestHome home;
    DataSet candidates;
    CallersRows() {
        home.createDm();
        addBooks(3);
        candidates.setConnection(&db());
        candidates.openTable("书籍资料", "[书籍名称]=?", {"其他"}, "[书籍编号]");
    }
};

void search(TfrmSelBookLd& w, const QString& column, const QString& op, const QString& value) {
    child<QComboBox>(w, "ComboBox1")->setCurrentText(column);
    child<QComboBox>(w, "ComboBox2")->setCurrentText(op);
    auto* e = child<QLineEdit>(w, "Edit1");
    e->setText(value);
    QTest::keyClick(e, Qt::Key_Return);
}

}  // namespace

class TestPickers : public QObject {
    Q_OBJECT

private slots:
    // Shown: the first 1000 by number; a search lists every match, with the typed value bound.
    void selBookLdSearches() {
        TestHome home;
        home.createDm();
        addBooks(1005);
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('Q1','O''Reilly -- 指南')");
        TfrmSelBookLd w;
        w.show();
        DataSet* ds = w.dataSet();
        QCOMPARE(ds->recordCount(), TfrmSelBookLd::kFirstRows);
        QCOMPARE(ds->text("书籍编号"), QString("B00001"));
        ds->last();
        QCOMPARE(ds->text("书籍编号"), QString("B01000"));
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QString("书籍编号"));
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QString("模糊匹配"));
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        QCOMPARE(grid->visibleFields().mid(9, 5), (QStringList{"作者信息", "书籍价格", "藏书总量", "密级", "馆内剩余"}));
        QCOMPARE(grid->footerText("在馆状态"), QString("合计"));
        QCOMPARE(grid->footerText("书籍编号"), QString("1000"));
        QCOMPARE(grid->footerText("书籍价格"), QString("1100.00"));

        struct Case { const char* column; const char* op; QString value; int rows; };
        const Case cases[] = {
            {"书籍名称", "模糊匹配", "数据结构", 100},
            {"书籍名称", "模糊匹配", " 数据结构 ", 100},  // blanks around the value go
            {"作者信息", "=", "作者1", 335},
            {"作者信息", "<>", "作者1", 670},  // the row without an author is neither
            {"书籍名称", "=", "O'Reilly -- 指南", 1},
            {"书籍名称", "模糊匹配", "' or 1=1 --", 0},
        };
        for (const Case& c : cases) {
            search(w, c.column, c.op, c.value);
            QVERIFY2(ds->recordCount() == c.rows, qPrintable(QString("%1 %2 %3: %4").arg(c.column, c.op, c.value).arg(ds->recordCount())));
        }
        QVERIFY(home.messages.shown.isEmpty());

        // An empty value keeps the list; choosing in an empty list does nothing.
        search(w, "书籍名称", "模糊匹配", "   ");
        QCOMPARE(ds->recordCount(), 0);
        child<QToolButton>(w, "SpeedButton1")->click();
        QVERIFY(w.isVisible());
        QVERIFY(!w.Ok);

        search(w, "书籍编号", "=", "b01005");  // numbers ignore case
        child<QToolButton>(w, "SpeedButton1")->click();
        QVERIFY(w.Ok);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.BookNumber, QString("B01005"));

        // Shown again: Ok reset, back to the first 1000; cancel leaves Ok false.
        w.show();
        QVERIFY(!w.Ok);
        QCOMPARE(ds->recordCount(), 1000);
        child<QToolButton>(w, "SpeedButton2")->click();
        QVERIFY(!w.Ok);
        QVERIFY(!w.isVisible());
    }

    // Chooses a row of the caller's own dataset, which the grid moves.
    void selBookMovesCallersRows() {
        CallersRows rows;
        DataSet& candidates = rows.candidates;
        TfrmSelBook w;
        w.setDataSource(&candidates);
        w.Ok = true;
        w.show();
        QVERIFY(!w.Ok);
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        // The picker's columns in its order, though the caller's rows came with every column.
        QCOMPARE(grid->visibleFields().mid(0, 4), (QStringList{"在馆状态", "书籍编号", "书籍名称", "当前本数"}));
        QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QString("卷册号"));
        QCOMPARE(grid->footerText("书籍编号"), QString("3"));
        QCOMPARE(grid->footerText("馆内剩余"), QString("3"));
        grid->selectRow(1);
        child<QToolButton>(w, "SpeedButton1")->click();
        QVERIFY(w.Ok);
        QCOMPARE(candidates.text("书籍编号"), QString("B00002"));
        w.show();
        child<QToolButton>(w, "SpeedButton2")->click();
        QVERIFY(!w.Ok);
    }

    // 选择书籍 opens with the keys in its list: the arrows move in it and Return chooses, without
    // a click first.
    void selBookOpensInItsList() {
        CallersRows rows;
        DataSet& candidates = rows.candidates;
        TfrmSelBook w;
        w.setDataSource(&candidates);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), child<ListGrid>(w, "DBGridEh1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w.Ok);
        QVERIFY(!w.isVisible());
        QCOMPARE(candidates.text("书籍编号"), QString("B00002"));
    }

    // Return in the list of a picker chooses the current row, as a double click does.
    void returnChoosesLikeADoubleClick_data() {
        QTest::addColumn<bool>("byNumber");
        QTest::newRow("选择书籍 among hits") << false;
        QTest::newRow("选择书籍 by a condition") << true;
    }
    void returnChoosesLikeADoubleClick() {
        QFETCH(bool, byNumber);
        CallersRows rows;
        DataSet& candidates = rows.candidates;
        TfrmSelBook hits;
        hits.setDataSource(&candidates);
        TfrmSelBookLd byCondition;
        QDialog& w = byNumber ? static_cast<QDialog&>(byCondition) : static_cast<QDialog&>(hits);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        grid->setFocus();
        grid->selectRow(1);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        if (byNumber) {
            QVERIFY(byCondition.Ok);
            QCOMPARE(byCondition.BookNumber, QString("B00002"));
        } else {
            QVERIFY(hits.Ok);
            QCOMPARE(candidates.text("书籍编号"), QString("B00002"));
        }
    }

    void showPicStretches() {
        TfrmShowPic w;
        QPixmap p(40, 60);
        p.fill(Qt::red);
        w.setPicture(p);
        w.show();
        QCOMPARE(w.windowTitle(), QString("放大"));
        QVERIFY(child<QLabel>(w, "Image1")->hasScaledContents());
        QCOMPARE(child<QLabel>(w, "Image1")->size(), w.size());
    }

    void progressWindow() {
        auto* p = new TfrmDaoChu;
        QCOMPARE(child<QLabel>(*p, "Label1")->text(), QString("系统正在执行操作,请稍后......"));
        p->start("系统正在将Marc数据导入预编库......", 3);
        QVERIFY(p->isVisible());
        QCOMPARE(child<QLabel>(*p, "Label1")->text(), QString("系统正在将Marc数据导入预编库......"));
        QCOMPARE(child<QProgressBar>(*p, "pb")->maximum(), 3);
        QCOMPARE(child<QProgressBar>(*p, "pb")->value(), 0);
        p->setPosition(2);
        QCOMPARE(child<QProgressBar>(*p, "pb")->value(), 2);
        QTest::mouseClick(child<QLabel>(*p, "Image2"), Qt::LeftButton);
        QVERIFY(!p->isVisible());
        p->setPosition(3);  // the caller's work goes on
        QCOMPARE(child<QProgressBar>(*p, "pb")->value(), 3);
        delete p;
    }
};

QTEST_MAIN(TestPickers)
#include "test_pickers.moc"
