// The book entry window's look-ups as a librarian meets them: typed into the window's boxes,
// answered by local servers (the book-data service, the API, the cover site, yaz-ztest), the
// pickers driven while they are open.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <QTableView>
#include <QTreeWidget>
#include <atomic>

#include "LookupFixture.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/addbookDlg.h"
#include "core/Registry.h"
#include "core/Schema.h"
#include "core/storage/SchemaStore.h"
#include "exchange/rules/IsbnText.h"
#include "exchange/sources/PageClient.h"
#include "exchange/windows/BookEntryLookups.h"
#include "exchange/windows/findlhbBookDlg.h"
#include "exchange/windows/selwebbookDlg.h"
#include "shell/Windows.h"
#include "support/FindChild.h"
#include "support/TickGaps.h"
#include "support/ZTestServer.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

const QString kRecord = QString::fromUtf8(
    "计算机网络;谢希仁;电子工业出版社;北京;2008-06;39.00元;400;16开;中文;高等学校教材;TP393;计算机网络;讲计算机网络的书");

// The national library's client library, counting the sessions opened.
class SessionNlc : public FakeNlc {
public:
    std::atomic<int> sessions{0};
    void GetGTSession() override { ++sessions; }
};

// A Z39.50 server that takes connections and never answers.
class SilentServer {
public:
    QTcpServer server;
    int closed = 0;
    SilentServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::disconnected, [this] { ++closed; });
        });
    }
};

// Progress windows in existence (each look-up makes its own and frees it).
int progressWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmDaoChu*>(w)) ++n;
    return n;
}

// The entry window on a new book row, with the exchange subsystem's look-ups registered.
struct Entry {
    LookupHome& h;
    std::shared_ptr<SessionNlc> nlc = std::make_shared<SessionNlc>();
    TfrmAddBook w;
    DataSet& ds;

    explicit Entry(LookupHome& home) : h(home), ds(*w.dataSet()) {
        registry::set<booklookup::Handlers>(std::make_shared<ExchangeLookups>([c = nlc] { return c; }));
        w.startNew();
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
    }
    ~Entry() {
        registry::set<windows::ModalRunner>(nullptr);
        registry::set<booklookup::Handlers>(nullptr);
    }

    void type(const char* name, const QString& text) {
        auto* e = child<QLineEdit>(w, name);
        e->selectAll();
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
    }
    void enter(const char* name) {
        QWidget* field = child(w, name);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    }
    void choose(const char* radio) { child<QRadioButton>(w, radio)->click(); }
    lookup::BookLookup& search() { return BookEntryHost::of(w).search(); }
    // Whether the search ended within `ms` (only one that never ends takes that long).
    bool wait(int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (search().isRunning() && t.elapsed() < ms) QTest::qWait(10);
        return !search().isRunning();
    }
    QString text(const char* name) { return child<QLineEdit>(w, name)->text(); }
    QString status() { return child<QLabel>(w, "Label43")->text(); }
    QString focus() const { return w.focusWidget() ? w.focusWidget()->objectName() : QString(); }
    bool coverShown() { return !child<QLabel>(w, "Image1")->pixmap().isNull(); }
};

// Every status text a Z39.50 search hands the window's status line, in order (a look at the
// line now and then misses texts that follow each other quickly on a busy machine).
struct StatusWatch {
    std::shared_ptr<QStringList> texts = std::make_shared<QStringList>();
    StatusWatch() {
        auto built = std::make_shared<lookup::FetchManager>(lookup::manager());
        lookup::manager().add(lookup::Source::Z3950, [built, texts = texts] {
            std::unique_ptr<lookup::Fetcher> f = built->make(lookup::Source::Z3950);
            QObject::connect(f.get(), &lookup::Fetcher::status, f.get(), [texts](const QString& t) { *texts << t; });
            return f;
        });
    }
    const QStringList& seen() const { return *texts; }
};

// A picker's rows by their captions.
QStringList captions(TfrmSelWebBook* p) {
    QStringList out;
    for (int i = 0; i < p->count(); ++i) out << p->caption(i);
    return out;
}

void clickRow(QTreeWidget* list, int row) {
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

class TestLookupWindows : public QObject {
    Q_OBJECT
    ZTestServer ztest;

private slots:
    void cleanup() { windows::destroyAll(); }

    // 主服务器 from the ISBN box: the record fills the row the window shows; with the cover
    // buttons shown the service's price and picture follow, the picture shown and stored. The
    // progress window is there while the window waits, and gone after.
    void serviceRecordFillsTheWindow() {
        for (const bool covers : {false, true}) {
            LookupHome h;
            app::settings().valuesForTest().Hh = covers ? 1 : 0;
            h.service.answer("getbook", kRecord);
            h.service.answer("getBookPrice", "45.00;" + h.site.address() + "/pic/s1.png");
            h.site.pages["/pic/s1.png"] = {200, picture(), "image/png"};
            Entry e(h);
            e.type("Edit2", "978-7-121-11111-1");
            e.enter("Edit2");
            QCOMPARE(progressWindows(), 1);
            QVERIFY(e.wait());
            QCOMPARE(progressWindows(), 0);
            QCOMPARE(e.text("DBEdit3"), QString("9787121111111"));
            QCOMPARE(e.text("DBEdit2"), QString("计算机网络"));
            QCOMPARE(e.text("DBEdit22"), QString("TP393/1"));
            QCOMPARE(e.ds.text("书籍价格"), QString(covers ? "45.00" : "39.00"));
            QCOMPARE(e.text("Edit2"), QString());
            QCOMPARE(e.focus(), QString("DBEdit1"));
            QCOMPARE(e.coverShown(), covers);
            QCOMPARE(e.ds.value("bookimage").toByteArray().startsWith("\xFF\xD8\xFF"), covers);
            QVERIFY(h.home.messages.shown.isEmpty());
        }
    }

    // The title search: Enter in the title box, its refusals and messages; two records go to
    // the result picker, which refuses OK without a row, chooses with Return and writes
    // nothing when cancelled.
    void titleSearchAndPicker() {
        struct Case {
            const char* title;
            QStringList replies;  // getbookname; empty: "Not Found"
            int choose;           // -1: cancel the picker
            QString message;
            const char* filled;   // 书籍名称 afterwards
            const char* focus;
        };
        const QStringList two = {" 甲书 ;作者甲;甲社;甲地;2001;10元;100;16开;中文;甲丛书;I247;小说;甲简介^"
                                 " 乙书 ; 作者乙 ;乙社;乙地;2002;20.5元;200;32开;中文;乙丛书;I248.1;小说;乙简介^"};
        const Case cases[] = {
            {"期", {}, 0, "书名太短！", "", "Edit12"},
            {"  ", {}, 0, "请输入书名！", "", "Edit12"},
            {"计算机网络", {}, 0, "未找到匹配记录！", "", ""},
            {"书名", two, 1, "", "乙书", ""},
            {"书名", two, -1, "", "", ""},
        };
        for (const Case& c : cases) {
            LookupHome h;
            if (c.replies.isEmpty()) h.service.notFound("getbookname");
            for (const QString& r : c.replies) h.service.answer("getbookname", r);
            Entry e(h);
            int pickerShown = 0;
            registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
                auto* p = qobject_cast<TfrmSelWebBook*>(d);
                QVERIFY(p);
                ++pickerShown;
                QCOMPARE(p->windowTitle(), QString("选择搜索到的信息"));
                QCOMPARE(child<QLabel>(*p, "Label2")->text(), QString("2"));
                QCOMPARE(captions(p), QStringList({"甲书", "乙书"}));
                child<QToolButton>(*p, "SpeedButton5")->click();  // nothing chosen yet
                QCOMPARE(h.home.messages.last(), QString("请选中一条记录！"));
                QVERIFY(p->isVisible());
                if (c.choose < 0) {
                    child<QToolButton>(*p, "SpeedButton1")->click();
                    return;
                }
                auto* list = child<QTreeWidget>(*p, "ListView1");
                clickRow(list, c.choose);
                QTest::keyClick(list, Qt::Key_Return);
                QVERIFY(!p->isVisible());
            }));
            e.type("Edit12", QString::fromUtf8(c.title));
            e.enter("Edit12");
            QVERIFY2(e.wait(), c.title);
            QCOMPARE(pickerShown, c.replies.isEmpty() ? 0 : 1);
            if (!c.message.isEmpty()) QCOMPARE(h.home.messages.last(), c.message);
            QCOMPARE(e.ds.text("书籍名称"), QString::fromUtf8(c.filled));
            if (*c.focus) QCOMPARE(e.focus(), QString(c.focus));
            QCOMPARE(progressWindows(), 0);
        }
    }

    // A service that never answers: the window goes on painting while it waits, the chain
    // gives up after the time-out with the message, and the progress window is gone.
    void serverNeverAnswers() {
        LookupHome h(2);
        Entry e(h);
        e.choose("RadioButton4");  // 英文图书
        e.type("Edit2", "9787111111115");
        e.enter("Edit2");
        TickGaps ticks;
        QVERIFY(e.wait());
        QVERIFY2(ticks.longest() <= TickGaps::kLongestMs, qPrintable(QString::number(ticks.longest())));
        QCOMPARE(h.home.messages.texts(), QStringList({"无法连接到服务器，请检查网络，或者选用其他服务器！"}));
        QCOMPARE(progressWindows(), 0);
        QCOMPARE(e.text("Edit2"), QString("9787111111115"));
        QCOMPARE(e.focus(), QString("DBEdit1"));
    }

    // A book of the same ISBN: the question, then its columns and cover in the window. No goes
    // on to 预编库 (when ticked): two pre-catalogued records open the book picker under the
    // ISBN box, and the chosen one is copied with its call number computed.
    void duplicateAndPrecatalogue() {
        LookupHome h;
        db().exec("insert into [书籍资料] ([书籍编号],[标准ISBN],[书籍名称],[中图分类],[索书号],[种次号],[当前本数],[bookimage]) "
                  "values ('B1','9787111111115','红楼梦','I242','I242/7','7','',?)",
                  {imageBytes("JPG")});
        db().exec("insert into [书籍预编] ([书籍编号],[标准ISBN],[书籍名称],[中图分类],[作者信息]) values "
                  "('Y1','9787111111115','预编甲','K825','甲'),('Y2','9787111111115','预编乙','I246','乙')");
        Entry e(h);
        e.type("Edit2", "9787111111115");
        e.enter("Edit2");
        QVERIFY(e.wait());
        QCOMPARE(h.home.messages.texts(), QStringList({"检测到系统中已经存在相同的ISBN,是否调出相应信息？"}));
        QCOMPARE(e.text("DBEdit2"), QString("红楼梦"));
        QCOMPARE(e.text("DBEdit22"), QString("I242/7"));
        QVERIFY(e.coverShown());
        QCOMPARE(e.text("Edit2"), QString());
        QCOMPARE(e.focus(), QString("DBEdit1"));
        QVERIFY(h.service.requests.isEmpty());

        child<QCheckBox>(e.w, "CheckBox8")->setChecked(true);
        h.home.messages.answers = {false};
        QPoint shownAt;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* p = qobject_cast<TfrmSelBook*>(d);
            QVERIFY(p);
            shownAt = p->pos();
            auto* grid = child<QAbstractItemView>(*p, "DBGridEh1");
            grid->setCurrentIndex(grid->model()->index(1, 0));
            p->SpeedButton1Click();
        }));
        e.type("Edit2", "9787111111115");
        e.enter("Edit2");
        QVERIFY(e.wait());
        QCOMPARE(shownAt, e.w.underIsbnBox());
        QCOMPARE(e.text("DBEdit2"), QString("预编乙"));
        QCOMPARE(e.text("DBEdit22"), QString("I246/1"));
        QVERIFY(h.service.requests.isEmpty());
    }

    // Z39.50 from the window: its source shows only with a server set. The ISBN search shows
    // the thread's status texts and fills one hit without the picker; several hits of a title
    // search go to the picker, and the cover search that follows looks for the chosen record's
    // ISBN (not the number of an earlier look-up); a search without hits and an unknown
    // database hand over to the outside API, the status line waiting again after the one and
    // keeping the failure of the other.
    void z3950FromTheWindow() {
        QVERIFY2(ztest.isReady(), "yaz-ztest (package yaz) must be installed");
        {
            LookupHome h;
            Entry e(h);
            QVERIFY(child<QRadioButton>(e.w, "RadioButtonZ3950")->isHidden());
        }
        struct Case {
            const char* name;
            const char* database;
            bool title;
            const char* typed;
            int pickerRows;
            QString lastStatus;
            bool askedApi;
            bool covers;
        };
        const Case cases[] = {
            {"one hit, quote escaped", "Default", false, "1\"23456789", 0, "等待搜索......", false, false},
            {"three hits by title", "Default", true, "3本书", 3, "等待搜索......", false, true},
            {"no hits", "Default", false, "0000000000", 0, "等待搜索......", true, false},
            {"unknown database", "nosuch", false, "9787111111115", 0, "正在搜索: 连接失败", true, false},
        };
        for (const Case& c : cases) {
            LookupHome h;
            SettingValues& s = app::settings().valuesForTest();
            s.Z3950Host = "127.0.0.1";
            s.Z3950Port = QString::number(ztest.port());
            s.Z3950Database = c.database;
            s.Hh = c.covers ? 1 : 0;
            lookup::setCurrentIsbn("9787000000001");
            Entry e(h);
            QVERIFY(!child<QRadioButton>(e.w, "RadioButtonZ3950")->isHidden());
            e.choose("RadioButtonZ3950");
            int pickerRows = 0;
            registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
                auto* p = qobject_cast<TfrmSelWebBook*>(d);
                pickerRows = p->count();
                p->select(0);
                p->SpeedButton5Click();
            }));
            StatusWatch watch;
            if (c.title) {
                e.type("Edit12", c.typed);
                e.enter("Edit12");
            } else {
                e.type("Edit2", c.typed);
                e.enter("Edit2");
            }
            QVERIFY2(e.wait(), c.name);
            QCOMPARE(pickerRows, c.pickerRows);
            QVERIFY2(watch.seen().contains("正在搜索: :正在连接..."), qPrintable(watch.seen().join('|')));
            QCOMPARE(e.status(), c.lastStatus);
            if (c.askedApi) {
                QCOMPARE(h.api.requests.size(), 1);
                QVERIFY(h.api.requests.first().path.startsWith("/v2/book/isbn/" + QByteArray(c.typed) + "?"));
                QCOMPARE(h.home.messages.last(), QString("未找到匹配记录！请尝试连接其他服务器！"));
                QVERIFY(e.ds.text("标准ISBN").isEmpty());
            } else {
                const QString last = c.title ? "正在搜索:3 / 3" : "正在搜索:1 / 1";
                QVERIFY2(watch.seen().contains(last), qPrintable(watch.seen().join('|')));
                const QString isbn = e.ds.text("标准ISBN");
                QVERIFY2(!isbn.isEmpty(), c.name);
                QVERIFY(h.api.requests.isEmpty());
                QCOMPARE(h.site.requests.size(), c.covers ? 1 : 0);
                if (c.covers) QCOMPARE(h.site.requests.first().path, "/isbn/" + isbn.toUtf8() + "/");
                QCOMPARE(e.focus(), QString("DBEdit1"));
            }
            QCOMPARE(progressWindows(), 0);
        }
    }

    // A Z39.50 server that never answers: the window's event loop turns all the while, the
    // search ends with the time-out text and passes to the API; closing the window during a
    // search ends it at once (connection closed, progress gone, nothing written or said later).
    void z3950NeverAnswersAndClosing() {
        SilentServer silent;
        for (const bool close : {false, true}) {
            LookupHome h(2);
            SettingValues& s = app::settings().valuesForTest();
            s.Z3950Host = "127.0.0.1";
            s.Z3950Port = QString::number(silent.server.serverPort());
            s.Z3950Database = "Default";
            Entry e(h);
            e.choose("RadioButtonZ3950");
            e.type("Edit2", "9787111111115");
            e.enter("Edit2");
            TickGaps ticks;
            QCOMPARE(progressWindows(), 1);
            if (close) {
                QTest::qWait(200);
                const int closedBefore = silent.closed;
                child<QPushButton>(e.w, "BitBtn2")->click();
                QVERIFY(!e.search().isRunning());
                QCOMPARE(progressWindows(), 0);
                QCOMPARE(e.status(), QString("等待搜索......"));
                QTRY_VERIFY(silent.closed > closedBefore);
                QTest::qWait(2500);  // past the time-out
                QVERIFY(h.home.messages.shown.isEmpty());
                QVERIFY(h.api.requests.isEmpty());
                continue;
            }
            QVERIFY(e.wait());
            QVERIFY2(ticks.longest() <= TickGaps::kLongestMs, qPrintable(QString::number(ticks.longest())));
            QCOMPARE(e.status(), QString("正在搜索: 连接超时"));
            QCOMPARE(h.api.requests.size(), 1);
            QCOMPARE(progressWindows(), 0);
        }
    }

    // Each showing opens the national library's session; choosing 备服务器 asks the web
    // catalogue for one when it is set. A session page over its cap is asked for once, and the
    // librarian is told why.
    void sessions() {
        LookupHome h;
        PathServer nlcweb;
        nlcweb.pages["/F/"] = {200, "<html><body>" + QByteArray(catalogue::kMaxPage, 'x')};
        h.home.setIni("nlcweb", "address", nlcweb.address());
        Entry e(h);
        QTRY_COMPARE(e.nlc->sessions.load(), 1);
        e.w.hide();
        e.w.show();
        QTRY_COMPARE(e.nlc->sessions.load(), 2);
        e.choose("RadioButton3");
        QTRY_COMPARE_WITH_TIMEOUT(h.home.messages.iconsAndTexts(),
                                  QStringList({"warning: 国家图书馆网上书目：服务器的回复太大（超过8192KB），已放弃。"}), 10000);
        QCOMPARE(nlcweb.requests.size(), 1);
        QCOMPARE(nlcweb.requests.first().path, QByteArray("/F/"));
    }

    // The cover buttons: the search of the ISBN box's number shows and stores the site's
    // picture; the hidden 获取图片 loads the file of CurrentIsbn; 换一幅图 steps through the
    // alternative pictures and stops at the last.
    void coverButtons() {
        LookupHome h;
        const QString isbn = "9787111111115";
        QStringList page = {"<html><body>"};
        while (page.size() < 12) page << "<p>line</p>";
        page << "<div id=\"mainpic\"><a href=\"/pics/lpic/s2.png\"><img src=\"x\"></a></div></body></html>";
        h.site.pages["/isbn/" + isbn.toUtf8() + "/"] = {200, page.join("\n").toUtf8()};
        h.site.pages["/pics/lpic/s2.png"] = {200, picture(Qt::red), "image/png"};
        h.site.pages["/pics/mpic/s2.png"] = {200, picture(Qt::green), "image/png"};
        Entry e(h);
        e.type("Edit2", isbn);
        child<QToolButton>(e.w, "SpeedButton15")->click();
        QVERIFY(e.wait());
        QVERIFY(e.coverShown());
        QCOMPARE(e.ds.text("图片"), isbn + ".jpg");
        QVERIFY(e.ds.value("bookimage").toByteArray().startsWith("\xFF\xD8\xFF"));

        QDir().mkpath(h.home.file("bookpic/c"));
        const QByteArray blue = imageBytes("JPG", Qt::blue, {3, 3});
        const QByteArray green = imageBytes("JPG", Qt::green, {5, 5});
        for (const auto& [file, bytes] : {std::pair{"bookpic/c/1.jpg", blue}, std::pair{"bookpic/c/2.jpg", green},
                                          std::pair{"bookpic/9787000000001.jpg", green}}) {
            QFile f(h.home.file(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        lookup::setCurrentIsbn("9787000000001");
        child<QPushButton>(e.w, "Button2")->click();
        QCOMPARE(e.ds.value("bookimage").toByteArray(), green);
        QCOMPARE(e.ds.text("图片"), QString("9787000000001.jpg"));

        e.w.CoverCount = 3;
        for (const QByteArray& expected : {blue, green, green}) {
            child<QToolButton>(e.w, "SpeedButton9")->click();
            QCOMPARE(e.ds.value("bookimage").toByteArray(), expected);
        }
        QCOMPARE(e.w.CoverIndex, 2);
        QVERIFY(h.home.messages.shown.isEmpty());
    }

    // 澜瀚版 (Lhb = 1) on a stand-in of the reference catalogue: the first search without a
    // criterion does nothing; one criterion at a time, its box focused with its text selected;
    // exact and fuzzy searches with the typed text bound; no criterion repeats the last search;
    // Return in the grid copies the book (索书号 from the library's own class) and closes; the
    // window shows its last result when opened again.
    void referenceCatalogue() {
        LookupHome h;
        app::settings().valuesForTest().Lhb = 1;
        Connection& reference = dm->ADOConnection2;
        reference.openSqlite(h.home.file("masternew.db"));
        reference.exec(schemastore::createTableSql(schema::referenceTables().first(), reference.dialect()));
        reference.exec("insert into [masterdb] ([BarCode],[Title],[ISBN],[Author],[Price],[ClassCode],[Keywords],[Publisher],"
                       "[PubPlace],[Pubdate],[Page],[Abstract],[TitleFirst]) values "
                       "('T0001','红楼梦','9787020002207','曹雪芹',59.7,'I242.4','古典小说','人民文学出版社','北京','1996','1606','名著','HLM'),"
                       "('T0002','红楼梦诗词','9787101000002','蔡义江',20,'I207','诗词','中华书局','北京','2001','300','诗词解读','HLMSC'),"
                       "('T0003','O''Brien的书','9787000000003','O''Brien',10,'I712','小说','译林出版社','南京','2010','200','','OBDS')");
        Entry e(h);
        QVERIFY(child<QPushButton>(e.w, "Button4")->isVisible());
        auto search = [&](const char* box, const QString& text, bool fuzzy) {
            auto* f = windows::existing<TfrmFindLhbBook>();
            child<QCheckBox>(*f, "CheckBox5")->setChecked(fuzzy);
            child<QLineEdit>(*f, box)->setText(text);
            QTest::keyClick(child<QLineEdit>(*f, box), Qt::Key_Return);
            return h.home.messages.last();
        };
        int rowsShown = -1;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* f = qobject_cast<TfrmFindLhbBook*>(d);
            QCOMPARE(f->windowTitle(), QString("澜瀚版查询图书数据库"));
            auto* grid = child<QTableView>(*f, "DBGridEh1");
            child<QCheckBox>(*f, "CheckBox1")->setChecked(false);
            f->BitBtn1Click();
            QVERIFY(h.home.messages.shown.isEmpty());
            child<QLineEdit>(*f, "Edit3")->setText("红楼梦");
            child<QCheckBox>(*f, "CheckBox4")->setChecked(true);
            child<QCheckBox>(*f, "CheckBox3")->setChecked(true);
            QVERIFY(!child<QCheckBox>(*f, "CheckBox4")->isChecked());
            QCOMPARE(f->focusWidget(), child<QLineEdit>(*f, "Edit3"));
            QCOMPARE(child<QLineEdit>(*f, "Edit3")->selectedText(), QString("红楼梦"));
            QCOMPARE(search("Edit3", "红楼梦", false), QString("共找到 1 条图书！"));
            QCOMPARE(search("Edit3", "红楼梦", true), QString("共找到 2 条图书！"));
            QCOMPARE(search("Edit3", "O'Brien的书", false), QString("共找到 1 条图书！"));
            child<QCheckBox>(*f, "CheckBox3")->setChecked(false);
            h.home.messages.clear();
            f->BitBtn1Click();
            QCOMPARE(h.home.messages.texts(), QStringList({"共找到 1 条图书！"}));
            child<QCheckBox>(*f, "CheckBox2")->setChecked(true);
            QCOMPARE(search("Edit2", "HLM", true), QString("共找到 2 条图书！"));
            grid->setCurrentIndex(grid->model()->index(1, 0));
            QTest::keyClick(grid, Qt::Key_Return);
            QVERIFY(!f->isVisible());
        }));
        child<QPushButton>(e.w, "Button4")->click();
        const QString d = [&] {
            QStringList out;
            const QList<QPair<const char*, const char*>> expected = {
                {"书籍名称", "红楼梦诗词"}, {"标准ISBN", "T0002"}, {"作者信息", "蔡义江"}, {"出版社名", "中华书局"},
                {"出版地点", "北京"}, {"出版日期", "2001"}, {"内容简介", "诗词解读"}, {"书籍页码", "300"},
                {"拼音", "HLMSC"}, {"中图分类", "I207"}, {"分类名称", "诗词"}, {"索书号", "I207/1"}, {"种次号", "1"},
                {"书籍价格", ""}};
            for (const auto& [column, value] : expected)
                if (e.ds.text(column) != QString::fromUtf8(value)) out << QString::fromUtf8(column) + ": " + e.ds.text(column);
            return out.join('\n');
        }();
        QVERIFY2(d.isEmpty(), qPrintable(d));

        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            rowsShown = child<QTableView>(*d, "DBGridEh1")->model()->rowCount();
            child<QPushButton>(*d, "BitBtn2")->click();
        }));
        child<QToolButton>(e.w, "SpeedButton13")->click();
        QCOMPARE(rowsShown, 2);
    }
};

QTEST_MAIN(TestLookupWindows)
#include "test_lookupwindows.moc"
