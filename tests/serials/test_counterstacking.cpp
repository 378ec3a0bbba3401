// Two counters on a real X server, with and without a window manager, as the librarian has them:
// 书籍归还 opened, then 期刊借阅 above it. A message box of 期刊借阅 comes above both; once it
// is answered from the keyboard the counters keep their order and the next scan goes to
// 期刊借阅, the window that asked.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "circulation/CounterFixture.h"
#include "circulation/windows/bookreturnDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "serials/windows/qikanlendDlg.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "support/FindChild.h"
#include "support/TestHome.h"
#include "support/XDesktop.h"

namespace {

// Generous: a window shown, a key typed or a box answered on a loaded machine.
constexpr int kLimitMs = 30000;

QWidget* serverFocus() { return xdesktop::windowWithServerFocus(); }

}  // namespace

class TestCounterStacking : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;

    template <typename W>
    W* open() {
        auto* w = windows::open<W>({windows::Show::Modeless});
        [&] { QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == w && serverFocus() == w, kLimitMs); }();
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
    }
    void cleanup() {
        windows::destroyAll();
        delete home;
        home = nullptr;
    }

    void messageBoxKeepsTheCountersOrder() {
        auto* returns = open<Tfrmbookreturn>();
        auto* lending = open<Tfrmqikanlend>();
        QVERIFY(xdesktop::stackedAbove(lending, returns));
        auto* lendingReader = child<QLineEdit>(*lending, "Edit1");
        auto* returnsReader = child<QLineEdit>(*returns, "Edit1");
        QCOMPARE(QApplication::focusWidget(), lendingReader);

        // The real box of the message facade, answered with Return once it has the keyboard.
        const msg::Handler recorder = msg::setHandler({});
        QString boxText;
        bool boxOnTop = false;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || serverFocus() != box) return;
            answer.stop();
            boxText = box->text();
            boxOnTop = xdesktop::stackedAbove(box, lending) && xdesktop::stackedAbove(box, returns);
            QVERIFY(xdesktop::typeKeys("{Return}"));
        });
        answer.start();
        QVERIFY(xdesktop::typeKeys("R9999{Return}"));
        QTRY_COMPARE_WITH_TIMEOUT(boxText, QString("没有找到该读者编号！"), kLimitMs);
        QVERIFY(boxOnTop);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kLimitMs);
        msg::setHandler(recorder);
        // The keyboard back on a window of the program (without a window manager nothing else
        // would give it one).
        QTRY_VERIFY_WITH_TIMEOUT(serverFocus() && QApplication::activeWindow(), kLimitMs);

        // The next scan: it lands where the server's keyboard focus is.
        QVERIFY(xdesktop::typeKeys("R0005"));
        QTRY_VERIFY_WITH_TIMEOUT(lendingReader->text().endsWith("R0005") || returnsReader->text().endsWith("R0005"), kLimitMs);
        QCOMPARE(lendingReader->text(), QString("R0005"));
        QCOMPARE(returnsReader->text(), QString());
        QCOMPARE(serverFocus(), lending);
        QVERIFY(xdesktop::stackedAbove(lending, returns));
        QVERIFY(lending->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(returns->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    }
};

X_TEST_MAIN(TestCounterStacking)
#include "test_counterstacking.moc"
