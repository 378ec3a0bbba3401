#include <sqlite3.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "catalogue/storage/BookListStore.h"
#include "catalogue/windows/addbookDlg.h"
#include "catalogue/windows/bookDlg.h"
#include "catalogue/windows/bookZxDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

void add(const QString& number, const QString& cls, qint64 priceCents) {
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[在馆状态],[藏书总量],[馆内剩余],[书籍价格],[出版社名]) "
              "values (?,?,?,'在馆',1,1,?,'出版社')",
              {number, "书名" + number, cls, QVariant::fromValue(Money::fromCents(priceCents))});
}

// The bar's 总行数, 馆藏总量 and total value once its figures have come.
QStringList bar(Tfrmbook& w) {
    if (!QTest::qWaitFor([&] { return !w.statisticsPending(); }, 30000)) qFatal("statistics never came");
    return {child<QLabel>(w, "Label4")->text(), child<QLabel>(w, "Label17")->text(), child<QLabel>(w, "Label7")->text()};
}

QStringList numbersShown(Tfrmbook& w) {
    QStringList out;
    const DataSet* ds = w.dataSet();
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, ds->fieldIndex("书籍编号")).toString();
    return out;
}

// 书籍注销 of one book, as the librarian does it in its window.
void withdraw(const QString& number) {
    TfrmbookZx zx;
    zx.show();
    child<QLineEdit>(zx, "Edit1")->setText(number);
    QTest::keyClick(child<QLineEdit>(zx, "Edit1"), Qt::Key_Return);
    child<QPushButton>(zx, "BitBtn1")->click();
}

// Who reads while a listing runs, from the moment it is armed: the list's connection, on the
// window's thread, and the connections opened meanwhile on other threads (the statistics),
// each noted through SQLite's hook on every connection opened, against the first paint of the
// list's grid after the arming. The first statement of the list's connection gives the other
// threads a second to read before it; the first statement of each other thread notes whether
// the page was drawn before it, and waits (at most two seconds) until a second other thread
// has read; a wait in vain is noted: the reading it waited for came only after it, not beside
// it.
struct SideBySide : QObject {
    static inline SideBySide* armed = nullptr;
    sqlite3* list;
    QWidget* page;
    std::thread::id window = std::this_thread::get_id();
    std::mutex mutex;
    std::set<std::thread::id> others;  // the other threads that read
    bool listHeld = false, drawn = false;
    QStringList inVain;

    SideBySide(const Connection& c, QWidget* pageView) : list(c.sqliteHandle()), page(pageView) {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&SideBySide::opened));
        sqlite3_trace_v2(list, SQLITE_TRACE_STMT, &SideBySide::onStatement, nullptr);
        page->installEventFilter(this);
    }
    ~SideBySide() override {
        armed = nullptr;
        sqlite3_trace_v2(list, 0, nullptr, nullptr);
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&SideBySide::opened));
    }
    void arm() { armed = this; }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (armed == this && o == page && e->type() == QEvent::Paint) {
            std::lock_guard<std::mutex> lock(mutex);
            drawn = true;
        }
        return false;
    }
    static int opened(sqlite3* db, char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &SideBySide::onStatement, nullptr);
        return SQLITE_OK;
    }
    // Waits until `enough` (under the lock) or `ms`; true when it came.
    template <class Enough>
    bool waitFor(Enough enough, int ms) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (enough()) return true;
                if (waited.elapsed() > ms) return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static int onStatement(unsigned, void*, void*, void*) {
        SideBySide* s = armed;
        if (!s) return 0;
        if (std::this_thread::get_id() == s->window) {
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                if (s->listHeld) return 0;
                s->listHeld = true;
            }
            s->waitFor([s] { return !s->others.empty(); }, 1000);
            return 0;
        }
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            if (!s->others.insert(std::this_thread::get_id()).second) return 0;
            if (!s->drawn) s->inVain << QStringLiteral("a part of the statistics read before the page was drawn");
        }
        if (!s->waitFor([s] { return s->others.size() > 1; }, 2000)) {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->inVain << QStringLiteral("one part of the statistics read before the other");
        }
        return 0;
    }
};

}  // namespace

class TestBookListBar : public QObject {
    Q_OBJECT

private slots:
    // The statistics bar follows the books the list follows, over the whole filter: a price
    // changed through 修改资料 and books withdrawn in 书籍注销 while the list is open, on the page
    // shown or on another, are read again in the background, for all books (the kept figures)
    // as for a class.
    void barFollowsChangedBooks() {
        TestHome home;
        home.createDm();
        app::session().logIn("馆员甲", Rights::all());
        app::settings().valuesForTest().Auto = 0;
        db().exec("update [参数设置] set [分页记录]=2");
        add("B001", "I247", 1000);
        add("B002", "I247", 0);
        add("B003", "I247", 1250);
        add("B004", "TP3", 2000);
        add("B005", "I247", 300);
        Tfrmbook w;
        w.show();
        QCOMPARE(bar(w), (QStringList{"5", "5", "￥ 45.50"}));

        QVERIFY(w.dataSet()->locate("书籍编号", "B002"));
        auto previous = registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            if (auto* f = qobject_cast<TfrmAddBook*>(d)) {
                auto* price = child<QLineEdit>(*f, "DBEdit5");
                price->setFocus();
                price->selectAll();
                QTest::keyClicks(price, "5");
                child<QPushButton>(*f, "BitBtn1")->click();
            }
            if (d->isVisible()) d->reject();
        }));
        child<QToolButton>(w, "SpeedButton15")->click();  // 修改资料
        registry::set<windows::ModalRunner>(previous);
        QCOMPARE(w.dataSet()->text("书籍价格"), QString("5.00"));
        QVERIFY(w.statisticsPending());  // the page first, the figures behind it
        QCOMPARE(bar(w), (QStringList{"5", "5", "￥ 50.50"}));

        withdraw("B004");  // on another page: the rows stay, the figures do not
        QCOMPARE(numbersShown(w), (QStringList{"B001", "B002"}));
        QCOMPARE(bar(w), (QStringList{"4", "4", "￥ 30.50"}));
        withdraw("B001");
        QCOMPARE(numbersShown(w), (QStringList{"B002", "B003"}));
        QCOMPARE(bar(w), (QStringList{"3", "3", "￥ 20.50"}));

        w.elseFind(bookliststore::classCondition("I247", db().dialect()));
        QCOMPARE(bar(w), (QStringList{"3", "3", "￥ 20.50"}));
        withdraw("B005");
        QCOMPARE(bar(w), (QStringList{"2", "2", "￥ 17.50"}));
        QVERIFY(home.messages.texts().contains("书籍注销成功！"));
        windows::destroyAll();
    }

    // The figures of a listing are read once the list has found its books and drawn its page,
    // so that they never take the processors the page is found with; the counts and sums
    // beside the number of titles, each on a connection of its own; they come all at once,
    // right.
    void statisticsReadAfterThePageIsDrawn() {
        TestHome home;
        home.createDm();
        add("B001", "I247", 1000);
        add("B002", "I247", 250);
        add("B003", "TP3", 2000);
        Tfrmbook w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(bar(w), (QStringList{"3", "3", "￥ 32.50"}));
        SideBySide reading(db(), child<ListGrid>(w, "DBGridEh1")->viewport());
        reading.arm();
        w.elseFind(bookliststore::classCondition("I247", db().dialect()));
        QCOMPARE(bar(w), (QStringList{"2", "2", "￥ 12.50"}));
        QCOMPARE(child<QLabel>(w, "Label14")->text(), QString("2"));
        QCOMPARE(reading.others.size(), size_t(2));
        QCOMPARE(reading.inVain, QStringList{});
        windows::destroyAll();
    }
};

QTEST_MAIN(TestBookListBar)
#include "test_booklistbar.moc"
