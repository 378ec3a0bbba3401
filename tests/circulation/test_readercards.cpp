#include <QImage>
#include <QRadioButton>
#include <QTest>

#include "ReaderFixture.h"
#include "circulation/CirculationEntries.h"
#include "circulation/windows/allreaderdlg.h"
#include "core/DataSet.h"
#include "shell/Entries.h"
#include "shell/PrintDocument.h"
#include "shell/ReportEngine.h"
#include "support/FindChild.h"
#include "support/TestHome.h"
#include "support/ToolRun.h"

namespace {

// The barcodes zbarimg reads on page `page` of the window's report, sorted.
QStringList decodedBarcodes(TestHome& home, TfrmAllreader* w, int page) {
    const QString png = home.file(QStringLiteral("page%1.png").arg(page));
    if (!printing::pageImage(*w->shownReport(), page, 300).save(png)) return {};
    QStringList codes = runTool("zbarimg", {"--quiet", png}).split('\n', Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

}  // namespace

class TestReaderCards : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        windows::setModalRunner({});
        windows::destroyAll();
    }

    // Both reports run over every reader of the window: one label and one card per reader,
    // each with a barcode that reads back as the reader's number, and each card with its
    // own reader's photo.
    void oneLabelAndOneCardPerReader() {
        TestHome home;
        home.installData();
        home.createDm();
        circulation::registerEntries();
        fixture::addReader("R003", "王五");
        fixture::addReader("R001", "张三", {{"Image", fixture::jpeg(Qt::red)}, {"读者类型", "教师"}});
        fixture::addReader("R002", "李四");
        windows::setModalRunner([](QDialog*) {});
        QVERIFY(entries::open(QStringLiteral("actAllReader")));
        auto* w = windows::existing<TfrmAllreader>();
        QVERIFY(w && child<QRadioButton>(*w, "RadioButton1")->isChecked());
        QCOMPARE(w->dataSet()->recordCount(), 3);
        QVERIFY(w->shownReport());
        QCOMPARE(w->shownReport()->pageCount(), 1);
        const QStringList expected{"CODE-128:R001", "CODE-128:R002", "CODE-128:R003"};
        QCOMPARE(decodedBarcodes(home, w, 0), expected);

        child<QRadioButton>(*w, "RadioButton2")->click();
        report::Report* cards = w->shownReport();
        QVERIFY(cards);
        QCOMPARE(cards->layout().title, QString("读者借阅证"));
        QStringList texts;
        for (const report::PlacedText& t : cards->pageTexts(0)) texts << t.text;
        QCOMPARE(texts.count("读者借阅证"), 3);
        QVERIFY2(texts.contains("编号：R001") && texts.contains("姓名：张三") && texts.contains("类型：教师"),
                 qPrintable(texts.join('|')));
        QCOMPARE(decodedBarcodes(home, w, 0), expected);

        // The photo box of the first card (R001) is red, that of the second (no photo) blank.
        const QImage page = printing::pageImage(*cards, 0, 96);
        const double px = 96 / 25.4;
        const report::Object* photo = cards->layout().object("Picture1");
        QVERIFY(photo);
        const auto centre = [&](int card) {
            const report::Layout& l = cards->layout();
            const double x = l.marginLeft + card * (l.labelWidth + l.columnGap) + photo->x + photo->w / 2;
            const double y = l.marginTop + photo->y + photo->h / 2;
            return page.pixelColor(int(x * px), int(y * px));
        };
        QVERIFY2(centre(0).red() > 200 && centre(0).green() < 80, qPrintable(centre(0).name()));
        QCOMPARE(centre(1), QColor(Qt::white));
    }
};

QTEST_MAIN(TestReaderCards)
#include "test_readercards.moc"
