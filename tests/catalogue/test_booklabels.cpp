#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue/rules/CategoryTree.h"
#include "catalogue/windows/AllBookDlg.h"
#include "catalogue/windows/BookLabels.h"
#include "catalogue/windows/SelShubiaoDlg.h"
#include "catalogue/windows/bookDlg.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "shell/PrintDocument.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/yulandlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"
#include "support/ToolRun.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

struct Book {
    QString number, cls, title;
};

void addBooks(const QVector<Book>& books) {
    Transaction tx(db());
    for (const Book& b : books)
        db().exec("insert into [书籍资料] ([书籍编号],[中图分类],[种次号],[书籍名称],[藏书总量],[馆内剩余]) values (?,?,?,?,1,1)",
                  {b.number, b.cls, QStringLiteral("12"), b.title});
    tx.commit();
}

QStringList numbers(const DataSet* ds) {
    QStringList out;
    for (int i = 0; i < ds->recordCount(); ++i) out << asText(ds->valueAt(i, ds->fieldIndex("书籍编号")));
    return out;
}

// The texts of the report's pages that are book numbers of `known`, in reading order.
QStringList numbersShown(report::Report& r, const QStringList& known) {
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const report::PlacedText& t : r.pageTexts(p))
            if (known.contains(t.text)) out << t.text;
    return out;
}

// What the range chooser does when it is shown: choose a way, type the numbers, press a button.
struct Chooser {
    bool range = false;
    QString from, to;
    const char* button = "BitBtn1";
};

}  // namespace

class TestBookLabels : public QObject {
    Q_OBJECT
    TestHome* home = nullptr;
    const QStringList kNumbers = {"1", "2", "3", "10", "199"};

    // Prints layout `base` from a list holding `list`; returns the book numbers the preview
    // showed (nothing when none was shown) and leaves `shown` telling whether it was.
    QStringList printFromList(DataSet& list, const Chooser& how, bool* shown, const QString& base = "suoshuhao") {
        QStringList printed;
        *shown = false;
        windows::setModalRunner([&](QDialog* d) {
            if (auto* c = qobject_cast<TfrmSelShubiao*>(d)) {
                (how.range ? child<QRadioButton>(*c, "RadioButton2") : child<QRadioButton>(*c, "RadioButton1"))->setChecked(true);
                child<QLineEdit>(*c, "Edit1")->setText(how.from);
                child<QLineEdit>(*c, "Edit2")->setText(how.to);
                child<QPushButton>(*c, how.button)->click();
            } else if (auto* y = qobject_cast<TfrmYulan*>(d)) {
                *shown = true;
                printed = numbersShown(*y->shownReport(), kNumbers);
            }
        });
        booklabels::DataSetBookRows rows(&list, {"ID", "书籍编号", "中图分类", "种次号"});
        booklabels::printLabels(rows, base);
        windows::setModalRunner({});
        return printed;
    }

private slots:
    void init() {
        home = new TestHome;
        home->installData();
        home->createDm();
        addBooks({{"1", "TP311", "数据库"}, {"2", "TP3", "计算机"}, {"3", "TP4", "自动化"}, {"10", "I247", "小说"},
                  {"199", "TP312", "程序设计"}});
    }
    void cleanup() {
        windows::setModalRunner({});
        windows::destroyAll();
        delete home;
        home = nullptr;
    }

    // The range is compared as text and ordered by number; the list then shows it. Printing
    // directly takes the rows the list holds; a cancel prints nothing and changes nothing.
    void printFromBookList_data() {
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("listAfter");
        const QStringList page = {"3", "199"};
        QTest::newRow("range 1-2") << true << " 1 " << "2" << "BitBtn1" << true << QStringList{"1", "10", "199", "2"}
                                   << QStringList{"1", "10", "199", "2"};
        QTest::newRow("from above to") << true << "3" << "1" << "BitBtn1" << true << QStringList{} << QStringList{};
        QTest::newRow("direct: the page held") << false << "1" << "2" << "BitBtn1" << true << page << page;
        QTest::newRow("cancel") << true << "1" << "2" << "BitBtn2" << false << QStringList{} << page;
    }
    void printFromBookList() {
        QFETCH(bool, range);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, button);
        QFETCH(bool, shown);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, listAfter);
        DataSet list(&db());
        list.openTable("书籍资料", "[书籍编号] in ('3','199')", {}, "[书籍编号] desc");
        bool wasShown = false;
        const QByteArray b = button.toLatin1();
        QCOMPARE(printFromList(list, {range, from, to, b.constData()}, &wasShown), printed);
        QCOMPARE(wasShown, shown);
        QCOMPARE(numbers(&list), listAfter);
        QVERIFY(home->messages.shown.isEmpty());
    }

    // An empty box keeps the chooser open with a message and the focus on the empty box; the
    // second try goes on.
    void rangeNeedsBothNumbers_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("focus");
        QTest::newRow("neither") << "" << " " << "Edit1";
        QTest::newRow("no to") << "1" << "" << "Edit2";
        QTest::newRow("no from") << "  " << "2" << "Edit1";
    }
    void rangeNeedsBothNumbers() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, focus);
        auto* c = windows::instance<TfrmSelShubiao>();
        DataSet list(&db());
        list.openTable("书籍资料");
        booklabels::DataSetBookRows rows(&list);
        c->setList(&rows);
        c->show();
        QVERIFY(QTest::qWaitForWindowActive(c));
        child<QRadioButton>(*c, "RadioButton2")->setChecked(true);
        child<QLineEdit>(*c, "Edit1")->setText(from);
        child<QLineEdit>(*c, "Edit2")->setText(to);
        c->BitBtn1Click();
        QCOMPARE(home->messages.texts(), QStringList{"请输入编号范围！"});
        QVERIFY(c->isVisible());
        QVERIFY(!c->Ok);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(list.recordCount(), 5);
        child<QLineEdit>(*c, "Edit1")->setText("10");
        child<QLineEdit>(*c, "Edit2")->setText("10");
        c->BitBtn1Click();
        QVERIFY(c->Ok);
        QVERIFY(!c->isVisible());
        QCOMPARE(numbers(&list), QStringList{"10"});
        // Showing it again asks afresh.
        c->show();
        QVERIFY(!c->Ok);
        c->hide();
    }

    // A layout file that is missing or malformed is named and nothing is shown or printed.
    void missingLayoutPrintsNothing() {
        QVERIFY(QFile::remove(report::layoutFile("fenlei_name")));
        DataSet list(&db());
        list.openTable("书籍资料");
        bool shown = true;
        QCOMPARE(printFromList(list, {}, &shown, "fenlei_name"), QStringList{});
        QVERIFY(!shown);
        QCOMPARE(home->messages.texts().size(), 1);
        QVERIFY(home->messages.last().contains("fenlei_name.json"));

        // The label window: the radio button of that layout shows nothing, and prints nothing.
        home->messages.clear();
        auto* w = windows::instance<TfrmAllBook>();
        w->show();
        child<QRadioButton>(*w, "RadioButton4")->click();
        QVERIFY(!w->shownReport());
        QCOMPARE(child<PageView>(*w, "frPreview1")->document(), nullptr);
        QVERIFY(home->messages.last().contains("fenlei_name.json"));
        bool printDialog = false;
        windows::setModalRunner([&](QDialog*) { printDialog = true; });
        w->ToolButton3Click();
        QVERIFY(!printDialog);
        QCOMPARE(home->messages.texts().size(), 2);
    }

    // The two drop-down menus of the book list: eight layouts each, every one a starter file
    // that loads; a print entry goes through the chooser.
    void menusOfTheBookList() {
        QMenu print, design;
        DataSet list(&db());
        list.openTable("书籍资料", {}, {}, "[书籍编号]");
        booklabels::DataSetBookRows rows(&list);
        booklabels::fillMenus(&print, &design, &rows, nullptr);
        QCOMPARE(print.actions().size(), 8);
        QCOMPARE(design.actions().size(), 8);
        QCOMPARE(print.actions()[0]->text(), QString("打印书标--方案1--分类号/种次号/书籍编号 三行"));
        QCOMPARE(design.actions()[7]->text(), QString("设计书籍条形码"));
        for (const booklabels::Choice& c : booklabels::printChoices()) {
            report::Layout l;
            QString err;
            QVERIFY2(report::load(report::layoutFile(c.base), l, &err), qPrintable(err));
        }
        bool chooserShown = false;
        windows::setModalRunner([&](QDialog* d) {
            if (qobject_cast<TfrmSelShubiao*>(d)) chooserShown = true;
        });
        print.findChild<QAction*>("PrintLabel8")->trigger();
        QVERIFY(chooserShown);
    }

    // The book list's 打印书标: directly, the labels of the page shown; by a range, the books of
    // the range, which the list then shows.
    void bookListPrintsItsPageOrARange() {
        db().exec("update [参数设置] set [分页记录]=2");
        Tfrmbook w;
        w.show();
        w.lastPage();
        const QStringList lastPage = numbers(child<DataSet>(w, "ADOQuery1"));
        QCOMPARE(lastPage.size(), 1);
        QMenu* menu = child<QToolButton>(w, "SpeedButton25")->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 8);
        QCOMPARE(child<QToolButton>(w, "SpeedButton26")->menu()->actions().size(), 8);
        const auto print = [&](const Chooser& how) {
            QStringList printed;
            windows::setModalRunner([&](QDialog* d) {
                if (auto* c = qobject_cast<TfrmSelShubiao*>(d)) {
                    (how.range ? child<QRadioButton>(*c, "RadioButton2") : child<QRadioButton>(*c, "RadioButton1"))->setChecked(true);
                    child<QLineEdit>(*c, "Edit1")->setText(how.from);
                    child<QLineEdit>(*c, "Edit2")->setText(how.to);
                    c->BitBtn1Click();
                } else if (auto* y = qobject_cast<TfrmYulan*>(d)) {
                    printed = numbersShown(*y->shownReport(), kNumbers);
                }
            });
            menu->findChild<QAction*>("PrintLabel1")->trigger();
            windows::setModalRunner({});
            return printed;
        };
        QCOMPARE(print({}), lastPage);
        QCOMPARE(print({true, "1", "2"}), (QStringList{"1", "10", "199", "2"}));
        QCOMPARE(numbers(child<DataSet>(w, "ADOQuery1")), (QStringList{"1", "10", "199", "2"}));
        QVERIFY(home->messages.shown.isEmpty());
    }

    // The label window: every book at first under the default layout; a class of the tree takes
    // that class and those below it; another layout shows the same rows without reading them
    // again; a condition of the search window; "全部图书" again.
    void labelWindow() {
        categorytree::Forest tree{{0, "TP*自动化技术、计算机技术", {{0, "TP3*计算技术、计算机技术", {}}}}};
        QVERIFY(categorytree::writeCache(tree));
        auto* w = windows::instance<TfrmAllBook>();
        w->show();
        QCOMPARE(w->windowTitle(), QString("书籍条码书标打印"));
        QCOMPARE(w->chosenLayout(), QString("suoshuhao"));
        QCOMPARE(numbers(child<DataSet>(*w, "ADOQuery1")), (QStringList{"1", "10", "199", "2", "3"}));
        QVERIFY(w->shownReport());
        QCOMPARE(numbersShown(*w->shownReport(), kNumbers), (QStringList{"1", "10", "199", "2", "3"}));

        QTreeWidgetItem* all = child<QTreeWidget>(*w, "TreeView1")->topLevelItem(0);
        QCOMPARE(all->text(0), QString("全部图书"));
        QTreeWidgetItem* tp3 = all->child(0)->child(0);
        QCOMPARE(tp3->text(0), QString("TP3*计算技术、计算机技术"));
        w->TreeView1Click(tp3);
        QCOMPARE(numbers(child<DataSet>(*w, "ADOQuery1")), (QStringList{"1", "199", "2"}));

        QSignalSpy reads(child<DataSet>(*w, "ADOQuery1"), &DataSet::opened);
        child<QRadioButton>(*w, "RadioButton1")->click();
        QCOMPARE(w->chosenLayout(), QString("bookCode"));
        QCOMPARE(reads.count(), 0);
        QCOMPARE(w->shownReport()->layout().title, QString("书籍条形码"));
        QCOMPARE(child<PageView>(*w, "frPreview1")->document(), w->shownReport());

        windows::setModalRunner([](QDialog* d) {
            auto* f = qobject_cast<TfrmFindTy*>(d);
            QVERIFY(f);
            QCOMPARE(f->TableName, QString("书籍资料"));
            f->Ok = true;
            f->Condition = {"([书籍名称]=?)", {"小说"}};
        });
        w->ToolButton1Click();
        QCOMPARE(numbers(child<DataSet>(*w, "ADOQuery1")), QStringList{"10"});

        w->TreeView1Click(all);
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 5);
        QVERIFY(home->messages.shown.isEmpty());
    }

    // A frame as large as its label shows all four sides.
    void spineLabelFramed() {
        report::Layout l;
        QString err;
        QVERIFY2(report::load(report::layoutFile("suoshuhao"), l, &err), qPrintable(err));
        const report::Object* frame = l.object("Shape1");
        QVERIFY(frame && frame->w == l.labelWidth && frame->h == l.detailHeight);
        report::TableRows rows({"书籍编号", "中图分类", "种次号"}, {{"1", "TP3", "12"}});
        report::Report r(l, &rows);
        // At the preview's resolution, where half a line is less than a pixel.
        const double pxPerMm = 96 / 25.4;
        const QImage page = printing::pageImage(r, 0, 96);
        const int left = qRound(l.marginLeft * pxPerMm), right = qRound((l.marginLeft + l.labelWidth) * pxPerMm) - 1;
        const int top = qRound(l.marginTop * pxPerMm), bottom = qRound((l.marginTop + l.detailHeight) * pxPerMm) - 1;
        const auto darkNear = [&](int x, int y, int dx, int dy) {
            for (int i = 0; i < 4; ++i)
                if (qGray(page.pixel(x + i * dx, y + i * dy)) < 128) return true;
            return false;
        };
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        QVERIFY(darkNear(left, midY, 1, 0));
        QVERIFY(darkNear(right, midY, -1, 0));
        QVERIFY(darkNear(midX, top, 0, 1));
        QVERIFY(darkNear(midX, bottom, 0, -1));
    }

    // The barcode labels of the starter layout, rendered at printer resolution, scan back to
    // their book numbers; a number Code 128 cannot carry gets a notice instead of bars.
    void barcodeLabelsScan_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("one digit") << "7" << "CODE-128:7";
        QTest::newRow("digits") << "00012345" << "CODE-128:00012345";
        QTest::newRow("letters") << "TS000123" << "CODE-128:TS000123";
        QTest::newRow("lower case and signs") << "ts-2026/07.b" << "CODE-128:ts-2026/07.b";
        QTest::newRow("long") << "A20261214000001" << "CODE-128:A20261214000001";
        QTest::newRow("not encodable") << "书0001" << "";
    }
    void barcodeLabelsScan() {
        QFETCH(QString, number);
        QFETCH(QString, decoded);
        report::Layout l;
        QString err;
        QVERIFY2(report::load(report::layoutFile("bookCode"), l, &err), qPrintable(err));
        // Three labels of the number side by side; the middle one, cut out along its own edges,
        // scans by itself: its quiet zones lie inside the label.
        report::TableRows rows({"书籍编号", "书籍名称"}, QVector<QVector<QVariant>>(3, {number, "红楼梦"}));
        report::Report r(l, &rows);
        const double dpi = 300, pxPerMm = dpi / 25.4;
        const QRectF mm(l.marginLeft + l.labelWidth + l.columnGap, l.marginTop, l.labelWidth, l.detailHeight);
        const QRect px(qRound(mm.x() * pxPerMm), qRound(mm.y() * pxPerMm), qRound(mm.width() * pxPerMm),
                       qRound(mm.height() * pxPerMm));
        const QImage label = printing::pageImage(r, 0, dpi).copy(px);
        const QString png = home->file("label.png");
        QVERIFY(label.save(png));
        QCOMPARE(runTool("zbarimg", {"--quiet", png}).trimmed(), decoded);
        if (decoded.isEmpty()) return;
        // Across the bars: blank for at least ten narrow bars' widths on both sides.
        const report::Object* bars = l.object("Barcode1");
        QVERIFY(bars);
        const int y = qRound((bars->y + bars->h * 0.4) * pxPerMm);
        int first = -1, last = -1, narrowest = label.width(), run = 0;
        for (int x = 0; x < label.width(); ++x) {
            const bool dark = qGray(label.pixel(x, y)) < 128;
            if (dark) {
                if (first < 0) first = x;
                last = x;
                ++run;
            } else if (run > 0) {
                narrowest = std::min(narrowest, run);
                run = 0;
            }
        }
        QVERIFY(first > 0);
        QVERIFY2(first >= 9 * narrowest && label.width() - 1 - last >= 9 * narrowest,
                 qPrintable(QString("bars %1 to %2 of %3, narrow bar %4").arg(first).arg(last).arg(label.width()).arg(narrowest)));
    }
};

QTEST_MAIN(TestBookLabels)
#include "test_booklabels.moc"
