#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

#include "core/Changes.h"
#include "core/RunStop.h"
#include "shell/Messages.h"
#include "shell/StopQuestion.h"
#include "shell/dmdal.h"
#include "shell/workers/WorkerRun.h"
#include "support/RealBox.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }
int books() { return db().scalar("select count(*) from [书籍资料]").toInt(); }

// Writes `n` books in one transaction on `c`, reporting each, and waits `pause` ms after each.
void writeBooks(const Connection& c, const workerrun::Progress& progress, int n, int pause = 0) {
    Transaction tx(c);
    for (int i = 1; i <= n; ++i) {
        c.exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values (?,?)", {QString("W%1").arg(i), QString("书%1").arg(i)});
        progress(i, n);
        if (pause) QThread::msleep(pause);
    }
    changes::announce(c, changes::Kind::Book, changes::Action::Added);
    tx.commit();
}

// The questions asked, each shown as the real box of the message facade.
QStringList& asked() {
    static QStringList texts;
    return texts;
}
bool askOnScreen(const msg::Shown& shown) {
    asked() << shown.text;
    return realbox::ask(shown.text);
}
class QuestionsOnScreen {
public:
    QuestionsOnScreen() : before_(msg::setHandler(&askOnScreen)) { asked().clear(); }
    ~QuestionsOnScreen() { msg::setHandler(before_); }
    QuestionsOnScreen(const QuestionsOnScreen&) = delete;
    QuestionsOnScreen& operator=(const QuestionsOnScreen&) = delete;

private:
    msg::Handler before_;
};

// A key event of Escape as the window system gives it: stamped with the server's time.
void sendEscape(QWidget* to, QEvent::Type type, unsigned long time, bool flagged = false) {
    QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), flagged);
    key.setTimestamp(time);
    QApplication::sendEvent(to, &key);
}

}  // namespace

class TestWorkerRun : public QObject {
    Q_OBJECT

private slots:
    // The work runs on another thread with a connection of its own while the calling thread's
    // timers fire; its reports reach the calling thread in order, the last one included; what
    // it announced reaches the listeners of the calling thread's connection before run()
    // returns, and its result comes back.
    void runsOnAWorkerWhileTheCallerPaints() {
        TestHome home;
        home.createDm();
        QSignalSpy added(&db().changes(), &ChangeNotifier::objectAdded);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(5);
        QVector<int> seen;
        bool onCaller = true;
        const int written = workerrun::run<int>(
            db(),
            [](const Connection& own, const workerrun::Progress& p) {
                if (&own == &db() || QThread::currentThread() == qApp->thread()) return -1;
                writeBooks(own, p, 20, 10);
                return 20;
            },
            [&](int done, int) {
                seen << done;
                onCaller = onCaller && QThread::currentThread() == qApp->thread();
            });
        QCOMPARE(written, 20);
        QVERIFY(onCaller);
        QVERIFY(ticks >= 5);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), 20);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(added.size(), 1);
        QCOMPARE(books(), 20);
    }

    // A failure of the work comes back to the caller, and its open transaction is undone: no
    // row and no announcement stays. A connection that is not open starts no worker.
    void failuresComeBackAndWriteNothing() {
        TestHome home;
        home.createDm();
        QSignalSpy added(&db().changes(), &ChangeNotifier::objectAdded);
        QVERIFY_THROWS_EXCEPTION(DbError, workerrun::runVoid(db(), [](const Connection& own, const workerrun::Progress& p) {
                                     Transaction tx(own);
                                     own.exec("insert into [书籍资料] ([书籍编号]) values ('W1')");
                                     changes::announce(own, changes::Kind::Book, changes::Action::Added);
                                     p(1, 2);
                                     own.exec("insert into [没有这个表] values (1)");
                                     tx.commit();
                                 }, {}));
        QCOMPARE(books(), 0);
        QCOMPARE(added.size(), 0);

        Connection closed("never-opened");
        bool ran = false;
        QVERIFY_THROWS_EXCEPTION(DbError, workerrun::runVoid(closed, [&](const Connection&, const workerrun::Progress&) { ran = true; }, {}));
        QVERIFY(!ran);
    }

    // While a run is stopped by its question, its window takes no click, key or close; one
    // press of Escape deep in the window, or a click on the progress, asks once (the press is
    // not handed on to the parents), 否 lets the run go on, 是 stops it; a held key repeating
    // asks nothing more. Past its last look the run asks nothing. Afterwards the window takes
    // input again.
    void oneKeyPressAsksOnce() {
        TestHome home;
        home.createDm();
        QWidget window;
        auto* group = new QGroupBox("导入", &window);
        auto* box = new QLineEdit(group);
        auto* button = new QPushButton("导入", group);
        auto* layout = new QVBoxLayout(group);
        layout->addWidget(box);
        layout->addWidget(button);
        (new QVBoxLayout(&window))->addWidget(group);
        QWidget progress;
        window.show();
        progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        const QString question = "是否停止导入？停止后不会写入任何数据。";
        std::atomic<bool> release{false};
        RunStop stop;
        home.messages.answers = {false, true};
        QTimer poke;
        poke.setSingleShot(true);
        QObject::connect(&poke, &QTimer::timeout, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
            window.close();
            QTest::keyClick(box, Qt::Key_Escape);
            QCOMPARE(home.messages.texts(), QStringList{question});
            QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(box, &held);
            QCOMPARE(home.messages.texts(), QStringList{question});
            QTest::keyClick(box, Qt::Key_Escape);
            QCOMPARE(home.messages.texts(), (QStringList{question, question}));
            QVERIFY(stop.confirmed());
            release = true;
        });
        poke.start(10);
        {
            const StopQuestion asking(&window, stop, question, &progress);
            const bool stopped = workerrun::run<bool>(db(),
                                                      [&](const Connection&, const workerrun::Progress&) {
                                                          while (!release) QThread::msleep(5);
                                                          return stop.requested();
                                                      },
                                                      {});
            QVERIFY(stopped);
        }
        QCOMPARE(clicks, 0);
        QVERIFY(window.isVisible());

        // A click on the progress asks; past the last look nothing is asked.
        RunStop later;
        home.messages.clear();
        home.messages.answers = {false};
        {
            const StopQuestion again(&window, later, question, &progress);
            QTest::mouseClick(&progress, Qt::LeftButton);
            QCOMPARE(home.messages.texts(), QStringList{question});
            QVERIFY(!later.lastLook());
            QTest::keyClick(box, Qt::Key_Escape);
            QTest::mouseClick(&progress, Qt::LeftButton);
            QCOMPARE(home.messages.texts(), QStringList{question});
            QVERIFY(!later.confirmed());
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // Escape held down, as the X server repeats it (a release and a press stamped with one time,
    // flagged by Qt or not, or presses alone), the repeats reaching the question's box and the
    // run's window in turn: it asks once and the repeats leave the question open; let go and
    // pressed again, Escape answers 否, and a later press asks again.
    void heldEscapeAsksOnce_data() {
        QTest::addColumn<bool>("pairs");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<int>("pressAfterRelease");  // ms between a repeat's release and press
        QTest::newRow("pairs, unflagged") << true << false << 0;
        QTest::newRow("pairs, flagged") << true << true << 0;
        QTest::newRow("pairs stamped a millisecond apart") << true << false << 1;
        QTest::newRow("presses alone") << false << false << 0;
    }
    void heldEscapeAsksOnce() {
        QFETCH(bool, pairs);
        QFETCH(bool, flagged);
        QFETCH(int, pressAfterRelease);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString question = "是否停止导入？停止后不会写入任何数据。";
        const QuestionsOnScreen onScreen;
        RunStop stop;
        const StopQuestion asking(&window, stop, question);
        const unsigned long down = 100000;
        unsigned long at = down + 660;
        bool openThroughout = true;
        bool openWhenLetGo = false;
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 12; ++i, at += 40) {
                QWidget* box = QApplication::activeModalWidget();
                QWidget* to = i % 2 || !box ? &window : box;
                if (pairs) sendEscape(to, QEvent::KeyRelease, at, flagged);
                sendEscape(to, QEvent::KeyPress, at + pressAfterRelease, flagged);
                openThroughout = openThroughout && QApplication::activeModalWidget();
            }
            sendEscape(&window, QEvent::KeyRelease, at);
            openWhenLetGo = QApplication::activeModalWidget();
            if (openWhenLetGo) sendEscape(QApplication::activeModalWidget(), QEvent::KeyPress, at + 150);
        });
        sendEscape(&window, QEvent::KeyPress, down);
        QCOMPARE(asked(), QStringList{question});
        QVERIFY(openThroughout);
        QVERIFY(openWhenLetGo);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!stop.confirmed());

        // Let go and pressed once more, it asks again; 是 stops the run.
        sendEscape(&window, QEvent::KeyRelease, at + 200);
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Yes)->click();
        });
        sendEscape(&window, QEvent::KeyPress, at + 600);
        QCOMPARE(asked(), QStringList({question, question}));
        QVERIFY(stop.confirmed());
    }
};

QTEST_MAIN(TestWorkerRun)
#include "test_workerrun.moc"
