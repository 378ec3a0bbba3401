/*
 * Tests report layouts and their output. It covers saving and loading JSON layout files and their
 * Chinese error messages, label sheets filled across then down, barcodes read back with zbarimg,
 * PDF text, and the preview, saved-report and designer windows. No dialog is really shown: each
 * test puts a ModalRunner in the registry, and its lambda drives the dialog it receives. A runner
 * often installs a further runner for a nested dialog. init gives every test a fresh TestHome and
 * database, so layoutFile, home->file and home->messages point into it. cleanup clears the runner,
 * deletes any designer window left open and then the home.
 */
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPageSize>
#include <QPainter>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/ReportDesigner.h"
#include "shell/windows/yulan2Dlg.h"
#include "shell/windows/yulandlg.h"
#include "support/DrawnTexts.h"
#include "support/FindChild.h"
#include "support/TestHome.h"
#include "support/ToolRun.h"

using namespace report;

namespace {

// Sizes and positions are in millimetres within the given band. The pixel checks below convert
// them at dpi/25.4.
Object obj(ObjectKind kind, BandKind band, double x, double y, double w, double h) {
    Object o;
    o.kind = kind;
    o.band = band;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    return o;
}

// A sheet of labels: 3 across, each a barcode of 书籍编号 and the title under it.
Layout labelSheet(Symbology sym) {
    // The barcode sits 2 to 18 mm down and the title 19 to 24 mm, both inside the 26 mm detail
    // band. The name "Memo2" lets Report::setText override the title by name.
    Layout l;
    l.columns = 3;
    l.columnGap = 4;
    l.rowGap = 3;
    l.detailHeight = 26;
    Object bar = obj(ObjectKind::Barcode, BandKind::Detail, 4, 2, 52, 16);
    bar.field = "书籍编号";
    bar.symbology = sym;
    Object name = obj(ObjectKind::Field, BandKind::Detail, 4, 19, 52, 5);
    name.field = "书籍名称";
    name.name = "Memo2";
    l.objects = {bar, name};
    return l;
}

// One landscape page: fitted to the view's width, it is about as high as the view.
class LandscapePage : public PrintDocument {
public:
    // A4 landscape with no margins. Fitted to a 700-pixel width, its height is close to the view's
    // height, which is where the scroll bar can flip.
    QPageLayout pageLayout() const override {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    }
    int pageCount() override { return 1; }
    // Draws the same text whatever the page index, since there is only one page.
    void drawPage(QPainter& p, int, double pxPerMm) override { p.drawText(QPointF(20 * pxPerMm, 20 * pxPerMm), "第1页"); }
};

// The result of open() is not checked. The path is returned so a call can be used inline.
QString write(const QString& path, const QByteArray& text) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

}  // namespace

class TestReport : public QObject {
    Q_OBJECT
private:
    // Owned by the test object; it is created in init and deleted in cleanup.
    TestHome* home = nullptr;

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
    }
    void cleanup() {
        // Clears the runner so that a lambda capturing a finished test's locals by reference never
        // runs in the next test.
        registry::set<windows::ModalRunner>(nullptr);
        delete windows::existing<TfrmReportDesign>();
        delete home;
        home = nullptr;
    }

    void layoutRoundTrip() {
        // Starts from the two-object label sheet and adds two more objects, so the loaded objects
        // must come back in the same order, at indexes 0 to 3.
        Layout l = labelSheet(Symbology::Ean13);
        l.title = "书标";
        l.headerHeight = 12;
        Object d = obj(ObjectKind::Date, BandKind::PageHeader, 0, 0, 60, 6);
        d.text = "打印日期：";
        d.bold = true;
        d.align = 2;
        l.objects << d << obj(ObjectKind::Frame, BandKind::Summary, 0, 0, 10, 10);
        QString err;
        QVERIFY(save(layoutFile("bookCode"), l, &err));
        Layout back;
        QVERIFY2(load(layoutFile("bookCode"), back, &err), qPrintable(err));
        QCOMPARE(back.title, QString("书标"));
        QCOMPARE(back.columns, 3);
        QCOMPARE(back.objects.size(), 4);
        QCOMPARE(back.objects[0].symbology, Symbology::Ean13);
        QCOMPARE(back.objects[1].name, QString("Memo2"));
        QCOMPARE(back.objects[2].kind, ObjectKind::Date);
        QCOMPARE(back.objects[2].band, BandKind::PageHeader);
        QCOMPARE(back.objects[2].text, QString("打印日期："));
        QVERIFY(back.objects[2].bold);
        QCOMPARE(back.objects[2].align, 2);
        QCOMPARE(back.objects[3].band, BandKind::Summary);
    }

    void badLayoutFilesAreNamed_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        // With no content nothing is written. Each data row gets a fresh TestHome, so the file
        // does not exist.
        QTest::newRow("missing") << QByteArray() << "不存在！";
        QTest::newRow("not json") << QByteArray("{\"pageWidth\": 210,,}") << "格式错误：";
        // What the JSON reader says is told in Chinese, with where it stopped.
        QTest::newRow("two commas") << QByteArray("{\"pageWidth\": 210,,}") << "格式错误：对象缺少结尾的“}”（位置 19）";
        // 5000 opening brackets exceed the JSON reader's nesting limit. Only the start of the
        // message is compared because the position follows it.
        QTest::newRow("too deep") << QByteArray(5000, '[') << "格式错误：嵌套层数太多（位置 ";
        QTest::newRow("cut short") << QByteArray("{\"pageWidth\": 210") << "格式错误：文件在数字处意外结束（位置 17）";
        // Valid JSON whose top level is an array is still refused, because a layout must be an
        // object.
        QTest::newRow("array") << QByteArray("[1,2]") << "格式错误：不是报表格式";
        QTest::newRow("bad kind") << QByteArray("{\"objects\":[{\"kind\":\"chart\"}]}") << "格式错误：第 1 个对象的类型【chart】无效";
        QTest::newRow("bad number") << QByteArray("{\"pageWidth\":\"wide\"}") << "格式错误：页面的【pageWidth】应是 10 到 2000 之间的数值";
        // 30 mm plus 30 mm of margins are more than the 50 mm page width.
        QTest::newRow("margins") << QByteArray("{\"pageWidth\":50,\"marginLeft\":30,\"marginRight\":30}") << "格式错误：页边距超出了纸张";
    }
    void badLayoutFilesAreNamed() {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const QString path = layoutFile("reader");
        if (!content.isEmpty()) write(path, content);
        Layout l;
        QString err;
        QVERIFY(!load(path, l, &err));
        // Every message starts with the file path in 【】 and then the reason, so a row can give
        // just the start of the reason.
        QVERIFY2(err.startsWith(QString("报表文件【%1】%2").arg(path, why)), qPrintable(err));
        // The preview command says so and shows nothing.
        TableRows rows({}, {});
        bool shown = false;
        // The runner only notes that a dialog arrived. previewReportFile must fail before any
        // window is made and show the same message load() gave.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog*) { shown = true; }));
        QVERIFY(!previewReportFile("reader", &rows));
        QVERIFY(!shown);
        QCOMPARE(home->messages.last(), err);
    }

    // A label sheet rendered to a picture: every barcode decodes back to its number.
    void labelBarcodesDecode_data() {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("code39") << int(Symbology::Code39) << "B0001234" << "CODE-39:B0001234";
        QTest::newRow("code128") << int(Symbology::Code128) << "TS-2026-77" << "CODE-128:TS-2026-77";
        // Twelve digits go in. The decoded EAN-13 has a thirteenth check digit added by the
        // barcode.
        QTest::newRow("ean13") << int(Symbology::Ean13) << "978711111111" << "EAN-13:9787111111115";
    }
    void labelBarcodesDecode() {
        QFETCH(int, symbology);
        QFETCH(QString, data);
        QFETCH(QString, decoded);
        TableRows rows({"书籍编号", "书籍名称"}, {{data, "红楼梦"}});
        Report r(labelSheet(Symbology(symbology)), &rows);
        QCOMPARE(r.pageCount(), 1);
        const QString png = home->file("label.png");
        QVERIFY(printing::pageImage(r, 0, 300).save(png));
        // zbarimg reads the 300-dpi page image and prints "type:data" for each code it finds.
        const QString out = runTool("zbarimg", {"--quiet", png});
        QVERIFY2(out.trimmed() == decoded, qPrintable(out));
        // The digits under the bars are the decoded ones (EAN-13 with its check digit).
        QCOMPARE(printing::toPdf(r, home->file("label.pdf")), QString());
        // section(':', 1) drops the "EAN-13" style prefix and keeps the digits printed under the
        // bars.
        QVERIFY(pdfText(home->file("label.pdf")).contains(decoded.section(':', 1)));
    }

    void labelsFillAcrossThenDown() {
        QVector<QVector<QVariant>> data;
        for (int i = 0; i < 100; ++i) data.push_back({QString("B%1").arg(i, 4, 10, QChar('0')), QString("书%1").arg(i)});
        TableRows rows({"书籍编号", "书籍名称"}, data);
        Layout l = labelSheet(Symbology::Code128);
        Report r(l, &rows);
        // 277 mm of body, 26 mm labels with 3 mm between: 9 rows of 3.
        QCOMPARE(r.labelsPerPage(), 27);
        // 9 rows of 26 mm with 8 gaps of 3 mm use 258 mm. A tenth row would need 287 mm, so the
        // page takes 27 labels, and 100 labels need 4 pages.
        QCOMPARE(r.pageCount(), 4);
        // Object texts set by name win over the data, as the windows set Memo fields.
        r.setText("Memo2", "固定");
        const QString pdf = home->file("labels.pdf");
        QCOMPARE(printing::toPdf(r, pdf), QString());
        const QString text = pdfText(pdf);
        QCOMPARE(text.count("固定"), 100);
        // pdfText separates pages with form feeds, so four of them match the four pages.
        QCOMPARE(text.count("\f"), 4);
    }

    // A report: page header with the title and the date, a row per reader, a summary.
    void reportPdfHoldsTitleAndDate() {
        Layout l;
        l.headerHeight = 20;
        l.detailHeight = 8;
        l.summaryHeight = 10;
        Object title = obj(ObjectKind::Text, BandKind::PageHeader, 0, 0, 190, 10);
        title.text = "读者借阅证";
        title.fontSize = 16;
        title.align = 1;
        Object date = obj(ObjectKind::Date, BandKind::PageHeader, 120, 10, 70, 8);
        date.text = "打印日期：";
        Object line = obj(ObjectKind::Text, BandKind::Detail, 0, 0, 190, 8);
        line.text = "[读者编号] [读者姓名]";
        Object pic = obj(ObjectKind::Picture, BandKind::Detail, 170, 0, 8, 8);
        pic.name = "Picture1";
        Object sum = obj(ObjectKind::Text, BandKind::Summary, 0, 0, 190, 8);
        sum.text = "合计";
        l.objects = {title, date, line, pic, sum, obj(ObjectKind::Line, BandKind::PageHeader, 0, 19, 190, 0)};
        // Two readers are inserted through the session's connection, and DataSetRows feeds the
        // open DataSet to the report row by row.
        app::session().connection().exec("insert into [读者资料] ([读者编号],[读者姓名]) values ('R1','张三'),('R2','李四')");
        DataSet ds(&app::session().connection());
        ds.open("select * from [读者资料] order by [读者编号]");
        DataSetRows rows(&ds);
        Report r(l, &rows);
        // A fixed date keeps the "打印日期：" text predictable.
        r.setDate(Day(2026, 5, 6));
        QImage photo(10, 10, QImage::Format_RGB32);
        photo.fill(Qt::red);
        r.setImage("Picture1", photo);
        const QString pdf = home->file("reader.pdf");
        QCOMPARE(printing::toPdf(r, pdf), QString());
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("读者借阅证"), qPrintable(text));
        QVERIFY2(text.contains("打印日期：2026-05-06"), qPrintable(text));
        QVERIFY(text.contains("R1 张三"));
        QVERIFY(text.contains("R2 李四"));
        // The summary band is printed after the last detail row.
        QVERIFY(text.indexOf("合计") > text.indexOf("R2 李四"));
        const QImage page = printing::pageImage(r, 0, 96);
        // The point checked is 10 + 170 + 4 = 184 mm across and 10 + 20 + 4 = 34 mm down. That is
        // the centre of the 8 mm red picture in the first detail row, below the 20 mm header, with
        // 10 mm added on each axis.
        QCOMPARE(page.pixelColor(int((10 + 174) / 25.4 * 96), int((30 + 4) / 25.4 * 96)), QColor(Qt::red));
    }

    // Amounts, numbers and ISBNs print whole in a box too small for them: on one line (a
    // blank does not wrap them), in a smaller font; a title still wraps in its box.
    void figuresPrintWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");  // mm
        QTest::addColumn<int>("align");
        QTest::newRow("an amount cut at the left") << "8109068075.32" << 14.0 << 2;
        QTest::newRow("an amount cut at the right") << "8109068075.32" << 14.0 << 0;
        QTest::newRow("a sign and a blank") << "￥ 1,358,025.17" << 16.0 << 1;
        QTest::newRow("an ISBN") << "978-7-111-22222-9" << 18.0 << 1;
        QTest::newRow("one that fits") << "25.80" << 30.0 << 2;
    }
    void figuresPrintWhole() {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, align);
        Layout l;
        l.headerHeight = 20;
        // The figure's box is narrower than its text. Its text comes only through setText on
        // "Memo13", with the alignment from the data row.
        Object figure = obj(ObjectKind::Text, BandKind::PageHeader, 20, 2, width, 8);
        figure.name = "Memo13";
        figure.fontSize = 11;
        figure.align = align;
        Object title = obj(ObjectKind::Text, BandKind::PageHeader, 100, 2, 22, 12);
        title.text = "计算机程序 设计艺术";
        title.fontSize = 11;
        l.objects = {figure, title};
        // With no rows, the report still draws its page header once.
        Report r(l, nullptr);
        r.setText("Memo13", text);
        const drawn::Texts page = drawn::Texts::ofPage(r, 0);
        // whole() checks that the text was drawn as one piece. The title must instead break at its
        // blank into two pieces.
        QVERIFY2(page.whole(text), qPrintable(page.describe()));
        QVERIFY2(page.whole("计算机程序") && page.whole("设计艺术") && !page.whole("计算机程序 设计艺术"), qPrintable(page.describe()));
    }

    // The digits under an ISBN's bars print whole on a label narrower than they are.
    void barcodeDigitsPrintWhole() {
        Layout l = labelSheet(Symbology::Ean13);
        // Eight columns and a 20 mm barcode make a label narrower than the 13 digits at this font
        // size.
        l.columns = 8;
        l.objects[0].x = 0;
        l.objects[0].w = 20;
        l.objects[0].fontSize = 10;
        TableRows rows({"书籍编号", "书籍名称"}, {{"978711122222", "计算机程序设计艺术"}});
        Report r(l, &rows);
        const drawn::Texts page = drawn::Texts::ofPage(r, 0);
        QVERIFY2(page.whole("9787111222224"), qPrintable(page.describe()));
    }

    void previewWindow() {
        Layout l = labelSheet(Symbology::Code39);
        QString err;
        QVERIFY(save(layoutFile("readercode"), l, &err));
        // 60 identical rows at 27 labels a page give 3 pages.
        QVector<QVector<QVariant>> data(60, {QString("R001"), QString("张三")});
        TableRows rows({"书籍编号", "书籍名称"}, data);
        int pages = 0;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* w = qobject_cast<TfrmYulan*>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QString("打印预览"));
            // The view must be the child named "frPreview1", the name the window code looks up.
            QCOMPARE(w->findChild<PageView*>("frPreview1"), w->view());
            pages = w->pageCount();
            QStringList entries;
            for (auto* a : child<QMenu>(*w, "PopupMenu1")->actions())
                if (!a->isSeparator()) entries << a->text();
            QCOMPARE(entries, QStringList({"200%", "150%", "100%", "75%", "50%", "25%", "10%", "一页", "双页"}));
            w->zoom("双页");
            QCOMPARE(w->view()->viewMode(), PageView::FacingPagesView);
            w->zoom("50%");
            QCOMPARE(w->view()->zoomFactor(), 0.5);
            // currentPage counts from 1, and a page number past the end stops at the last page, 3.
            w->goToPage(99);
            QCOMPARE(w->currentPage(), 3);
            // "打印" through the print dialog, here to a PDF file.
            registry::set<windows::ModalRunner>(windows::modalRunner([this](QDialog* d) {
                auto* dlg = qobject_cast<QPrintDialog*>(d);
                QVERIFY(dlg);
                dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
                dlg->printer()->setOutputFileName(home->file("printed.pdf"));
                // done() accepts the dialog with the printer settings just made, so printing goes
                // to the PDF file.
                d->done(QDialog::Accepted);  // as chosen, without reading the dialog's fields back
            }));
            w->findChild<QToolButton*>("SpeedButton11")->click();
        }));
        bool prepared = false;
        // The callback gets the Report before it is shown and can set texts or images on it.
        QVERIFY(previewReportFile("readercode", &rows, [&](Report&) { prepared = true; }));
        QVERIFY(prepared);
        QCOMPARE(pages, 3);
        // Once the modal preview returns, the global frmYulan is cleared.
        QVERIFY(!frmYulan);
        QVERIFY(runTool("pdfinfo", {home->file("printed.pdf")}).contains(QRegularExpression("Pages:\\s+3\\n")));
    }

    // "保存" as a report file that "打开" shows again without the rows it came from; "查找"
    // goes to the page of a text, marks it, goes on to the next place on a second search,
    // and says so when the report does not hold the text. Text export keeps labels side by side.
    // A preview the window system does not maximise keeps its own size. At some heights a
    // landscape page fitted to the width used to need the scroll bar only while the bar was
    // hidden: the bar came and went without end and the window answered nothing else.
    void previewSettlesAtAnySize() {
        LandscapePage page;
        TfrmYulan2 w;
        w.setDocument(&page);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Undoing maximisation lets resize() really change the window's size.
        w.setWindowState(Qt::WindowNoState);
        auto* bar = w.view()->verticalScrollBar();
        int changes = 0;
        connect(bar, &QScrollBar::rangeChanged, &w, [&changes] { ++changes; });
        for (const QString& fit : {QString("页宽"), QString("一页")}) {
            if (fit == "一页") w.view()->fitInView();
            // Heights go from 360 to 780 pixels in steps of 2, first with the starting fit and
            // then after fitInView.
            for (int height = 360; height <= 780; height += 2) {
                w.resize(700, height);
                QTest::qWait(1);
                // The counter is reset after the first short wait, so only range changes that go
                // on after the resize settles are counted. More than two means the bar keeps
                // flipping.
                changes = 0;
                QTest::qWait(5);
                QVERIFY2(changes <= 2, qPrintable(QString("%1 at 700x%2: %3 changes").arg(fit).arg(height).arg(changes)));
            }
        }
    }

    void savedReportOpensAndFinds() {
        Layout l = labelSheet(Symbology::Code128);
        l.headerHeight = 10;
        Object head = obj(ObjectKind::Text, BandKind::PageHeader, 0, 0, 190, 8);
        head.name = "Memo9";
        l.objects << head;
        const QString saved = home->file("labels.rep");
        int pages = 0;
        QImage lastPage;
        {
            QVector<QVector<QVariant>> data;
            for (int i = 1; i <= 60; ++i) data.push_back({QString("B%1").arg(i, 3, 10, QChar('0')), QString("书%1").arg(i)});
            TableRows rows({"书籍编号", "书籍名称"}, data);
            Report r(l, &rows);
            r.setText("Memo9", "图书条码标签");
            pages = r.pageCount();
            // pageImage numbers pages from 0, so pages - 1 is the last page.
            lastPage = printing::pageImage(r, pages - 1, 72);
            QCOMPARE(saveAs(r, saved), QString());
            QCOMPARE(saveAs(r, home->file("labels.txt")), QString());
        }
        QCOMPARE(pages, 3);
        QFile txt(home->file("labels.txt"));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(txt.readAll());
        // The text export writes each row of labels across one line, with tabs between them and
        // CRLF at the end. The header line has two empty cells for the other columns.
        QVERIFY2(text.startsWith("图书条码标签\t\t\r\nB001\tB002\tB003\r\n书1\t书2\t书3\r\n"), qPrintable(text.left(80)));

        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* w = qobject_cast<TfrmYulan*>(d);
            QVERIFY(w);
            TestHome* h = home;  // the runner is replaced below, with what it captured
            QCOMPARE(w->findChild<QToolButton*>("SpeedButton8")->toolTip(), QString("保存报表到文本文件｜网页文件｜ＥＸＣＥＬ"));
            QVERIFY(w->openSaved(saved));
            QCOMPARE(w->pageCount(), 3);
            // The reopened report draws its last page the same as the original did, pixel for
            // pixel.
            QCOMPARE(printing::pageImage(*w->shownReport(), 2, 72), lastPage);
            QVERIFY(w->findNext("书50"));
            // "书50" is label 50, on the second page (labels 28 to 54), and currentPage counts from
            // 1.
            QCOMPARE(w->currentPage(), 2);
            QVERIFY(w->findNext("B05"));
            QVERIFY(w->findNext("B05"));  // B050, then B051, marked on its page
            // pageTexts counts from 0, so page 1 here is the second page, which holds B051.
            QVector<PlacedText> onPage = w->shownReport()->pageTexts(1);
            QRectF b051;
            for (const auto& t : onPage)
                if (t.text == "B051") b051 = t.rect;
            const QImage marked = printing::pageImage(*w->shownReport(), 1, 96);
            // A pixel 0.3 mm inside the lower right corner of B051's box must be the mark colour.
            QCOMPARE(marked.pixelColor(int((b051.right() - 0.3) / 25.4 * 96), int((b051.bottom() - 0.3) / 25.4 * 96)),
                     QColor(255, 236, 64));
            // The button asks for the text; a text the report does not hold is reported.
            registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* box) {
                auto* in = qobject_cast<QInputDialog*>(box);
                QVERIFY(in);
                QCOMPARE(in->labelText(), QString("查找文字："));
                in->setTextValue("没有的字");
                in->accept();
            }));
            w->findChild<QToolButton*>("SpeedButton9")->click();
            // Uses h, the copy taken earlier, because the runner holding this lambda's captures
            // has been replaced.
            QCOMPARE(h->messages.last(), QString("没有找到【没有的字】！"));
            // A file that is no saved report is named and the report shown stays.
            QVERIFY(!w->openSaved(layoutFile("nosuch")));
            // The failed open reports the missing file and keeps the three-page report on screen.
            QCOMPARE(h->messages.last(), QString("报表文件【%1】不存在！").arg(layoutFile("nosuch")));
            QCOMPARE(w->pageCount(), 3);
        }));
        Layout empty;
        Report none(empty, nullptr);
        // Previewing an empty layout with no rows leaves no frmYulan behind.
        previewReport(none);
        QVERIFY(!frmYulan);
    }

    // "保存": the format chosen in the dialog gives the file its extension.
    void saveTakesTheChosenFormat() {
        Layout l = labelSheet(Symbology::Code39);
        QVector<QVector<QVariant>> data(3, {QString("B001"), QString("红楼梦")});
        TableRows rows({"书籍编号", "书籍名称"}, data);
        Report r(l, &rows);
        const QString base = home->file("标签");
        // The outer runner handles the preview window and installs the runner for the file dialog
        // its save button opens.
        registry::set<windows::ModalRunner>(windows::modalRunner([base](QDialog* d) {
            auto* w = qobject_cast<TfrmYulan*>(d);
            registry::set<windows::ModalRunner>(windows::modalRunner([base](QDialog* save) {
                auto* f = qobject_cast<QFileDialog*>(save);
                QCOMPARE(f->nameFilters(), saveFilters());
                // Only the base name is chosen. The selected filter decides that ".htm" is added.
                f->selectNameFilter("网页文件(*.htm)");
                f->selectFile(base);
                save->accept();
            }));
            w->findChild<QToolButton*>("SpeedButton8")->click();
        }));
        previewReport(r);
        QFile htm(base + ".htm");
        QVERIFY(htm.open(QIODevice::ReadOnly));
        // The web export writes each field as a table cell.
        QVERIFY(QString::fromUtf8(htm.readAll()).contains("<td>红楼梦</td>"));
    }

    // The layouts that come with the program load and fill a page; names ignore case.
    void installedLayouts() {
        home->installData();
        QVERIFY(QFile::exists(home->file("report/readercode.json")));
        // A name in mixed case finds the lower-case installed file.
        QCOMPARE(layoutFile("readerCode"), home->file("report/readercode.json"));
        QVector<QVector<QVariant>> data(30, {QString("B000123"), QString("TP312/12"), QString("红楼梦"), QString("R0001")});
        TableRows rows({"书籍编号", "中图分类", "书籍名称", "读者编号"}, data);
        for (const char* base : {"suoshuhao", "suoshuhao1", "fenlei_bianhao", "fenlei_bianhao_b", "fenlei_bianhao_c", "fenlei_name",
                                 "fenlei_zdy", "bookCode", "zdy", "readercode", "reader", "qikanCode", "yxCode"}) {
            Layout l;
            QString err;
            QVERIFY2(load(layoutFile(base), l, &err), qPrintable(err));
            QVERIFY(!l.objects.isEmpty());
            Report r(l, &rows);
            // Every installed layout must fit at least 6 of these rows on a page and draw its
            // first page.
            QVERIFY2(r.labelsPerPage() >= 6, base);
            QVERIFY(!printing::pageImage(r, 0, 72).isNull());
        }
    }

    // The one-page reports of windows that fill named objects themselves hold those objects,
    // and what the window sets is what the page shows.
    void windowReportsHoldTheirObjects_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("today") << "today"
                               << QStringList{"Memo1", "Memo16", "Memo10", "Memo11", "Memo12", "Memo13", "Memo14",
                                              "Memo17", "Memo18", "Memo19", "Memo29"};
        QTest::newRow("fakuan") << "fakuan"
                                << QStringList{"Memo1", "Memo3", "Memo13", "Memo5", "Memo6", "Memo7", "Memo11", "Memo12",
                                               "Memo17", "Memo19", "Memo16", "Chart1", "Chart2"};
    }
    void windowReportsHoldTheirObjects() {
        QFETCH(QString, base);
        QFETCH(QStringList, names);
        home->installData();
        Layout l;
        QString err;
        QVERIFY2(load(layoutFile(base), l, &err), qPrintable(err));
        Report r(l, nullptr);
        QStringList shown;
        for (const auto& n : names) {
            const Object* o = l.object(n);
            QVERIFY2(o, qPrintable(n));
            // Picture objects take images, not text, so they are only checked to exist.
            if (o->kind == ObjectKind::Picture) continue;
            r.setText(n, "值" + n);
            shown << "值" + n;
        }
        QCOMPARE(r.pageCount(), 1);
        QStringList texts;
        for (const auto& t : r.pageTexts(0)) texts << t.text;
        // Every text set by name must appear among the texts placed on the single page.
        for (const auto& t : shown) QVERIFY2(texts.contains(t), qPrintable(t));
    }

    // The layout editor: a missing file starts empty; edits are checked; save writes the file.
    void designerEditsAndSaves() {
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* w = qobject_cast<TfrmReportDesign*>(d);
            w->addObject(ObjectKind::Barcode);
            QTableWidget* t = child<QTableWidget>(*w, "ObjectTable");
            // A non-number in the X column is refused with a message. The object keeps x = 0 and
            // the cell shows "0" again.
            t->item(0, TfrmReportDesign::CX)->setText("abc");
            QCOMPARE(w->layout().objects[0].x, 0.0);
            QCOMPARE(t->item(0, TfrmReportDesign::CX)->text(), QString("0"));
            t->item(0, TfrmReportDesign::CX)->setText("15.5");
            t->item(0, TfrmReportDesign::CField)->setText("书籍编号");
            t->item(0, TfrmReportDesign::CSymbology)->setText("EAN13");
            // PageTable row 1 sets the number of columns, 4. Row 3 is the paper height, where -3
            // is refused and 297 stays.
            child<QTableWidget>(*w, "PageTable")->item(1, 1)->setText("4");
            child<QTableWidget>(*w, "PageTable")->item(3, 1)->setText("-3");  // refused
            QVERIFY(!w->previewImage().isNull());
            child<QToolButton>(*w, "SaveButton")->click();
        }));
        designReport("zdy");
        // The first message says the file does not exist and will be created on save.
        QCOMPARE(home->messages.texts().first(), QString("报表文件【%1】不存在！保存后将建立此报表文件。").arg(layoutFile("zdy")));
        QVERIFY(home->messages.texts().contains("【X】的值【abc】无效！"));
        QVERIFY(home->messages.texts().contains("【纸高(毫米)】的数值【-3】无效！"));
        QCOMPARE(home->messages.last(), QString("保存成功！"));
        Layout l;
        QString err;
        QVERIFY(load(layoutFile("zdy"), l, &err));
        QCOMPARE(l.columns, 4);
        QCOMPARE(l.pageHeight, 297.0);
        QCOMPARE(l.objects.size(), 1);
        QCOMPARE(l.objects[0].x, 15.5);
        QCOMPARE(l.objects[0].field, QString("书籍编号"));
        QCOMPARE(l.objects[0].symbology, Symbology::Ean13);

        // Closing with changes not saved asks; Yes saves them.
        home->messages.answers = {true};
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* w = qobject_cast<TfrmReportDesign*>(d);
            w->addObject(ObjectKind::Line);
            child<QToolButton>(*w, "CloseButton")->click();
        }));
        designReport("zdy");
        QCOMPARE(home->messages.last(), QString("报表已经修改，是否保存？"));
        QVERIFY(load(layoutFile("zdy"), l, &err));
        // The Line added before closing was saved next to the barcode.
        QCOMPARE(l.objects.size(), 2);

        // A malformed file is reported and not opened, so it cannot be overwritten by mistake.
        write(layoutFile("zdy"), "{oops");
        bool opened = false;
        // The runner only notes that the designer opened. A file that does not parse must stop
        // designReport first.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog*) { opened = true; }));
        designReport("zdy");
        QVERIFY(!opened);
        QVERIFY(home->messages.last().startsWith(QString("报表文件【%1】格式错误：").arg(layoutFile("zdy"))));
    }
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
