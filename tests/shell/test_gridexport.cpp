#include <QFileInfo>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/PrintPreview.h"
#include "shell/windows/yulan2Dlg.h"
#include "support/FilePermissions.h"
#include "support/TestHome.h"
#include "support/TickGaps.h"
#include <sys/stat.h>
#include "support/ToolRun.h"

using gridexport::Format;

class TestGridExport : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    DataSet* ds = nullptr;
    ListGrid* grid = nullptr;

    QString readAll(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        const Connection& c = app::session().connection();
        c.exec("insert into [读者资料] ([读者编号],[读者姓名],[押金金额],[备注信息]) values "
               "('R1','张三',1250,'<b>&\"{\\}'),('R2','李四',10,'tab\there')");  // cents
        ds = new DataSet(&c);
        ds->setTable("读者资料");
        ds->open("select [读者编号],[读者姓名],[押金金额],[备注信息],[读者类型] from [读者资料] order by [读者编号]");
        grid = new ListGrid;
        grid->setObjectName("DBGridEh1");
        grid->setDataSet(ds);
        grid->setTitle("读者编号", "编号");
        grid->setColumnVisible("读者类型", false);
        grid->setFooterText("读者编号", "合计");
        grid->setFooterSum("押金金额", 2);
    }
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        delete grid;
        delete ds;
        delete home;
        home = nullptr;
    }

    void extensionIsAppendedOnce_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/x/a" << int(Format::Excel) << "/x/a.xlsx";
        QTest::newRow("typed") << "/x/a.XLSX" << int(Format::Excel) << "/x/a.XLSX";
        QTest::newRow("other ext") << "/x/a.txt" << int(Format::Web) << "/x/a.txt.htm";
        QTest::newRow("rtf") << "/x/报表" << int(Format::Word) << "/x/报表.rtf";
    }
    void extensionIsAppendedOnce() {
        QFETCH(QString, chosen);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(gridexport::targetName(chosen, Format(format)), expected);
    }

    // Every format reads back with the titles of the visible columns and the Chinese intact.
    void exportedFilesReadBack() {
        const QString base = home->file("导出");
        home->messages.answers = {false, false, false, false};
        QVERIFY(gridexport::exportTo(grid, Format::Text, base));
        QCOMPARE(home->messages.last(), QString("文件导出成功！路径为【%1.txt】是否现在打开此文件？").arg(base));
        const QString txt = readAll(base + ".txt");
        QVERIFY(txt.startsWith("编号\t读者姓名\t押金金额\t备注信息\r\n"));
        QVERIFY(txt.contains("R1\t张三\t12.50\t<b>&\"{\\}\r\n"));  // money with two decimals
        QVERIFY(txt.contains("R2\t李四\t0.10\ttab here"));
        QVERIFY(!txt.contains("读者类型"));

        QVERIFY(gridexport::exportTo(grid, Format::Web, base));
        const QString htm = readAll(base + ".htm");
        QVERIFY(htm.contains("<meta charset=\"utf-8\">"));
        QVERIFY(htm.contains("<th>编号</th>"));
        QVERIFY(htm.contains("<td>张三</td>"));
        QVERIFY(htm.contains("&lt;b&gt;&amp;&quot;{\\}"));

        QVERIFY(gridexport::exportTo(grid, Format::Word, base));
        const QString rtf = readAll(base + ".rtf");
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains(QString("\\u%1?\\u%2?").arg(int(QChar(u'张').unicode())).arg(int(QChar(u'三').unicode()))));
        QVERIFY(rtf.contains("\\{\\\\\\}"));

        QVERIFY(gridexport::exportTo(grid, Format::Excel, base));
        const QString sheet = runTool("unzip", {"-p", base + ".xlsx", "xl/worksheets/sheet1.xml"});
        QVERIFY2(sheet.contains("张三"), qPrintable(sheet.left(400)));
        QVERIFY(sheet.contains("编号"));
        QVERIFY(sheet.contains("<v>12.5</v>"));  // numbers stay numbers
        // Money is a number shown with two decimals (style 2 is the "0.00" format).
        QVERIFY(sheet.contains("<c r=\"C2\" s=\"2\"><v>12.5</v></c>"));
        const QString styles = runTool("unzip", {"-p", base + ".xlsx", "xl/styles.xml"});
        QVERIFY2(styles.contains("<numFmt numFmtId=\"164\" formatCode=\"0.00\"/>") &&
                     styles.contains("<xf numFmtId=\"164\""),
                 qPrintable(styles));
        QVERIFY(!sheet.contains("读者类型"));
        // Nothing but the four files is left in the folder.
        QCOMPARE(QDir(home->path()).entryList({"导出*", ".export*"}, QDir::Files | QDir::Hidden).size(), 4);
    }

    // Exports are ordinary files, all four formats alike: a new one gets the mode every new
    // file of the user gets; a replaced one keeps the mode it had.
    void exportsHaveOrdinaryPermissions() {
        const mode_t oldMask = umask(022);
        const auto table = gridexport::fromGrid(grid);
        for (Format f : {Format::Excel, Format::Word, Format::Text, Format::Web}) {
            const QString path = gridexport::targetName(home->file("mode"), f);
            QCOMPARE(gridexport::write(path, f, table), QString());
            QCOMPARE(modeOf(path), 0644);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
            QCOMPARE(gridexport::write(path, f, table), QString());
            QCOMPARE(modeOf(path), 0640);
        }
        umask(oldMask);
    }

    // The replace question: No keeps the old file, Yes replaces it.
    void overwriteQuestion() {
        const QString base = home->file("old");
        QFile f(base + ".txt");
        f.open(QIODevice::WriteOnly);
        f.write("old content");
        f.close();
        home->messages.answers = {false};
        QVERIFY(!gridexport::exportTo(grid, Format::Text, base));
        QCOMPARE(home->messages.last(), QString("已经存在此文件【%1.txt】，是否替换？").arg(base));
        QCOMPARE(home->messages.shown.last().caption, QString("确认"));
        QCOMPARE(readAll(base + ".txt"), QString("old content"));
        home->messages.answers = {true, false};
        QVERIFY(gridexport::exportTo(grid, Format::Text, base));
        QVERIFY(readAll(base + ".txt").startsWith("编号"));
        QCOMPARE(home->messages.shown.last().caption, QString("提示确认"));
    }

    // A folder that cannot be written: a message, and no file at all.
    void unwritableFolder_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("xlsx") << int(Format::Excel);
        QTest::newRow("txt") << int(Format::Text);
    }
    void unwritableFolder() {
        QFETCH(int, format);
        const QString base = home->file("no/such/folder/x");
        QVERIFY(!gridexport::exportTo(grid, Format(format), base));
        QCOMPARE(home->messages.shown.last().kind, msg::Kind::Error);
        QVERIFY(home->messages.last().startsWith("文件导出失败！不能写入文件夹【"));
        QVERIFY(home->messages.last().contains("folder"));
        QVERIFY(!QFile::exists(gridexport::targetName(base, Format(format))));
    }

    // The save dialog of the command, driven as the librarian does.
    void commandRunsTheSaveDialog() {
        registry::set<windows::ModalRunner>(windows::modalRunner([this](QDialog* d) {
            auto* dlg = qobject_cast<QFileDialog*>(d);
            QCOMPARE(dlg->nameFilters().first(), QString("Excel文件(*.xlsx)"));
            dlg->selectFile(home->file("名单"));
            d->accept();
        }));
        home->messages.answers = {false};
        QVERIFY(gridexport::exportGrid(grid, Format::Excel));
        QVERIFY(QFile::exists(home->file("名单.xlsx")));
    }

    // Choosing an existing file asks once, with the program's own question; the save
    // dialog does not ask too.
    void existingFileAskedOnce() {
        const QString target = home->file("名单.xlsx");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QStringList dialogQuestions;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* dlg = qobject_cast<QFileDialog*>(d);
            dlg->selectFile(target);
            // A question box of the dialog itself would stop here: note it and say No.
            QTimer::singleShot(0, d, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    dialogQuestions << box->text();
                    box->reject();
                }
            });
            d->accept();
        }));
        home->messages.answers = {true, false};
        QVERIFY(gridexport::exportGrid(grid, Format::Excel));
        QCOMPARE(dialogQuestions, QStringList());
        QCOMPARE(home->messages.texts().first(), QString("已经存在此文件【%1】，是否替换？").arg(target));
        QVERIFY(QFileInfo(target).size() > 3);
    }

    // The grid print: title and "打印日期：" in the PDF text, the rows and the footer too.
    void gridPrintToPdf() {
        GridPrintDocument doc(grid, "读者资料报表", Day(2026, 3, 4));
        QCOMPARE(doc.headerRightLines(), QStringList({" ", "打印日期：2026-03-04", " "}));
        const QString pdf = home->file("grid.pdf");
        QCOMPARE(printing::toPdf(doc, pdf), QString());
        const QString text = pdfText(pdf, {"-layout"});

        QVERIFY2(text.contains("读者资料报表"), qPrintable(text));
        QVERIFY2(text.contains("打印日期：2026-03-04"), qPrintable(text));
        QVERIFY(text.contains("张三"));
        QVERIFY(text.contains("合计"));
        QVERIFY(text.contains("12.60"));
    }

    // A list wider than a landscape page prints its columns at their widths, continued on
    // further pages: every column and its values whole, none cut to "…".
    void wideGridContinuesOnFurtherPages() {
        DataSet all(&dm->ADOConnection1);
        all.setTable("读者资料");
        all.open("select * from [读者资料] order by [读者编号]");
        ListGrid wide;
        wide.setDataSet(&all);
        for (const QString& f : all.fieldNames()) wide.setFieldWidth(f, 110);
        QStringList titles;
        for (const auto& c : wide.columnStates())
            if (c.visible) titles << c.title;
        QVERIFY(titles.size() >= 20);
        GridPrintDocument doc(&wide, "读者资料报表", Day(2026, 3, 4));
        QCOMPARE(doc.pageLayout().orientation(), QPageLayout::Landscape);
        const int across = doc.pageCount();  // two rows: one page of rows
        QVERIFY(across > 1);
        QSet<int> printed;
        for (int page = 0; page < across; ++page) {
            const QVector<int>& columns = doc.columnsOnPage(page);
            QVERIFY(columns.size() * 110 * 25.4 / 96 <= 297 - 24);
            for (int c : columns) printed << c;
        }
        QCOMPARE(printed.size(), titles.size());
        const QString pdf = home->file("wide.pdf");
        QCOMPARE(printing::toPdf(doc, pdf), QString());
        const QString text = pdfText(pdf, {});
        QVERIFY(!text.contains(QChar(0x2026)));
        QVERIFY2(text.contains(titles.last()), qPrintable(titles.last()));
        QVERIFY(text.contains("张三"));
    }

    void gridPreviewWindow() {
        for (int i = 0; i < 200; ++i) ds->append(), ds->setValue("读者编号", QString("X%1").arg(i)), ds->post();
        int pages = 0;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* w = qobject_cast<TfrmYulan2*>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QString("预览"));
            pages = w->pageCount();
            w->findChild<QToolButton*>("SpeedButton3")->click();
            QCOMPARE(w->currentPage(), 2);
            w->findChild<QToolButton*>("SpeedButton2")->click();
            QCOMPARE(w->currentPage(), 1);
            // "设置" chooses landscape; "打印" then prints what the preview shows, here to PDF.
            const QString pdf = home->file("landscape.pdf");
            registry::set<windows::ModalRunner>(windows::modalRunner([pdf](QDialog* setup) {
                auto* s = qobject_cast<QPageSetupDialog*>(setup);
                QVERIFY(s);
                s->printer()->setPageOrientation(QPageLayout::Landscape);
                setup->done(QDialog::Accepted);  // as chosen, without reading the dialog's fields back
                registry::set<windows::ModalRunner>(windows::modalRunner([pdf](QDialog* print) {
                    auto* p = qobject_cast<QPrintDialog*>(print);
                    QVERIFY(p);
                    p->printer()->setOutputFormat(QPrinter::PdfFormat);
                    p->printer()->setOutputFileName(pdf);
                    print->done(QDialog::Accepted);
                }));
            }));
            w->findChild<QToolButton*>("SpeedButton7")->click();
            w->findChild<QToolButton*>("SpeedButton8")->click();
        }));
        printGrid(grid, "读者资料报表");
        QVERIFY(runTool("pdfinfo", {home->file("landscape.pdf")}).contains(QRegularExpression("Page size:\\s+842 x 595")));
        QVERIFY(pages >= 5);
        QVERIFY(!frmYulan2);  // released after use
    }

    // 报表打印 of thousands of rows: the preview opens at once with its first page (the event
    // loop turning meanwhile), draws only the pages it shows and keeps the pictures of a few
    // however far the librarian pages. Printing them shows its progress; a click on the
    // progress, one press of Escape or 停止 asks once whether to stop, and 是 stops it, leaving
    // no file (after a 否 it goes on); so does a PDF written and stopped.
    void longReportOpensAtOnceAndStops() {
        const Connection& c = app::session().connection();
        c.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000) "
               "insert into [读者资料] ([读者编号],[读者姓名],[押金金额]) select 'L' || i, '读者' || i, i from n");
        DataSet rows(&c);
        rows.open("select [读者编号],[读者姓名],[押金金额] from [读者资料] order by [读者编号]");
        ListGrid list;
        list.setDataSet(&rows);
        GridPrintDocument probe(&list, "读者资料报表");
        const int pages = probe.pageCount();
        QVERIFY(pages > 700);
        // What drawing a page costs on this machine at this moment: a preview that drew every
        // page before it showed would keep the window from its events four times as long as
        // drawing a quarter of them takes (and at least the freeze bound: a busy moment of the
        // machine during the wait is no freeze).
        QElapsedTimer clock;
        clock.start();
        for (int page = 0; page < 20; ++page) printing::pageImage(probe, page, 96);
        const qint64 allowedMs = std::max(clock.elapsed() * pages / 20 / 4, TickGaps::kLongestMs);
        const QString pdf = home->file("long.pdf");
        QCOMPARE(printing::toPdf(probe, pdf, [](int done, int) { return done < 3; }), QString());
        QVERIFY(!QFile::exists(pdf));

        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            longest = std::max(longest, sinceTick.elapsed());
            sinceTick.start();
        });
        tick.start(1);
        sinceTick.start();
        QTest::qWait(20);
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* w = qobject_cast<TfrmYulan2*>(d);
            QVERIFY(w);
            PageView* view = w->view();
            QTRY_VERIFY(view->pagesDrawn() > 0);
            QTest::qWait(20);
            QVERIFY2(longest < allowedMs, qPrintable(QString("%1 ms without an event, %2 ms allowed").arg(longest).arg(allowedMs)));
            QCOMPARE(view->pageCount(), pages);
            QVERIFY2(view->pagesDrawn() <= 3, qPrintable(QString::number(view->pagesDrawn())));
            for (int page : {2, 100, pages / 2, pages - 1, pages}) {
                w->goToPage(page);
                QTest::qWait(5);
                QCOMPARE(w->currentPage(), page);
                QVERIFY2(view->keptPages() <= 5, qPrintable(QString::number(view->keptPages())));
            }

            registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* print) {
                auto* p = qobject_cast<QPrintDialog*>(print);
                QVERIFY(p);
                p->printer()->setOutputFormat(QPrinter::PdfFormat);
                p->printer()->setOutputFileName(pdf);
                print->done(QDialog::Accepted);
            }));
            auto* stop = w->findChild<QToolButton*>("SpeedButton6");
            const QStringList ways{"click", "Escape", "停止"};
            for (const QString& way : ways) {
                QString shown;
                bool stopEnabled = false;
                home->messages.clear();
                home->messages.answers = {false, true};
                // The first ask is answered 否 and the pages go on; the second stops them.
                const auto act = [&] {
                    auto* panel = view->findChild<QFrame*>("ProgressPanel");
                    if (!panel || !panel->isVisible()) return;
                    shown = panel->findChild<QLabel*>("Label1")->text();
                    stopEnabled = stop->isEnabled();
                    if (way == "click") QTest::mouseClick(panel, Qt::LeftButton);
                    else if (way == "Escape") QTest::keyClick(view->viewport(), Qt::Key_Escape);
                    else QTest::mouseClick(stop, Qt::LeftButton);
                };
                QTimer::singleShot(0, w, [&] {
                    act();
                    QTimer::singleShot(0, w, act);
                });
                w->findChild<QToolButton*>("SpeedButton8")->click();
                QVERIFY2(shown.contains(QRegularExpression(QString("^正在打印第 \\d+ 页，共 %1 页……$").arg(pages))), qPrintable(way + ": " + shown));
                QVERIFY2(stopEnabled, qPrintable(way));
                QCOMPARE(home->messages.texts(), (QStringList{"是否停止打印？", "是否停止打印？"}));
                QVERIFY2(!QFile::exists(pdf), qPrintable(way));
                QVERIFY(!stop->isEnabled());
                QVERIFY(w->isVisible());
            }
        }));
        printGrid(&list, "读者资料报表");
        QVERIFY(!frmYulan2);
    }
};

QTEST_MAIN(TestGridExport)
#include "test_gridexport.moc"
