#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

#include "LookupFixture.h"
#include "exchange/rules/ResultRow.h"

using lookup::Ending;
using lookup::IsbnSource;

namespace {

const Connection& db() { return dm->ADOConnection1; }

const QString kRecord = QString::fromUtf8(
    "计算机网络;谢希仁;电子工业出版社;北京;2008-06;39.00元;400;16开;中文;高等学校教材;TP393;计算机网络;讲计算机网络的书");

void addBook(const QString& number, const QString& isbn, const QString& title, const QString& cls) {
    db().exec("insert into [书籍资料] ([书籍编号],[标准ISBN],[书籍名称],[中图分类],[索书号],[种次号],[当前本数]) values (?,?,?,?,?,?,'')",
              {number, isbn, title, cls, cls + "/7", "7"});
}

QStringList operations(const LocalHttpServer& s) {
    QStringList ops;
    for (const auto& r : s.requests) ops << SoapService::operation(r);
    return ops;
}

// Every message the search showed, checked for the access keys.
void noKeyShown(const LookupHome& h) {
    for (const QString& t : h.home.messages.texts()) {
        QVERIFY2(!t.contains("secret"), qPrintable(t));
        QVERIFY2(!t.contains("127.0.0.1"), qPrintable(t));
    }
}

}  // namespace

class TestIsbnLookup : public QObject {
    Q_OBJECT
private slots:
    // 主服务器 with one record: the row is filled from the record, the ISBN sent in its 13-digit
    // form, 索书号 from the class; with covers on, the price and cover of getBookPrice follow.
    void mainServerRecord() {
        for (const bool covers : {false, true}) {
            LookupHome h;
            h.service.answer("getbook", kRecord);
            h.service.answer("getBookPrice", "45.00;" + h.site.address() + "/pic/s1.png");
            h.site.pages["/pic/s1.png"] = {200, picture(), "image/png"};
            h.lookup->searchIsbn("978-7-121-11111-1", {IsbnSource::Main, false, covers});
            QVERIFY(h.wait());

            FakeEntry& e = *h.entry;
            const QString d = e.differences({{"标准ISBN", "9787121111111"},
                                             {"书籍名称", "计算机网络"},
                                             {"作者信息", "谢希仁"},
                                             {"出版地点", "北京"},
                                             {"内容简介", "讲计算机网络的书"},
                                             {"索书号", "TP393/1"},
                                             {"种次号", "1"},
                                             {"书籍价格", covers ? "45.00" : "39.00"}});
            QVERIFY2(d.isEmpty(), qPrintable(d));
            QCOMPARE(h.ending(), Ending::Filled);
            QCOMPARE(e.endings.size(), 1);
            QCOMPARE(e.progressOpened, 1);
            QCOMPARE(e.progressClosed, 1);
            QCOMPARE(e.progressTexts.first(), QString("系统正在连接到服务器1搜索，请稍后......"));
            QVERIFY(h.home.messages.shown.isEmpty());

            const auto& first = h.service.requests.first();
            QCOMPARE(SoapService::argument(first), QString("9787121111111"));
            QCOMPARE(first.headers.value("soapaction"), QByteArray("\"http://tempuri.org/getbook\""));
            QVERIFY(first.body.contains("<keyvalue>k-3f9a-secret</keyvalue>"));
            QCOMPARE(operations(h.service), covers ? QStringList({"getbook", "getBookPrice"}) : QStringList({"getbook"}));
            // The cover lands under CurrentIsbn (the ISBN as typed) and the window loads it.
            QCOMPARE(QFile::exists(h.home.file("bookpic/978-7-121-11111-1.jpg")), covers);
            QCOMPARE(e.coversLoaded, covers ? 1 : 0);
        }
    }

    // Several records ("^" after each) go to the picker, trimmed; the price of getBookPrice does
    // not replace the chosen record's; a cancelled picker writes nothing and asks no price.
    void severalRecords() {
        const QString reply = QString::fromUtf8(
            " 甲书 ;作者甲;甲社;甲地;2001;10元;100;16开;中文;甲丛书;I247;小说;甲简介^"
            " 乙书 ; 作者乙 ;乙社;乙地;2002;20.5元;200;32开;中文;乙丛书;I248.1;小说;乙简介^"
            "不完整的尾巴");
        for (const int choice : {1, -1}) {
            LookupHome h;
            h.service.answer("getbook", reply);
            h.service.answer("getBookPrice", "99;" + h.site.address() + "/none.jpg");
            h.entry->recordChoices = {choice};
            h.lookup->searchIsbn("9787111111115", {IsbnSource::Main, false, true});
            QVERIFY(h.wait());
            QCOMPARE(h.entry->pickerShown.size(), 1);
            const lookup::Records& shown = h.entry->pickerShown.first();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(lookup::pickerRow(shown[0]).mid(0, 2), QStringList({"甲书", "作者甲"}));
            if (choice < 0) {
                QVERIFY(h.entry->text("书籍名称").isEmpty());
                QCOMPARE(h.ending(), Ending::Kept);
                QCOMPARE(operations(h.service), QStringList({"getbook"}));
                continue;
            }
            QCOMPARE(h.entry->text("书籍名称"), QString("乙书"));
            QCOMPARE(h.entry->text("作者信息"), QString("作者乙"));
            QCOMPARE(h.entry->text("书籍价格"), QString("20.50"));
            QCOMPARE(h.entry->text("索书号"), QString("I248.1/1"));
            QCOMPARE(h.ending(), Ending::Filled);
            QCOMPARE(h.entry->progressOpened, h.entry->progressClosed);
        }
    }

    // 主服务器 without a record hands over to the national library, which lists its records
    // (each followed by "|") in the picker and fills the row from the chosen one.
    void nationalLibraryRecords() {
        LookupHome h;
        app::settings().valuesForTest().Fenleishu = 3;
        h.service.notFound("getbook");
        h.nlc->replies["9787111111115"] = "R1|R2|";
        h.nlc->fields["R1"] = {{"200a", "第一本"}};
        h.nlc->fields["R2"] = {{"010a", "7-111-11111-5"}, {"200a", "操作系统"}, {"200e", "原理"}, {"200f", "张三"},
                               {"210c", "机械工业出版社"}, {"010d", ""}, {"690a", "TP316.89"}, {"215a", "300页"}};
        h.entry->recordChoices = {1};
        h.lookup->searchIsbn("9787111111115", {IsbnSource::Main, false, false});
        QVERIFY(h.wait());

        QCOMPARE(h.entry->pickerShown.size(), 1);
        QCOMPARE(h.entry->pickerShown.first().size(), 2);
        FakeEntry& e = *h.entry;
        const QString d = e.differences({{"书籍名称", "操作系统  原理"},
                                         {"作者信息", "张三"},
                                         {"出版社名", "机械工业出版社"},
                                         {"标准ISBN", "9787111111115"},  // the hyphenated ISBN-10 as EAN-13
                                         {"书籍价格", "0.00"},
                                         {"中图分类", "TP316"},  // cut by Fenleishu
                                         {"索书号", "TP316/1"}});
        QVERIFY2(d.isEmpty(), qPrintable(d));
        QCOMPARE(h.ending(), Ending::Filled);
        QCOMPARE(e.progressOpened, 2);
        QCOMPARE(e.progressClosed, 2);
        QVERIFY(h.home.messages.shown.isEmpty());
        // Each record is read with the library's 21 calls, in their order.
        QCOMPARE(h.nlc->calls.size(), 42);
        for (int i = 0; i < 21; ++i)
            QCOMPARE(h.nlc->calls[i], QByteArray(lookup::clientSubfields()[i].tag) + lookup::clientSubfields()[i].code);
    }

    // The hand-overs of the chain and the ends of its last link, by source.
    void chain() {
        struct Case {
            const char* name;
            IsbnSource source;
            QByteArray nlcReply;  // empty: the library is not installed
            QStringList ops;      // service operations asked
            QString message;
            Ending ending;
            int progress;
        };
        const Case cases[] = {
            {"main, notf, English none", IsbnSource::Main, "notf", {"getbook", "getdou"}, "未找到匹配记录！", Ending::Kept, 3},
            {"backup, notf", IsbnSource::Backup, "notf", {"getdou"}, "未找到匹配记录！", Ending::Kept, 2},
            {"backup, no library", IsbnSource::Backup, "", {"getdou"}, "未找到匹配记录！", Ending::Kept, 2},
            {"backup, one record without |", IsbnSource::Backup, "R1", {}, "", Ending::Kept, 1},
            {"backup, NOTF is a reply", IsbnSource::Backup, "NOTF|", {}, "", Ending::Filled, 1},
            {"English only", IsbnSource::English, "notf", {"getdou"}, "未找到匹配记录！", Ending::Kept, 1},
        };
        for (const Case& c : cases) {
            LookupHome h;
            h.service.notFound("getbook");
            h.service.notFound("getdou");
            h.nlc->loaded = !c.nlcReply.isEmpty();
            h.nlc->replies["9787111111115"] = c.nlcReply;
            h.lookup->searchIsbn("9787111111115", {c.source, false, false});
            QVERIFY2(h.wait(), c.name);
            QVERIFY2(operations(h.service) == c.ops, c.name);
            QVERIFY2(h.home.messages.last() == c.message, c.name);
            QVERIFY2(h.ending() == c.ending, c.name);
            QVERIFY2(h.entry->progressOpened == c.progress && h.entry->progressClosed == c.progress, c.name);
            QVERIFY2(h.entry->pickerShown.isEmpty(), c.name);
        }
    }

    // The English-book source fills its ten fields and fetches the record's cover.
    void englishRecord() {
        LookupHome h;
        h.service.answer("getdou", "Computer Networks;\"Andrew\" Tanenbaum;Prentice Hall;2010;USD 99.50;960;Hardcover;"
                                   "5th ed.;A classic.;" + h.site.address() + "/c.png");
        h.site.pages["/c.png"] = {200, picture(), "image/png"};
        h.lookup->searchIsbn("978-0-13-212695-3", {IsbnSource::English, false, true});
        QVERIFY(h.wait());
        const QString d = h.entry->differences({{"书籍名称", "Computer Networks"},
                                                {"作者信息", "Andrew Tanenbaum"},
                                                {"书籍价格", "99.50"},
                                                {"印刷版面", "Hardcover"},
                                                {"标准ISBN", "9780132126953"},
                                                {"索书号", ""}});
        QVERIFY2(d.isEmpty(), qPrintable(d));
        QVERIFY(QFile::exists(h.home.file("bookpic/978-0-13-212695-3.jpg")));
        QCOMPARE(h.entry->coversLoaded, 1);
        QCOMPARE(h.ending(), Ending::Filled);
    }

    // A book of the same ISBN in the catalogue: the question, the picker for several titles, the
    // copy; No goes on to the pre-catalogued records when 预编库 is ticked.
    void catalogueAndPrecatalogue() {
        {
            LookupHome h;
            addBook("B1", "9787111111115", "红楼梦", "I242");
            addBook("B2", "9787111111115", "红楼梦", "I242");  // the same title and volume: one choice
            addBook("B3", "9787111111115", "红楼梦续", "I242");
            h.lookup->searchIsbn("9787111111115", {IsbnSource::Main, true, true});
            QVERIFY(h.wait());
            QCOMPARE(h.home.messages.last(), QString("检测到系统中已经存在相同的ISBN,是否调出相应信息？"));
            QCOMPARE(h.entry->bookPickerShown, 1);
            QCOMPARE(h.entry->text("书籍名称"), QString("红楼梦"));
            QCOMPARE(h.entry->text("索书号"), QString("I242/7"));  // copied, not computed
            QVERIFY(h.entry->text("书籍编号").isEmpty());
            QCOMPARE(h.ending(), Ending::Filled);
            QVERIFY(h.service.requests.isEmpty());
        }
        {
            LookupHome h;
            addBook("B1", "9787111111115", "红楼梦", "I242");
            db().exec("insert into [书籍预编] ([标准ISBN],[书籍名称],[中图分类],[作者信息],[书籍价格]) values (?,?,?,?,?)",
                      {"9787111111115", "红楼梦新编", "I242", "曹雪芹", Money::fromCents(2580).toDb(db().dialect())});
            h.home.messages.answers = {false};
            h.lookup->searchIsbn(" 9787111111115 ", {IsbnSource::Main, true, true});
            QVERIFY(h.wait());
            QCOMPARE(h.entry->text("书籍名称"), QString("红楼梦新编"));
            QCOMPARE(h.entry->text("作者信息"), QString("曹雪芹"));
            QCOMPARE(h.entry->text("书籍价格"), QString("25.80"));
            QCOMPARE(h.entry->text("标准ISBN"), QString(" 9787111111115 "));  // as typed
            QCOMPARE(h.entry->text("索书号"), QString("I242/2"));             // computed: one title of I242 stands
            QCOMPARE(h.entry->bookPickerShown, 0);
            QCOMPARE(h.ending(), Ending::Filled);
            QVERIFY(h.service.requests.isEmpty());
        }
        {
            // 预编库 not ticked: the pre-catalogued record is not looked at.
            LookupHome h;
            db().exec("insert into [书籍预编] ([标准ISBN],[书籍名称]) values ('9787111111115','预编书')");
            h.service.notFound("getdou");
            h.lookup->searchIsbn("9787111111115", {IsbnSource::English, false, true});
            QVERIFY(h.wait());
            QVERIFY(h.entry->text("书籍名称").isEmpty());
            QCOMPARE(operations(h.service), QStringList({"getdou"}));
        }
    }

    // The title search: its checks, the title as typed in the request, its messages (a reply
    // past the service's cap told as every look-up tells it).
    void titleSearch() {
        struct Case {
            QString typed;
            QString message;
            Ending ending;
            bool asked;
            bool oversized = false;
        };
        const Case cases[] = {
            {"  ", "请输入书名！", Ending::TitleRefused, false},
            {"期", "书名太短！", Ending::TitleRefused, false},
            {"abc", "书名太短！", Ending::TitleRefused, false},
            {" 计算 ", "未找到匹配记录！", Ending::Untouched, true},
            {"计算机网络", "服务器的回复太大（超过4096KB），已放弃。", Ending::Untouched, true, true},
        };
        for (const Case& c : cases) {
            LookupHome h;
            if (c.oversized) h.service.replies["getbookname"] << QByteArray(5 << 20, 'A');
            else h.service.notFound("getbookname");
            h.lookup->searchTitle(c.typed);
            QVERIFY(h.wait());
            QCOMPARE(h.home.messages.last(), c.message);
            QCOMPARE(h.ending(), c.ending);
            QCOMPARE(h.service.requests.size(), c.asked ? 1 : 0);
            if (c.asked) QCOMPARE(SoapService::argument(h.service.requests.first()), c.typed);
        }
        LookupHome h;
        h.service.answer("getbookname", kRecord);
        h.lookup->searchTitle("计算机网络");
        QVERIFY(h.wait());
        QCOMPARE(h.entry->text("书籍名称"), QString("计算机网络"));
        QCOMPARE(h.entry->text("索书号"), QString("TP393/1"));
        QVERIFY(h.entry->text("标准ISBN").isEmpty());
        QCOMPARE(h.ending(), Ending::Untouched);
    }

    // The ISBN box's checks come before anything else.
    void isbnRefused() {
        LookupHome h;
        h.lookup->searchIsbn(" 123456789 ", {IsbnSource::Main, true, true});
        QVERIFY(h.wait());
        QCOMPARE(h.home.messages.last(), QString("请输入13位ISBN号，不需要横线！"));
        QCOMPARE(h.ending(), Ending::IsbnRefused);
        QCOMPARE(h.entry->progressOpened, 0);
        QVERIFY(h.service.requests.isEmpty());
    }

    // A service that never answers: each link gives up after its time-out, the chain goes on,
    // the last one says so; the progress windows all close and the search ends.
    void serverNeverAnswers() {
        LookupHome h(1);
        h.lookup->searchIsbn("9787111111115", {IsbnSource::Main, false, true});
        QVERIFY(h.wait());
        QCOMPARE(operations(h.service), QStringList({"getbook", "getdou"}));
        QCOMPARE(h.home.messages.texts(), QStringList({"无法连接到服务器，请检查网络，或者选用其他服务器！"}));
        QCOMPARE(h.entry->progressOpened, 3);
        QCOMPARE(h.entry->progressClosed, 3);
        QCOMPARE(h.ending(), Ending::Kept);
        noKeyShown(h);
    }
};

QTEST_MAIN(TestIsbnLookup)
#include "test_isbnlookup.moc"
