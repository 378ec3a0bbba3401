#include <QCheckBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/App.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Schema.h"
#include "core/storage/CleanUpStore.h"
#include "core/storage/TextSearchStore.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/clearAllDlg.h"
#include "shell/windows/clearDlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"
#include "support/TickGaps.h"
#include "support/WhileOpen.h"

namespace {

const QStringList kTables = {"书籍资料", "书籍借阅清单", "书籍归还清单", "期刊资料", "期刊借阅清单", "期刊归还清单", "读者资料"};

// Acts on the progress panel of a typed statement while it runs (once the password was
// checked): one act at each of its paintings, in order (the bar runs, so it keeps painting),
// until none is left.
class PanelActs : public QObject {
public:
    explicit PanelActs(QList<std::function<void(QWidget*)>> acts) : acts_(std::move(acts)) { qApp->installEventFilter(this); }
    ~PanelActs() override { qApp->removeEventFilter(this); }
    bool done() const { return acts_.isEmpty(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (acting_ || acts_.isEmpty() || e->type() != QEvent::Paint) return false;
        auto* w = qobject_cast<QWidget*>(o);
        QWidget* panel = w && w->objectName() == "ProgressPanel" ? w : w && w->parentWidget() && w->parentWidget()->objectName() == "ProgressPanel" ? w->parentWidget() : nullptr;
        if (!panel || !panel->findChild<QLabel*>("Label1")->text().startsWith("正在执行SQL语句")) return false;
        acting_ = true;
        acts_.takeFirst()(panel);
        acting_ = false;
        return false;
    }

private:
    QList<std::function<void(QWidget*)>> acts_;
    bool acting_ = false;
};

// Ends what runs on `c` after a while, should nothing else end it (a test that fails must not
// hang the run).
class Watchdog {
public:
    explicit Watchdog(const Connection& c) : thread_([this, &c] {
        std::unique_lock lock(mutex_);
        if (!ended_.wait_for(lock, std::chrono::seconds(30), [this] { return over_; })) c.interrupt();
    }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool over_ = false;
    std::thread thread_;
};

}  // namespace


// 旧数据清理 and 高级操作.
class TestCleanUp : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    const Connection& c() { return app::session().connection(); }

    // The rows of each table of kTables.
    QList<int> counts() {
        QList<int> out;
        for (const auto& t : kTables) out << c().scalar(QString("select count(*) from [%1]").arg(t)).toInt();
        return out;
    }
    // "reader day" of the rows left in a return table.
    QStringList returnsLeft(const QString& table) {
        QStringList out;
        for (const auto& r : c().rows(QString("select 读者索引, 归还日期 from [%1] order by 序号").arg(table)))
            out << asText(r[0]) + " " + asText(r[1]).mid(5);
        return out;
    }
    // Books 1 and 2 with a loan each, a loan of a book that is gone, returns; an issue with a
    // loan and a loan of an issue that is gone; two readers.
    void library() {
        for (const char* no : {"B1", "B2"}) c().exec("insert into [书籍资料] ([书籍编号]) values (?)", {QString(no)});
        for (int book : {1, 2, 99}) c().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引]) values ('R1',?)", {book});
        c().exec("insert into [书籍归还清单] ([读者索引],[书籍索引]) values ('R1',1)");
        c().exec("insert into [期刊资料] ([期刊编号]) values ('Q1')");
        for (int issue : {1, 77}) c().exec("insert into [期刊借阅清单] ([读者索引],[期刊索引]) values ('R2',?)", {issue});
        c().exec("insert into [期刊归还清单] ([读者索引],[期刊索引]) values ('R2',1)");
        for (const char* no : {"R1", "R2"}) c().exec("insert into [读者资料] ([读者编号]) values (?)", {QString(no)});
    }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        app::session().logIn("admin", Rights::all());
    }
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
        delete home;
        home = nullptr;
    }

    // Return records from 03-02 to 03-31, both days included, of every reader or of one;
    // a question answered No keeps its table; "操作完成！" closes the window in every case.
    void oldReturns_data() {
        QTest::addColumn<bool>("books");
        QTest::addColumn<bool>("periodicals");
        QTest::addColumn<QString>("reader");  // null: the box unticked
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("booksLeft");
        QTest::addColumn<QStringList>("periodicalsLeft");
        const QStringList all = {"R1 03-01", "R1 03-02", "R2 03-15", "R1 03-31", "R2 04-01"};
        const QStringList outside = {"R1 03-01", "R2 04-01"};
        const QStringList done = {"操作完成！"};
        const QString askBooks = "是否确定清理书籍归还记录？", askPeriodicals = "是否确定清理期刊归还记录？";
        QTest::newRow("both, every reader") << true << true << QString() << QList<bool>{} << QStringList{askBooks, askPeriodicals, "操作完成！"}
                                            << outside << outside;
        QTest::newRow("books of one reader") << true << false << " R1 " << QList<bool>{} << QStringList{askBooks, "操作完成！"}
                                             << QStringList{"R1 03-01", "R2 03-15", "R2 04-01"} << all;
        QTest::newRow("books declined") << true << true << QString() << QList<bool>{false, true}
                                        << QStringList{askBooks, askPeriodicals, "操作完成！"} << all << outside;
        QTest::newRow("nothing ticked") << false << false << QString() << QList<bool>{} << done << all << all;
        QTest::newRow("reader missing") << true << true << "  " << QList<bool>{} << QStringList{"请输入要清理的读者编号！"} << all << all;
    }
    void oldReturns() {
        QFETCH(bool, books);
        QFETCH(bool, periodicals);
        QFETCH(QString, reader);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, booksLeft);
        QFETCH(QStringList, periodicalsLeft);
        for (const auto& [table, item] : {std::pair{"书籍归还清单", "书籍索引"}, {"期刊归还清单", "期刊索引"}})
            for (const auto& [who, day] : {std::pair{"R1", "03-01"}, {"R1", "03-02"}, {"R2", "03-15"}, {"R1", "03-31"}, {"R2", "04-01"}})
                c().exec(QString("insert into [%1] ([读者索引],[%2],[归还日期]) values (?,1,?)").arg(table, item),
                         {QString(who), QString("2026-") + day});
        home->messages.answers = answers;
        int result = -1;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* w = qobject_cast<TfrmClear*>(d);
            QVERIFY(!child<QLineEdit>(*w, "Edit1")->isEnabled());
            child<QDateEdit>(*w, "DateTimePicker1")->setDate(QDate(2026, 3, 2));
            child<QDateEdit>(*w, "DateTimePicker2")->setDate(QDate(2026, 3, 31));
            child<QCheckBox>(*w, "CheckBox1")->setChecked(books);
            child<QCheckBox>(*w, "CheckBox2")->setChecked(periodicals);
            if (!reader.isNull()) {
                child<QCheckBox>(*w, "CheckBox3")->click();
                QVERIFY(child<QLineEdit>(*w, "Edit1")->isEnabled());
                child<QLineEdit>(*w, "Edit1")->setText(reader);
            }
            child<QPushButton>(*w, "BitBtn1")->click();
            result = w->result();
            if (w->isVisible()) QCOMPARE(w->focusWidget(), child<QLineEdit>(*w, "Edit1"));
        }));
        windows::open<TfrmClear>();
        QCOMPARE(home->messages.texts(), messages);
        QCOMPARE(result, messages.last() == "操作完成！" ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(returnsLeft("书籍归还清单"), booksLeft);
        QCOMPARE(returnsLeft("期刊归还清单"), periodicalsLeft);
    }

    // Each delete button asks, empties its tables and says "删除成功！"; No changes nothing.
    void purges_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QList<int>>("left");  // rows of kTables afterwards
        QTest::newRow("books") << 1 << "是否确定删除所有图书数据和图书借阅记录？请谨慎操作，确定删除请点【是】，取消点【否】？"
                               << QList<int>{0, 0, 0, 1, 2, 1, 2};
        QTest::newRow("periodicals") << 2 << "是否确定删除所有期刊数据和期刊借阅记录？请谨慎操作，确定删除请点【是】，取消点【否】？"
                                     << QList<int>{2, 3, 1, 0, 0, 0, 2};
        QTest::newRow("readers") << 3 << "是否确定删除所有读者资料和读者借阅记录？请谨慎操作，确定删除请点【是】，取消点【否】？"
                                 << QList<int>{2, 0, 0, 1, 0, 0, 0};
        QTest::newRow("book loans") << 4 << "是否确定删除所有图书借阅记录？请谨慎操作，确定删除请点【是】，取消点【否】？"
                                    << QList<int>{2, 0, 0, 1, 2, 1, 2};
        QTest::newRow("periodical loans") << 5 << "是否确定删除所有期刊借阅记录？请谨慎操作，确定删除请点【是】，取消点【否】？"
                                          << QList<int>{2, 3, 1, 1, 0, 0, 2};
        QTest::newRow("orphan book loans") << 6 << "是否确定删除所有异常图书借阅记录？请谨慎操作，确定删除请点【是】，取消点【否】？"
                                           << QList<int>{2, 2, 1, 1, 2, 1, 2};
        QTest::newRow("orphan periodical loans") << 7 << "是否确定删除所有异常期刊借阅记录？请谨慎操作，确定删除请点【是】，取消点【否】？"
                                                 << QList<int>{2, 3, 1, 1, 1, 1, 2};
    }
    void purges() {
        QFETCH(int, button);
        QFETCH(QString, question);
        QFETCH(QList<int>, left);
        library();
        const QList<int> before = counts();
        whileOpen<TfrmClearAll>([&](TfrmClearAll* w) {
            QPushButton* b = child<QPushButton>(*w, QString("BitBtn%1").arg(button));
            home->messages.answers = {false};
            b->click();
            QCOMPARE(home->messages.texts(), QStringList{question});
            QCOMPARE(counts(), before);
            home->messages.clear();
            b->click();
            QCOMPARE(home->messages.texts(), (QStringList{question, "删除成功！"}));
        });
        QCOMPARE(counts(), left);
    }

    // A delete that fails half-way leaves every table as it was and says why.
    void failedPurgeChangesNothing() {
        library();
        c().exec("create trigger keep before delete on [书籍归还清单] begin select raise(abort, '归还记录不能删除'); end");
        const QList<int> before = counts();
        whileOpen<TfrmClearAll>([&](TfrmClearAll* w) { child<QPushButton>(*w, "BitBtn1")->click(); });
        QCOMPARE(counts(), before);
        QCOMPARE(home->messages.shown.last().kind, msg::Kind::Error);
        QVERIFY(home->messages.last().contains("归还记录不能删除"));
    }

    // Book numbers compare as text: 1 to 3 takes 10, 199 and 2999 too; their loans stay. The
    // range boxes take no more than a book number can be (the widest numbering rule).
    void rangeDelete() {
        for (const char* no : {"1", "2", "3", "10", "199", "2999", "4"})
            c().exec("insert into [书籍资料] ([书籍编号]) values (?)", {QString(no)});
        c().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引]) values ('R1',4)");
        whileOpen<TfrmClearAll>([&](TfrmClearAll* w) {
            for (const char* name : {"Edit1", "Edit2"}) {
                auto* box = child<QLineEdit>(*w, name);
                QTest::keyClicks(box, QString(60, QChar('9')));
                QCOMPARE(box->text(), QString(50, QChar('9')));
                box->clear();
            }
            child<QLineEdit>(*w, "Edit1")->setText(" 1 ");
            child<QPushButton>(*w, "BitBtn9")->click();
            QCOMPARE(home->messages.texts(), QStringList{"请输入书籍编号范围！"});
            QCOMPARE(w->focusWidget(), child<QLineEdit>(*w, "Edit2"));
            home->messages.clear();
            child<QLineEdit>(*w, "Edit2")->setText("3");
            child<QPushButton>(*w, "BitBtn9")->click();
        });
        QCOMPARE(home->messages.texts(),
                 (QStringList{"是否确定删除编号范围从【 1 】到【3】之间的图书资料？删除之后不能恢复，请谨慎操作！", "删除成功！"}));
        QCOMPARE(c().rows("select 书籍编号 from [书籍资料]"), (QVector<Row>{{"4"}}));
        QCOMPARE(c().scalar("select count(*) from [书籍借阅清单]").toInt(), 1);
    }

    // 执行SQL: the right 系统设置 and the password typed again, one statement only.
    void typedStatement_data() {
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("password");  // null: the password box is cancelled
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("libraryName");
        const QString ask = "是否确定执行SQL语句操作？请谨慎操作，确定请点【是】，取消点【否】？";
        const QString update = "update [系统信息] set [图书馆名称]='新馆'";
        QTest::newRow("runs") << true << " 52716 " << update << QStringList{ask, "操作成功！"} << "新馆";
        QTest::newRow("no right") << false << "52716" << update << QStringList{"执行SQL语句需要【系统设置】权限！"} << "图书馆";
        QTest::newRow("wrong password") << true << "12345" << update << QStringList{ask, "密码输入错误！"} << "图书馆";
        QTest::newRow("cancelled") << true << QString() << update << QStringList{ask} << "图书馆";
        QTest::newRow("two statements") << true << "52716" << update + "; delete from [书籍资料]"
                                        << QStringList{ask, "语句错误！\n只能执行一条SQL语句。"} << "图书馆";
        // What is wrong, in Chinese, the database's own words after it.
        QTest::newRow("bad statement") << true << "52716" << "update [无此表] set a=1"
                                       << QStringList{ask, "语句错误！\n没有数据表【无此表】。（no such table: 无此表）"} << "图书馆";
    }
    void typedStatement() {
        QFETCH(bool, right);
        QFETCH(QString, password);
        QFETCH(QString, sql);
        QFETCH(QStringList, messages);
        QFETCH(QString, libraryName);
        Rights rights;
        if (right) rights.grant("系统设置");
        rights.grant("书籍管理");
        app::session().logIn("admin", rights);
        whileOpen<TfrmClearAll>([&](TfrmClearAll* w) {
            child<QPlainTextEdit>(*w, "memo1")->setPlainText(sql);
            registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
                auto* box = qobject_cast<QInputDialog*>(d);
                QCOMPARE(box->textEchoMode(), QLineEdit::Password);
                if (password.isNull()) return box->reject();
                box->setTextValue(password);
                box->accept();
            }));
            child<QPushButton>(*w, "BitBtn8")->click();
        });
        const QStringList shown = home->messages.texts();
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < shown.size(); ++i) QVERIFY2(shown[i].startsWith(messages[i]), qPrintable(shown[i]));
        if (messages.last().startsWith("语句错误！")) QCOMPARE(home->messages.shown.last().caption, QString("提示"));
        QCOMPARE(c().scalar("select 图书馆名称 from [系统信息]").toString(), libraryName);
    }

    // 执行SQL runs the typed statement in a transaction of its own on a connection of its own:
    // a statement that would change the connection itself is refused before it runs (the
    // program's saves, its settings and its temporary objects stay as they were), and one that
    // fails half-way leaves nothing written. A REPLACE of a marked item keeps its mark, as an
    // UPDATE does. After each, the session's connection still has recursive triggers, its
    // temporary table and saves.
    void typedStatementKeepsTheConnection_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");  // the last message shown, or how it begins
        QTest::addColumn<QString>("check");    // a read afterwards ...
        QTest::addColumn<QString>("value");    // ... and its value
        const QString refused = "语句错误！\n" + cleanupstore::connectionStatementRefused();
        const QString numbers = "select group_concat([书籍编号]) from [书籍资料]";
        for (const char* sql : {"begin", "COMMIT", "rollback", "end transaction", "savepoint a", "release a",
                                "pragma recursive_triggers=off", "/* 先 */ PRAGMA foreign_keys=ON",
                                "explain pragma recursive_triggers=0", "attach 'other.db' as other", "detach other", "vacuum",
                                "create temp table t (a)", "create table temp.t (a)", "create temporary view v as select 1",
                                "drop trigger temp.[ft_书籍资料_now]", "drop trigger [ft_期刊资料_now]",
                                "create temp trigger t after insert on [书籍资料] begin select 1; end"})
            QTest::newRow(sql) << sql << refused << numbers << "B1,B2,B3";
        QTest::newRow("fails at its second row") << "update or fail [书籍资料] set [书籍编号]='B9' where [ID] in (1,2,3)"
                                                 << "语句错误！\n【书籍资料.书籍编号】的值与已有的记录重复。（UNIQUE constraint failed: 书籍资料.书籍编号）"
                                                 << numbers << "B1,B2,B3";
        QTest::newRow("a read of the temporary schema") << "select count(*) from temp.[sqlite_master]" << "操作成功！"
                                                        << "select count(*) from [临时]" << "1";
        QTest::newRow("a pragma read as a table") << "select count(*) from pragma_table_info('书籍资料')" << "操作成功！" << numbers
                                                  << "B1,B2,B3";
        QTest::newRow("a search of the substring index") << "select count(*) from [ft_书籍资料] where [ft_书籍资料] match '\"书名\"'"
                                                         << "操作成功！" << numbers << "B1,B2,B3";
        QTest::newRow("replace keeps a book's mark") << "replace into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (1,'B1','新书名')"
                                                     << "操作成功！"
                                                     << "select group_concat([ID]) || ' ' || (select [书籍数] from [书籍统计]) from [书籍选中]"
                                                     << "1 3";
        QTest::newRow("replace keeps an issue's mark") << "insert or replace into [期刊资料] ([ID],[期刊编号]) values (1,'Q1')"
                                                       << "操作成功！" << "select group_concat([ID]) from [期刊选中]" << "1";
        QTest::newRow("replace by number keeps the mark") << "replace into [书籍资料] ([书籍编号]) values ('B1')" << "操作成功！"
                                                          << "select group_concat([ID]) from [书籍选中]" << "4";
    }
    void typedStatementKeepsTheConnection() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(QString, check);
        QFETCH(QString, value);
        for (const char* no : {"B1", "B2", "B3"}) c().exec("insert into [书籍资料] ([书籍编号]) values (?)", {QString(no)});
        c().exec("insert into [期刊资料] ([期刊编号]) values ('Q1')");
        c().exec("insert into [书籍选中] ([ID]) values (1)");
        c().exec("insert into [期刊选中] ([ID]) values (1)");
        // A temporary table of the session's connection, as the lists keep their keys in.
        c().exec("create temp table [临时] (a)");
        c().exec("insert into [临时] values (1)");
        whileOpen<TfrmClearAll>([&](TfrmClearAll* w) {
            child<QPlainTextEdit>(*w, "memo1")->setPlainText(sql);
            registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
                qobject_cast<QInputDialog*>(d)->setTextValue("52716");
                d->accept();
            }));
            child<QPushButton>(*w, "BitBtn8")->click();
        });
        QVERIFY2(home->messages.last().startsWith(message), qPrintable(home->messages.last()));
        QCOMPARE(asText(c().scalar(check)), value);
        QCOMPARE(c().transactionDepth(), 0);
        QCOMPARE(c().scalar("pragma recursive_triggers").toInt(), 1);
        QCOMPARE(c().scalar("pragma foreign_keys").toInt(), 0);
        QCOMPARE(c().scalar("select count(*) from pragma_database_list where name not in ('main','temp')").toInt(), 0);
        Transaction t(c());
        c().exec("update [系统信息] set [图书馆名称]='新馆'");
        t.commit();
        QCOMPARE(c().scalar("select [图书馆名称] from [系统信息]").toString(), QString("新馆"));
    }

    // Runs `sql` through 执行SQL with the password typed; the messages shown after the question.
    QStringList typed(const QString& sql, const QList<std::function<void(QWidget*)>>& acts = {}, qint64* longestGap = nullptr) {
        home->messages.clear();
        whileOpen<TfrmClearAll>([&](TfrmClearAll* w) {
            child<QPlainTextEdit>(*w, "memo1")->setPlainText(sql);
            registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
                qobject_cast<QInputDialog*>(d)->setTextValue("52716");
                d->accept();
            }));
            TickGaps gaps;
            // The gaps are counted from the panel's first showing on.
            QList<std::function<void(QWidget*)>> all = acts;
            if (!all.isEmpty()) all[0] = [&gaps, first = all[0]](QWidget* panel) {
                first(panel);
                gaps.restart();
            };
            PanelActs panel(all);
            const Watchdog watchdog(c());
            child<QPushButton>(*w, "BitBtn8")->click();
            if (longestGap) *longestGap = gaps.longest();
            QVERIFY2(panel.done(), "the progress panel showed while the statement ran");
        });
        return home->messages.texts().mid(1);
    }

    // The statement as the engine reads it: a trigger's body with its ";", a comment after the
    // last ";" and empty statements are one statement; a second one is refused, nothing is
    // run. The common refusals of the database are said in Chinese, its words after them.
    void typedStatementAsTheEngineReadsIt_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("triggers");  // triggers of 读者资料 afterwards
        const QString fails = "语句错误！\n";
        QTest::newRow("a trigger") << "create trigger [读者_备注] after insert on [读者资料] begin "
                                      "update [读者资料] set [备注信息]='新' where [读者编号]=new.[读者编号]; end" << "操作成功！" << 1;
        QTest::newRow("a comment after ;") << "select 1; -- done\n" << "操作成功！" << 0;
        QTest::newRow("empty statements") << ";; select 1;;" << "操作成功！" << 0;
        QTest::newRow("two") << "create trigger [读者_备注] after insert on [读者资料] begin select 1; end; select 1" << fails + "只能执行一条SQL语句。" << 0;
        QTest::newRow("nothing") << " ; /* 无 */" << fails + "没有要执行的SQL语句。" << 0;
        QTest::newRow("syntax") << "selec 1" << fails + "“selec”附近有语法错误。（near \"selec\": syntax error）" << 0;
        QTest::newRow("no column") << "update [书籍资料] set [无此列]=1" << fails + "没有字段【无此列】。（no such column: 无此列）" << 0;
        QTest::newRow("not null") << "insert into [书籍资料] ([书籍名称]) values ('书')"
                                  << fails + "【书籍资料.书籍编号】不能为空。（NOT NULL constraint failed: 书籍资料.书籍编号）" << 0;
        QTest::newRow("no column named") << "insert into [书籍资料] ([无此列]) values (1)"
                                         << fails + "数据表【书籍资料】没有字段【无此列】。（table 书籍资料 has no column named 无此列）" << 0;
        QTest::newRow("an extension") << "select load_extension('x')"
                                      << fails + "执行SQL不能加载扩展程序，也不能运行数据库不允许的其他操作。（not authorized）" << 0;
    }
    void typedStatementAsTheEngineReadsIt() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(int, triggers);
        QCOMPARE(typed(sql), QStringList{message});
        QCOMPARE(c().scalar("select count(*) from sqlite_master where type='trigger' and tbl_name='读者资料' and name not like '%选中%'").toInt(), triggers);
    }

    // The program's derived data is written by the program alone: a typed write of an index,
    // its own tables, its queue, copy or seal, or of the kept figures is refused before it runs
    // (so is a trigger that would write them), and the searches and the figures stay right.
    void typedStatementLeavesDerivedData_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::newRow("index update") << "update [ft_书籍资料] set [书籍名称]='水浒传外传' where rowid=1" << "ft_书籍资料";
        QTest::newRow("index delete-all") << "insert into [ft_书籍资料] ([ft_书籍资料]) values ('delete-all')" << "ft_书籍资料";
        QTest::newRow("index row deleted") << "delete from [ft_书籍资料] where rowid=2" << "ft_书籍资料";
        QTest::newRow("index row added") << "insert into [ft_书籍资料] (rowid,[书籍名称]) values (9,'红楼')" << "ft_书籍资料";
        QTest::newRow("index's own table") << "delete from [ft_书籍资料_data]" << "ft_书籍资料_data";
        QTest::newRow("queue") << "insert into [ft_书籍资料_待索引] ([ID]) values (1)" << "ft_书籍资料_待索引";
        QTest::newRow("copy") << "update [ft_书籍资料_原文] set [书籍名称]='水浒传外传'" << "ft_书籍资料_原文";
        QTest::newRow("seal dropped") << "drop table [ft_书籍资料_校验]" << "ft_书籍资料_校验";
        QTest::newRow("figures") << "update [书籍统计] set [书籍数]=0" << "书籍统计";
        QTest::newRow("titles altered") << "alter table [书籍种类] add column [备注] text" << "书籍种类";
        QTest::newRow("noting trigger dropped") << "drop trigger [ft_书籍资料_qi]" << "ft_书籍资料_qi";
        QTest::newRow("a trigger that would write them")
            << "create trigger [清空统计] after insert on [读者资料] begin delete from [书籍种类]; end" << "书籍种类";
        QTest::newRow("a trigger on the row id by another name")
            << "create trigger [清空统计] after update of oid on [书籍资料] begin update [书籍统计] set [书籍数]=0; end" << "书籍统计";
        QTest::newRow("a unique index on the queue") << "create unique index [自建u2] on [ft_书籍资料_待索引]([程序])" << "ft_书籍资料_待索引";
        QTest::newRow("an index of the copy") << "create index [自建c] on [ft_书籍资料_原文]([书籍名称])" << "ft_书籍资料_原文";
        QTest::newRow("the titles' index dropped") << "drop index [ix_书籍种类]" << "书籍种类";
        QTest::newRow("a table under a part's name") << "create table [ft_书籍资料_ai] (x)" << "ft_书籍资料_ai";
        QTest::newRow("a view under a part's name") << "create view [ft_期刊资料_qb] as select 1" << "ft_期刊资料_qb";
    }
    void typedStatementLeavesDerivedData() {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        {
            Transaction tx(c());
            for (const char* title : {"红楼梦", "水浒传"}) c().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values (?,?)", {QString(title), QString(title)});
            tx.commit();
        }
        QCOMPARE(typed(sql), QStringList{"语句错误！\n" + cleanupstore::derivedDataRefused(table)});
        // The index agrees with the books, and the figures count them.
        c().exec("insert into [ft_书籍资料] ([ft_书籍资料]) values ('integrity-check')");
        QCOMPARE(c().scalar("select count(*) from [ft_书籍资料] where [ft_书籍资料] match '\"红楼\" OR \"水浒\"'").toInt(), 2);
        QCOMPARE(c().scalar("select [书籍数] from [书籍统计]").toInt(), 2);
        QCOMPARE(c().scalar("select count(*) from sqlite_master where name in ('清空统计','ft_书籍资料_qi','ft_书籍资料_校验')").toInt(), 2);
        // A write of the books themselves goes on, and the index follows it.
        QCOMPARE(typed("update [书籍资料] set [书籍名称]='水浒传外传' where [书籍编号]='红楼梦'"), QStringList{"操作成功！"});
        QCOMPARE(c().scalar("select count(*) from [ft_书籍资料] where [ft_书籍资料] match '\"红楼\"'").toInt(), 0);
        QCOMPARE(c().scalar("select [书籍数] from [书籍统计]").toInt(), 2);
    }

    // A statement that defines the schema is refused when it would leave a trigger that cannot
    // run (a table or column it names missing, or dropped now): every later save of its table
    // would fail, or, once the missing part is made, write the derived data. Whatever the
    // operator does next, the program's saves go on and the index and figures stay right.
    void typedStatementLeavesTriggersThatRun_data() {
        QTest::addColumn<QStringList>("sqls");  // typed in turn, the last one refused
        QTest::addColumn<QString>("table");     // whose triggers it would break ...
        QTest::addColumn<QString>("words");     // ... as the database says why
        QTest::addColumn<QString>("then");      // typed afterwards, and done
        const QString ghost = "insert into [ft_书籍资料](rowid,[书籍名称]) values(new.[ID],'幽灵书名');";
        QTest::newRow("a table still missing")
            << QStringList{"create trigger [自建g] after insert on [书籍资料] begin insert into [自建无] values(1); " + ghost + " end"}
            << "书籍资料" << "no such table: main.自建无" << "create table [自建无](x)";
        QTest::newRow("a column still missing")
            << QStringList{"create table [自建表](a)",
                           "create trigger [自建g] after insert on [书籍资料] begin insert into [自建表]([无列]) values(1); "
                           "delete from [ft_书籍资料_idx]; end"}
            << "书籍资料" << "table 自建表 has no column named 无列" << "alter table [自建表] add column [无列]";
        QTest::newRow("the figures behind a missing table")
            << QStringList{"create trigger [自建g] after update on [书籍资料] begin insert into [自建无] values(1); "
                           "update [书籍统计] set [书籍数]=0; end"}
            << "书籍资料" << "no such table: main.自建无" << "create table [自建无](x)";
        QTest::newRow("a table a trigger writes dropped")
            << QStringList{"create table [自建日志](a)", "create trigger [自建记] after insert on [书籍资料] begin insert into [自建日志] values(new.[ID]); end",
                           "drop table [自建日志]"}
            << "书籍资料" << "no such table: main.自建日志" << "select 1";
    }
    void typedStatementLeavesTriggersThatRun() {
        QFETCH(QStringList, sqls);
        QFETCH(QString, table);
        QFETCH(QString, words);
        QFETCH(QString, then);
        for (qsizetype i = 0; i + 1 < sqls.size(); ++i) QCOMPARE(typed(sqls[i]), QStringList{"操作成功！"});
        QCOMPARE(typed(sqls.last()), QStringList{"语句错误！\n" + cleanupstore::triggersBrokenRefused(table, words)});
        QCOMPARE(typed(then), QStringList{"操作成功！"});
        for (const char* title : {"新书甲", "新书乙"}) {
            Transaction tx(c());
            c().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values (?,?)", {QString(title), QString(title)});
            c().exec("update [书籍资料] set [书籍名称]=[书籍名称]||'集' where [书籍编号]=?", {QString(title)});
            tx.commit();
        }
        c().exec("insert into [ft_书籍资料] ([ft_书籍资料]) values ('integrity-check')");
        const auto found = [this](const char* part) {
            return c().scalar(QString("select count(*) from [ft_书籍资料] where [ft_书籍资料] match '\"%1\"'").arg(part)).toInt();
        };
        QCOMPARE(found("幽灵"), 0);
        QCOMPARE(found("新书"), 2);
        QCOMPARE(c().scalar("select [书籍数] from [书籍统计]").toInt(), 2);
    }

    // The substring indexes follow a row a typed statement moves to another key, whatever name
    // of the row id it gives (a SET list naming none of the indexed columns), also after the
    // file is opened again.
    void typedRowMovesKeepTheIndexes_data() {
        QTest::addColumn<QStringList>("sqls");
        for (const char* rowid : {"rowid", "_rowid_", "oid", "[OID]"})
            QTest::newRow(rowid) << QStringList{"delete from [书籍资料] where [ID]=3", QString("update [书籍资料] set %1=3 where [ID]=5").arg(rowid)};
        QTest::newRow("two books swapped") << QStringList{"update [书籍资料] set rowid=-1 where [ID]=1", "update [书籍资料] set rowid=1 where [ID]=2",
                                                          "update [书籍资料] set rowid=2 where [ID]=-1"};
        QTest::newRow("every book moved") << QStringList{"update [书籍资料] set _rowid_=_rowid_+100"};
        QTest::newRow("an issue") << QStringList{"delete from [期刊资料] where [ID]=3", "update [期刊资料] set oid=3 where [ID]=5"};
    }
    void typedRowMovesKeepTheIndexes() {
        QFETCH(QStringList, sqls);
        {
            Transaction tx(c());
            for (int i = 1; i <= 6; ++i) {
                c().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[拼音]) values (?,?,?)",
                         {QString("X%1").arg(i, 7, 10, QChar('0')), QString("红楼梦第%1卷").arg(i), QString("HLM%1").arg(i)});
                c().exec("insert into [期刊资料] ([期刊编号],[期刊名称]) values (?,?)", {QString("Q%1").arg(i), QString("读者第%1期").arg(i)});
            }
            tx.commit();
        }
        for (const QString& sql : sqls) QCOMPARE(typed(sql), QStringList{"操作成功！"});
        // Each index holds the table's rows, each under its key with its text, and FTS5 finds
        // that text: its searches are the plain test's.
        const auto indexesFollow = [this](const QString& when) {
            for (const char* table : {"书籍资料", "期刊资料"}) {
                const schema::Table& t = *schema::findTable(table);
                textsearchstore::catchUp(c(), t);
                for (const schema::TextSearch& ts : t.textSearches) {
                    const QString what = when + ": " + ts.name;
                    const QString ft = Dialect::ident(ts.name), copy = Dialect::ident(ts.name + "_原文"), col = Dialect::ident(ts.columns.first());
                    try {
                        c().exec(QString("insert into %1(%1) values ('integrity-check')").arg(ft));
                    } catch (const DbError& e) {
                        QFAIL(qPrintable(what + ": " + e.driverText()));
                    }
                    const QString rows = QString("select [ID],%1 from %2");
                    const QString differ = QString("select count(*) from (%1 except %2)");
                    QVERIFY2(c().scalar(differ.arg(rows.arg(col, Dialect::ident(t.name)), rows.arg(col, copy))).toInt() == 0, qPrintable(what));
                    QVERIFY2(c().scalar(differ.arg(rows.arg(col, copy), rows.arg(col, Dialect::ident(t.name)))).toInt() == 0, qPrintable(what));
                }
            }
        };
        indexesFollow("at once");
        home->destroyDm();
        home->createDm();
        indexesFollow("after a new start");
    }

    // The password typed again is checked off the window's thread: a stored hash of many rounds
    // keeps the window turning while it is worked out, and a wrong password is told.
    void passwordCheckKeepsTheWindowTurning() {
        const QString zeros16 = QByteArray(16, '\0').toBase64(), zeros32 = QByteArray(32, '\0').toBase64();
        c().exec("update [管理员] set [密码]=? where [用户名]='admin'", {"pbkdf2-sha256$10000000$" + zeros16 + "$" + zeros32});
        qint64 longest = 0;
        QCOMPARE(typed("update [系统信息] set [图书馆名称]='新馆'", {}, &longest), QStringList{"密码输入错误！"});
        QVERIFY2(longest < TickGaps::kLongestMs, qPrintable(QString::number(longest)));
        QCOMPARE(c().scalar("select [图书馆名称] from [系统信息]").toString(), QString("图书馆"));
    }

    // A long typed statement runs behind the progress panel while the window keeps turning: one
    // Escape (in the memo) asks once and 否 lets it go on, a click on the panel asks once more
    // and 是 ends it; nothing is written and no success is told. A reading takes no write lock:
    // another workstation saves meanwhile.
    void typedStatementStops_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("othersSave");
        const QString endless = "(with recursive c(x) as (select 1 union all select x+1 from c where x<4000000000) select count(*) from c)";
        QTest::newRow("reads") << "select " + endless << true;
        QTest::newRow("writes") << "update [系统信息] set [图书馆名称]=" + endless << false;
    }
    void typedStatementStops() {
        QFETCH(QString, sql);
        QFETCH(bool, othersSave);
        const QString stop = "是否停止执行SQL语句？停止后不会写入任何数据。";
        bool saved = false;
        const auto otherDesk = [&](QWidget*) {
            Connection other("other-desk");
            other.openSqlite(c().sharedFile());
            // Beside a reading statement the other desk waits for a write lock as the program's
            // saves do (a helper of the file may hold it for a moment); beside a writing one it
            // asks once, since the statement holds the lock until it is stopped.
            std::optional<NoWait> noWait;
            if (!othersSave) noWait.emplace(other);
            try {
                Transaction t(other);
                other.exec("update [系统信息] set [图书馆名称]=[图书馆名称]");
                t.commit();
                saved = true;
            } catch (const DbError&) {
                // Held by the statement (a writing one holds the write lock).
            }
        };
        home->messages.answers = {true, false, true};  // the question to run it, then 否, then 是
        qint64 longest = 0;
        const QStringList shown = typed(sql,
                                        {otherDesk,
                                         [](QWidget* panel) { QTest::keyClick(panel->window()->findChild<QPlainTextEdit*>("memo1"), Qt::Key_Escape); },
                                         [](QWidget* panel) { QTest::mouseClick(panel, Qt::LeftButton); }},
                                        &longest);
        QCOMPARE(shown, (QStringList{stop, stop}));
        if (othersSave) QVERIFY(saved);
        QVERIFY2(longest < TickGaps::kLongestMs, qPrintable(QString::number(longest)));
        QCOMPARE(c().scalar("select 图书馆名称 from [系统信息]").toString(), QString("图书馆"));
        QCOMPARE(c().scalar("select count(*) from [读者资料]").toInt(), 0);
    }

    void singleStatement_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("single");
        QTest::newRow("plain") << "delete from [书籍资料]" << true;
        QTest::newRow("ended") << "delete from [书籍资料]; -- done\n" << true;
        QTest::newRow("two") << "delete from a; delete from b" << false;
        QTest::newRow("quoted ;") << "update t set a='x;y', b=\"c;d\", [e;f]=1" << true;
        QTest::newRow("doubled quote") << "update t set a='it''s; fine'" << true;
        QTest::newRow("after doubled quote") << "update t set a='it''s'; drop table t" << false;
        QTest::newRow("comment ;") << "select 1 /* a; b */ -- c; d" << true;
        QTest::newRow("open quote") << "select 'abc" << false;
        QTest::newRow("empty") << " ;  -- nothing" << false;
    }
    void singleStatement() {
        QFETCH(QString, sql);
        QFETCH(bool, single);
        QCOMPARE(cleanupstore::isSingleStatement(sql), single);
    }
};

QTEST_MAIN(TestCleanUp)
#include "test_cleanup.moc"
