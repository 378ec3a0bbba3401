#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MarcBooks.h"
#include "WorkbookFixture.h"
#include "core/Changes.h"
#include "core/Registry.h"
#include "exchange/ExchangeEntries.h"
#include "exchange/windows/DrMarcdlg.h"
#include "exchange/windows/PreviewList.h"
#include "exchange/windows/daochuMarcDlg.h"
#include "exchange/windows/drDlg.h"
#include "exchange/windows/drmarcQkDlg.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FilePermissions.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }
int count(const QString& sql) { return db().scalar(sql).toInt(); }

// File dialogs answered with `path`, or cancelled when it is empty.
void answerFileDialogs(const QString& path) {
    registry::set<windows::ModalRunner>(windows::modalRunner([path](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        if (!f || path.isEmpty()) return d->reject();
        f->selectFile(path);
        d->accept();
    }));
}

QString label(QWidget& w, const char* name) { return child<QLabel>(w, name)->text(); }

// 数据导入 shown on a new library, its file dialogs answered with a workbook of 3,000 books
// (书籍编号 B1…, 书籍名称 书1…).
struct BooksWorkbook {
    TestHome home;
    QTemporaryDir dir;
    QString path = dir.filePath("books.xlsx");
    bool written = false;
    TfrmDr* w = nullptr;

    BooksWorkbook() {
        home.createDm();
        QList<fixture::Cells> rows = {{"书籍编号", "书籍名称"}};
        for (int i = 1; i <= 3000; ++i) rows << fixture::Cells{QString("B%1").arg(i), QString("书%1").arg(i)};
        written = fixture::writeXlsx(path, rows);
        w = windows::instance<TfrmDr>();
        w->show();
        answerFileDialogs(path);
    }
};

// What the progress windows shown meanwhile paint: at each painting of the bar, its position
// and steps and the number its text ends with. Painting is slowed to 50 ms, as on a busy
// screen, so that reports come in while the window paints.
class BarWatch : public QObject {
public:
    BarWatch() { qApp->installEventFilter(this); }
    ~BarWatch() override { qApp->removeEventFilter(this); }
    struct Painted {
        int value, steps, number;
    };
    // Painted at least once with a number, and never with a number over an empty bar.
    bool followedTheRows() const {
        bool numbered = false;
        for (const Painted& p : seen) {
            if (p.number > 0 && p.value <= 0) return false;
            numbered = numbered || p.number > 0;
        }
        return numbered;
    }
    QList<Painted> seen;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || o->objectName() != "pb" || !o->parent() || o->parent()->objectName() != "frmDaoChu")
            return false;
        auto* bar = static_cast<QProgressBar*>(o);
        const QString text = o->parent()->findChild<QLabel*>("Label1")->text();
        seen << Painted{bar->value(), bar->maximum(), text.section(' ', -1).toInt()};
        QThread::msleep(50);
        return false;
    }
};

// Acts once on a progress window while it shows: at its first painting, at the first painting
// of its bar moved by a report of the running step, or at the first painting of its bar full.
class ProgressTouch : public QObject {
public:
    enum When { Shown, Moved, Full };
    ProgressTouch(When when, std::function<void(QWidget*)> act) : when_(when), act_(std::move(act)) {
        qApp->installEventFilter(this);
    }
    ProgressTouch(bool moved, std::function<void(QWidget*)> act) : ProgressTouch(moved ? Moved : Shown, std::move(act)) {}
    ~ProgressTouch() override { qApp->removeEventFilter(this); }
    bool done = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (done || e->type() != QEvent::Paint) return false;
        QWidget* progress = nullptr;
        if (when_ == Shown && o->objectName() == "frmDaoChu") progress = static_cast<QWidget*>(o);
        else if (when_ != Shown && o->objectName() == "pb" && o->parent()->objectName() == "frmDaoChu") {
            const auto* bar = static_cast<QProgressBar*>(o);
            if (when_ == Moved ? bar->value() > 0 : bar->value() == bar->maximum() && bar->maximum() > 1) progress = static_cast<QWidget*>(o->parent());
        }
        if (!progress) return false;
        done = true;
        act_(progress);
        return false;
    }

private:
    When when_;
    std::function<void(QWidget*)> act_;
};

// One press of Escape deep in `window` (in a box inside a group).
void escapeIn(QWidget* window, const char* box) { QTest::keyClick(window->findChild<QWidget*>(box), Qt::Key_Escape); }

}  // namespace

class TestExchangeWindows : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // 导入图书marc数据 as a librarian uses it: columns from the map (导入标识 renumbered), the
    // refusals before opening and previewing, a cancelled opening, the preview, a No, the
    // import into the catalogue and into 预编库, the manual numbers refused without a number
    // column, and a new showing that keeps the rows.
    void marcImportWindow() {
        TestHome home;
        home.createDm();
        db().exec("update [marc] set [导入标识]=99");
        QTemporaryDir dir;
        const QString file = dir.filePath("books.iso");
        marcbooks::writeFile(file, marcbooks::book({"平凡的世界", "I247.5"}) + marcbooks::book({"红楼梦", "I242"}) +
                                       marcbooks::book({"史记", "K204"}) + "\r\n");

        auto* w = windows::instance<TfrmDrMarc>();
        w->show();
        auto* list = child<PreviewList>(*w, "ListView3");
        QCOMPARE(list->columnCount(), 20);
        QCOMPARE(list->title(1), QString("书籍名称"));
        QCOMPARE(list->columnWidth(1), 200);
        QCOMPARE(count("select count(*) from [marc] where [导入标识]=[序号]-1"), 20);

        w->Button4Click();
        QCOMPARE(home.messages.last(), QString("请先打开Marc数据！"));
        answerFileDialogs({});
        w->Button1Click();
        QCOMPARE(label(*w, "Label16"), QString("打开失败！"));
        answerFileDialogs(file);
        w->Button1Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Warning);
        QCOMPARE(home.messages.last(), QString("Marc数据打开成功！请点击【预览Marc数据】按钮！"));
        QCOMPARE(label(*w, "Label6"), QString("3"));
        QCOMPARE(label(*w, "Label16"), QString("打开成功"));
        w->Button5Click();
        QCOMPARE(home.messages.last(), QString("请先预览Marc数据！"));

        w->Button4Click();
        QCOMPARE(label(*w, "Label7"), QString("3"));
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->text(2, 1), QString("史记"));
        home.messages.answers = {false};
        w->Button5Click();
        QCOMPARE(home.messages.last(), QString("是否确定导入Marc数据到数据库？"));
        QCOMPARE(count("select count(*) from [书籍资料]"), 0);
        w->Button5Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Information);
        QCOMPARE(home.messages.last(), QString("导入数据成功！共导入3条记录。"));
        QCOMPARE(count("select count(*) from [书籍资料] where [索书号] like 'I24%/1'"), 2);

        child<QCheckBox>(*w, "CheckBox3")->setChecked(false);
        db().exec("delete from [marc] where [导入数据库字段]='书籍编号'");
        w->Button5Click();
        QCOMPARE(home.messages.last(), QString("系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"));
        w->Button3Click();
        QCOMPARE(home.messages.texts().mid(home.messages.texts().size() - 2),
                 QStringList({"是否确定导入Marc数据到预编库？", "导入数据成功！共导入3条记录。"}));
        QCOMPARE(count("select count(*) from [书籍预编]"), 3);

        w->hide();
        w->show();
        QCOMPARE(label(*w, "Label6"), QString("0"));
        QCOMPARE(label(*w, "Label16"), QString("未打开！"));
        QCOMPARE(list->rowCount(), 3);
    }

    // 导入图书marc数据 keeps its file dialog from one opening to the next: a dialog's end waits
    // for the thread reading its folder, which would hold the window once the file is chosen,
    // before the progress of the opening shows.
    void marcOpenKeepsItsFileDialog() {
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        const QString file = dir.filePath("books.iso");
        QVERIFY(marcbooks::writeFile(file, marcbooks::book({"平凡的世界", "I247.5"})));
        auto* w = windows::instance<TfrmDrMarc>();
        w->show();
        QList<QPointer<QFileDialog>> seen;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* f = qobject_cast<QFileDialog*>(d);
            seen << f;
            f->selectFile(file);
            d->accept();
        }));
        w->Button1Click();
        QVERIFY2(seen.size() == 1 && seen[0], "the dialog ended with the choice");
        w->Button1Click();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].data(), seen[0].data());
        QCOMPARE(label(*w, "Label6"), QString("1"));
    }

    // 导入图书marc数据 opens and previews on a worker behind the progress window: the window's
    // timers run while 100,000 records (one a line) are counted; a click on the progress window
    // or Escape asks, 否 goes on, 是 stops: no file open, the rows read until then previewed.
    void marcImportWindowOnAWorker() {
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        const QString file = dir.filePath("many.iso");
        const QByteArray book = marcbooks::book({"平凡的世界", "I247.5"}) + "\r\n";
        QVERIFY(marcbooks::writeFile(file, book.repeated(100000)));
        auto* w = windows::instance<TfrmDrMarc>();
        w->show();
        answerFileDialogs(file);
        MessageRecorder& messages = home.messages;

        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(5);
        w->Button1Click();
        tick.stop();
        QCOMPARE(label(*w, "Label6"), QString("100000"));
        QVERIFY2(ticks > 0, "the window's thread counted the records");

        const auto click = [](QWidget* progress) { QTest::mouseClick(progress->findChild<QLabel*>("Image2"), Qt::LeftButton); };
        const auto escape = [](QWidget* progress) { QTest::keyClick(progress, Qt::Key_Escape); };
        const auto touched = [&](const std::function<void(QWidget*)>& act, bool yes, void (MarcImportWindow::*step)()) {
            messages.clear();
            messages.answers = {yes};
            ProgressTouch touch(false, act);
            (w->*step)();
            return touch.done;
        };
        QVERIFY(touched(click, true, &MarcImportWindow::Button1Click));
        QCOMPARE(messages.texts(), QStringList{"是否停止打开Marc数据？"});
        QCOMPARE(label(*w, "Label6"), QString("0"));
        QCOMPARE(label(*w, "Label16"), QString("打开失败！"));
        QVERIFY(touched(escape, false, &MarcImportWindow::Button1Click));
        QCOMPARE(messages.texts(), QStringList({"是否停止打开Marc数据？", "Marc数据打开成功！请点击【预览Marc数据】按钮！"}));
        QCOMPARE(label(*w, "Label6"), QString("100000"));

        // One press of Escape in the window asks once.
        QVERIFY(touched([w](QWidget*) { escapeIn(w, "ListView3"); }, true, &MarcImportWindow::Button4Click));
        QCOMPARE(messages.texts(), QStringList{"是否停止预览Marc数据？"});
        QVERIFY(child<PreviewList>(*w, "ListView3")->rowCount() < 100000);

        // The import too (of every record): 是 writes nothing.
        w->Button4Click();
        QCOMPARE(child<PreviewList>(*w, "ListView3")->rowCount(), 100000);
        messages.clear();
        messages.answers = {true, true};
        ProgressTouch touch(ProgressTouch::Moved, [w](QWidget*) { escapeIn(w, "ListView3"); });
        w->Button5Click();
        QVERIFY(touch.done);
        QCOMPARE(messages.texts(), (QStringList{"是否确定导入Marc数据到数据库？", "是否停止导入？停止后不会写入任何数据。"}));
        QCOMPARE(count("select count(*) from [书籍资料]"), 0);
    }

    // 导出数据到Marc on an empty catalogue: an empty file with the default extension and
    // "导出完毕" in a plain box; a cancelled save dialog writes nothing and says nothing; a book
    // with a character GBK lacks is named under the warning icon; a folder it may not write in
    // is named with the cause.
    void marcExportWindow() {
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        auto* w = windows::instance<TfrmDaochuMarc>();
        answerFileDialogs({});
        w->Button1Click();
        QVERIFY(home.messages.shown.isEmpty());
        answerFileDialogs(dir.filePath("empty"));
        w->Button2Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Plain);
        QCOMPARE(home.messages.last(), QString("导出完毕"));
        QFile f(dir.filePath("empty.iso"));
        QVERIFY(f.exists());
        QCOMPARE(f.size(), 0);

        // A character GBK lacks: written as "?", and the closing message names the book under the warning icon.
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('B1','Über die Liebe')");
        answerFileDialogs(dir.filePath("lacking"));
        w->Button1Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Warning);
        QCOMPARE(home.messages.last(), QString("导出完毕\n其中1条记录有GBK中没有的字符，已写为“?”：\n书籍编号【B1】：“Ü”"));

        // A folder it may not write in: the cause in Chinese, the system's words after it.
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        QVERIFY(QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
        PermissionsApply apply;
        if (!apply.active()) QSKIP("file modes are not honoured here");
        answerFileDialogs(dir.filePath("locked/books"));
        w->Button1Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Error);
        QCOMPARE(home.messages.last(), "文件【" + dir.filePath("locked/books.iso") + "】不能写入：没有访问权限（Permission denied）");
    }

    // 数据导入: the refusals before a workbook is open and before a table is chosen, the
    // titles and the columns of the chosen table, the preview and the import, announced.
    void excelImportWindow() {
        TestHome home;
        home.createDm();
        auto* w = windows::instance<TfrmDr>();
        w->show();
        w->BitBtn4Click();
        QCOMPARE(home.messages.last(), QString("请先打开Excel文件！"));
        w->BitBtn1Click();
        QCOMPARE(home.messages.last(), QString("请先打开Excel文件！"));

        answerFileDialogs(fixture::sourceFile("tests/exchange/data/sample.xls"));
        w->Button1Click();
        QCOMPARE(child<QPlainTextEdit>(*w, "Memo1")->toPlainText().split('\n').mid(0, 3), QStringList({"序号", "书籍编号", "书籍名称"}));
        w->BitBtn1Click();
        QCOMPARE(home.messages.shown.last().caption, QString("警告"));
        QCOMPARE(home.messages.last(), QString("请选择要导入的数据表！"));
        w->BitBtn4Click();
        auto* list = child<PreviewList>(*w, "ListView1");
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE(list->text(2, 2), QString("Python编程"));

        auto* tables = child<QComboBox>(*w, "ComboBox1");
        tables->setCurrentIndex(0);
        emit tables->activated(0);
        QVERIFY(child<QPlainTextEdit>(*w, "Memo2")->toPlainText().split('\n').contains("书籍编号"));
        QSignalSpy added(&db().changes(), &ChangeNotifier::objectAdded);
        w->BitBtn1Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Information);
        QCOMPARE(home.messages.last(), QString("导入数据成功！"));
        QCOMPARE(count("select count(*) from [书籍资料]"), 3);
        QCOMPARE(added.size(), 1);  // the book lists refresh
    }

    // 数据导入 of a longer workbook: the progress window's bar moves with the rows while they
    // are imported (and while they are previewed), not only its count.
    void excelImportBarMoves() {
        BooksWorkbook books;
        QVERIFY(books.written);
        TfrmDr* w = books.w;
        w->Button1Click();
        BarWatch bars;
        w->BitBtn4Click();
        QVERIFY2(bars.followedTheRows(), "预览");
        bars.seen.clear();
        auto* tables = child<QComboBox>(*w, "ComboBox1");
        tables->setCurrentIndex(0);
        emit tables->activated(0);
        w->BitBtn1Click();
        QCOMPARE(books.home.messages.last(), QString("导入数据成功！"));
        QVERIFY2(bars.followedTheRows(), "导入");
    }

    // 数据导入's opening, preview and import stop from their progress window: a click on it or
    // Escape (in it, or in the window behind it) asks; 否 goes on, 是 ends the step keeping
    // nothing, writing nothing and saying nothing more.
    void excelImportStops() {
        BooksWorkbook books;
        QVERIFY(books.written);
        TfrmDr* w = books.w;
        MessageRecorder& messages = books.home.messages;
        auto* titles = child<QPlainTextEdit>(*w, "Memo1");
        auto* list = child<PreviewList>(*w, "ListView1");
        const auto click = [](QWidget* progress) { QTest::mouseClick(progress->findChild<QLabel*>("Image2"), Qt::LeftButton); };
        const auto escape = [](QWidget* progress) { QTest::keyClick(progress, Qt::Key_Escape); };
        // Runs `step` with `act` done once on its progress window, the question answered `yes`.
        // A step that ended on the worker before its window was first painted asks nothing and
        // tells nothing: it is run again.
        const auto touched = [&](bool reported, const std::function<void(QWidget*)>& act, bool yes, void (TfrmDr::*step)()) {
            for (int tries = 0;; ++tries) {
                messages.clear();
                messages.answers = {yes};
                ProgressTouch touch(reported, act);
                (w->*step)();
                if (!touch.done || !messages.texts().isEmpty() || tries == 4) return touch.done;
            }
        };
        const QString stopImport = "是否停止导入？停止后不会写入任何数据。";

        QVERIFY(touched(false, click, true, &TfrmDr::Button1Click));
        QCOMPARE(messages.texts(), QStringList{"是否停止打开Excel文件？"});
        QVERIFY(titles->toPlainText().isEmpty());
        QVERIFY(touched(false, click, false, &TfrmDr::Button1Click));
        QCOMPARE(messages.texts(), QStringList{"是否停止打开Excel文件？"});
        QCOMPARE(titles->toPlainText(), QString("书籍编号\n书籍名称"));

        QVERIFY(touched(false, escape, true, &TfrmDr::BitBtn4Click));
        QCOMPARE(messages.texts(), QStringList{"是否停止预览Excel数据？"});
        QVERIFY(list->rowCount() < 3000);  // the rows read until then

        auto* tables = child<QComboBox>(*w, "ComboBox1");
        tables->setCurrentIndex(0);
        emit tables->activated(0);
        QVERIFY(touched(false, click, true, &TfrmDr::BitBtn1Click));
        QCOMPARE(messages.texts(), QStringList{stopImport});
        QCOMPARE(count("select count(*) from [书籍资料]"), 0);
        // One press of Escape deep in the window while the rows go in asks once; 否 lets them
        // all in.
        QVERIFY(touched(true, [w](QWidget*) { escapeIn(w, "Memo1"); }, false, &TfrmDr::BitBtn1Click));
        QCOMPARE(messages.texts(), QStringList({stopImport, "导入数据成功！"}));
        QCOMPARE(count("select count(*) from [书籍资料]"), 3000);
    }

    // Escape as the last row has gone in: either the question comes before the import's last
    // look and 是 writes nothing, or it comes no more; never 是 and then "导入数据成功！".
    void excelImportNeverSucceedsAfterYes() {
        BooksWorkbook books;
        QVERIFY(books.written);
        TfrmDr* w = books.w;
        w->Button1Click();
        auto* tables = child<QComboBox>(*w, "ComboBox1");
        tables->setCurrentIndex(0);
        emit tables->activated(0);
        MessageRecorder& messages = books.home.messages;
        messages.clear();
        messages.answers = {true};
        ProgressTouch touch(ProgressTouch::Full, [w](QWidget*) { escapeIn(w, "Memo1"); });
        w->BitBtn1Click();
        QVERIFY(touch.done);
        const bool asked = messages.texts().contains("是否停止导入？停止后不会写入任何数据。");
        QCOMPARE(messages.texts(), asked ? QStringList{"是否停止导入？停止后不会写入任何数据。"} : QStringList{"导入数据成功！"});
        QCOMPARE(count("select count(*) from [书籍资料]"), asked ? 0 : 3000);
    }

    // The same from the window opened as the main window opens it, modal: a click on the
    // progress window, as the desktop delivers it, reaches it (the modal window behind does not
    // block it), asks, and 是 writes nothing.
    void excelImportStopsOverItsModalWindow() {
        BooksWorkbook books;
        QVERIFY(books.written);
        TfrmDr* w = books.w;
        w->hide();
        MessageRecorder& messages = books.home.messages;
        bool touched = false;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            if (auto* files = qobject_cast<QFileDialog*>(d)) {
                files->selectFile(books.path);
                return d->accept();
            }
            QCOMPARE(QApplication::activeModalWidget(), w);
            w->Button1Click();
            w->BitBtn4Click();
            auto* tables = child<QComboBox>(*w, "ComboBox1");
            tables->setCurrentIndex(0);
            emit tables->activated(0);
            messages.clear();
            messages.answers = {true};
            ProgressTouch touch(true, [](QWidget* progress) {
                QTest::mouseClick(progress->windowHandle(), Qt::LeftButton, {}, QPoint(300, 8));
            });
            w->BitBtn1Click();
            touched = touch.done;
            d->reject();
        }));
        windows::open<TfrmDr>();
        QVERIFY(touched);
        QCOMPARE(messages.texts(), QStringList{"是否停止导入？停止后不会写入任何数据。"});
        QCOMPARE(count("select count(*) from [书籍资料]"), 0);
    }

    // 导入期刊Marc数据: the window over [marcqk] (期刊字段 titles), without 种次号 or 预编库, issues
    // into 期刊资料 numbered by the periodical counter; manual numbers refused without a 期刊编号
    // row in the map.
    void periodicalMarcImportWindow() {
        TestHome home;
        home.createDm();
        db().exec("update [系统信息] set [期刊前置字符]='QK',[期刊编号宽度]=6,[期刊编号值]=1");
        QTemporaryDir dir;
        const QString file = dir.filePath("issues.iso");
        const QByteArray issue = marcbooks::record({{"011", "  " + marcbooks::sf('a', "1000-0135") + marcbooks::sf('d', "CNY8.00")},
                                                    {"200", "1 " + marcbooks::sf('a', "读者")}});
        marcbooks::writeFile(file, issue + "\r\n");
        auto* w = windows::instance<TfrmDrMarcQk>();
        w->show();
        QCOMPARE(w->windowTitle(), QString("导入期刊Marc数据"));
        QVERIFY(child<QCheckBox>(*w, "CheckBox2")->isHidden());
        QVERIFY(child<QPushButton>(*w, "Button3")->isHidden());
        QCOMPARE(child<QCheckBox>(*w, "CheckBox1")->text(), QString("导入期刊价格"));
        QCOMPARE(child<QCheckBox>(*w, "CheckBox3")->text(), QString("期刊自动编号"));
        auto* list = child<PreviewList>(*w, "ListView3");
        QCOMPARE(list->columnCount(), 14);
        QCOMPARE(list->title(1), QString("期刊名称"));

        answerFileDialogs(file);
        w->Button1Click();
        w->Button4Click();
        QCOMPARE(list->text(0, 1), QString("读者"));
        child<QCheckBox>(*w, "CheckBox3")->setChecked(false);
        w->Button5Click();
        QCOMPARE(home.messages.last(), QString("系统没有检测到【期刊编号】字段，请选择 期刊自动编号！"));
        child<QCheckBox>(*w, "CheckBox3")->setChecked(true);
        w->Button5Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Information);
        QCOMPARE(home.messages.last(), QString("导入数据成功！共导入1条记录。"));
        const auto issues = db().rows("select [期刊编号],[期刊名称],[期刊价格] from [期刊资料]");
        QCOMPARE(issues.size(), 1);
        QCOMPARE(issues[0][0].toString(), QString("QK0001"));
        QCOMPARE(issues[0][1].toString(), QString("读者"));

        // The same issue as a text tool leaves it in UTF-8, its lengths still counted in GBK:
        // previewed and imported in UTF-8, and named with a warning.
        marcbooks::writeFile(file, gbk::decode(issue).toUtf8() + "\r\n");
        answerFileDialogs(file);
        w->Button1Click();
        w->Button4Click();
        QCOMPARE(list->text(0, 1), QString("读者"));
        w->Button5Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Warning);
        QCOMPARE(home.messages.last(), QString("导入数据成功！共导入1条记录。\n以下1条记录的格式有误，已按记录中的结束符读取，请核对：\n"
                                               "第1条记录：头标中的记录长度%1与记录的实际长度%2字节不符，已按记录结束符(1D)读取；"
                                               "目录中的字段长度与数据不符，已按字段结束符(1E)切分字段")
                                           .arg(issue.size())
                                           .arg(issue.size() + 2));
        QCOMPARE(count("select count(*) from [期刊资料] where [期刊名称]='读者'"), 2);

        // An issue with a byte that is no character: imported, and named in a warning box.
        marcbooks::writeFile(file, marcsamples::rawRecord({{"200", "1 \x1f" "a" + gbk::encode(QString("读者")) + "\xFF"}}) + "\r\n");
        answerFileDialogs(file);
        w->Button1Click();
        w->Button4Click();
        w->Button5Click();
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Warning);
        QCOMPARE(home.messages.last(), QString("导入数据成功！共导入1条记录。\n以下1条记录中有无法解码或可能解码有误的文字，请核对：\n"
                                               "第1条记录：按GBK读取时有1处无法解码，已显示为替换字符“\uFFFD”"));
    }

    // The main window's entries of the exchange windows.
    void entriesOpenTheWindows() {
        TestHome home;
        home.createDm();
        exchange::registerEntries();
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) { d->reject(); }));
        const QList<QPair<QString, QString>> expected = {
            {"actDr", "数据导入"}, {"actDrMarc", "导入图书marc数据"}, {"actDrMarcQk", "导入期刊Marc数据"},
            {"actDaochuMarc", "导出数据到Marc"}};
        for (const auto& [entry, caption] : expected) {
            QVERIFY(entries::open(entry));
            QCOMPARE(windows::all().last()->windowTitle(), caption);
        }
    }
};

QTEST_MAIN(TestExchangeWindows)
#include "test_exchangewindows.moc"
