#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "../exchange/CatalogueFixture.h"
#include "../exchange/LookupFixture.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "exchange/sources/Fetcher.h"
#include "exchange/windows/selwebbookDlg.h"
#include "serials/windows/PeriodicalEntryLookups.h"
#include "serials/windows/addqikandlg.h"
#include "shell/Windows.h"
#include "support/FindChild.h"

using namespace catalogue_test;

namespace {

const QString kRecord = QStringLiteral("中华医学杂志;中华医学会;中华医学会杂志社;北京;月刊;28.00元;11-2137/R;16开;中文;2-31;R;医学;核心期刊");

// A program folder whose settings name the local book-data service and national-library
// catalogue, with its database, and the look-ups registered as at start-up.
struct LookupLibrary {
    TestHome home;
    SoapService service;
    CatalogueServer catalogue;
    registry::Scoped<periodicallookups::Handlers> handlers{std::make_shared<PeriodicalLookupHandlers>()};

    LookupLibrary() {
        periodicalServers(home, service.address(), catalogue.address());
        home.createDm();
        app::session().logIn(QStringLiteral("馆员甲"), Rights::all());
        lookup::resetManager();
    }
    ~LookupLibrary() { lookup::resetManager(); }
};

QString box(TfrmAddqikan* w, const char* name) { return child<QLineEdit>(*w, name)->text(); }

// Opens a new issue in the entry window and acts on it while it is open; the result picker
// chooses the item `pick` (-1: cancelled).
void withEntry(const std::function<void(TfrmAddqikan*)>& act, int pick = -1) {
    bool opened = false;
    registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
        if (auto* w = qobject_cast<TfrmAddqikan*>(d)) {
            opened = true;
            act(w);
            w->BitBtn2Click();
        } else if (auto* p = qobject_cast<TfrmSelWebBook*>(d)) {
            if (pick < 0) return p->SpeedButton1Click();
            p->select(pick);
            p->SpeedButton5Click();
        } else {
            d->reject();
        }
    }));
    TfrmAddqikan::openNew();
    registry::set<windows::ModalRunner>(nullptr);
    QVERIFY(opened);
}

// Types into a search box and starts the search; true once the search has ended.
bool search(TfrmAddqikan* w, const char* searchBox, const QString& text, bool mainServer = true) {
    child<QRadioButton>(*w, mainServer ? "RadioButton6" : "RadioButton3")->setChecked(true);
    child<QRadioButton>(*w, qstrcmp(searchBox, "Edit2") == 0 ? "RadioButton1" : "RadioButton2")->setChecked(true);
    child<QLineEdit>(*w, searchBox)->setText(text);
    child<QToolButton>(*w, "SpeedButton3")->click();
    PeriodicalEntryHost* host = PeriodicalEntryHost::find(*w);
    return host && QTest::qWaitFor([&] { return !host->search().isRunning(); }, 30000);
}

// The progress windows open.
int progressWindows() {
    int n = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmDaoChu*>(t)) ++n;
    return n;
}

}  // namespace

class TestPeriodicalLookups : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { windows::destroyAll(); }

    // 主服务器 by ISSN: the box gets its hyphen and that text is sent; the record reaches the
    // boxes (拼音 following the title), the ISSN box is cleared. By title: two records go
    // through the picker, the chosen one is written and the title box cleared; 标准ISSN stays.
    void serviceSearches() {
        LookupLibrary lib;
        lib.service.answer("getqk", kRecord);
        lib.service.answer("getqkname", kRecord + "^" + QString(kRecord).replace("中华医学杂志", "中华护理杂志") + "^");
        withEntry(
            [&](TfrmAddqikan* w) {
                QVERIFY(search(w, "Edit2", "10028439"));
                QCOMPARE(SoapService::argument(lib.service.requests.first()), QString("1002-8439"));
                QCOMPARE(box(w, "DBEdit2"), QString("中华医学杂志"));
                QCOMPARE(box(w, "DBEdit3"), QString("1002-8439"));
                QCOMPARE(box(w, "DBEdit5"), QString("28.00"));
                QCOMPARE(w->record()->text("拼音"), QString("ZHYXZZ"));
                QCOMPARE(box(w, "Edit2"), QString());
                QVERIFY(lib.home.messages.shown.isEmpty());

                w->record()->setValue("标准ISSN", "0000-0000");
                QVERIFY(search(w, "Edit1", "护理"));
                QCOMPARE(SoapService::operation(lib.service.requests.last()), QString("getqkname"));
                QCOMPARE(box(w, "DBEdit2"), QString("中华护理杂志"));
                QCOMPARE(box(w, "DBEdit3"), QString("0000-0000"));
                QCOMPARE(box(w, "Edit1"), QString());
                QCOMPARE(progressWindows(), 0);

                // A refused box searches nothing and keeps its text.
                QVERIFY(search(w, "Edit2", "12345"));
                QCOMPARE(lib.home.messages.last(), QString("请输入正确的ISSN号码！"));
                QCOMPARE(box(w, "Edit2"), QString("12345"));
                QCOMPARE(lib.service.requests.size(), 2);
            },
            1);
    }

    // 备服务器: the national library's catalogue through the page fetch; a record is written,
    // a search without a match informs and leaves the row as it was.
    void nationalLibrary() {
        LookupLibrary lib;
        lib.catalogue.searches["1002-8439"] = singleHitPage();
        lib.catalogue.records["000456/000001"] = tableRows(periodicalRows("Grey&#39;s 医学", "CNY25"));
        withEntry([&](TfrmAddqikan* w) {
            QVERIFY(search(w, "Edit2", "1002-8439", false));
            QCOMPARE(box(w, "DBEdit2"), QString("Grey's 医学"));
            QCOMPARE(box(w, "DBEdit5"), QString("25.00"));
            QCOMPARE(box(w, "Edit2"), QString());
            QVERIFY(lib.service.requests.isEmpty());

            QVERIFY(search(w, "Edit2", "1002-0000", false));
            QCOMPARE(lib.home.messages.shown.last().kind, msg::Kind::Information);
            QCOMPARE(lib.home.messages.last(), QString("未找到匹配记录！请尝试连接其他服务器！"));
            QCOMPARE(box(w, "DBEdit2"), QString("Grey's 医学"));
            QCOMPARE(box(w, "Edit2"), QString("1002-0000"));
            QCOMPARE(progressWindows(), 0);
        });
    }

    // Closing the window while the service has not answered ends the search: no progress
    // window stays, no reply reaches the closed window; the next window searches again.
    void closingDuringASearch() {
        LookupLibrary lib;
        withEntry([&](TfrmAddqikan* w) {
            child<QLineEdit>(*w, "Edit2")->setText("1002-8439");
            child<QToolButton>(*w, "SpeedButton3")->click();
            QVERIFY(PeriodicalEntryHost::find(*w)->search().isRunning());
            QCOMPARE(progressWindows(), 1);
        });
        QTest::qWait(50);
        QCOMPARE(progressWindows(), 0);
        lib.service.answer("getqk", kRecord);
        withEntry([&](TfrmAddqikan* w) {
            QVERIFY(search(w, "Edit2", "1002-8439"));
            QCOMPARE(box(w, "DBEdit2"), QString("中华医学杂志"));
        });
    }
};

QTEST_MAIN(TestPeriodicalLookups)
#include "test_periodicallookups.moc"
