#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/GridLayouts.h"
#include "core/ListQuery.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/frmselectitem.h"
#include "support/DrawnTexts.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

class TestListGrid : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    const Connection& c() { return app::session().connection(); }

    void addReaders(int n) {
        Transaction t(c());
        for (int i = 1; i <= n; ++i)
            c().exec("insert into [读者资料] ([读者编号],[读者姓名],[押金金额]) values (?,?,?)",
                     {QString("R%1").arg(i, 3, 10, QChar('0')), QString("读者%1").arg(i % 7), QVariant::fromValue(Money::fromCents(10))});
        t.commit();
    }
    QStringList column(const DataSet& ds, const QString& f) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) out << asText(ds.valueAt(r, ds.fieldIndex(f)));
        return out;
    }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
    }
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        delete windows::existing<Tfmselectitem>();
        delete home;
        home = nullptr;
    }

    void orderedSql_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("desc");
        QTest::addColumn<QString>("expected");
        const QString f = "select a,b from [t]";
        QTest::newRow("append") << f << "b" << false << f + " order by [b]";
        QTest::newRow("replace trailing") << f + " order by a desc" << "A" << true << f + " order by [a] DESC";
        QTest::newRow("inner order kept") << "select * from (select a from t order by a limit 5) q" << "a" << false
                                          << "select * from (select a from t order by a limit 5) q order by [a]";
        QTest::newRow("quoted text kept") << "select a from t where b='x order by y'" << "a" << false
                                          << "select a from t where b='x order by y' order by [a]";
        QTest::newRow("ranking keeps its rows") << f + " order by a desc limit 10" << "b" << false
                                                << "select * from (" + f + " order by a desc limit 10) as q order by [b]";
        QTest::newRow("top keeps its rows") << "select top 10 a,b from [t] order by a desc" << "b" << true
                                            << "select * from (select top 10 a,b from [t] order by a desc) as q order by [b] DESC";
        QTest::newRow("not a field") << f << "a;drop table t" << false << QString();
    }
    void orderedSql() {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QFETCH(bool, desc);
        QFETCH(QString, expected);
        QCOMPARE(gridsort::orderedSql(sql, field, desc, {"a", "b"}), expected);
    }

    // Pages come from the database a page at a time; the last page too, in key order.
    void pagesAreReadOneAtATime() {
        addReaders(25);
        DataSet ds(&c());
        ListQuery q(&c(), &ds);
        q.setSource("读者资料", {"读者姓名"}, "where [押金金额]>?", {0});
        q.setPageSize(10);
        q.open();
        QCOMPARE(q.totalRows(), 25);
        QCOMPARE(q.pageCount(), 3);
        QCOMPARE(ds.recordCount(), 10);
        QCOMPARE(column(ds, "读者编号").first(), QString("R001"));
        QVERIFY(ds.hasField("读者编号"));  // the key is read for paging and posting
        q.last();
        QCOMPARE(q.currentPage(), 3);
        QCOMPARE(column(ds, "读者编号"), QStringList({"R021", "R022", "R023", "R024", "R025"}));
        q.prior();
        QCOMPARE(column(ds, "读者编号").first(), QString("R011"));
        QCOMPARE(column(ds, "读者编号").last(), QString("R020"));
        q.next();
        q.next();  // stays on the last page
        QCOMPARE(q.currentPage(), 3);
        // A sort orders the page shown, no other rows.
        QVERIFY(q.sortBy("读者编号", true));
        QCOMPARE(column(ds, "读者编号").first(), QString("R025"));
        QCOMPARE(ds.recordCount(), 5);
        QVERIFY(!q.sortBy("no such field", false));
        // The dataset edits the row it shows.
        ds.setValue("读者姓名", "新名字");
        ds.post();
        QCOMPARE(c().scalar("select [读者姓名] from [读者资料] where [读者编号]='R025'").toString(), QString("新名字"));
        // Turning the page writes the row being edited.
        ds.setValue("读者姓名", "再改");
        q.first();
        QCOMPARE(c().scalar("select [读者姓名] from [读者资料] where [读者编号]='R025'").toString(), QString("再改"));
        q.setSource("读者资料", {}, "where [读者编号]=?", {"none"});
        q.open();
        QCOMPARE(q.pageCount(), 0);
        QCOMPARE(ds.recordCount(), 0);
    }

    // Every way of reaching a page gives the rows a plain ordered read of the condition would
    // cut there: first, next and previous from the page shown (also while it is shown in
    // another order), a jump to any page from either half, the last page, the same page again.
    // Small pages are read by their listed keys, large ones by their key range.
    void pagesWithAConditionAtAnyDepth_data() {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("books");
        QTest::addColumn<int>("every");  // one book in `every` does not match (or, below 0, only one matches)
        QTest::newRow("listed keys, most books match") << 7 << 130 << 3;
        QTest::newRow("listed keys, few books match") << 7 << 2400 << -40;
        QTest::newRow("key range") << 1001 << 7500 << 3;
    }
    void pagesWithAConditionAtAnyDepth() {
        QFETCH(int, pageSize);
        QFETCH(int, books);
        QFETCH(int, every);
        {
            Transaction t(c());
            for (int i = 1; i <= books; ++i) {  // some are deleted below
                const bool match = every > 0 ? i % every != 0 : i % -every == 0;
                c().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类]) values (?,?,?)",
                         {QString("B%1").arg(i, 5, 10, QChar('0')), QString("书%1").arg(i % 13), match ? "TP311" : "I247"});
            }
            c().exec("delete from [书籍资料] where [ID] % 11 = 0");
            t.commit();
        }
        const QString cond = "where [中图分类]>=? and [中图分类]<?";
        const Params params = {"TP", "TQ"};
        QList<int> all;  // what the pages must hold, in order
        for (const Row& r : c().rows("select [ID] from [书籍资料] " + cond + " order by [ID]", params)) all << r[0].toInt();
        DataSet ds(&c());
        ListQuery q(&c(), &ds);
        q.setSource("书籍资料", {"书籍名称"}, cond, params);
        q.setPageSize(pageSize);
        q.open();
        const int pages = (int(all.size()) + pageSize - 1) / pageSize;
        QCOMPARE(q.totalRows(), int(all.size()));
        QCOMPARE(q.pageCount(), pages);
        auto check = [&](int page) {
            QCOMPARE(q.currentPage(), page);
            QList<int> ids;
            for (int r = 0; r < ds.recordCount(); ++r) ids << ds.valueAt(r, ds.fieldIndex("ID")).toInt();
            std::sort(ids.begin(), ids.end());  // the page may be shown sorted by a title
            QCOMPARE(ids, all.mid((page - 1) * pageSize, pageSize));
        };
        check(1);
        q.next();
        check(2);
        QVERIFY(q.sortBy("书籍名称", true));  // boundaries come from the keys, not the order shown
        q.next();
        check(3);
        QCOMPARE(q.sortField(), QString("书籍名称"));
        q.prior();
        check(2);
        q.setPage(2);
        check(2);
        for (int page : {pages / 2, pages - 1, 2, pages, pages + 5, 1, 0}) {
            q.setPage(page);
            check(std::max(1, std::min(page, pages)));
        }
        q.last();
        q.prior();
        check(pages - 1);
    }

    // The statements of the SQL Server path (which cannot run here) say the same as SQLite's.
    void pageStatementsOfBothDialects() {
        const PageSql ms(Dialect(Dialect::Kind::SqlServer), "书籍资料", "ID", "[书籍名称],[ID]", " WHERE [中图分类]>=?");
        QCOMPARE(ms.keys(PageSql::Keys::After, 20), QString("select top 20 [ID] from [书籍资料] where ([中图分类]>=?) and [ID]>? order by [ID]"));
        QCOMPARE(ms.keys(PageSql::Keys::Before, 20),
                 QString("select * from (select top 20 [ID] from [书籍资料] where ([中图分类]>=?) and [ID]<? order by [ID] DESC) as q order by [ID]"));
        QCOMPARE(ms.keyAt(40, true),
                 QString("select [ID] from [书籍资料] where [中图分类]>=? order by [ID] DESC offset 40 rows fetch next 1 rows only"));
        QCOMPARE(ms.rows(2), QString("select [书籍名称],[ID] from [书籍资料] where [ID] in (?,?) order by [ID]"));
        QCOMPARE(ms.rows(0), QString("select [书籍名称],[ID] from [书籍资料] where ([中图分类]>=?) and [ID]>=? and [ID]<=? order by [ID]"));
        const PageSql lite(Dialect(Dialect::Kind::SQLite), "书籍资料", "ID", "*", {});
        QCOMPARE(lite.keyAt(40, false), QString("select [ID] from [书籍资料] order by [ID] limit 1 offset 40"));
        QCOMPARE(lite.keys(PageSql::Keys::First, 20), QString("select [ID] from [书籍资料] order by [ID] limit 20"));
    }

    // Clicking one title three times: ascending, descending, ascending; another title sorts by
    // it alone and earlier markers stay.
    void titleClickToggles() {
        addReaders(9);
        DataSet ds(&c());
        ds.open("select [读者编号],[读者姓名] from [读者资料] order by [读者姓名]");
        ListGrid grid;
        grid.setObjectName("DBGridEh1");
        grid.setDataSet(&ds);
        grid.setColumnVisible("读者姓名", false);
        grid.horizontalHeader()->moveSection(1, 0);
        grid.setFieldWidth("读者编号", 123);
        const auto before = grid.columnStates();
        grid.titleClick("读者编号");
        QCOMPARE(grid.sortMarker("读者编号"), ListGrid::Sort::Ascending);
        QCOMPARE(column(ds, "读者编号").first(), QString("R001"));
        // The new rows keep the grid's columns as they were laid out.
        const auto after = grid.columnStates();
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].field, before[i].field);
            QCOMPARE(after[i].visible, before[i].visible);
            QCOMPARE(after[i].width, before[i].width);
        }
        ds.close();  // a query closed and opened again keeps the grid's columns too
        ds.open();
        QCOMPARE(grid.columnStates().first().field, QString("读者姓名"));
        QVERIFY(!grid.isColumnVisible("读者姓名"));
        QCOMPARE(grid.fieldWidth("读者编号"), 123);
        grid.setColumnVisible("读者姓名", true);
        grid.titleClick("读者编号");
        QCOMPARE(grid.sortMarker("读者编号"), ListGrid::Sort::Descending);
        QCOMPARE(column(ds, "读者编号").first(), QString("R009"));
        QVERIFY(ds.sql().endsWith("order by [读者编号] DESC"));
        grid.titleClick("读者编号");
        QCOMPARE(column(ds, "读者编号").first(), QString("R001"));
        grid.titleClick("读者姓名");
        QCOMPARE(grid.sortMarker("读者姓名"), ListGrid::Sort::Ascending);
        QCOMPARE(grid.sortMarker("读者编号"), ListGrid::Sort::Ascending);
        QCOMPARE(column(ds, "读者姓名").first(), QString("读者0"));
        // Through the header, as the librarian clicks it.
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid.horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(grid.sortMarker("读者姓名"), ListGrid::Sort::Descending);
        // A new search drops the markers; the next click sorts ascending again.
        ds.open("select [读者编号],[读者姓名] from [读者资料] where [读者编号]<>?", {"R005"});
        QCOMPARE(grid.sortMarker("读者姓名"), ListGrid::Sort::None);
        QCOMPARE(grid.sortMarker("读者编号"), ListGrid::Sort::None);
        grid.titleClick("读者编号");
        QCOMPARE(grid.sortMarker("读者编号"), ListGrid::Sort::Ascending);
        QCOMPARE(ds.recordCount(), 8);  // the bound values go with the sorted statement
        // A ranking of the first three keeps its three rows, only in the new order.
        ds.open("select [读者编号],[读者姓名] from [读者资料] order by [读者编号] desc limit 3");
        grid.titleClick("读者编号");
        QCOMPARE(column(ds, "读者编号"), QStringList({"R007", "R008", "R009"}));
        // A click that cannot sort (a column of pictures) leaves rows and markers as they were;
        // the rows held are sorted, so the table is not read again.
        c().exec("update [读者资料] set [Image]=?", {QByteArray("\xff\xd8\xff\xe0photo")});
        DataSet broken(&c());
        broken.open("select [Image] as x, [读者编号] from [读者资料] order by [读者编号]");
        ListGrid g2;
        g2.setDataSet(&broken);
        c().exec("drop table [读者资料]");
        g2.titleClick("x");
        QCOMPARE(g2.sortMarker("x"), ListGrid::Sort::None);
        QCOMPARE(broken.recordCount(), 9);
    }

    void footerTotals() {
        addReaders(3);
        DataSet ds(&c());
        ds.openTable("读者资料");
        ListGrid grid;
        grid.setDataSet(&ds);
        grid.setFooterText("读者编号", "合计");
        grid.setFooterCount("读者姓名");
        grid.setFooterSum("押金金额", 2);
        grid.setMoneyFormat("押金金额", "￥");
        QCOMPARE(grid.footerText("读者编号"), QString("合计"));
        QCOMPARE(grid.footerText("读者姓名"), QString("3"));
        QCOMPARE(grid.footerText("押金金额"), QString("￥0.30"));  // exact: no 0.30000000000000004
        // The sum in the cells' format "￥,0.00", as the print takes it.
        c().exec("update [读者资料] set [押金金额]=? where [读者编号]='R001'", {QVariant::fromValue(Money::fromCents(12345678))});
        ds.refresh();
        QCOMPARE(grid.cellText(0, "押金金额"), QString("￥123,456.78"));
        QCOMPARE(grid.footerText("押金金额"), QString("￥123,456.98"));
        ds.first();
        ds.remove();
        QCOMPARE(grid.footerText("读者姓名"), QString("2"));
        // Rows of odd record number (1, 3, ...) are tinted.
        grid.resize(500, 300);
        grid.clearSelection();
        grid.setCurrentIndex({});
        const QImage shot = grid.viewport()->grab().toImage();
        auto at = [&](int row) { return shot.pixelColor(grid.columnViewportPosition(1) + 3, grid.rowViewportPosition(row) + 3); };
        QCOMPARE(at(0), QColor(0xE9, 0xFB, 0xFE));
        QCOMPARE(at(1), grid.palette().color(QPalette::Base));
    }

    // An amount shows whole however its column came to its width: widened to the widest
    // amount of the rows and to the footer's sum, made narrower by hand (drawn smaller), or
    // hidden and shown again after a larger amount came.
    void amountsShowWhole_data() {
        QTest::addColumn<QString>("width");
        QTest::newRow("as the grid made it") << "made";
        QTest::newRow("narrowed by hand") << "hand";
        QTest::newRow("hidden and shown") << "hidden";
    }
    void amountsShowWhole() {
        QFETCH(QString, width);
        addReaders(2);
        DataSet ds(&c());
        ds.openTable("读者资料", {}, {}, "[读者编号]");
        ListGrid grid;
        grid.resize(700, 300);
        grid.setDataSet(&ds);
        grid.setColumns({"读者编号", "读者姓名", "押金金额"});
        grid.setFooterText("读者编号", "合计");
        grid.setFooterSum("押金金额", 2);
        grid.setMoneyFormat("押金金额", "￥");
        grid.show();
        if (width == "hidden") grid.setColumnVisible("押金金额", false);
        c().exec("update [读者资料] set [押金金额]=? where [读者编号]='R001'", {QVariant::fromValue(Money::fromCents(810906807522))});
        ds.refresh();
        if (width == "hand") grid.horizontalHeader()->resizeSection(grid.dataModel()->columnOf("押金金额"), 30);
        if (width == "hidden") grid.setColumnVisible("押金金额", true);
        QCOMPARE(grid.footerText("押金金额"), QString("￥8,109,068,075.32"));
        const drawn::Texts shown = drawn::Texts::ofWidget(&grid);
        for (const QString& text : {QString("￥8,109,068,075.22"), QString("￥8,109,068,075.32")})
            QVERIFY2(shown.whole(text), qPrintable(text + " in " + shown.describe()));
    }

    // Coloured titles look as their style sheet makes them, and the style is handed the same
    // palette for every title at every paint, so it draws them from its cache instead of
    // drawing each one afresh at every repaint (a sort repaints the titles).
    void titlesAreDrawnFromTheStylesCache() {
        struct Recorder : QProxyStyle {
            Recorder() : QProxyStyle(QStyleFactory::create("Fusion")) {}
            mutable QSet<qint64> palettes;
            mutable int sections = 0;
            void drawControl(ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
                if (e == CE_HeaderSection) {
                    palettes.insert(o->palette.cacheKey());
                    ++sections;
                }
                QProxyStyle::drawControl(e, o, p, w);
            }
        };
        addReaders(3);
        DataSet ds(&c());
        ds.open("select [读者编号],[读者姓名] from [读者资料] order by [读者编号]");
        const QColor background(0xC3, 0xE5, 0xFD), blue(0, 0, 255);
        ListGrid grid;
        grid.setDataSet(&ds);
        // The same titles through the style sheets alone.
        QStandardItemModel plainRows(3, 2);
        plainRows.setHorizontalHeaderLabels({"读者编号", "读者姓名"});
        QTableView plain;
        plain.setModel(&plainRows);
        plain.horizontalHeader()->setStyleSheet(QString("QHeaderView::section { background-color: %1; padding: 0 3px; }").arg(background.name()));
        plain.verticalHeader()->setStyleSheet(
            QString("QHeaderView::section { background-color: %1; padding: 0 3px; color: #0000FF; font-weight: bold; }").arg(background.name()));
        Recorder recorder;
        grid.horizontalHeader()->setStyle(&recorder);
        grid.setTitleColours(Qt::Horizontal, background);
        grid.setTitleColours(Qt::Vertical, background, blue, true);
        for (QTableView* v : {static_cast<QTableView*>(&grid), &plain}) {
            v->verticalHeader()->setDefaultSectionSize(24);
            v->horizontalHeader()->resizeSection(0, 90);
            v->horizontalHeader()->resizeSection(1, 120);
            v->resize(400, 200);
            v->show();
            QVERIFY(QTest::qWaitForWindowExposed(v));
        }
        QCOMPARE(grid.verticalHeader()->grab().toImage(), plain.verticalHeader()->grab().toImage());
        for (int paint = 0; paint < 3; ++paint) {
            grid.titleClick("读者编号");
            grid.horizontalHeader()->viewport()->repaint();
        }
        QVERIFY(recorder.sections >= 6);
        QCOMPARE(recorder.palettes.size(), 1);
        grid.horizontalHeader()->setStyle(nullptr);
        grid.setTitleColours(Qt::Horizontal, background);
        grid.horizontalHeader()->setSortIndicatorShown(false);
        QCOMPARE(grid.horizontalHeader()->grab().toImage(), plain.horizontalHeader()->grab().toImage());
    }

    // An editable grid writes an edit when the librarian moves on; a refused write says why.
    void editableGridPostsOnRowChange() {
        addReaders(3);
        DataSet ds(&c());
        ds.setTable("读者资料");
        ds.open("select [读者编号],[读者姓名] from [读者资料] order by [读者编号]");
        ListGrid grid;
        grid.setDataSet(&ds);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
        grid.setEditable(true);
        QVERIFY(grid.model()->setData(grid.model()->index(0, 1), "改名"));
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QCOMPARE(c().scalar("select [读者姓名] from [读者资料] where [读者编号]='R001'").toString(), QString("改名"));
        QVERIFY(grid.model()->setData(grid.model()->index(1, 0), "R003"));  // a number already taken
        grid.setCurrentIndex(grid.model()->index(2, 1));
        QCOMPARE(home->messages.shown.last().kind, msg::Kind::Error);
        QTRY_COMPARE(grid.currentIndex().row(), 1);
        QCOMPARE(c().scalar("select count(*) from [读者资料] where [读者编号]='R002'").toInt(), 1);
        // A title click writes the row being edited first; a row that cannot be written
        // keeps its edit and the rows stay as they were, without a message.
        const int shown = home->messages.shown.size();
        grid.titleClick("读者编号");
        QCOMPARE(grid.sortMarker("读者编号"), ListGrid::Sort::None);
        QVERIFY(ds.isEditing());
        QCOMPARE(home->messages.shown.size(), shown);
        ds.cancel();
        QVERIFY(grid.model()->setData(grid.model()->index(2, 1), "新名"));
        grid.titleClick("读者编号");
        QCOMPARE(grid.sortMarker("读者编号"), ListGrid::Sort::Ascending);
        QCOMPARE(c().scalar("select [读者姓名] from [读者资料] where [读者编号]='R003'").toString(), QString("新名"));
    }

    // The chooser's OK hides and widens columns and the layout comes back after a restart.
    void layoutSurvivesRestart() {
        addReaders(2);
        auto makeGrid = [this](DataSet& ds, ListGrid& g) {
            ds.open("select [读者编号],[读者姓名],[读者类型] from [读者资料]");
            g.setDataSet(&ds);
            g.setTitle("读者类型", "类型");
        };
        {
            DataSet ds(&c());
            ListGrid grid;
            makeGrid(ds, grid);
            QVERIFY(!grid.loadLayout("reader"));  // no layout yet: design columns
            registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
                auto* w = qobject_cast<Tfmselectitem*>(d);
                QCOMPARE(w->windowTitle(), QString("选择输出列"));
                QCOMPARE(child<QTreeWidget>(*w, "LV")->topLevelItemCount(), 3);
                QCOMPARE(child<QTreeWidget>(*w, "LV")->topLevelItem(2)->text(0), QString("类型"));
                child<QTreeWidget>(*w, "LV")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
                child<QTreeWidget>(*w, "LV")->setCurrentItem(child<QTreeWidget>(*w, "LV")->topLevelItem(2));
                registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* box) {
                    auto* in = qobject_cast<QInputDialog*>(box);
                    QCOMPARE(in->windowTitle(), QString("修改宽度"));
                    in->setTextValue("177");
                    in->accept();
                }));
                w->LVDblClick();
                QCOMPARE(child<QTreeWidget>(*w, "LV")->topLevelItem(2)->text(1), QString("177"));
                child<QToolButton>(*w, "SpeedButton1")->click();
            }));
            QVERIFY(chooseColumns(&grid, "reader"));
            QVERIFY(!grid.isColumnVisible("读者姓名"));
            QCOMPARE(grid.fieldWidth("读者类型"), 177);
            QVERIFY(QFile::exists(gridlayouts::workingFile("reader")));
        }
        gridlayouts::moveWorkingFilesBack();  // the end of the run
        QVERIFY(QFile::exists(gridlayouts::layoutFile("reader")));
        DataSet ds(&c());
        ListGrid grid;
        makeGrid(ds, grid);
        QVERIFY(grid.loadLayout("reader"));
        QVERIFY(!grid.isColumnVisible("读者姓名"));
        QVERIFY(grid.isColumnVisible("读者编号"));
        QCOMPARE(grid.fieldWidth("读者类型"), 177);
        QVERIFY(!QFile::exists(gridlayouts::layoutFile("reader")));
        QVERIFY(QFile::exists(gridlayouts::workingFile("reader")));
        // A second showing in the same run keeps the columns it has.
        QVERIFY(!grid.loadLayout("reader"));
        QVERIFY(home->messages.shown.isEmpty());
        // A layout file that holds no column is named and the grid keeps its columns.
        QFile bad(gridlayouts::layoutFile("reader"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("garbage\n");
        bad.close();
        QVERIFY(!grid.loadLayout("reader"));
        QCOMPARE(home->messages.last(), QString("列设置文件【%1】格式错误，已使用默认的列设置！").arg(gridlayouts::layoutFile("reader")));
        QVERIFY(!grid.isColumnVisible("读者姓名"));
    }

    void layoutOrderIsRestored() {
        gridlayouts::Columns cur = {{"a", "A", true, 50}, {"b", "B", true, 60}, {"c", "C", true, 70}};
        gridlayouts::Columns saved = {{"c", {}, false, 90}, {"gone", {}, true, 10}, {"a", {}, true, 55}};
        const auto m = gridlayouts::merged(cur, saved);
        QCOMPARE(m.size(), 3);
        QCOMPARE(m[0].field, QString("c"));
        QVERIFY(!m[0].visible);
        QCOMPARE(m[0].width, 90);
        QCOMPARE(m[1].width, 55);
        QCOMPARE(m[2].field, QString("b"));
    }

    // Cancel, and OK with a width that is no number, change neither grid nor file.
    void chooserChangesNothingOnCancelOrBadWidth_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("bad width") << false;
    }
    void chooserChangesNothingOnCancelOrBadWidth() {
        QFETCH(bool, cancel);
        addReaders(2);
        DataSet ds(&c());
        ds.open("select [读者编号],[读者姓名],[读者类型] from [读者资料]");
        ListGrid grid;
        grid.setDataSet(&ds);
        grid.setFieldWidth("读者编号", 80);
        const auto before = grid.columnStates();
        bool stillOpen = false;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* w = qobject_cast<Tfmselectitem*>(d);
            child<QTreeWidget>(*w, "LV")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            child<QTreeWidget>(*w, "LV")->topLevelItem(1)->setText(1, "120");
            child<QTreeWidget>(*w, "LV")->topLevelItem(2)->setText(1, "12a");
            if (cancel) {
                child<QToolButton>(*w, "SpeedButton2")->click();
            } else {
                child<QToolButton>(*w, "SpeedButton1")->click();
                stillOpen = w->isVisible();
                QVERIFY(!w->Ok);
            }
        }));
        QVERIFY(!chooseColumns(&grid, "reader"));
        if (!cancel) {
            QVERIFY(stillOpen);
            QCOMPARE(home->messages.last(), QString("列【读者类型】的宽度【12a】不是有效的整数！"));
        }
        const auto after = grid.columnStates();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].visible, before[i].visible);
            QCOMPARE(after[i].width, before[i].width);
        }
        QVERIFY(!QFile::exists(gridlayouts::workingFile("reader")));
    }
};

QTEST_MAIN(TestListGrid)
#include "test_listgrid.moc"
