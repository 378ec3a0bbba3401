/*
 * Tests the periodical lookup with a fake entry window and local servers: the ISSN and title box
 * checks, the main server's service and the backup server's catalogue pages. FakePeriodicalEntry
 * is the lookup's host. It holds one new row, records every picker, progress call and ending, and
 * answers the picker from a queue. PeriodicalHome builds the servers, the data module, the entry
 * and then the lookup, and tears them down in reverse order. It clears the lookup manager around
 * both. Each search counts as over once a new ending has been recorded.
 */
#include <QSignalSpy>
#include <QTest>

#include "CatalogueFixture.h"
#include "LookupFixture.h"
#include "exchange/sources/PeriodicalLookup.h"
#include "exchange/rules/PeriodicalRules.h"

using namespace catalogue_test;
using lookup::PeriodicalEnding;

namespace {

// The periodical entry window without its screen: a new row of 期刊资料.
class FakePeriodicalEntry : public lookup::PeriodicalHost {
public:
    DataSet ds;
    QString issnBox;
    QList<int> recordChoices;
    QList<lookup::Records> pickerShown;
    int progressOpened = 0, progressClosed = 0;
    QStringList progressTexts;
    QList<PeriodicalEnding> endings;

    // Opens 期刊资料 with [ID]=-1 and appends a fresh row whose 期刊名称 is 旧名, so a test can tell whether
    // a lookup wrote to it.
    FakePeriodicalEntry() : ds(&dm->ADOConnection1) {
        ds.openTable(QStringLiteral("期刊资料"), QStringLiteral("[ID]=?"), {-1});
        ds.append();
        ds.setValue(QStringLiteral("期刊名称"), QStringLiteral("旧名"));
    }
    DataSet& row() override { return ds; }
    void setIssnBox(const QString& text) override { issnBox = text; }
    // Every record list shown is kept. Answers come from recordChoices in order, and 0 once it is
    // empty, so {1} picks the second of two records.
    int chooseRecord(const lookup::Records& records) override {
        pickerShown << records;
        return recordChoices.isEmpty() ? 0 : recordChoices.takeFirst();
    }
    void progressOpen(const QString& text) override {
        ++progressOpened;
        progressTexts << text;
    }
    // Empty step texts are dropped, so progressTexts begins with the text given to progressOpen.
    void progressStep(int, const QString& text) override {
        if (!text.isEmpty()) progressTexts << text;
    }
    void progressClose() override { ++progressClosed; }
    // Grows by exactly one per finished run; PeriodicalHome::search waits on its size.
    void finished(PeriodicalEnding e) override { endings << e; }

    QString text(const char* column) const { return ds.text(QString::fromUtf8(column)); }
};

struct PeriodicalHome {
    TestHome home;
    MessageRecorder messages;
    SoapService service;
    CatalogueServer catalogue;
    std::unique_ptr<FakePeriodicalEntry> entry;
    std::unique_ptr<lookup::PeriodicalLookup> lookup;

    PeriodicalHome() {
        // The servers' addresses are set in the home before the data module is created.
        periodicalServers(home, service.address(), catalogue.address());
        home.createDm();
        lookup::resetManager();
        entry = std::make_unique<FakePeriodicalEntry>();
        lookup = std::make_unique<lookup::PeriodicalLookup>(*entry);
    }
    ~PeriodicalHome() {
        // The lookup was built on a reference to the entry, so it goes first.
        lookup.reset();
        entry.reset();
        lookup::resetManager();
    }
    // Searches and waits for the end; false when it did not end in time.
    bool search(const QString& issn, const QString& title, bool byIssn, bool mainServer) {
        // Counted before the call, so an ending left by an earlier search is not taken for this
        // one's. For example, after two searches it waits for a third ending.
        const int before = int(entry->endings.size());
        // False at once when the lookup refuses to start, for example while another search is
        // still pending.
        if (!lookup->search(issn, title, {byIssn, mainServer})) return false;
        return QTest::qWaitFor([&] { return entry->endings.size() > before; }, 30000);
    }
    PeriodicalEnding ending() const { return entry->endings.last(); }
};

// One reply of the service, fields split by ";". In the first test its first field becomes 期刊名称
// and "28.00元" becomes the price 28.00.
const QString kRecord = QStringLiteral("中华医学杂志;中华医学会;中华医学会杂志社;北京;月刊;28.00元;11-2137/R;16开;中文;2-31;R;医学;核心期刊");

}  // namespace

class TestPeriodicalLookup : public QObject {
    Q_OBJECT
private slots:
    void boxChecks_data() {
        QTest::addColumn<bool>("issn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("8 digits") << true << " 12345678 " << "1234-5678" << "";
        QTest::newRow("with hyphen") << true << "1234-5678" << "1234-5678" << "";
        // Six digits are accepted, with the hyphen put after the fourth: 123456 becomes 1234-56.
        QTest::newRow("6 digits") << true << "123456" << "1234-56" << "";
        QTest::newRow("blanks") << true << "   " << "" << "请输入ISSN号！";
        QTest::newRow("5 digits") << true << "12345" << "" << "请输入正确的ISSN号码！";
        QTest::newRow("10 digits") << true << "1234567890" << "" << "ISSN号码为8位数字，比如1003-0565";
        // Ten digits are refused whether or not a hyphen is typed.
        QTest::newRow("10 with hyphen") << true << "1234-56789" << "" << "ISSN号码为8位数字，比如1003-0565";
        QTest::newRow("one Chinese character") << false << " 期 " << "期" << "";
        QTest::newRow("one letter") << false << "A" << "" << "期刊名称太短！";
        QTest::newRow("no title") << false << " " << "" << "请输入期刊名称！";
    }
    void boxChecks() {
        QFETCH(bool, issn);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const lookup::CheckedText c = issn ? lookup::checkIssn(typed) : lookup::checkPeriodicalTitle(typed);
        QCOMPARE(c.refusal, refusal);
        QCOMPARE(c.text, text);
    }

    // The main server by ISSN: the box gets its hyphen, that text is sent and stored.
    void mainServer() {
        PeriodicalHome h;
        h.service.answer("getqk", kRecord);
        // Typed without a hyphen; the hyphenated form is put in the box, sent and stored.
        QVERIFY(h.search("10028439", "", true, true));
        QCOMPARE(h.ending(), PeriodicalEnding::IssnFilled);
        QCOMPARE(h.entry->issnBox, QStringLiteral("1002-8439"));
        QCOMPARE(SoapService::argument(h.service.requests.first()), QStringLiteral("1002-8439"));
        QCOMPARE(h.entry->text("标准ISSN"), QStringLiteral("1002-8439"));
        QCOMPARE(h.entry->text("期刊名称"), QStringLiteral("中华医学杂志"));
        QCOMPARE(h.entry->text("期刊价格"), QStringLiteral("28.00"));
        QCOMPARE(h.entry->progressTexts.first(), QStringLiteral("系统正在连接到主服务器搜索，请稍后......"));
        QCOMPARE(h.entry->progressClosed, 1);
        QVERIFY(h.messages.shown.isEmpty());

        // Not found; a title search goes to the service whatever server is chosen.
        h.service.notFound("getqkname");
        // A title search on the backup server still goes to the service's getqkname operation.
        QVERIFY(h.search("", "中华医学", false, false));
        QCOMPARE(h.ending(), PeriodicalEnding::Untouched);
        QCOMPARE(h.messages.last(), QStringLiteral("未找到记录！"));
        QCOMPARE(h.messages.shown.last().kind, msg::Kind::Warning);
        QCOMPARE(SoapService::operation(h.service.requests.last()), QStringLiteral("getqkname"));

        // A refused box opens nothing.
        QVERIFY(h.search("12345", "", true, true));
        QCOMPARE(h.ending(), PeriodicalEnding::IssnRefused);
        QCOMPARE(h.messages.last(), QStringLiteral("请输入正确的ISSN号码！"));
        // Still 2: the refused ISSN opened no progress, only the two earlier searches did.
        QCOMPARE(h.entry->progressOpened, 2);

        // One search at a time.
        QVERIFY(h.lookup->search("1002-8439", "", {true, true}));  // the service never answers
        QVERIFY(!h.lookup->search("1002-8439", "", {true, true}));
    }

    // The backup server: the national library's catalogue through the page fetch.
    void backupServer() {
        PeriodicalHome h;
        h.catalogue.searches["1002-8439"] = hitListPage(h.catalogue.address(), "", 2);
        h.catalogue.records["000123/000001"] = tableRows(periodicalRows("中华医学杂志"));
        h.catalogue.records["000123/000002"] = tableRows(periodicalRows("中华医学杂志（英文版）", "CNY12.50"));
        // Picks the second record, whose CNY12.50 is stored as 12.50.
        h.entry->recordChoices = {1};
        QVERIFY(h.search("1002-8439", "", true, false));
        QCOMPARE(h.ending(), PeriodicalEnding::IssnFilled);
        QCOMPARE(h.entry->pickerShown.size(), 1);
        QCOMPARE(h.entry->pickerShown.first().size(), 2);
        QCOMPARE(h.entry->text("期刊名称"), QStringLiteral("中华医学杂志（英文版）"));
        QCOMPARE(h.entry->text("标准ISSN"), QStringLiteral("1002-8439"));
        QCOMPARE(h.entry->text("期刊价格"), QStringLiteral("12.50"));
        QCOMPARE(h.entry->text("期刊刊期"), QStringLiteral("月刊"));
        QCOMPARE(h.entry->text("出版社名"), QStringLiteral("人民卫生出版社"));
        QCOMPARE(h.entry->text("备注信息").left(4), QStringLiteral("本刊报道"));
        QCOMPARE(h.entry->progressTexts.first(), QStringLiteral("系统正在连接到备服务器搜索，请稍后......"));
        QVERIFY(h.messages.shown.isEmpty());

        // Two records read and the third page failing: nothing is written.
        h.entry->ds.setValue(QStringLiteral("期刊名称"), QStringLiteral("旧名"));
        h.catalogue.searches["1002-8439"] = hitListPage(h.catalogue.address(), "", 3);
        // The third record page answers 500. The picker is not shown again (still one list), and
        // the progress still closes.
        h.catalogue.failing["000123/000003"] = 500;
        QVERIFY(h.search("1002-8439", "", true, false));
        QCOMPARE(h.ending(), PeriodicalEnding::Untouched);
        QCOMPARE(h.messages.last(), QStringLiteral("未找到匹配记录！请尝试连接其他服务器！"));
        QCOMPARE(h.messages.shown.last().kind, msg::Kind::Information);
        QCOMPARE(h.entry->text("期刊名称"), QStringLiteral("旧名"));
        QCOMPARE(h.entry->pickerShown.size(), 1);
        QCOMPARE(h.entry->progressClosed, 2);

        // One record is written without the picker.
        h.catalogue.searches["1002-8439"] = singleHitPage();
        // The "&#39;" entity is read as an apostrophe, and CNY25 is stored as 25.00. A single
        // record bypasses the picker.
        h.catalogue.records["000456/000001"] = tableRows(periodicalRows("Grey&#39;s 医学", "CNY25"));
        QVERIFY(h.search("1002-8439", "", true, false));
        QCOMPARE(h.entry->text("期刊名称"), QStringLiteral("Grey's 医学"));
        QCOMPARE(h.entry->text("期刊价格"), QStringLiteral("25.00"));
        QCOMPARE(h.entry->pickerShown.size(), 1);
    }
};

QTEST_MAIN(TestPeriodicalLookup)
#include "test_periodicallookup.moc"
