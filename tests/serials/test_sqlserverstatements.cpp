// The statements storage builds for SQL Server, checked without a server: the storage units run
// over a connection that speaks SQL Server's dialect and records every statement (on an
// embedded database holding a few rows, so that the calls go on past their first reads), and
// tests/support/tsql_check.py parses each as T-SQL and refuses what SQL Server lacks.

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <random>

#include "catalogue/storage/BatchEditStore.h"
#include "catalogue/storage/BookCommandStore.h"
#include "catalogue/storage/BookEntryStore.h"
#include "catalogue/storage/BookListStore.h"
#include "catalogue/storage/BookRankStore.h"
#include "catalogue/storage/BookStatisticsStore.h"
#include "catalogue/storage/BookStore.h"
#include "catalogue/storage/BookTypeStore.h"
#include "catalogue/storage/ItemListStore.h"
#include "catalogue/storage/ItemWithdrawalStore.h"
#include "catalogue/storage/PreCatalogueStore.h"
#include "catalogue/storage/PublisherStore.h"
#include "circulation/storage/CirculationStatisticsStore.h"
#include "circulation/storage/CounterStore.h"
#include "circulation/storage/DepositStore.h"
#include "circulation/storage/DistributionStore.h"
#include "circulation/storage/LoanQueryStore.h"
#include "circulation/storage/LoanRecordStore.h"
#include "circulation/storage/ReaderStore.h"
#include "circulation/storage/ReaderTypeStore.h"
#include "circulation/storage/ReservationStore.h"
#include "circulation/storage/ReturnStore.h"
#include "circulation/storage/SmsReaderStore.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/ListQuery.h"
#include "core/Schema.h"
#include "core/rules/FreeBarcodes.h"
#include "core/rules/QueryCondition.h"
#include "core/storage/BackupStore.h"
#include "core/storage/BarcodeStore.h"
#include "core/storage/CleanUpStore.h"
#include "core/storage/DictionaryStore.h"
#include "core/storage/LoginStore.h"
#include "core/storage/MainListStore.h"
#include "core/storage/OperatorStore.h"
#include "core/storage/ReservationPurgeStore.h"
#include "core/storage/SavedConditionStore.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/SystemTableStore.h"
#include "core/storage/TodayStore.h"
#include "core/storage/UpgradeStore.h"
#include "core/storage/ValueListStore.h"
#include "exchange/storage/ImportStore.h"
#include "exchange/storage/LookupStore.h"
#include "exchange/storage/MarcExportStore.h"
#include "exchange/storage/MarcImportStore.h"
#include "exchange/storage/ReferenceStore.h"
#include "serials/storage/AudioVisualStore.h"
#include "serials/storage/ContentsStore.h"
#include "serials/storage/PeriodicalReferenceStore.h"
#include "serials/storage/PeriodicalStore.h"

namespace {

// Checks, without a SQL Server, the statements that the storage units build for SQL Server. The
// test opens an embedded SQLite file, creates the schema and seeds a few rows. It then switches
// the connection to record in SQL Server's dialect, so each statement it is given reaches record()
// tagged with the current unit. The group methods call every storage unit through reach(), and
// cleanUp runs last because it empties tables. At the end the slot fails on any unit that recorded
// nothing, writes every statement to a JSON-lines file, and passes only if the Python T-SQL
// checker exits with code 0.
const Dialect kServer(Dialect::Kind::SqlServer);
// The fixed day passed to most calls. It falls after the seeded loan date of 2024-03-01 and before
// its due date of 2024-04-01.
const Day kDay(QDate(2024, 3, 5));
// One month after kDay. It is used as the end of periods and as the due or return date in the loan
// and return calls.
const Day kLater(QDate(2024, 4, 5));
// The whole of 2024, so both seeded loan rows (March) and return rows (January to February) fall
// inside every ranking and statistics period.
const DateRange kYear{QDate(2024, 1, 1), QDate(2024, 12, 31)};

// A catalogue that lacks every table, or one that has every table with its key but none of the
// other columns: the upgrade writes all it would write on an old server.
class OldCatalogue : public upgradestore::Target {
public:
    // Picks one of the two catalogues: tables false means nothing exists, tables true means every
    // table exists with only its key columns. The sink receives each statement's text.
    OldCatalogue(bool tables, std::function<void(const QString&)> sink) : tables_(tables), sink_(std::move(sink)) {}
    // Every table name gets the same answer, so the upgrade treats all tables alike.
    bool hasTable(const QString&) const override { return tables_; }
    // A column counts as present only when the catalogue has tables, the schema description knows
    // the table and column, and that column is a key. For example, with tables true, a known
    // table's key column is reported present and all its other columns are reported missing.
    bool hasColumn(const QString& table, const QString& column) const override {
        const schema::Table* t = schema::findTable(table);
        const schema::Column* c = t ? t->column(column) : nullptr;
        return tables_ && c && c->isKey();
    }
    // Every column reports the same type, whatever the table or column.
    QString columnType(const QString&, const QString&) const override { return QStringLiteral("varchar(10)"); }
    // Statements are handed to the sink as text and not executed, so the upgrade path never
    // touches the embedded database.
    void run(const QVector<schemastore::Statement>& statements) override {
        for (const auto& s : statements) sink_(s.sql);
    }

private:
    bool tables_;
    std::function<void(const QString&)> sink_;
};

}  // namespace

// Holds the recording state that the group methods share. unit_ names the current storage unit,
// statements_ keeps each recorded statement with its unit in order, and perUnit_ counts statements
// per unit for the silent-unit check.
class TestSqlServerStatements : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The connection is opened on the temporary SQLite file in the slot and then switched to SQL
    // Server recording. Every storage call in the group methods goes through it.
    Connection c_{QStringLiteral("sqlserver-statements")};
    // Set by reach(), or directly by conditions(), before any statement is recorded. record()
    // files each statement under this name.
    QString unit_;
    QVector<QPair<QString, QString>> statements_;  // unit, statement
    // Each unit passed to reach() gets an entry here, even at zero. A unit whose calls build no
    // statement therefore still shows up and fails the test.
    QMap<QString, int> perUnit_;

    // The callback of the connection's recorder, also called directly for statements that are
    // built but not run. It stores the statement under unit_ and adds one to that unit's count.
    void record(const QString& sql) {
        statements_.push_back({unit_, sql});
        ++perUnit_[unit_];
    }
    // One storage call. The embedded database below cannot run every SQL Server statement; a
    // call it stops ends there, having recorded what it built up to then.
    void reach(const QString& unit, const std::function<void()>& call) {
        // Must be set before the call runs, because record() reads unit_ while the call is still
        // building statements.
        unit_ = unit;
        // Registers the unit at zero without resetting a unit that already has counts. Several
        // reach() calls share the same name, for example BarcodeStore three times, and their
        // counts add up.
        if (!perUnit_.contains(unit)) perUnit_[unit] = 0;
        // Only std::exception is swallowed. The statements recorded before the failure stay
        // recorded and the next reach() goes on, while any other exception type ends the test.
        try {
            call();
        } catch (const std::exception&) {
        }
    }

    // Runs before recording is switched on, so these inserts are plain SQLite and are not checked.
    // They give reader R1, book B1 marked as selected, periodical Q1, item V1, one class, one
    // reader type, and a current loan and a past return for R1 with item key 1. Later calls pass
    // R1, B1 and key 1 so that their reads find rows and go on to the statements after them.
    void seed() {
        c_.exec("insert into [图书类型] ([分类号],[分类名称],[父号]) values ('TP','计算机',0)");
        c_.exec("insert into [读者类型] ([类型名称],[书籍借出册数],[书籍借出天数],[杂志借出册数],[杂志借出天数],[无限制]) "
                "values ('教师',10,30,5,15,'否')");
        c_.exec("insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[单位部门],[读者状态]) values ('R1','张三','教师','一班','正常')");
        c_.exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[在馆状态],[藏书总量],[馆内剩余],[标准ISBN],[索书号],[选中]) "
                "values ('B1','计算机基础','TP312','在馆',1,1,'9787111111111','TP312/1',1)");
        c_.exec("insert into [期刊资料] ([期刊编号],[期刊名称],[中图分类],[在馆状态],[馆藏总量],[馆内剩余],[期刊刊次]) "
                "values ('Q1','读者','TP312','在馆',1,1,'2024年第1期')");
        c_.exec("insert into [音像制品] ([编号],[名称]) values ('V1','英语听力')");
        c_.exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期],[操作员]) values ('R1',1,'2024-03-01','2024-04-01','admin')");
        c_.exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期],[操作员]) values ('R1',1,'2024-01-01','2024-02-01','admin')");
    }

    // The units under core. Several of them write, and the upgrade path records through
    // OldCatalogue rather than the connection.
    void core() {
        // The schema description's tables, columns and first rows as the upgrade makes them on a
        // server (no index is made there).
        reach("SchemaStore", [&] {
            // With no tables at all, the upgrade creates every table, column and first row. This
            // is recorded under SchemaStore.
            OldCatalogue none(false, [&](const QString& s) { record(s); });
            upgradestore::runSqlServer(none, {});
        });
        reach("UpgradeStore", [&] {
            // With only key columns present, the upgrade takes its add-column path for every other
            // column. This is recorded under UpgradeStore.
            OldCatalogue old(true, [&](const QString& s) { record(s); });
            upgradestore::runSqlServer(old, {});
        });
        // The backup statement is only built, so it is recorded directly and never run.
        reach("BackupStore", [&] { record(backupstore::sqlServerStatement("图书馆")); });
        reach("BarcodeStore", [&] { barcodestore::count(c_); });
        // Appends a run of two free barcodes between the count and the clear, so all three barcode
        // statements come from one unit.
        reach("BarcodeStore", [&] {
            FreeBarcodeRun run;
            run.count = 2;
            barcodestore::append(c_, run);
        });
        reach("BarcodeStore", [&] { barcodestore::clear(c_); });
        // BookFiguresStore and the statistics bar's StatsFetcher serve the embedded database only.
        reach("DictionaryStore", [&] {
            // Reads the value list of every dictionary table that the schema description names.
            for (const QString& t : schema::dictionaryTables()) dictionarystore::values(c_, t);
        });
        reach("LoginStore", [&] { loginstore::checkLogin(c_, "admin", "52716"); });
        reach("MainListStore", [&] {
            // Each of the seven today-lists is built as a statement object and its text is
            // recorded without running. The expired-cards list follows in the same unit.
            for (const char* e : {"actTodayBooks", "actTodayQikan", "actTodayReaders", "actTodayBookLend", "actTodayBookReturn",
                                  "actTodayQikanLend", "actTodayQikanReturn"})
                record(mainliststore::today(e, kDay.date()).sql);
            record(mainliststore::expiredCards(kDay.date()).sql);
        });
        using NR = mainliststore::NewRow;
        // One reach per kind of new row. The lambda captures k by reference, which holds because
        // reach() runs the call before the loop advances.
        for (NR k : {NR::Book, NR::Periodical, NR::Reader})
            reach("DataSet", [&] {
                // A new row posted, changed and removed as the entry windows do it.
                DataSet ds(&c_);
                mainliststore::prepareNewRow(ds, k, kDay.date());
                // The key column is chosen per kind (book, periodical or reader number). Posting
                // then inserts a row with number N1.
                ds.setValue(k == NR::Book ? "书籍编号" : k == NR::Periodical ? "期刊编号" : "读者编号", "N1");
                ds.post();
                // Editing and posting again, then removing, makes the DataSet build the update and
                // delete for the same row after its insert.
                ds.edit();
                ds.setValue(k == NR::Book ? "书籍名称" : k == NR::Periodical ? "期刊名称" : "读者姓名", "新");
                ds.post();
                ds.remove();
            });
        reach("OperatorStore", [&] { operatorstore::verify(c_, "admin", "52716"); });
        // The same new password is given twice, so the call goes past any check that compares its
        // two new-password arguments to the write.
        reach("OperatorStore", [&] { operatorstore::changePassword(c_, "admin", "52716", "1", "1"); });
        reach("OperatorStore", [&] { operatorstore::nameDifferingOnlyByBlanks(c_, "ad min", 7); });
        reach("OperatorStore", [&] { operatorstore::othersHoldRight(c_, "系统设置", 7); });
        reach("ReservationPurgeStore", [&] { reservationpurgestore::purgeExpired(c_, kDay); });
        reach("SavedConditionStore", [&] {
            DataSet ds(&c_);
            savedconditionstore::open(ds, "书籍资料");
            savedconditionstore::exists(c_, "书籍资料", "新书");
            savedconditionstore::save(c_, "书籍资料", "新书", "{}");
        });
        using K = systemtablestore::NumberKind;
        // For each numbering kind the rule is read, the counter is set to 12 and then raised,
        // which gives read, write and increment statements per kind.
        for (K k : {K::Book, K::Periodical, K::Reader})
            reach("SystemTableStore", [&] {
                systemtablestore::readNumberRule(c_, k);
                systemtablestore::writeCounter(c_, k, 12);
                systemtablestore::raiseCounter(c_, k);
            });
        reach("SystemTableStore", [&] {
            // Three rule updates in one array, as writeNumberRules takes them.
            const systemtablestore::NumberRuleUpdate rules[3] = {{6, "B", ""}, {6, "Q", ""}, {6, "R", ""}};
            systemtablestore::writeNumberRules(c_, rules);
        });
        using I = systemtablestore::InfoText;
        // Each of the four info texts is read and then written with the value "x".
        for (I i : {I::LibraryName, I::ReserveDays, I::SmsUser, I::SmsPassword})
            reach("SystemTableStore", [&] {
                systemtablestore::readInfo(c_, i);
                systemtablestore::writeInfo(c_, i, "x");
            });
        reach("SystemTableStore", [&] {
            systemtablestore::readParameters(c_);
            systemtablestore::writeParameters(c_, {});
        });
        reach("TodayStore", [&] { todaystore::read(c_, kDay.date()); });
        // Value lists are opened only for those fields of the book table that the builder offers
        // one for. Each field gets a fresh DataSet.
        reach("ValueListStore", [&] {
            query::ConditionBuilder b;
            b.setTables("书籍资料");
            for (const query::Field& f : b.fields()) {
                DataSet ds(&c_);
                if (b.offersValueList(f)) valueliststore::open(ds, c_, b, f);
            }
        });
    }

    // Last: the clean-up empties the tables the others read.
    void cleanUp() {
        // Runs while the seeded return row for R1 still exists, so the delete has a row to match.
        reach("CleanUpStore", [&] { cleanupstore::deleteOldReturns(c_, {true, true, kDay, kLater, "R1"}); });
        reach("CleanUpStore", [&] { cleanupstore::deleteBookRange(c_, "B8", "B9"); });
        using P = cleanupstore::Purge;
        // Each purge kind gets its own reach, so a purge that fails does not keep the later ones
        // from recording.
        for (P p : {P::BookLoans, P::PeriodicalLoans, P::OrphanBookLoans, P::OrphanPeriodicalLoans, P::AllBooks, P::AllPeriodicals, P::AllReaders})
            reach("CleanUpStore", [&] { cleanupstore::purge(c_, p); });
    }

    // Runs outside reach(), so unit_ is set by hand and any exception here fails the test. The
    // unit is not added to perUnit_ before its first record.
    void conditions() {
        // The condition builder's rows, every operator of every kind of column.
        unit_ = "QueryCondition";
        query::ConditionBuilder b;
        b.setTables("书籍资料,书籍借阅清单");
        for (const query::Field& f : b.fields()) {
            // Goes through each operator offered for the field's kind of line. The value fits the
            // kind: a date string for Date, "12" for Number, and Chinese text for anything else.
            for (const QString& op : query::operatorsOf(f.line)) {
                const QString value = f.line == query::Line::Date ? "2024-03-05" : f.line == query::Line::Number ? "12" : "计算机";
                // A fresh builder per operator, so each recorded statement holds exactly one
                // condition plus its sort.
                query::ConditionBuilder one;
                one.setTables("书籍资料,书籍借阅清单");
                // Combinations that the builder refuses are skipped and recorded nowhere.
                if (one.add({f, op, value, "并且"}) != query::Problem::None) continue;
                one.addSort(f, true);
                // The condition is built in SQL Server's dialect and only recorded, wrapped in a
                // count over both tables so that the checker parses a whole statement.
                const query::SqlCondition w = one.orderedCondition(kServer);
                record("select count(*) from [书籍资料],[书籍借阅清单] where " + w.sql);
            }
        }
    }

    // Both list runs share one DataSet and ListQuery. The second run sets up the list again on the
    // same objects.
    void lists() {
        DataSet ds(&c_);
        ListQuery q(&c_, &ds);
        reach("ListQuery", [&] {
            // A condition with one bound value. Together with a page size of 1, the navigation
            // calls below make the list query build its paged reads.
            bookliststore::listBooks(q, {"书籍编号", "书籍名称"}, {"[中图分类]>=?", {"TP"}});
            q.setPageSize(1);
            q.open();
            q.last();
            q.prior();
            q.first();
            q.next();
            q.sortBy("书籍名称", true);
            q.setPage(1);
            q.reload();
        });
        reach("ListQuery", [&] {
            // No condition this time, and a descending sort between last and prior, so the
            // unfiltered and reverse-order statements are built as well.
            bookliststore::listBooks(q, {"书籍编号", "书籍名称"}, {});
            q.open();
            q.last();
            q.sortBy("书籍名称", false);
            q.prior();
        });
    }

    // The catalogue units in one method. The DataSet is shared across reaches and each open call
    // reuses it.
    void catalogue() {
        DataSet ds(&c_);
        reach("BatchEditStore", [&] {
            batcheditstore::replaceEverywhere(c_, "存放位置", "一", "二");
            batcheditstore::setRange(c_, "存放位置", "二", "B1", "B9");
            // A long list goes in parts, each within SQL Server's limit of bound values.
            QStringList numbers;
            // 2500 numbers is more than SQL Server's 2100 bound parameters per statement, so
            // setBooks has to split them into at least two statements.
            for (int i = 0; i < 2500; ++i) numbers << QString("B%1").arg(i);
            batcheditstore::setBooks(c_, "存放位置", "二", numbers);
        });
        reach("BookCommandStore", [&] { bookcommandstore::markedBooks(c_); });
        reach("BookCommandStore", [&] { bookcommandstore::fillPinyin(c_); });
        reach("BookCommandStore", [&] { bookcommandstore::isbnsTo13(c_); });
        reach("BookCommandStore", [&] { bookcommandstore::cover(c_, 1); });
        // Recorded under the BookCommandStore name. Names here only group counts and do not have
        // to match the namespace called.
        reach("BookCommandStore", [&] { bookfindstore::open(ds, bookfindstore::receivedOn(kDay), true); });
        reach("BookEntryStore", [&] { bookentrystore::openNew(ds, kDay); });
        reach("BookEntryStore", [&] { bookentrystore::publisherByKey(c_, "7111"); });
        reach("BookEntryStore", [&] { bookentrystore::classByCode(c_, "TP"); });
        reach("BookEntryStore", [&] { bookentrystore::openSameIsbn(ds, "9787111111111"); });
        reach("BookEntryStore", [&] { bookentrystore::openSameTitle(ds, "计算机基础"); });
        reach("BookEntryStore", [&] { bookentrystore::openByNumber(ds, "B1"); });
        reach("BookEntryStore", [&] { bookentrystore::numberTaken(c_, "B1", 2); });
        reach("BookEntryStore", [&] { bookentrystore::insertCopy(c_, 1, {"书籍名称"}, {{"书籍编号", "B2"}}); });
        using SB = bookliststore::SearchBy;
        // 4 fields × 2 fuzzy modes × 3 texts gives 24 reaches. The texts are one Chinese
        // character, three Chinese characters and two ASCII letters.
        for (SB by : {SB::Number, SB::Pinyin, SB::Title, SB::Isbn})
            for (bool fuzzy : {false, true})
                for (const char* text : {"计", "计算机", "ab"})
                    reach("BookListStore", [&] {
                        // The built condition is recorded inside a select so that it parses alone,
                        // and keepKeys then runs it through the connection.
                        const auto w = bookliststore::quickSearch(c_, by, text, fuzzy);
                        record("select [ID] from [书籍资料] where " + w.sql);
                        bookliststore::keepKeys(c_, w);
                    });
        reach("BookListStore", [&] {
            // The class condition is built in SQL Server's dialect. Its where part is reused below
            // for marking.
            const auto f = bookliststore::classCondition("TP", kServer);
            bookliststore::readStats(c_, f, true, "书籍名称");
            bookliststore::readStats(c_, {}, false, "书籍名称,作者信息");
            bookliststore::markBooks(c_, f.where);
        });
        reach("BookListStore", [&] { bookliststore::openBorrowers(ds, 1); });
        reach("BookListStore", [&] { bookliststore::openHistory(ds, 1); });
        // The same sequence runs for the book, periodical and audio-visual tables, so each table's
        // statements are recorded under the same unit names.
        for (const auto* t : {&itemliststore::books(), &itemliststore::periodicals(), &itemliststore::audioVisual()}) {
            reach("BookRankStore", [&] {
                for (const QString& col : bookrankstore::groupColumns(*t)) bookrankstore::openGroups(ds, col, *t);
            });
            reach("BookRankStore", [&] { bookrankstore::openLendingRanking(ds, kYear, 100, *t); });
            reach("BookRankStore", [&] { bookrankstore::openLendingRanking(ds, std::nullopt, 0, *t); });
            reach("ItemListStore", [&] {
                const auto f = itemliststore::classCondition(*t, "TP", kServer);
                itemliststore::readStats(c_, *t, f, true, "书籍名称");
                itemliststore::keptStats(c_, *t, false);
                itemliststore::countStats(c_, *t, f, false);
                itemliststore::keepKeys(c_, *t, f.where);
                itemliststore::mark(c_, *t, f.where);
            });
            reach("ItemListStore", [&] {
                // The search condition is built for both fuzzy modes, only recorded and not run.
                for (bool fuzzy : {false, true}) record("select 1 where " + itemliststore::search(*t, t->title, "计算", fuzzy).sql);
            });
            // Marking is exercised in order: mark all, set and clear row 1, count, list, read
            // keys, open, then unmark all.
            reach("ItemListStore", [&] {
                itemliststore::markAll(c_, *t);
                itemliststore::setMark(c_, *t, 1, true);
                itemliststore::setMark(c_, *t, 1, false);
                itemliststore::countMarked(c_, *t);
                itemliststore::marked(c_, *t);
                itemliststore::markedKeys(c_, *t);
                itemliststore::openMarked(ds, *t, {});
                itemliststore::unmarkAll(c_, *t);
            });
            // Only tables with a pinyin column are asked to fill it.
            if (!t->pinyin.isEmpty()) reach("ItemListStore", [&] { itemliststore::fillPinyin(c_, *t); });
            reach("ItemListStore", [&] { itemliststore::openBorrowers(ds, *t, 1); });
            reach("ItemListStore", [&] { itemliststore::openHistory(ds, *t, 1); });
            // Deleting the marked rows comes last for each table, after unmarkAll has run.
            reach("ItemListStore", [&] { itemliststore::deleteMarked(c_, *t); });
        }
        reach("BookRankStore", [&] { bookrankstore::openSummary(ds, bookrankstore::summaryColumns()); });
        reach("BookRankStore", [&] { bookrankstore::bookByKeyIndex(c_); });
        reach("BookRankStore", [&] { record("select 1 where " + bookrankstore::classPrefix(kServer, "[中图分类]", "TP").sql); });
        // Both one-to-one settings get the same sequence of statistics calls.
        for (bool oneToOne : {true, false})
            reach("BookStatisticsStore", [&] {
                bookstatisticsstore::CategoryOptions o{oneToOne, "书籍名称", bookstatisticsstore::Period{kDay, kLater}};
                bookstatisticsstore::collectionSize(c_, o);
                bookstatisticsstore::runCategoryStatistics(c_, o);
                // The period is cleared, so the second category run builds its statement without a
                // date range.
                o.period.reset();
                bookstatisticsstore::runCategoryStatistics(c_, o);
                bookstatisticsstore::listTotals(c_, {"[中图分类]>=?", {"TP"}}, oneToOne, "书籍名称,作者信息");
            });
        reach("BookStore", [&] { bookstore::countTitlesInClass(c_, "TP", "书籍名称"); });
        reach("BookStore", [&] { bookstore::openPickerList(ds, {"[书籍名称] like ?", {"%计%"}}, 50); });
        reach("BookStore", [&] { bookstore::openNumberRange(ds, bookstore::pickerColumns(), "B1", "B9"); });
        reach("BookStore", [&] { record("select 1 where " + bookstore::classPrefix(kServer, "TP").sql); });
        // One reach per class table. The id returned by addClass feeds the rename and the tree
        // delete of that same new class.
        for (auto t : {booktypestore::ClassTable::Books, booktypestore::ClassTable::AudioVisual})
            reach("BookTypeStore", [&] {
                booktypestore::allClasses(c_, t);
                const int id = booktypestore::addClass(c_, 0, "TQ", "化学", t);
                booktypestore::renameClass(c_, id, "TQ1", "化学工业", t);
                booktypestore::deleteClassTree(c_, id, t);
            });
        // The book and periodical withdrawal tables get the same seven calls and share one note.
        // Each call has its own reach, so a failure in one does not stop the rest.
        for (const auto* r : {&itemwithdrawalstore::books(), &itemwithdrawalstore::periodicals()}) {
            const itemwithdrawalstore::Note note{kDay, "破损", "", "admin"};
            reach("ItemWithdrawalStore", [&] { itemwithdrawalstore::withdraw(c_, *r, 1, note); });
            reach("ItemWithdrawalStore", [&] { itemwithdrawalstore::withdrawAll(c_, *r, {1, 2}, note); });
            reach("ItemWithdrawalStore", [&] { itemwithdrawalstore::restore(c_, *r, 1, kDay); });
            reach("ItemWithdrawalStore", [&] { itemwithdrawalstore::restoreAll(c_, *r, {1, 2}, kDay, 0); });
            reach("ItemWithdrawalStore", [&] { itemwithdrawalstore::open(ds, *r, {"[注销原因]=?", {"破损"}}); });
            reach("ItemWithdrawalStore", [&] { itemwithdrawalstore::find(ds, *r, "计算"); });
            reach("ItemWithdrawalStore", [&] { itemwithdrawalstore::deleteAll(c_, *r); });
        }
        // Withdraws the marked books, B1 among them, seeded with its mark set.
        reach("BookCommandStore", [&] { bookcommandstore::withdrawMarked(c_, {kDay, "破损", "", "admin"}); });
        reach("PreCatalogueStore", [&] {
            precataloguestore::open(ds, precataloguestore::search(true, "9787", true));
            precataloguestore::open(ds, precataloguestore::search(false, "计算", false));
            precataloguestore::open(ds, precataloguestore::marked(kServer));
            precataloguestore::markAll(c_);
            precataloguestore::unmarkAll(c_);
            precataloguestore::removeMarked(c_);
            precataloguestore::isbns(c_);
            precataloguestore::setIsbn(c_, 1, "9787111111111");
        });
        using PB = publisherstore::SearchBy;
        reach("PublisherStore", [&] {
            publisherstore::openAll(ds);
            publisherstore::openMatching(ds, PB::Isbn, "7111");
            publisherstore::openMatching(ds, PB::Name, "机械");
        });
    }

    // The circulation units. The reader, book and loan rows from seed() let the lookups by R1 and
    // key 1 go past their first reads.
    void circulation() {
        DataSet ds(&c_);
        using RR = circulationstatisticsstore::ReaderRanking;
        // Three groupings of the reader ranking over kYear, each limited to 10.
        for (RR by : {RR::Readers, RR::Types, RR::Departments})
            reach("CirculationStatisticsStore", [&] { circulationstatisticsstore::openReaderRanking(ds, by, kYear, 10); });
        reach("CirculationStatisticsStore", [&] {
            for (const QString& col : circulationstatisticsstore::readerGroupColumns()) circulationstatisticsstore::openReaderGroups(ds, col);
        });
        for (bool oneToOne : {true, false})
            reach("CirculationStatisticsStore", [&] {
                circulationstatisticsstore::holdings(c_, oneToOne);
                // The same holdings read without and then with a class, so both statement forms
                // are recorded.
                circulationstatisticsstore::holdings(c_, oneToOne, QString("TP"));
            });
        reach("CirculationStatisticsStore", [&] {
            circulationstatisticsstore::readerCount(c_);
            circulationstatisticsstore::circulation(c_, kYear);
            // Circulation over kYear and then with no period, so both forms of the statement are
            // recorded.
            circulationstatisticsstore::circulation(c_, std::nullopt);
            circulationstatisticsstore::classCirculation(c_, "TP", kYear);
            circulationstatisticsstore::classCirculations(c_, {"TP", "I"}, kYear);
            circulationstatisticsstore::topClasses(c_);
            circulationstatisticsstore::fineSums(c_, kYear);
        });
        reach("CirculationStatisticsStore", [&] {
            // Refills the circulation table with one row and then opens it.
            circulationstatisticsstore::refillCirculationTable(c_, {{"TP-计算机", 1, 2, 3, 4, 0.5, 0.25, std::nullopt}});
            circulationstatisticsstore::openCirculationTable(ds);
        });
        // One counter kind each for books, periodicals and audio-visual items. Each kind runs its
        // reads, writes, returns and loan-history queries.
        for (const auto* k : {&counter::books(), &counter::periodicals(), &counter::audioVisual()}) {
            reach("CounterStore", [&] {
                counterstore::reader(c_, "R1");
                counterstore::readerNumberByName(c_, "张三");
                counterstore::readerNames(c_);
                counterstore::readerType(c_, *k, "教师");
                counterstore::openLoans(c_, *k, "R1");
                counterstore::itemsByNumber(c_, *k, "B1");
                counterstore::itemsByColumn(c_, *k, k->titleColumn, "计算机基础");
                counterstore::itemKeysByIsbnPart(c_, *k, "11111", 2);
                // Only counter kinds that have an ISBN column open items by ISBN part.
                if (!k->isbnColumn.isEmpty()) counterstore::openItemsByIsbnPart(ds, *k, "11111");
                counterstore::item(c_, *k, 1);
                counterstore::returnedBefore(c_, *k, "R1", 1);
                counterstore::firstReservationReader(c_, 1);
                counterstore::reservedBookNumbers(c_, "R1");
            });
            reach("CounterStore", [&] {
                counterstore::insertLoan(c_, *k, "R1", 1, kDay, kLater, "admin", 1);
                counterstore::countLending(c_, *k, 1);
                counterstore::deleteReservationsOf(c_, 1);
                // takeCopy is called with 0 and then 1 as its third argument, so both of its
                // statement forms are recorded.
                counterstore::takeCopy(c_, *k, 0, 1);
                counterstore::takeCopy(c_, *k, 1, 1);
                counterstore::countReaderLoans(c_, "R1", 1);
                counterstore::openCurrentLoans(ds, *k, "R1");
                counterstore::openBooksById(ds, {1, 2});
            });
            reach("ReturnStore", [&] {
                returnstore::loansOfReader(c_, *k, "R1");
                returnstore::loansOfItem(c_, *k, 1);
                returnstore::loansOfItem(c_, *k, 1, QString("R1"));
                returnstore::loanExists(c_, *k, 1);
                returnstore::insertReturn(c_, *k, {"R1", 1, kDay, kLater, 31, Money::fromCents(50), "1", Money::fromCents(10), "admin"});
                returnstore::putCopyBack(c_, *k, 0, 1);
                returnstore::putCopyBack(c_, *k, 1, 1);
                returnstore::renewLoan(c_, *k, 1, "R1", kDay, kLater);
                returnstore::deleteLoan(c_, *k, 1, "R1");
            });
            // Loans and returns are each opened twice: once with a reader clause and ordered by
            // reader, once with no clause and no order.
            for (auto h : {loanquerystore::History::Loans, loanquerystore::History::Returns})
                reach("LoanQueryStore", [&] {
                    loanquery::Clauses cl;
                    cl.add(" and [读者索引]=?", "R1");
                    loanquerystore::open(ds, h, loanquerystore::fieldsOf(h, *k), cl, loanquerystore::Order::ByReader, *k);
                    loanquerystore::open(ds, h, loanquerystore::fieldsOf(h, *k), {}, loanquerystore::Order::None, *k);
                });
        }
        reach("ReturnStore", [&] {
            returnstore::insertFine(c_, {"R1", "张三", "男", "教师", Money::fromCents(100), "计算机基础", kDay, "丢失"});
            returnstore::deleteLostLoan(c_, 1, 1, "R1");
            returnstore::markNotLendable(c_, 1);
        });
        using FB = returnstore::FineSearch::By;
        // Each of the five fine searches opens with the same reader and date range.
        for (FB by : {FB::NewestFirst, FB::All, FB::ReaderNumber, FB::NamePart, FB::Dates})
            reach("ReturnStore", [&] { returnstore::openFines(ds, {by, "R1", kDay, kLater}); });
        reach("DepositStore", [&] {
            depositstore::record(c_, {"R1", "张三", "教师", Money::fromCents(500), kDay.date(), "admin", ""});
            depositstore::openMovements(ds);
            depositstore::openMovements(ds, "[读者编号]=?", {"R1"});
        });
        reach("DistributionStore", [&] {
            distributionstore::findBook(c_, "B1");
            distributionstore::bookById(c_, 1);
            distributionstore::commit(c_, {"R1", "张三", "教师"}, {{1, "B1", "计算机基础", 1, "", std::nullopt, ""}}, "admin", kDay);
        });
        using DB = distributionstore::RegisterSearch::By;
        // Each of the six register searches opens with text "计" and a builder condition of one
        // bound value.
        for (DB by : {DB::All, DB::BookNumber, DB::TitlePart, DB::ReaderNumberPart, DB::ReaderNamePart, DB::Builder})
            reach("DistributionStore", [&] { distributionstore::openRegister(ds, {by, "计", {"[发放数量]>?", {0}}}); });
        reach("LoanRecordStore", [&] {
            loanrecordstore::Settings s;
            s.count = 2;
            s.from = kDay;
            s.to = kLater;
            s.readers = loanrecordstore::readerGroupFilter(true, "读者类型", "教师").condition;
            s.books = loanrecordstore::classFilter(kServer, "TP").condition;
            s.operatorName = "admin";
            // A fixed seed of 1, so each run generates the same two loans and records the same
            // statements.
            std::mt19937 rng(1);
            loanrecordstore::generate(c_, s, rng);
        });
        // Reader lookups and updates run in one reach, with the loan lists opened for each of the
        // three lists.
        reach("ReaderStore", [&] {
            readerstore::find(c_, "R1");
            readerstore::exists(c_, "R1");
            readerstore::numberByIdCard(c_, "110101199001011234");
            readerstore::photo(c_, "R1");
            for (auto list : {readerstore::LoanList::Books, readerstore::LoanList::Periodicals, readerstore::LoanList::AudioVisual})
                readerstore::openLoans(c_, list, "R1");
            readerstore::numbersAndNames(c_);
            readerstore::setPinyin(c_, "R1", "zs");
            readerstore::setPinyins(c_, {{"R1", "zs"}});
            readerstore::setState(c_, "R1", "挂失");
            readerstore::markAll(c_);
            readerstore::unmarkAll(c_);
        });
        using SF = readerstore::SearchField;
        // Three search fields × 2 fuzzy modes, each opening the whole reader list with text "张".
        for (SF f : {SF::Number, SF::Pinyin, SF::Name})
            for (bool fuzzy : {false, true}) reach("ReaderStore", [&] { readerstore::openWhole(ds, readerstore::search(f, fuzzy, "张")); });
        reach("ReaderStore", [&] {
            for (const auto& cond : {readerstore::byType("教师"), readerstore::byDepartment("一班"), readerstore::expiredOn(kDay),
                                     readerstore::registeredOn(kDay), readerstore::marked(), readerstore::builderCondition("[读者编号]=?", {"R1"})})
                readerstore::openWhole(ds, cond);
        });
        using LT = readerstore::LoanTab;
        for (LT t : {LT::BookLoans, LT::PeriodicalLoans, LT::BookReturns, LT::PeriodicalReturns})
            reach("ReaderStore", [&] { readerstore::openLoanTab(ds, t, "R1"); });
        reach("ReaderStore", [&] { readerstore::openAllByNumber(ds); });
        reach("ReaderStore", [&] {
            for (const QString& f : readerstore::pickerFields())
                for (const char* op : {"=", "like", ">"}) readerstore::openPickerSearch(ds, f, op, "1");
        });
        // Renumbering R1 to R9 comes before remove("R9"), so the removal targets the renumbered
        // reader.
        reach("ReaderStore", [&] { readerstore::renumber(c_, "R1", "R9"); });
        reach("ReaderStore", [&] { readerstore::remove(c_, "R9"); });
        reach("ReaderStore", [&] { readerstore::removeMarked(c_); });
        // The reader type is retyped from 教师 to 学生 before deleteReadersOfType("学生"), so that
        // delete has readers to match. Then one department move runs with each side left empty.
        reach("ReaderTypeStore", [&] {
            readertypestore::names(c_, true);
            readertypestore::names(c_, false);
            readertypestore::nameTaken(c_, "教师", 2);
            readertypestore::departmentsByName(c_);
            readertypestore::retype(c_, "教师", "学生");
            readertypestore::moveDepartment(c_, QString("一班"), std::nullopt);
            readertypestore::moveDepartment(c_, std::nullopt, QString("二班"));
            readertypestore::deleteReadersOfType(c_, "学生");
            readertypestore::deleteReadersOfDepartment(c_, "二班");
        });
        reach("ReservationStore", [&] {
            reservationstore::openReservations(ds);
            reservationstore::openRequests(ds);
            reservationstore::deleteReservation(c_, 1);
            reservationstore::deleteRequest(c_, 1);
            reservationstore::deleteAllReservations(c_);
            reservationstore::deleteAllRequests(c_);
        });
        using G = smsreaderstore::Group;
        // Each of the five reader groups is asked for phone numbers on kDay.
        for (G g : {G::All, G::Expired, G::BirthdayThisMonth, G::BirthdayToday, G::ExpiringThisMonth})
            reach("SmsReaderStore", [&] { smsreaderstore::phones(c_, g, kDay); });
        reach("SmsReaderStore", [&] { smsreaderstore::phoneOf(c_, "R1"); });
    }

    // The serials and exchange units, one shared DataSet per group of calls.
    void serialsAndExchange() {
        DataSet ds(&c_);
        reach("AudioVisualStore", [&] {
            audiovisualstore::openList(ds, audiovisualstore::numberIs("V1"));
            audiovisualstore::openList(ds, audiovisualstore::nameHolds("英语"));
            audiovisualstore::copySource(c_, "V1");
            for (const QString& col : audiovisualstore::groupColumns()) audiovisualstore::openGroups(ds, col);
        });
        for (auto h : {audiovisualstore::History::Loans, audiovisualstore::History::Returns})
            reach("AudioVisualStore", [&] {
                audiovisualstore::openHistory(ds, h, audiovisualstore::itemNumberIs("V1"));
                audiovisualstore::openHistory(ds, h, audiovisualstore::readerNumberIs("R1"));
            });
        using CB = contentsstore::SearchBy;
        for (CB by : {CB::Title, CB::Keywords, CB::Author, CB::Issue})
            for (bool fuzzy : {false, true})
                reach("ContentsStore", [&] { contentsstore::open(ds, contentsstore::search(by, "读者", fuzzy), fuzzy); });
        reach("ContentsStore", [&] {
            contentsstore::open(ds, contentsstore::ofIssue("读者", "2024年第1期"), true);
            // A separate DataSet for the entry form, so starting a new entry and editing entry 1
            // do not disturb the open contents list.
            DataSet entry(&c_);
            contentsstore::startNew(entry, "读者", "2024年第1期");
            contentsstore::startEdit(entry, 1);
        });
        using PC = periodicalreferencestore::Criterion;
        // Four criteria × 2 fuzzy modes, all searching "1234".
        for (PC by : {PC::Issn, PC::Pinyin, PC::Title, PC::UnifiedNumber})
            for (bool fuzzy : {false, true})
                reach("PeriodicalReferenceStore", [&] { periodicalreferencestore::open(ds, periodicalreferencestore::search(by, "1234", fuzzy)); });
        reach("PeriodicalStore", [&] {
            periodicalstore::numberTaken(c_, "Q1", 2);
            periodicalstore::openByNumber(ds, "Q1");
            periodicalstore::openPickerList(ds, {"[期刊名称] like ?", {"%读%"}}, 50);
            periodicalstore::openPickerList(ds, {}, 0);
            periodicalstore::openFind(ds, periodicalstore::receivedOn(kDay), true);
            periodicalstore::openFind(ds, {}, false);
        });
        reach("ImportStore", [&] {
            // A row writer over the book table with three columns, keyed by book number. exists()
            // checks B1 before the insert of B3.
            importstore::RowWriter w(c_, "书籍资料", {"书籍编号", "书籍名称", "书籍价格"}, "书籍编号");
            w.exists("B1");
            // The price goes in as a Money value wrapped in a QVariant.
            w.insert({"B3", "新书", QVariant::fromValue(Money::fromCents(1250))});
        });
        reach("LookupStore", [&] {
            lookupstore::openSameIsbnTitles(ds, "9787111111111");
            lookupstore::openPrecatalogued(ds, "9787111111111");
        });
        reach("MarcExportStore", [&] {
            marcexportstore::countBooks(c_);
            marcexportstore::countTitles(c_);
            // The row callbacks do nothing. Only the statements behind each walk over books and
            // titles matter here.
            marcexportstore::forEachBook(c_, [](const Row&) {});
            marcexportstore::forEachTitle(c_, [](const Row&) {});
        });
        reach("MarcExportStore", [&] {
            marcexportstore::CopyFinder f(c_);
            f.find("TP312/1", "9787111111111", "计算机基础");
        });
        reach("MarcImportStore", [&] { marcimportstore::readMap(c_, "MARC对照表"); });
        reach("MarcImportStore", [&] { marcimportstore::titlesByClass(c_, "书籍名称,作者信息"); });
        reach("MarcImportStore", [&] {
            marcimportstore::TitleProbe p(c_, {"书籍名称", "作者信息"});
            p.exists("TP", {"计算机基础", "张三"});
        });
        using RC = referencestore::Criterion;
        // Four criteria × 2 fuzzy modes, each opening books that match "计算".
        for (RC by : {RC::BarCode, RC::TitleFirst, RC::Title, RC::Isbn})
            for (bool fuzzy : {false, true}) reach("ReferenceStore", [&] { referencestore::openBooks(ds, by, "计算", fuzzy); });
    }

private slots:
    // Every statement storage builds for SQL Server parses as T-SQL and uses nothing SQL Server
    // lacks. The recording reaches each storage unit named here; the list of statements is kept
    // beside the test program (sqlserver-statements.jsonl) for a look when the check fails.
    void everyStatementIsTsql() {
        // Statements are not recorded until after the schema is created and the rows are seeded in
        // the temporary file.
        QVERIFY(dir_.isValid());
        c_.openSqlite(dir_.filePath("library.db"));
        // The schema is created on plain SQLite so that the storage calls find real tables to read
        // from.
        schemastore::ensureSchema(c_);
        seed();
        // From here on, each statement given to the connection goes to record() in SQL Server's
        // dialect, including those that the embedded database later refuses to run.
        c_.recordAs(Dialect::Kind::SqlServer, [this](const QString& sql) { record(sql); });
        QVERIFY(c_.dialect().isSqlServer());

        // cleanUp runs last because it purges the tables that the other groups read from.
        core();
        conditions();
        lists();
        catalogue();
        circulation();
        serialsAndExchange();
        cleanUp();

        QStringList silent;
        // QMap iterates in key order, so the log lists the units alphabetically with their counts.
        for (auto it = perUnit_.cbegin(); it != perUnit_.cend(); ++it) {
            qInfo("%-28s %4d statements", qPrintable(it.key()), it.value());
            if (it.value() == 0) silent << it.key();
        }
        // Fails with the names of every unit that recorded nothing.
        QVERIFY2(silent.isEmpty(), qPrintable("no statement recorded from " + silent.join(", ")));

        // Written next to the test program and truncated each run, so the file holds only this
        // run's statements.
        const QString file = QCoreApplication::applicationDirPath() + "/sqlserver-statements.jsonl";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto& [unit, sql] : statements_)
            out.write(QJsonDocument(QJsonObject{{"from", unit}, {"sql", sql}}).toJson(QJsonDocument::Compact) + '\n');
        out.close();

        // Output and error streams are merged, so the failure message below carries everything the
        // checker printed.
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        // The checker script is found under the source tree named by LIBRARY_SOURCE_DIR and is
        // given the statements file as its one argument.
        check.start("/usr/bin/python3", {qEnvironmentVariable("LIBRARY_SOURCE_DIR") + "/tests/support/tsql_check.py", file});
        // The wait is bounded at 120000 ms, that is two minutes. A checker that takes longer fails
        // the test.
        QVERIFY(check.waitForFinished(120000));
        const QString said = QString::fromUtf8(check.readAll());
        // Logs only the tail of the checker's output (the text after its second-to-last newline).
        qInfo("%s", qPrintable(said.section('\n', -2)));
        // Passes only when the checker ended normally with exit code 0. Otherwise its whole output
        // becomes the failure message.
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, qPrintable(said));
    }
};

// The test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSqlServerStatements)
#include "test_sqlserverstatements.moc"
