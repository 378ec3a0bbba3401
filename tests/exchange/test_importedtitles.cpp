// Books a MARC import writes with texts that are hard on an index (a NUL, FTS5's own syntax,
// a very long title) are found by the quick search exactly as the plain test finds them, and
// the substring index stays whole.

#include <QTemporaryDir>
#include <QTest>

#include "MarcBooks.h"
#include "catalogue/storage/BookListStore.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"
#include "core/rules/TitleColumns.h"
#include "exchange/rules/MarcImport.h"
#include "exchange/storage/MarcImportStore.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

using marcbooks::sf;

namespace {

const Connection& db() { return dm->ADOConnection1; }

QStringList keysOf(const query::SqlCondition& where) {
    QStringList out;
    for (const Row& r : db().rows("select [ID] from [书籍资料] where " + where.sql + " order by [ID]", where.params)) out << r[0].toString();
    return out;
}

}  // namespace

class TestImportedTitles : public QObject {
    Q_OBJECT
private slots:
    void importedTitlesAreFoundAsThePlainTestFindsThem() {
        TestHome home;
        home.createDm();
        const QStringList titles = {QString("红楼") + QChar(0) + "梦", "\"中国\" OR 历史* NEAR(a b) ^c", QString(3000, QChar(u'书')) + "尾",
                                    "Ab\xF0\xA0\x80\x80汉字"};
        QByteArray records;
        int n = 0;
        for (const QString& title : titles)
            records += marcbooks::record({{"001", QString::number(++n)}, {"200", "1 " + sf('a', title)}, {"905", "  " + sf('b', QString("M%1").arg(n))}});
        QTemporaryDir dir;
        QVERIFY(marcbooks::writeFile(dir.filePath("books.iso"), records));
        marcimport::MarcFile file;
        QCOMPARE(file.open(dir.filePath("books.iso")), QString());
        const marcimport::Map map = marcimportstore::readMap(db(), "marc");
        marcimport::Options o;
        o.autoNumbers = false;
        o.today = *Day::parse("2024-03-15");
        o.titleColumns = kindcolumns::defaultText();
        const marcimport::Outcome out = marcimport::import(db(), marcimport::Target::books(), map, marcimport::preview(file, map), o);
        QCOMPARE(out.result, marcimport::Outcome::Result::Done);
        QCOMPARE(db().scalar("select count(*) from [书籍资料]").toInt(), titles.size());
        for (const QString& part : {QString("红楼"), QString("梦"), QString("\"中国\""), QString("OR"), QString("历史*"), QString("书书"), QString("书尾"),
                                    QString("ab"), QString("\xF0\xA0\x80\x80汉"), QString(999, QChar(u'书'))}) {
            const query::SqlCondition found = bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, part, true);
            QVERIFY2(keysOf(found) == keysOf(query::contains("[书籍名称]", part)), qPrintable(part.left(20)));
        }
        db().exec("insert into [ft_书籍资料]([ft_书籍资料]) values ('integrity-check')");
    }
};

QTEST_MAIN(TestImportedTitles)
#include "test_importedtitles.moc"
