// Amounts and ISBNs of the catalogue's windows, shown and printed whole: what the grids and
// the printed pages draw, with the clip they draw it under, on a screen of 1024×768.
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "catalogue/storage/WithdrawalStore.h"
#include "catalogue/windows/bookDlg.h"
#include "catalogue/windows/bookZLDlg.h"
#include "catalogue/windows/bookZxManDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Day.h"
#include "core/Db.h"
#include "core/GridLayouts.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/PrintPreview.h"
#include "support/DrawnTexts.h"
#include "support/FindChild.h"
#include "support/Screen1024.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

struct Book {
    const char* number;
    const char* title;
    const char* cls;
    qint64 cents;
    int copies = 1;
    const char* isbn = "";
};

void add(const QVector<Book>& books) {
    Transaction tx(db());
    for (const Book& b : books)
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[在馆状态],[书籍价格],[藏书总量],[馆内剩余],[标准ISBN],"
                  "[作者信息],[出版社名],[入库时间]) values (?,?,?,'在馆',?,?,?,?,'王晓明','机械工业出版社','2026-01-05')",
                  {b.number, b.title, b.cls, QVariant::fromValue(Money::fromCents(b.cents)), b.copies, b.copies, b.isbn});
    tx.commit();
}

// The grid scrolled across to `field`'s column, as the librarian scrolls to read it.
ListGrid* scrolledTo(ListGrid* grid, const QString& field) {
    grid->scrollTo(grid->dataModel()->index(0, grid->dataModel()->columnOf(field)));
    return grid;
}

// The texts of `expected` that the grid or a printed page does not draw whole, with what it drew.
QString notWhole(const drawn::Texts& drawing, const QStringList& expected) {
    QStringList missing;
    for (const QString& t : expected)
        if (!drawing.whole(t)) missing << t;
    return missing.isEmpty() ? QString() : missing.join(", ") + "\n drawn: " + drawing.describe();
}

// Prints the window's grid through its 报表打印 button; the pages the preview holds, each as drawn.
QVector<drawn::Texts> printed(QAbstractButton* print) {
    QVector<drawn::Texts> pages;
    registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
        auto* preview = qobject_cast<PrintPreview*>(d);
        if (!preview) return;
        for (int page = 0; page < preview->document()->pageCount(); ++page) pages << drawn::Texts::ofPage(*preview->document(), page);
    }));
    print->click();
    registry::set<windows::ModalRunner>(nullptr);
    return pages;
}

QString notWholeOnAnyPage(const QVector<drawn::Texts>& pages, const QStringList& expected) {
    QString why;
    for (const QString& t : expected) {
        bool found = false;
        for (const auto& page : pages) found = found || page.whole(t);
        if (!found) why += t + " ";
    }
    if (why.isEmpty()) return {};
    for (const auto& page : pages) why += "\n page: " + page.describe();
    return why;
}

}  // namespace

class TestWholeAmounts : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // 书籍分类统计 of a large collection: a class above a billion, the 合计 above eight billion,
    // on the screen and on paper.
    void categoryStatistics() {
        TestHome home;
        home.createDm();
        app::settings().valuesForTest().OneToOne = 0;  // counted copies: value = price × copies
        add({{"T1", "机械设计手册", "TH122", 7762663505, 10},
             {"I1", "红楼梦", "I242.4", 12345678901, 10},
             {"K1", "中国通史", "K20", 609823383472, 1}});
        TfrmBookZL w;
        w.show();
        child<QPushButton>(w, "BitBtn1")->click();
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        QCOMPARE(grid->footerText("总价格"), QString("￥8,109,068,075.32"));
        const QStringList amounts = {"￥776,266,350.50", "￥1,234,567,890.10", "￥6,098,233,834.72", "￥8,109,068,075.32"};
        const QString screen = notWhole(drawn::Texts::ofWidget(grid), amounts);
        QVERIFY2(screen.isEmpty(), qPrintable(screen));
        const QString paper = notWholeOnAnyPage(printed(child<QPushButton>(w, "BitBtn2")), amounts);
        QVERIFY2(paper.isEmpty(), qPrintable(paper));
    }

    // 书籍资料管理: the page's sum of seven digits and more, on the screen and on paper; a saved
    // layout that made the price column narrow does not cut it either.
    void bookListPageSum_data() {
        QTest::addColumn<int>("savedWidth");
        QTest::newRow("as laid out") << 0;
        QTest::newRow("a narrow saved column") << 40;
    }
    void bookListPageSum() {
        QFETCH(int, savedWidth);
        TestHome home;
        home.createDm();
        // Fourteen copies of a costly set: ￥1,358,025.17 on the page.
        Transaction tx(db());
        for (int i = 1; i <= 14; ++i)
            db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[在馆状态],[书籍价格],[藏书总量],[馆内剩余],[标准ISBN]) "
                      "values (?,'计算机程序设计艺术','TP311','在馆',?,1,1,'978-7-111-22222-9')",
                      {QString::asprintf("B%03d", i), QVariant::fromValue(Money::fromCents(i == 14 ? 9700177 : 9700180))});
        tx.commit();
        if (savedWidth > 0)
            QVERIFY(gridlayouts::write(gridlayouts::layoutFile("book"), {{"书籍编号", {}, true, 90}, {"书籍价格", {}, true, savedWidth}}));
        Tfrmbook w;
        w.show();
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        QCOMPARE(grid->footerText("书籍价格"), QString("￥1,358,025.17"));
        const QString isbn = notWhole(drawn::Texts::ofWidget(scrolledTo(grid, "标准ISBN")), {"978-7-111-22222-9"});
        QVERIFY2(isbn.isEmpty(), qPrintable(isbn));
        const QStringList texts = {"￥1,358,025.17", "￥97,001.80", "978-7-111-22222-9"};
        const QString screen = notWhole(drawn::Texts::ofWidget(scrolledTo(grid, "书籍价格")), {"￥1,358,025.17", "￥97,001.80"});
        QVERIFY2(screen.isEmpty(), qPrintable(screen));
        const QString paper = notWholeOnAnyPage(printed(child<QToolButton>(w, "SpeedButton23")), texts);
        QVERIFY2(paper.isEmpty(), qPrintable(paper));
    }

    // 书籍注销管理: the ISBN of 17 characters and the price, in the grid and in its print.
    void withdrawalRegister() {
        TestHome home;
        home.createDm();
        app::session().logIn("馆员甲", Rights::all());
        add({{"W1", "数据库系统概念", "TP311", 12345678, 1, "978-7-111-22222-9"}});
        withdrawalstore::withdraw(db(), db().scalar("select [ID] from [书籍资料] where [书籍编号]='W1'").toInt(),
                                  {Day(2026, 5, 1), "破损", {}, "admin"});
        TfrmBookZxMan w;
        w.setManagement(true);
        w.show();
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        const QStringList texts = {"978-7-111-22222-9", "￥123,456.78"};
        for (const QString field : {"标准ISBN", "书籍价格"}) {
            const QString screen = notWhole(drawn::Texts::ofWidget(scrolledTo(grid, field)), {texts[field == QString("书籍价格")]});
            QVERIFY2(screen.isEmpty(), qPrintable(screen));
        }
        const QString paper = notWholeOnAnyPage(printed(child<QToolButton>(w, "ToolButton10")), texts);
        QVERIFY2(paper.isEmpty(), qPrintable(paper));
    }
};

SCREEN1024_TEST_MAIN(TestWholeAmounts)
#include "test_wholeamounts.moc"
