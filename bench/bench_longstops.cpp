// What a librarian waits for when stopping a long run, driven through the real windows:
//  - 执行SQL with an endless statement (the recursive count of the complaint), stopped by a click
//    on its panel at a random moment: the time from the click to the question, and from 是 to the
//    end of the work (the window's call returning, the worker ended). Floor: the same statement
//    on a bare connection, interrupted from another thread, until its step returns.
//  - Another workstation's save (a one-row update committed on a connection of its own, on
//    another thread, waiting for the lock as the program does) while a typed endless SELECT
//    runs. Floor: the same save with nothing running.
//  - 执行SQL's password typed again (a wrong one): the window's thread's longest hold while its
//    hash is checked on a worker. Floor: the same timer over an idle loop as long; beside it the
//    check on the window's thread, as it held the window before.
//  - 导入Excel数据 of a workbook of 150,000 books, one Escape at a random moment of the import:
//    the questions that Escape asked (1 each), the rows written after 是 (0) and the time from
//    the key to the question. Floor: the same key to a bare window with nothing running. 20
//    tries; the import without a stop is timed once first (the tries' moments lie within it).
//  - The same import, Escape held down 1.5 s at a random moment (through the X server, which
//    repeats the key), the question shown as the program shows it (its own box): the questions
//    the held key asked (1 each), whether the question was still open once the key was let go,
//    and the rows written after a click on 是 (0; all of them when no question was left open
//    to answer). Under xcb only. `LIBRARY_BENCH_DESKTOP=bare|openbox` runs the benchmark on a
//    virtual desktop of its own (Xvfb 1024x768, with or without the window manager).
// Questions are answered 是 by the message facade's handler at once but for the held key's. Under the xcb platform
// (`--xvfb`) the key and the click go through the X server as a person's do (xdotool, the pointer
// moved onto the window first); elsewhere they are posted into the window's event queue from
// another thread. Each figure is repeated at least 5 times; min, median and max are reported.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <xlsxwriter.h>

#include "BenchKit.h"
#include "core/App.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/rules/PasswordHash.h"
#include "exchange/windows/drDlg.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/clearAllDlg.h"
#include "support/RealBox.h"
#include "support/XDesktop.h"

namespace {

constexpr int kBooks = 150000;
const QString kEndless = QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c");

QTemporaryDir& home() {
    static QTemporaryDir d;
    return d;
}

// One clock for every thread.
double nowMs() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The questions asked, with the moment each was asked; each answered 是 but for the one shown on
// the screen.
struct Questions {
    QStringList texts;
    QVector<double> at;
    QStringList others;       // every other message
    QString onScreen;         // the question shown as the program's own box
    std::atomic<bool> open{false};  // that box is open
    void reset() {
        texts.clear();
        at.clear();
        others.clear();
        onScreen.clear();
        open = false;
    }
};
Questions& questions() {
    static Questions q;
    return q;
}

// The password box of 执行SQL, `password` typed at once; any other dialog is rejected.
std::shared_ptr<windows::ModalRunner> passwordTyped(const QString& password) {
    return windows::modalRunner([password](QDialog* d) {
        if (auto* box = qobject_cast<QInputDialog*>(d)) {
            box->setTextValue(password);
            box->accept();
        } else {
            d->reject();
        }
    });
}

QWidget* shownWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
}

bool tell(const msg::Shown& s) {
    if (s.kind != msg::Kind::Question) {
        questions().others << s.text;
        return true;
    }
    if (!s.text.startsWith(QStringLiteral("是否停止"))) return true;
    questions().texts << s.text;
    questions().at << nowMs();
    if (s.text != questions().onScreen) return true;
    // The program's own box, over the run's progress as the run's question is.
    questions().open = true;
    const bool yes = realbox::ask(s.text, shownWindow(QStringLiteral("frmDaoChu")));
    questions().open = false;
    return yes;
}

const Connection& library() {
    if (dm) return dm->ADOConnection1;
    qputenv("LIBRARY_HOME", home().path().toUtf8());
    for (const char* f : {"set_ini", "excel", "database", "report", "bookpic"}) QDir(home().path()).mkpath(QString::fromLatin1(f));
    dm = new Tdm();
    app::session().logIn(QStringLiteral("admin"), Rights::all());
    msg::setHandler(&tell);
    registry::set<windows::ModalRunner>(passwordTyped(QStringLiteral("52716")));
    return dm->ADOConnection1;
}

bool underX() { return benchkit::platform() == QStringLiteral("xcb"); }

// A key or click as a person gives it, from another thread, `afterMs` from now: through the X
// server under xcb, posted into the queue elsewhere. Returns the moment it was sent (set when
// the thread sends it).
class Input {
public:
    enum What { Escape, Click };
    Input(What what, QWidget* target, double afterMs) : what_(what), target_(target) {
        const QPoint at = target->mapToGlobal(target->rect().center());
        thread_ = std::thread([this, at, afterMs] {
            std::this_thread::sleep_for(std::chrono::microseconds(qint64(afterMs * 1000)));
            if (underX()) {
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
                sent_ = nowMs();
                QProcess::execute(QStringLiteral("xdotool"), what_ == Escape ? QStringList{QStringLiteral("key"), QStringLiteral("Escape")}
                                                                             : QStringList{QStringLiteral("click"), QStringLiteral("1")});
            } else {
                sent_ = nowMs();
                // Queued behind whatever the window's thread has to do, as a window system's event is.
                QMetaObject::invokeMethod(
                    target_,
                    [w = target_, key = what_ == Escape] {
                        if (key) {
                            QTest::keyClick(w, Qt::Key_Escape);
                        } else {
                            QTest::mouseClick(w, Qt::LeftButton);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    ~Input() { thread_.join(); }
    double sent() const { return sent_.load(); }

private:
    What what_;
    QWidget* target_;
    std::atomic<double> sent_{-1};
    std::thread thread_;
};

// Milliseconds from a key sent to a bare window with nothing running until the window has it.
double bareKeyMs() {
    QWidget bare;
    bare.resize(300, 200);
    bare.show();
    bare.activateWindow();
    QApplication::processEvents();
    QThread::msleep(100);
    QApplication::processEvents();
    struct Watch : QObject {
        double at = -1;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && at < 0) at = nowMs();
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    double sent = -1;
    {
        Input key(Input::Escape, &bare, 0);
        QElapsedTimer t;
        t.start();
        while (watch.at < 0 && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        sent = key.sent();
    }
    qApp->removeEventFilter(&watch);
    return watch.at < 0 ? -1 : watch.at - sent;
}

// ---- 执行SQL ------------------------------------------------------------------------------

// The endless statement on a bare connection, interrupted from another thread after a moment:
// milliseconds from the interrupt until its step returns.
double bareInterruptMs(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kEndless.toUtf8().constData(), -1, &st, nullptr);
    std::atomic<double> interrupted{-1};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        interrupted = nowMs();
        sqlite3_interrupt(db);
    });
    sqlite3_step(st);
    const double ended = nowMs();
    stopper.join();
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ended - interrupted.load();
}

// Runs `sql` through 执行SQL; `during` is called on the window's thread once the panel shows.
void typedStatement(TfrmClearAll* w, const QString& sql, const std::function<void(QWidget* panel)>& during) {
    w->findChild<QPlainTextEdit*>(QStringLiteral("memo1"))->setPlainText(sql);
    QTimer look;
    bool seen = false;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* panel = w->findChild<QWidget*>(QStringLiteral("ProgressPanel"));
        if (seen || !panel || !panel->isVisible()) return;
        seen = true;
        during(panel);
    });
    look.start(10);
    w->BitBtn8Click();
}

TfrmClearAll* clearAllMade = nullptr;
TfrmClearAll* clearAll() {
    if (!clearAllMade) {
        clearAllMade = new TfrmClearAll;
        clearAllMade->resize(800, 600);
        clearAllMade->show();
    }
    return clearAllMade;
}

void BM_TypedStatementStopped(benchmark::State& state) {
    library();
    auto& toQuestion = benchkit::figure(QStringLiteral("执行SQL 无尽语句：单击面板 → 问题出现"));
    toQuestion.floorIs = QStringLiteral("同一键到空闲的空白窗口");
    auto& ended = benchkit::figure(QStringLiteral("执行SQL 无尽语句：答“是” → 工作结束"));
    ended.target = QStringLiteral("≤ 300 ms");
    ended.targetValue = 300;
    ended.floorIs = QStringLiteral("同一语句在空白连接上被中断到返回");
    auto& whole = benchkit::figure(QStringLiteral("执行SQL 无尽语句：单击面板 → 工作结束"));
    whole.target = QStringLiteral("≤ 300 ms + 作答");
    for (auto _ : state) {
        questions().reset();
        const double afterMs = 300 + QRandomGenerator::global()->bounded(1700);
        std::unique_ptr<Input> click;
        typedStatement(clearAll(), kEndless, [&](QWidget* panel) { click = std::make_unique<Input>(Input::Click, panel, afterMs); });
        const double end = nowMs();
        const double sent = click ? click->sent() : -1;
        click.reset();
        if (questions().texts.size() != 1 || !questions().others.isEmpty())
            qFatal("asked %lld times, told %s", qlonglong(questions().texts.size()), qPrintable(questions().others.join('|')));
        toQuestion.values.push_back(questions().at[0] - sent);
        toQuestion.floors.push_back(bareKeyMs());
        ended.values.push_back(end - questions().at[0]);
        ended.floors.push_back(bareInterruptMs(library().sharedFile()));
        whole.values.push_back(end - sent);
        state.SetIterationTime((end - sent) / 1000);
    }
}
BENCHKIT_REPEATED(BM_TypedStatementStopped, 7);

// One save of another workstation: BEGIN IMMEDIATE, a one-row update, COMMIT, on a connection
// of its own waiting for the lock as the program's do; milliseconds.
double otherDeskSave(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, Connection::kBusyTimeoutMs);
    const double start = nowMs();
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "UPDATE [系统信息] SET [图书馆名称]=[图书馆名称]||'' WHERE 1", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = nowMs() - start;
    if (rc != SQLITE_OK) qFatal("the other workstation's save failed: %s", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ms;
}

void BM_OtherDeskSavesDuringTypedSelect(benchmark::State& state) {
    library();
    auto& save = benchkit::figure(QStringLiteral("另一工作站保存一行（输入的无尽 SELECT 运行中）"));
    save.floorIs = QStringLiteral("同样的保存，没有语句运行");
    const QString file = library().sharedFile();
    for (auto _ : state) {
        questions().reset();
        std::atomic<double> ms{-1};
        std::thread desk;
        std::unique_ptr<Input> click;
        typedStatement(clearAll(), kEndless, [&](QWidget* panel) {
            // A second into the statement, the other workstation saves; then the panel is clicked.
            desk = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                ms = otherDeskSave(file);
            });
            auto* poll = new QTimer(panel);
            QObject::connect(poll, &QTimer::timeout, panel, [&, panel, poll] {
                if (ms.load() < 0) return;
                poll->stop();
                click = std::make_unique<Input>(Input::Click, panel, 0);
            });
            poll->start(20);
        });
        desk.join();
        click.reset();
        save.values.push_back(ms.load());
        save.floors.push_back(otherDeskSave(file));
        state.SetIterationTime(ms.load() / 1000);
    }
}
BENCHKIT_REPEATED(BM_OtherDeskSavesDuringTypedSelect, 5);

// The longest time between two ticks of a 1 ms timer on this thread while `step` runs.
double longestHold(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    double last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    step();
    return std::max(longest, double(clock.nsecsElapsed()) / 1e6 - last);
}

// 执行SQL's password typed again (a wrong one, so that the click ends at its check): the
// window's thread's longest hold while the click runs, the hash of the operator's password
// (PBKDF2, 120,000 rounds) worked out on a worker. Floor: the same timer over an idle event
// loop as long; beside it, the check on this thread, as the window held it before.
void BM_TypedStatementPasswordCheck(benchmark::State& state) {
    library();
    auto& hold = benchkit::figure(QStringLiteral("执行SQL 核对密码：窗口线程最长停顿"));
    hold.floorIs = QStringLiteral("同一计时器在空闲的事件循环中（同样长）");
    auto& before = benchkit::figure(QStringLiteral("执行SQL 核对密码：在窗口线程上核对（以前的停顿）"));
    const QString stored = library().scalar(QStringLiteral("select [密码] from [管理员] where [用户名]='admin'")).toString();
    registry::set<windows::ModalRunner>(passwordTyped(QStringLiteral("12345")));
    clearAll();  // made and shown before the figures
    QApplication::processEvents();
    for (auto _ : state) {
        questions().reset();
        QElapsedTimer whole;
        whole.start();
        const double held = longestHold([] { typedStatement(clearAll(), QStringLiteral("select 1"), [](QWidget*) {}); });
        const qint64 ms = whole.elapsed();
        if (questions().others != QStringList{QStringLiteral("密码输入错误！")}) qFatal("told %s", qPrintable(questions().others.join('|')));
        hold.values.push_back(held);
        hold.floors.push_back(longestHold([ms] {
            QEventLoop idle;
            QTimer::singleShot(int(ms), &idle, &QEventLoop::quit);
            idle.exec();
        }));
        QElapsedTimer check;
        check.start();
        if (password::verify(QStringLiteral("12345"), stored)) qFatal("the wrong password matched");
        before.values.push_back(double(check.nsecsElapsed()) / 1e6);
        state.SetIterationTime(held / 1000);
    }
    registry::set<windows::ModalRunner>(passwordTyped(QStringLiteral("52716")));
}
BENCHKIT_REPEATED(BM_TypedStatementPasswordCheck, 7);

// ---- 导入Excel数据 --------------------------------------------------------------------------

QString workbook() {
    const QString path = home().filePath(QStringLiteral("books.xlsx"));
    if (QFile::exists(path)) return path;
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* titles[] = {"书籍编号", "书籍名称", "作者信息", "出版社名", "书籍价格"};
    for (int c = 0; c < 5; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    for (int i = 1; i <= kBooks; ++i) {
        worksheet_write_string(ws, lxw_row_t(i), 0, QStringLiteral("XL%1").arg(i, 7, 10, QLatin1Char('0')).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(i), 1, QStringLiteral("平凡的世界（第%1卷）").arg(i % 37 + 1).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(i), 2, QStringLiteral("作者%1").arg(i % 997).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(i), 3, QStringLiteral("出版社%1").arg(i % 300).toUtf8().constData(), nullptr);
        worksheet_write_number(ws, lxw_row_t(i), 4, double(500 + i % 19500) / 100.0, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR) qFatal("workbook not written");
    return path;
}

TfrmDr* importMade = nullptr;
TfrmDr* importWindow() {
    static TfrmDr* w = [] {
        library();
        auto* made = importMade = new TfrmDr;
        made->resize(1000, 700);
        made->show();
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            if (auto* box = qobject_cast<QInputDialog*>(d)) {
                box->setTextValue(QStringLiteral("52716"));
                return box->accept();
            }
            if (auto* files = qobject_cast<QFileDialog*>(d)) {
                files->selectFile(workbook());
                return static_cast<QDialog*>(files)->accept();
            }
            d->reject();
        }));
        made->Button1Click();
        auto* tables = made->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        tables->setCurrentIndex(tables->findText(QStringLiteral("书籍资料")));
        emit tables->activated(tables->currentIndex());
        return made;
    }();
    return w;
}

int books() { return library().scalar(QStringLiteral("select count(*) from [书籍资料]")).toInt(); }

// A figure counted, not timed: its unit and the value wanted.
benchkit::Figure& counted(const QString& name, const QString& unit, const QString& target) {
    auto& f = benchkit::figure(name);
    f.unit = unit;
    f.target = target;
    return f;
}

// The import without a stop, timed once: the moments of the keys lie within it.
double importMs() {
    static const double ms = [] {
        auto& whole = benchkit::figure(QStringLiteral("导入Excel数据 150,000 行（不停止）"));
        whole.unit = QStringLiteral("s");
        TfrmDr* w = importWindow();
        library().exec(QStringLiteral("delete from [书籍资料]"));
        questions().reset();
        const double start = nowMs();
        w->BitBtn1Click();
        const double took = nowMs() - start;
        if (books() != kBooks) qFatal("the import wrote %d rows", books());
        whole.values.push_back(took / 1000);
        return took;
    }();
    return ms;
}

void BM_ExcelImportEscape(benchmark::State& state) {
    TfrmDr* w = importWindow();
    auto& toQuestion = benchkit::figure(QStringLiteral("导入Excel数据：Esc（随机时刻）→ 问题出现"));
    toQuestion.target = QStringLiteral("≤ 300 ms");
    toQuestion.targetValue = 300;
    toQuestion.floorIs = QStringLiteral("同一键到空闲的空白窗口");
    auto& asked = counted(QStringLiteral("导入Excel数据：一次 Esc 问的次数"), QStringLiteral("次"), QStringLiteral("= 1"));
    auto& written = counted(QStringLiteral("导入Excel数据：答“是”后写入的行数"), QStringLiteral("行"), QStringLiteral("= 0"));
    auto& kept = counted(QStringLiteral("导入Excel数据：Esc 晚于最后一看（不再问，全部写入）"), QStringLiteral("次"), {});

    QWidget* memo = w->findChild<QWidget*>(QStringLiteral("Memo1"));
    static int late = 0;
    for (auto _ : state) {
        library().exec(QStringLiteral("delete from [书籍资料]"));
        questions().reset();
        const double afterMs = 200 + QRandomGenerator::global()->bounded(std::max(1, int(importMs() * 0.9) - 200));
        double sent = -1;
        double start = -1;
        {
            Input key(Input::Escape, memo, afterMs);
            start = nowMs();
            w->BitBtn1Click();
            sent = key.sent();
        }
        const int rows = books();
        asked.values.push_back(questions().texts.size());
        if (questions().texts.isEmpty()) {
            // The key came after the import's last look (or after its end): nothing was asked.
            ++late;
            if (rows != kBooks || !questions().others.contains(QStringLiteral("导入数据成功！"))) qFatal("a late key lost rows");
        } else {
            written.values.push_back(rows);
            toQuestion.values.push_back(questions().at[0] - sent);
            toQuestion.floors.push_back(bareKeyMs());
            if (questions().others.contains(QStringLiteral("导入数据成功！"))) qFatal("success told after 是");
        }
        state.SetIterationTime((nowMs() - start) / 1000);
    }
    kept.values = {double(late)};
}
BENCHKIT_REPEATED(BM_ExcelImportEscape, 20);

// Runs xdotool with `commands`, waiting for it.
void xdotool(const QStringList& commands) {
    if (QProcess::execute(QStringLiteral("xdotool"), commands) != 0) qFatal("xdotool %s failed", qPrintable(commands.join(' ')));
}

void BM_ExcelImportHeldEscape(benchmark::State& state) {
    if (!underX()) {
        state.SkipWithError("the key's repeats come from an X server: run under xcb");
        return;
    }
    TfrmDr* w = importWindow();
    auto& asked = counted(QStringLiteral("导入Excel数据：按住 Esc 1.5 秒问的次数"), QStringLiteral("次"), QStringLiteral("= 1"));
    auto& open = counted(QStringLiteral("导入Excel数据：松开 Esc 时问题仍开着"), QStringLiteral("是=1"), QStringLiteral("= 1"));
    auto& written = counted(QStringLiteral("导入Excel数据：按住 Esc，单击“是”后写入的行数"), QStringLiteral("行"), QStringLiteral("= 0"));
    auto& late = counted(QStringLiteral("导入Excel数据：按住的 Esc 晚于最后一看（不再问，全部写入）"), QStringLiteral("次"), {});
    if (late.values.empty()) late.values = {0};
    const QString stop = QStringLiteral("是否停止导入？停止后不会写入任何数据。");
    const double whole = importMs();
    for (auto _ : state) {
        library().exec(QStringLiteral("delete from [书籍资料]"));
        questions().reset();
        questions().onScreen = stop;
        // The window has the keyboard, as after the librarian's click on 导入到数据库.
        w->activateWindow();
        for (QElapsedTimer t; !t.isValid() || (xdesktop::windowWithServerFocus() != w && t.elapsed() < 10000);) {
            if (!t.isValid()) t.start();
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (xdesktop::windowWithServerFocus() != w) qFatal("the import window did not get the keyboard");
        const double afterMs = 500 + QRandomGenerator::global()->bounded(std::max(1, int(whole * 0.5) - 500));
        xdesktop::KeysGot keys;
        std::atomic<bool> importing{true};
        bool openAtLetGo = false;
        const double start = nowMs();
        std::thread librarian([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(qint64(afterMs * 1000)));
            if (!importing) return;
            // Held, let go, then Shift: the mark that all of it has come.
            xdotool({"keydown", "Escape", "sleep", "1.5", "keyup", "Escape", "sleep", "0.1", "key", "Shift_L"});
            for (QElapsedTimer t; !t.isValid() || (keys.releases(Qt::Key_Shift) == 0 && t.elapsed() < 30000);) {
                if (!t.isValid()) t.start();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Keys lost after the import's end (the window that had them gone) make a late try.
            if (keys.releases(Qt::Key_Shift) == 0 || keys.presses(Qt::Key_Escape) == 0) {
                if (importing) qFatal("the keys did not reach the program");
                return;
            }
            openAtLetGo = questions().open;
            if (!openAtLetGo) return;
            // 是, clicked through the server.
            QStringList click;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    for (QWidget* t : QApplication::topLevelWidgets())
                        if (auto* box = qobject_cast<QMessageBox*>(t); box && box->isVisible())
                            click = xdesktop::clickCommands(box->button(QMessageBox::Yes));
                },
                Qt::BlockingQueuedConnection);
            if (click.isEmpty()) qFatal("the question's box is not on the screen");
            xdotool(click);
        });
        w->BitBtn1Click();
        importing = false;
        librarian.join();
        if (questions().texts.isEmpty()) {
            // The key came after the import's last look (or after its end): nothing was asked.
            ++late.values[0];
            if (books() != kBooks || !questions().others.contains(QStringLiteral("导入数据成功！"))) qFatal("a late key lost rows");
        } else {
            asked.values.push_back(questions().texts.size());
            open.values.push_back(openAtLetGo ? 1 : 0);
            written.values.push_back(books());
            fprintf(stderr, "held Escape after %.0f ms: asked %lld, %s when let go, %d rows written\n", afterMs,
                    qlonglong(questions().texts.size()), openAtLetGo ? "open" : "not open", books());
        }
        state.SetIterationTime((nowMs() - start) / 1000);
    }
}
BENCHKIT_REPEATED(BM_ExcelImportHeldEscape, 6);

}  // namespace

int main(int argc, char** argv) {
    // On a virtual desktop of its own, with or without the window manager.
    std::unique_ptr<xdesktop::VirtualDesktop> desktop;
    if (const QByteArray kind = qgetenv("LIBRARY_BENCH_DESKTOP"); !kind.isEmpty()) {
        desktop = std::make_unique<xdesktop::VirtualDesktop>(kind == "openbox" ? xdesktop::Desktop::Openbox : xdesktop::Desktop::Bare);
        if (!desktop->ok()) {
            fprintf(stderr, "no virtual desktop: %s\n", qPrintable(desktop->error()));
            return 1;
        }
        fprintf(stderr, "Windows on Xvfb %s, 1024x768, %s\n", qPrintable(desktop->display()), kind == "openbox" ? "openbox" : "no window manager");
        qputenv("DISPLAY", desktop->display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    return benchkit::runMain(argc, argv, {.open = [] { library(); }, .close = [] {
                                              delete clearAllMade;
                                              delete importMade;
                                          }});
}
