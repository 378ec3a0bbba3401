// Long runs stopped on a real X server, with and without a window manager: one press of Escape,
// through the server to the window that has its focus as a librarian's, asks once and 否 lets
// the run go on; a click then asks again and 是 ends it, nothing written and no success told.

#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MarcBooks.h"
#include "WorkbookFixture.h"
#include "core/App.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "exchange/windows/DrMarcdlg.h"
#include "exchange/windows/PreviewList.h"
#include "exchange/windows/drDlg.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/clearAllDlg.h"
#include "support/FindChild.h"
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

// At the first painting of a widget named `name` (the progress of a run), once: its window (or
// the window of `into`, `into` taking the keyboard's focus) is made the active one and, once the
// server gives it the focus, Escape is typed on the server's keyboard. The questions that one key asked are counted (`asked` tells how many were asked in
// all); then a click on the progress asks again, should the run still go on.
class EscapeOnServer : public QObject {
public:
    EscapeOnServer(const char* name, std::function<int()> asked, QWidget* into = nullptr)
        : name_(name), asked_(std::move(asked)), into_(into) {
        qApp->installEventFilter(this);
    }
    ~EscapeOnServer() override { qApp->removeEventFilter(this); }
    bool typed = false;
    int askedByTheKey = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (progress_ || e->type() != QEvent::Paint || o->objectName() != name_) return false;
        progress_ = static_cast<QWidget*>(o);
        QTimer::singleShot(0, this, [this] {
            const int before = asked_();
            QWidget* window = into_ ? into_->window() : progress_->window();
            window->activateWindow();
            if (into_) into_->setFocus();
            (void)QTest::qWaitFor([window] { return xdesktop::windowWithServerFocus() == window; }, 5000);
            typed = xdesktop::typeKeys(QStringLiteral("{Escape}"));
            (void)QTest::qWaitFor([&] { return asked_() > before; }, 10000);
            QTest::qWait(100);
            askedByTheKey = asked_() - before;
            if (progress_) QTest::mouseClick(progress_, Qt::LeftButton);
        });
        return false;
    }

private:
    QString name_;
    std::function<int()> asked_;
    QPointer<QWidget> into_;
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

    // 导入数据 of a workbook of 60,000 books, while its progress window shows.
    void excelImportStopsOnOneKey() {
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
        answerFileDialogs(path);
        w->Button1Click();
        w->BitBtn4Click();
        auto* tables = child<QComboBox>(*w, "ComboBox1");
        tables->setCurrentIndex(0);
        emit tables->activated(0);
        home.messages.clear();
        home.messages.answers = {false, true};  // 否 to the key's question, 是 to the click's
        EscapeOnServer escape("frmDaoChu", [&] { return int(home.messages.texts().size()); });
        w->BitBtn1Click();
        QVERIFY(escape.typed);
        QCOMPARE(escape.askedByTheKey, 1);
        const QString stop = "是否停止导入？停止后不会写入任何数据。";
        QCOMPARE(home.messages.texts(), QStringList({stop, stop}));
        QCOMPARE(count("select count(*) from [书籍资料]"), 0);
    }

    // 导入图书marc数据's preview of 100,000 records, the key in the list behind the progress.
    void marcPreviewStopsOnOneKey() {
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
        home.messages.clear();
        home.messages.answers = {false, true};
        auto* list = child<PreviewList>(*w, "ListView3");
        EscapeOnServer escape("frmDaoChu", [&] { return int(home.messages.texts().size()); }, list);
        w->Button4Click();
        QVERIFY(escape.typed);
        QCOMPARE(escape.askedByTheKey, 1);
        const QString stop = "是否停止预览Marc数据？";
        QCOMPARE(home.messages.texts(), QStringList({stop, stop}));
        QVERIFY(list->rowCount() < 100000);
    }

    // 执行SQL with a statement that would run for minutes, while its panel shows.
    void typedStatementStopsOnOneKey() {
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
        home.messages.answers = {true, false, true};  // the question to run it, 否 to the key's, 是 to the click's
        EscapeOnServer escape("ProgressPanel", [&] { return int(home.messages.texts().size()); });
        child<QPushButton>(*w, "BitBtn8")->click();
        QVERIFY(escape.typed);
        QCOMPARE(escape.askedByTheKey, 1);
        const QString stop = "是否停止执行SQL语句？停止后不会写入任何数据。";
        QCOMPARE(home.messages.texts().mid(1), QStringList({stop, stop}));
        QCOMPARE(db().scalar("select [图书馆名称] from [系统信息]").toString(), QString("图书馆"));
    }
};

X_TEST_MAIN(TestStopsOnScreen)
#include "test_stopsonscreen.moc"
