// Counters on a real X server, with and without a window manager, as the librarian has them:
// one opened at the corner of the main window's picture, then another at the same corner. The
// one opened last has the keyboard, and nothing covers it, whether it stays on top as 期刊借阅
// does or not as 音像物品借阅 does; the next scan goes into it. A message box it raises comes
// above both; once it is answered from the keyboard the counters keep their order, and the
// keyboard and the sight are back on the window that asked. Turning back to the first counter
// brings that one above with the keyboard.
#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "circulation/CounterFixture.h"
#include "circulation/windows/bookreturnDlg.h"
#include "circulation/windows/booklendDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "serials/windows/qikanlendDlg.h"
#include "serials/windows/yinxiangLendDlg.h"
#include "serials/windows/yinxiangReturnDlg.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "support/FindChild.h"
#include "support/TestHome.h"
#include "support/XDesktop.h"

namespace {

// Generous: a window shown, a key typed or a box answered on a loaded machine.
constexpr int kLimitMs = 30000;

QWidget* serverFocus() { return xdesktop::windowWithServerFocus(); }

// Waits until `w` has the keyboard, for the program and the server.
bool keyboardOn(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w && serverFocus() == w; }, kLimitMs);
}

// Waits until nothing covers `w`.
bool inSight(QWidget* w) {
    return QTest::qWaitFor([w] { return xdesktop::uncovered(w); }, kLimitMs);
}

// The real boxes of the message facade for a test's time.
struct RealBoxes {
    msg::Handler before = msg::setHandler({});
    ~RealBoxes() { msg::setHandler(before); }
};

// The counters by their menu entries, opened as the main window opens them.
const QHash<QString, std::function<QWidget*()>>& counters() {
    static const QHash<QString, std::function<QWidget*()>> opened{
        {"书籍借阅", [] { return windows::open<TfrmbookLend>({windows::Show::Modeless, windows::Place::Corner}); }},
        {"书籍归还", [] { return windows::open<Tfrmbookreturn>({windows::Show::Modeless, windows::Place::Corner}); }},
        {"期刊借阅", [] { return windows::open<Tfrmqikanlend>({windows::Show::Modeless, windows::Place::Corner}); }},
        {"音像物品借阅", [] { return windows::open<TfrmYinXiangLend>({windows::Show::Modeless, windows::Place::Corner}); }},
        {"音像物品归还", [] { return windows::open<TfrmYinXiangReturn>({windows::Show::Modeless, windows::Place::Corner}); }},
    };
    return opened;
}

}  // namespace

class TestCounterStacking : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;

    // Opens the counter of menu entry `entry` and waits until it has the keyboard.
    QWidget* open(const QString& entry) {
        QWidget* w = counters()[entry]();
        [&] { QVERIFY2(keyboardOn(w), qPrintable(entry + " opened did not get the keyboard")); }();
        return w;
    }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        app::session().logIn("馆员甲", Rights::all());
        const CounterFixture fx{app::session().connection()};
        fx.type("学生", 3, "30", 1);
        fx.reader("R0005", "张三", "学生", "正常", "否", QDate(2030, 1, 1));
        // The corner of the main window's picture.
        windows::setCornerProvider([] { return QPoint(40, 90); });
    }
    void cleanup() {
        windows::destroyAll();
        windows::setCornerProvider({});
        delete home;
        home = nullptr;
    }

    void keyboardWindowInSight_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("box");
        QTest::newRow("期刊借阅 over 书籍归还, a box") << "书籍归还" << "期刊借阅" << true;
        QTest::newRow("音像物品借阅 over 书籍借阅") << "书籍借阅" << "音像物品借阅" << false;
        QTest::newRow("音像物品借阅 over 书籍借阅, a box") << "书籍借阅" << "音像物品借阅" << true;
        QTest::newRow("音像物品归还 over 期刊借阅, a box") << "期刊借阅" << "音像物品归还" << true;
    }
    void keyboardWindowInSight() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, box);
        QWidget* lower = open(first);
        QVERIFY(!QTest::currentTestFailed());
        QWidget* upper = open(second);
        QVERIFY(!QTest::currentTestFailed());
        auto* upperReader = child<QLineEdit>(*upper, "Edit1");
        auto* lowerReader = child<QLineEdit>(*lower, "Edit1");
        QCOMPARE(QApplication::focusWidget(), upperReader);
        QVERIFY2(inSight(upper), qPrintable(second + " has the keyboard out of sight"));

        if (box) {
            // The real box of the message facade, answered with Return once it has the keyboard.
            const RealBoxes boxes;
            QString boxText;
            bool boxOnTop = false;
            bool boxWithoutKeyboard = false;
            const QDeadlineTimer limit(kLimitMs);
            QTimer answer;
            answer.setInterval(20);
            connect(&answer, &QTimer::timeout, [&] {
                auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!shown) return;
                if (serverFocus() != shown) {
                    // Closed from here, so that the test goes on to say so.
                    if (!limit.hasExpired()) return;
                    answer.stop();
                    boxWithoutKeyboard = true;
                    shown->done(QMessageBox::Ok);
                    return;
                }
                answer.stop();
                boxText = shown->text();
                boxOnTop = xdesktop::uncovered(shown);
                QVERIFY(xdesktop::typeKeys("{Return}"));
            });
            answer.start();
            QVERIFY(xdesktop::typeKeys("R9999{Return}"));
            QVERIFY2(QTest::qWaitFor([&] { return !boxText.isEmpty() || boxWithoutKeyboard; }, kLimitMs), "no box came");
            QVERIFY2(!boxWithoutKeyboard, "the box did not get the keyboard");
            QCOMPARE(boxText, QString("没有找到该读者编号！"));
            QVERIFY2(boxOnTop, "the box is covered");
            QVERIFY2(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, kLimitMs), "the box was not answered");
            // The keyboard back on the window that asked (without a window manager nothing
            // else would give it one), in sight again.
            QVERIFY2(keyboardOn(upper), qPrintable(second + " did not get the keyboard back after the box"));
            QVERIFY2(inSight(upper), qPrintable(second + " has the keyboard out of sight after the box"));
        }

        // The next scan: it lands where the server's keyboard focus is.
        QVERIFY(xdesktop::typeKeys("R0005"));
        QVERIFY2(QTest::qWaitFor([&] { return upperReader->text().endsWith("R0005") || lowerReader->text().endsWith("R0005"); }, kLimitMs),
                 "the scan went into neither counter");
        QCOMPARE(upperReader->text(), QString("R0005"));
        QCOMPARE(lowerReader->text(), QString());
        QVERIFY(xdesktop::stackedAbove(upper, lower));
        QVERIFY(lower->windowHandle()->flags() & Qt::WindowStaysOnTopHint);

        // Back to the first counter from the menu: above the other with the keyboard.
        QCOMPARE(open(first), lower);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(inSight(lower), qPrintable(first + " has the keyboard out of sight"));
        QVERIFY(xdesktop::typeKeys("R0005"));
        QVERIFY2(QTest::qWaitFor([&] { return !lowerReader->text().isEmpty(); }, kLimitMs), qPrintable("the scan did not go into " + first));
        QCOMPARE(lowerReader->text(), QString("R0005"));
        QCOMPARE(upperReader->text(), QString("R0005"));
    }
};

X_TEST_MAIN(TestCounterStacking)
#include "test_counterstacking.moc"
