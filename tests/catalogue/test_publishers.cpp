/*
 * Tests the publisher list Tfrmchubanshe and its edit dialog TfrmAddCbs, in main-window and picker
 * mode, plus the catalogue entries that open windows. Modal dialogs go to the windows::ModalRunner
 * in the registry; Runner installs one that hands the list to act and the edit dialog to edit, so
 * each test scripts its clicks inside those callbacks and answers confirmations from
 * home.messages.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "catalogue/CatalogueEntries.h"
#include "catalogue/windows/AddCbsDlg.h"
#include "catalogue/windows/bookTypeDlg.h"
#include "catalogue/windows/chubansheDlg.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Registry.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

void addPublisher(const QString& isbn, const QString& name, const QString& place) {
    db().exec("insert into [出版社] ([ISBN],[出版社名称],[出版地]) values (?,?,?)", {isbn, name, place});
}

int publishers() { return db().scalar("select count(*) from [出版社]").toInt(); }

// Opens the publisher list as the main window does, or as a picker, and runs `act` on it while
// it is shown; the edit dialog is answered by `edit`.
struct Runner {
    // Either callback may stay empty; a dialog whose callback is unset is left alone.
    std::function<void(Tfrmchubanshe*)> act;
    std::function<void(TfrmAddCbs*)> edit;
    std::shared_ptr<windows::ModalRunner> previous;
    Runner() {
        // The lambda captures this, so the Runner must stay where it was built while installed;
        // the runner it replaces is kept to be put back.
        previous = registry::set<windows::ModalRunner>(windows::modalRunner([this](QDialog* d) {
            if (auto* l = qobject_cast<Tfrmchubanshe*>(d); l && act) act(l);
            if (auto* e = qobject_cast<TfrmAddCbs*>(d); e && edit) edit(e);
        }));
    }
    // Also destroys windows a test got from windows::instance before building the Runner.
    ~Runner() {
        registry::set<windows::ModalRunner>(previous);
        windows::destroyAll();
    }
};

// As typed: the search boxes and the bound fields take it.
void type(QWidget& w, const char* box, const QString& text) {
    auto* e = child<QLineEdit>(w, box);
    e->setText(text);
    // setText alone does not emit textEdited, which Qt sends only for user edits, so it is emitted
    // by hand for code that reacts to typing.
    emit e->textEdited(text);
}

}  // namespace

class TestPublishers : public QObject {
    Q_OBJECT

private slots:
    // Registers the catalogue's entries once, before any test, so entries::open finds actChubanshe
    // and actBookType.
    void initTestCase() { catalogue::registerEntries(); }

    // Add: the two required fields in order, then the row is stored; a refused post keeps the
    // dialog open with the row pending; cancel leaves nothing.
    void addWithChecks() {
        TestHome home;
        home.createDm();
        // The SQLite trigger aborts any insert with ISBN 7-99, so the third save in the first
        // dialog fails at the database after both field checks have passed.
        db().exec("create trigger refuse before insert on [出版社] when new.[ISBN]='7-99' "
                  "begin select raise(abort, '不收此社'); end");
        Runner r;
        QStringList steps;
        r.act = [&](Tfrmchubanshe* l) {
            QVERIFY(!l->isPicking());
            QCOMPARE(l->focusWidget(), child(*l, "Edit1"));
            child<QPushButton>(*l, "Button2")->click();
            QCOMPARE(l->dataSet()->recordCount(), 1);  // the new row saved
            child<QPushButton>(*l, "Button2")->click();  // a second one, cancelled
            child<QPushButton>(*l, "Button6")->click();
        };
        int shown = 0;
        // The first dialog walks the checks and the refused insert; the second types an ISBN and
        // cancels, so one row is stored.
        r.edit = [&](TfrmAddCbs* e) {
            ++shown;
            auto save = [&] { child<QPushButton>(*e, "BitBtn1")->click(); };
            if (shown == 2) {
                type(*e, "DBEdit1", "7-5");
                child<QPushButton>(*e, "BitBtn2")->click();
                return;
            }
            save();
            QCOMPARE(home.messages.last(), QString("请输入ISBN！"));
            QCOMPARE(e->focusWidget(), child(*e, "DBEdit1"));
            type(*e, "DBEdit1", "7-99");
            save();
            QCOMPARE(home.messages.last(), QString("请输入出版社名称！"));
            QCOMPARE(e->focusWidget(), child(*e, "DBEdit2"));
            // The name holds an apostrophe, -- and 290 more characters, 300 in all, and is checked
            // below to be stored as typed.
            type(*e, "DBEdit2", QStringLiteral("O'Neil -- ") + QString(290, QChar(u'社')));
            type(*e, "DBEdit3", "北京");
            save();
            QCOMPARE(home.messages.shown.last().kind, msg::Kind::Error);
            QVERIFY(e->isVisible());
            type(*e, "DBEdit1", "7-5006");
            save();
            QVERIFY(!e->isVisible());
        };
        QVERIFY(entries::open("actChubanshe"));
        QCOMPARE(shown, 2);
        QCOMPARE(publishers(), 1);
        QCOMPARE(db().rows("select [ISBN],[出版社名称],[出版地] from [出版社]").first(),
                 (Row{"7-5006", QStringLiteral("O'Neil -- ") + QString(290, QChar(u'社')), "北京"}));
    }

    // Each box filters alone, literally; edit, delete, and the double-click of the two modes.
    void searchEditDeletePick() {
        TestHome home;
        home.createDm();
        addPublisher("7-5006", "作家出版社", "北京");
        addPublisher("7-04", "高等教育出版社", "北京");
        addPublisher("7-115006", "人民邮电出版社", "北京");
        addPublisher("7-02", "O'Reilly -- 中文", "台北");
        Tfrmchubanshe* l = windows::instance<Tfrmchubanshe>();
        Runner r;
        l->setPicking(false);
        l->show();
        DataSet* ds = l->dataSet();
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(ds->text("ISBN"), QString("7-02"));  // ordered by ISBN

        auto isbns = [&] {
            QStringList out;
            for (int i = 0; i < ds->recordCount(); ++i) out << ds->rowAt(i)[ds->fieldIndex("ISBN")].toString();
            return out;
        };
        // 5006 is found inside 7-115006 and 7-5006; the Edit2 searches below ignore the 5006 still
        // in Edit1, since 7-02 and 7-04 lack it.
        type(*l, "Edit1", "5006");
        QCOMPARE(isbns(), (QStringList{"7-115006", "7-5006"}));
        type(*l, "Edit2", "O'Reilly --");
        QCOMPARE(isbns(), QStringList{"7-02"});
        type(*l, "Edit2", "教育");
        QCOMPARE(isbns(), QStringList{"7-04"});
        QVERIFY(home.messages.shown.isEmpty());

        // Main-window mode: a double-click chooses nothing.
        emit child<ListGrid>(*l, "DBGridEh1")->doubleClicked(ds->recNo() >= 0 ? child<ListGrid>(*l, "DBGridEh1")->currentIndex() : QModelIndex());
        QVERIFY(l->isVisible());
        QVERIFY(!l->Ok);

        // Edit the current row.
        r.edit = [&](TfrmAddCbs* e) {
            // After the 教育 search only 7-04 is listed, so the edit dialog opens on it.
            QCOMPARE(child<QLineEdit>(*e, "DBEdit1")->text(), QString("7-04"));
            type(*e, "DBEdit3", "上海");
            child<QPushButton>(*e, "BitBtn1")->click();
        };
        child<QPushButton>(*l, "Button4")->click();
        QCOMPARE(asText(db().scalar("select [出版地] from [出版社] where [ISBN]='7-04'")), QString("上海"));

        // Delete: No keeps the row, Yes removes it; on an empty list nothing is asked.
        home.messages.answers << false;
        // The first click takes the queued false; the second, with none queued, removes 7-04 and
        // empties the list still filtered on 教育.
        child<QPushButton>(*l, "Button5")->click();
        QCOMPARE(home.messages.last(), QString("是否确定删除当前出版社？"));
        QCOMPARE(publishers(), 4);
        child<QPushButton>(*l, "Button5")->click();
        QCOMPARE(publishers(), 3);
        QCOMPARE(ds->recordCount(), 0);
        home.messages.clear();
        child<QPushButton>(*l, "Button5")->click();
        QVERIFY(home.messages.shown.isEmpty());

        // Shown again as a picker: boxes emptied, the whole list; a double-click chooses.
        l->hide();
        l->setPicking(true);
        l->Ok = true;
        l->show();
        QVERIFY(!l->Ok);
        QVERIFY(child<QLineEdit>(*l, "Edit1")->text().isEmpty());
        QVERIFY(child<QLineEdit>(*l, "Edit2")->text().isEmpty());
        // The three remaining rows in ISBN order are 7-02, 7-115006 and 7-5006, so row 2 is 作家出版社
        // of 北京.
        QCOMPARE(ds->recordCount(), 3);
        auto* grid = child<ListGrid>(*l, "DBGridEh1");
        grid->selectRow(2);
        emit grid->doubleClicked(grid->currentIndex());
        QVERIFY(l->Ok);
        QVERIFY(!l->isVisible());
        QCOMPARE(l->chosenName(), QString("作家出版社"));
        QCOMPARE(l->chosenPlace(), QString("北京"));
        l->show();
        child<QPushButton>(*l, "Button6")->click();
        QVERIFY(!l->Ok);
    }

    // The main window's entries open the catalogue's windows.
    void entriesOpenWindows() {
        TestHome home;
        home.createDm();
        QStringList opened;
        // Records each dialog's title and rejects it at once, so both entries return without any
        // clicks.
        std::shared_ptr<windows::ModalRunner> previous = registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            opened << d->windowTitle();
            d->reject();
        }));
        QVERIFY(entries::open("actBookType"));
        QVERIFY(entries::open("actChubanshe"));
        QCOMPARE(opened, (QStringList{"图书类型设置", "出版社设置"}));
        QVERIFY(!windows::existing<Tfrmchubanshe>()->isPicking());
        registry::set<windows::ModalRunner>(previous);
        windows::destroyAll();
    }
};

QTEST_MAIN(TestPublishers)
#include "test_publishers.moc"
