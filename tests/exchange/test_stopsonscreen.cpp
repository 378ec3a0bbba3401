// Long runs stopped on a real X server, with and without a window manager, by Escape held down
// as a librarian holds it: the key goes through the server to the window that has its focus,
// and the server repeats it. Held, it asks once, and the question is still open once the key
// is let go; a fresh press answers 否 and the run goes on; a click on the progress asks again,
// and a click on 是 ends the run, nothing written and no success told.

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "MarcBooks.h"
#include "WorkbookFixture.h"
#include "core/App.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "exchange/windows/DrMarcdlg.h"
#include "exchange/windows/PreviewList.h"
#include "exchange/windows/drDlg.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/clearAllDlg.h"
#include "support/FindChild.h"
#include "support/RealBox.h"
#include "support/TestHome.h"
#include "support/XDesktop.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }
int count(const QString& sql) { return db().scalar(sql).toInt(); }

// File dialogs answered with `path`.
void answerFileDialogs(const QString& path) {
    registry::set<windows::ModalRunner>(windows::modalRunner([path](QDialog* d) {
        qobject_cast<QFileDialog*>(d)->selectFile(path);
        d->accept();
    }));
}

// What the program told: the questions and the other messages. The run's question is shown as
// the program shows it (the message facade's own box on the X server, over the run's progress
// as the run's question is); other questions are answered 是, other messages only noted. Once a
// test gives up, the run's question too is answered 是 at once, so that the run ends.
struct Told {
    QStringList questions;
    QStringList others;
    QString onScreen;
    QPointer<QWidget> over;
    bool givingUp = false;
};
Told& told() {
    static Told t;
    return t;
}
bool tellOnScreen(const msg::Shown& shown) {
    if (shown.kind != msg::Kind::Question) {
        told().others << shown.text;
        return true;
    }
    told().questions << shown.text;
    if (told().givingUp || shown.text != told().onScreen) return true;
    return realbox::ask(shown.text, told().over);
}
class TellOnScreen {
public:
    TellOnScreen() : before_(msg::setHandler(&tellOnScreen)) { told() = {}; }
    ~TellOnScreen() { msg::setHandler(before_); }
    TellOnScreen(const TellOnScreen&) = delete;
    TellOnScreen& operator=(const TellOnScreen&) = delete;

private:
    msg::Handler before_;
};

// The box of question `text` open on the screen (nullptr when none is).
QMessageBox* openQuestion(const QString& text) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == text) return box;
    return nullptr;
}

// The visible widget named `name`, a window or in one.
QWidget* shown(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (top->objectName() == name) return top;
        if (auto* w = top->findChild<QWidget*>(name); w && w->isVisible()) return w;
    }
    return nullptr;
}

// The window that has the X server's focus, as a failure names it.
QString keyboardName() {
    QWidget* w = xdesktop::windowWithServerFocus();
    return !w ? QStringLiteral("no window of the program") : w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Whether the keyboard comes to `w` (the X server's focus): once a run has ended, to the window
// that started it.
bool keyboardComesTo(QWidget* w) {
    return QTest::qWaitFor([w] { return xdesktop::windowWithServerFocus() == w; }, 60000);
}

// What the librarian does while a run goes on, step by step, each once what it waits for is
// there, looked at from a timer of whichever event loop turns (the run's, or the open
// question's): nothing waits in place, so that the run and its question go on as they would.
// A step that waits longer than only a fault makes it wait, or finds the screen not as it
// should be, ends the script with the fault named; the run is then ended with 是.
class Librarian : public QObject {
public:
    struct Step {
        QString awaited;
        std::function<bool()> ready;
        std::function<QString()> act;  // the fault found, empty when none
    };

    ~Librarian() override {
        for (QProcess* p : findChildren<QProcess*>()) p->waitForFinished(kLimitMs);
    }

    // While the run whose progress is named `progressName` goes on: its window (of `into`,
    // which takes the keyboard's focus, or of the progress) made the active one; once the
    // server gives it the focus, Escape held down for 1.2 s and let go, then Shift (the mark
    // that all of it has come); the question `question` then asked once and still open; a
    // fresh press of Escape answers it 否; once the keyboard is back on the run's window, one
    // more press of Escape asks again, and a click on 否 answers; once the keyboard is back
    // again, a click on the progress asks a third time, and a click on 是 ends the run.
    void holdEscape(const QString& progressName, const QString& question, QWidget* into = nullptr) {
        told().onScreen = question;
        steps_ = {
            {QStringLiteral("the progress on the screen"),
             [=] {
                 QWidget* p = shown(progressName);
                 return p && p->window()->windowHandle() && p->window()->windowHandle()->isExposed();
             },
             [=, this] {
                 progress_ = told().over = shown(progressName);
                 window_ = into ? into->window() : progress_->window();
                 window_->activateWindow();
                 if (into) into->setFocus();
                 return QString();
             }},
            keyboardOnRunsWindow(QStringLiteral("once the run's window was made the active one"),
                                 {"keydown", "Escape", "sleep", "1.2", "keyup", "Escape", "sleep", "0.1", "key", "Shift_L"}),
            {QStringLiteral("the held Escape and the Shift after it"), [this] { return keys_.releases(Qt::Key_Shift) > 0; },
             [=, this] {
                 QWindow* got = keys_.firstWindow(Qt::Key_Escape);
                 if (!window_ || got != window_->windowHandle())
                     return QStringLiteral("Escape went to another window than the run's: %1").arg(got ? got->title() : QStringLiteral("none"));
                 if (const auto asked = told().questions.count(question); asked != 1)
                     return QStringLiteral("the held Escape asked %1 times").arg(asked);
                 if (!openQuestion(question)) return QStringLiteral("no question open once the key was let go");
                 xdotool({"key", "Escape"});
                 return QString();
             }},
            answered(question, QStringLiteral("a fresh press of Escape")),
            keyboardOnRunsWindow(QStringLiteral("after 否 by a key"), {"key", "Escape"}),
            askedAgain(question, 2, QStringLiteral("a press of Escape"),
                       [=, this] { xdotool(xdesktop::clickCommands(openQuestion(question)->button(QMessageBox::No))); }),
            answered(question, QStringLiteral("a click on 否")),
            {QStringLiteral("the keyboard back on the run's window after 否 by a click"), [this] { return keyboardOnRunsWindow(); },
             [this] {
                 xdotool(xdesktop::clickCommands(progress_));
                 return QString();
             }},
            askedAgain(question, 3, QStringLiteral("a click on the progress"),
                       [=, this] { xdotool(xdesktop::clickCommands(openQuestion(question)->button(QMessageBox::Yes))); }),
        };
        connect(&tick_, &QTimer::timeout, this, [this] { next(); });
        tick_.start(10);
    }

    // The fault found, or the step still awaited once the run has ended.
    QString fault() const {
        if (!fault_.isEmpty()) return fault_;
        return steps_.isEmpty() ? QString() : QStringLiteral("the run ended before %1").arg(steps_.first().awaited);
    }

private:
    static constexpr int kLimitMs = 60000;

    // The run's window has the X server's focus: a key pressed now goes to it.
    bool keyboardOnRunsWindow() const { return window_ && xdesktop::windowWithServerFocus() == window_; }
    // Once the run's window has the keyboard (`when`), the keys `commands` typed.
    Step keyboardOnRunsWindow(const QString& when, const QStringList& commands) {
        return {QStringLiteral("the keyboard on the run's window %1").arg(when), [this] { return keyboardOnRunsWindow(); },
                [=, this] {
                    xdotool(commands);
                    return QString();
                }};
    }
    // The question closed, answered 否 by `how`; the run goes on.
    Step answered(const QString& question, const QString& how) {
        return {QStringLiteral("the question answered 否 by %1").arg(how), [=] { return !openQuestion(question); },
                [=, this] { return progress_ ? QString() : QStringLiteral("the run ended after 否 by %1").arg(how); }};
    }
    // The question open again on the screen, asked by `how` once more: `times` in all; then `answer`.
    Step askedAgain(const QString& question, int times, const QString& how, const std::function<void()>& answer) {
        return {QStringLiteral("the question asked again by %1").arg(how),
                [=] {
                    QMessageBox* box = openQuestion(question);
                    return box && box->windowHandle() && box->windowHandle()->isExposed();
                },
                [=] {
                    if (const auto asked = told().questions.count(question); asked != times)
                        return QStringLiteral("asked %1 times in all, %2 after %3").arg(asked).arg(how).arg(times - 1);
                    answer();
                    return QString();
                }};
    }

    // xdotool run with `commands`; one that fails is a fault.
    void xdotool(const QStringList& commands) {
        QProcess* p = xdesktop::startXdotool(commands, this);
        connect(p, &QProcess::finished, this, [this, commands](int code, QProcess::ExitStatus status) {
            if (code != 0 || status != QProcess::NormalExit) fail(QStringLiteral("xdotool %1 failed").arg(commands.join(' ')));
        });
    }
    void next() {
        if (steps_.isEmpty() || !fault_.isEmpty()) return;
        if (!steps_.first().ready()) {
            if (deadline_.hasExpired())
                fail(QStringLiteral("waited in vain for %1 (the keyboard on: %2)").arg(steps_.first().awaited, keyboardName()));
            return;
        }
        const Step step = steps_.takeFirst();
        deadline_ = QDeadlineTimer(kLimitMs);
        if (const QString f = step.act(); !f.isEmpty()) fail(f);
    }
    void fail(const QString& fault) {
        if (!fault_.isEmpty()) return;
        fault_ = fault;
        tick_.stop();
        told().givingUp = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->button(QMessageBox::Yes)->click();
        QTimer::singleShot(0, this, [this] {
            if (progress_) QTest::mouseClick(progress_, Qt::LeftButton);
        });
    }

    QList<Step> steps_;
    QString fault_;
    QDeadlineTimer deadline_{kLimitMs};
    QTimer tick_;
    xdesktop::KeysGot keys_;
    QPointer<QWidget> window_;
    QPointer<QWidget> progress_;
};

}  // namespace

class TestStopsOnScreen : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // 导入数据 of a workbook of 60,000 books, Escape in its progress window.
    void excelImportStopsOnHeldKey() {
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        const QString path = dir.filePath("books.xlsx");
        QList<fixture::Cells> rows = {{"书籍编号", "书籍名称"}};
        for (int i = 1; i <= 60000; ++i) rows << fixture::Cells{QString("B%1").arg(i), QString("书%1").arg(i)};
        QVERIFY(fixture::writeXlsx(path, rows));
        auto* w = windows::instance<TfrmDr>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The librarian works in the window: it has the keyboard when the run starts.
        w->activateWindow();
        QVERIFY2(keyboardComesTo(w), qPrintable("the keyboard before the run on: " + keyboardName()));
        answerFileDialogs(path);
        w->Button1Click();
        w->BitBtn4Click();
        auto* tables = child<QComboBox>(*w, "ComboBox1");
        tables->setCurrentIndex(0);
        emit tables->activated(0);
        const TellOnScreen tell;
        const QString stop = "是否停止导入？停止后不会写入任何数据。";
        Librarian librarian;
        librarian.holdEscape("frmDaoChu", stop);
        w->BitBtn1Click();
        QVERIFY2(librarian.fault().isEmpty(), qPrintable(librarian.fault()));
        QCOMPARE(told().questions, QStringList({stop, stop, stop}));
        QCOMPARE(told().others, QStringList());
        QCOMPARE(count("select count(*) from [书籍资料]"), 0);
        QVERIFY2(keyboardComesTo(w), qPrintable("the keyboard after 是 on: " + keyboardName()));
    }

    // 导入图书marc数据's preview of 100,000 records, Escape in the list behind the progress.
    void marcPreviewStopsOnHeldKey() {
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        const QString file = dir.filePath("many.iso");
        QVERIFY(marcbooks::writeFile(file, (marcbooks::book({"平凡的世界", "I247.5"}) + "\r\n").repeated(100000)));
        auto* w = windows::instance<TfrmDrMarc>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        answerFileDialogs(file);
        w->Button1Click();
        const TellOnScreen tell;
        const QString stop = "是否停止预览Marc数据？";
        auto* list = child<PreviewList>(*w, "ListView3");
        Librarian librarian;
        librarian.holdEscape("frmDaoChu", stop, list);
        w->Button4Click();
        QVERIFY2(librarian.fault().isEmpty(), qPrintable(librarian.fault()));
        QCOMPARE(told().questions, QStringList({stop, stop, stop}));
        QCOMPARE(told().others, QStringList());
        QVERIFY(list->rowCount() < 100000);
        QVERIFY2(keyboardComesTo(w), qPrintable("the keyboard after 是 on: " + keyboardName()));
    }

    // 执行SQL with a statement that would run for minutes, Escape in its window.
    void typedStatementStopsOnHeldKey() {
        TestHome home;
        home.createDm();
        app::session().logIn("admin", Rights::all());
        auto* w = windows::instance<TfrmClearAll>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        child<QPlainTextEdit>(*w, "memo1")->setPlainText(
            "update [系统信息] set [图书馆名称]=(with recursive c(x) as (select 1 union all select x+1 from c where x<4000000000) "
            "select count(*) from c)");
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            qobject_cast<QInputDialog*>(d)->setTextValue("52716");
            d->accept();
        }));
        const TellOnScreen tell;
        const QString stop = "是否停止执行SQL语句？停止后不会写入任何数据。";
        Librarian librarian;
        librarian.holdEscape("ProgressPanel", stop);
        child<QPushButton>(*w, "BitBtn8")->click();
        QVERIFY2(librarian.fault().isEmpty(), qPrintable(librarian.fault()));
        // The first question is whether to run the statement at all.
        QCOMPARE(told().questions.mid(1), QStringList({stop, stop, stop}));
        QCOMPARE(told().others, QStringList());
        QCOMPARE(db().scalar("select [图书馆名称] from [系统信息]").toString(), QString("图书馆"));
        QVERIFY2(keyboardComesTo(w), qPrintable("the keyboard after 是 on: " + keyboardName()));
    }
};

X_TEST_MAIN(TestStopsOnScreen)
#include "test_stopsonscreen.moc"
