// The CNMARC and USMARC field dictionaries and the record grid.
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "exchange/MarcSamples.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/Marc.h"
#include "exchange/rules/MarcDictionary.h"
#include "exchange/windows/MarcGrid.h"

using marcsamples::rawRecord;

namespace {

// Joins every entry's Tag in dictionary order, so one comparison checks both which tags a
// dictionary holds and their order.
QString tags(const TVerifiers& d) {
    QStringList t;
    for (const TVerifier& v : d) t << v.Tag;
    return t.join(QLatin1Char(' '));
}

// Writes each subfield as code, mandatory flag, repeatable flag and name, so "a11正题名" is a
// mandatory, repeatable subfield a; entries are joined by commas in stored order.
QString items(const TVerifier& v) {
    QStringList s;
    for (const TSubVerifier& i : v.SubVerifiers)
        s << i.Code + QLatin1String(i.Mandatory ? "1" : "0") + QLatin1String(i.Repeatable ? "1" : "0") + i.Name;
    return s.join(QLatin1Char(','));
}

// Returns the first entry with the tag by a linear search; it throws when there is none, because a
// reference cannot be empty.
const TVerifier& entry(const TVerifiers& d, const QString& tag) {
    for (const TVerifier& v : d)
        if (v.Tag == tag) return v;
    throw std::runtime_error("no entry");
}

// Joins every column's text with "|"; every cell must exist, since item() is used without a null
// check. An empty cell leaves two bars side by side, as in "LDR||".
QString row(const QTableWidget& g, int r) {
    QStringList cells;
    for (int c = 0; c < g.columnCount(); ++c) cells << g.item(r, c)->text();
    return cells.join(QLatin1Char('|'));
}

// The tags of the rows whose cells 1 to 3 can be edited, as "tag tag ..."; a row whose cells
// disagree shows as "tag?", an editable name cell as "tag!".
QString editableRows(const QTableWidget& g) {
    QStringList t;
    for (int r = 0; r < g.rowCount(); ++r) {
        // Reads the ItemIsEditable flag of cell c in row r.
        auto editable = [&g, r](int c) { return bool(g.item(r, c)->flags() & Qt::ItemIsEditable); };
        const QString tag = g.item(r, 1)->text();
        if (editable(0)) t << tag + QLatin1Char('!');
        // Cells 1 to 3 must agree: a row with mixed flags is reported rather than counted either
        // way.
        if (editable(1) != editable(3) || editable(2) != editable(3)) t << tag + QLatin1Char('?');
        else if (editable(3)) t << tag;
    }
    return t.join(QLatin1Char(' '));
}

// Record shared by two tests; tags 100 and 245 carry different names in the two dictionaries, and
// 999 is in neither, so the grid's names show which dictionary is in use.
const QByteArray kUsRecord = rawRecord({{"001", "U1"}, {"100", "1 \x1f" "aAusten, Jane"}, {"245", "10\x1f" "aPride\x1f" "bA novel"}, {"999", "  \x1f" "aLocal"}},
                                       "00000cam  2200000 a 4500");

}  // namespace

// Slots run in declaration order, so later slots rely on the dictionaries loaded by the first one.
class TestMarcGrid : public QObject {
    Q_OBJECT

private slots:
    // LoadDictionaries fills the global dictionaries read by every later slot.
    void dictionariesHoldEveryTag() {
        LoadDictionaries();
        QCOMPARE(tags(CNMarcDictionary()), QStringLiteral(
            "LDR 001 005 010 011 012 013 014 015 016 020 021 022 035 040 071 091 092 094 098 099 100 101 102 "
            "105 106 110 115 116 117 120 121 122 123 124 125 126 127 128 130 131 135 140 141 191 192 200 205 "
            "206 207 208 210 211 215 225 230 300 301 302 303 304 305 306 307 308 310 311 312 313 314 315 316 "
            "317 318 320 321 322 323 324 325 326 327 328 330 332 333 336 337 345 390 410 411 421 422 423 430 "
            "431 432 433 434 435 436 437 440 441 442 443 444 445 446 447 448 451 452 453 454 455 456 461 462 "
            "463 464 470 481 482 488 500 501 503 510 512 513 514 515 516 517 518 520 530 531 532 540 541 545 "
            "600 601 602 604 605 606 607 608 610 615 620 626 660 661 670 675 676 680 686 690 692 694 696 700 "
            "701 702 710 711 712 720 721 722 801 802 830 856 905 920 998"));
        QCOMPARE(tags(USMarcDictionary()), QStringLiteral(
            "LDR 001 003 005 006 007 008 010 013 015 016 017 018 020 022 024 025 027 028 030 032 033 034 035 "
            "036 037 040 041 042 043 044 045 046 047 048 050 052 055 060 066 070 072 074 080 082 084 086 088 "
            "090 092 093 094 095 096 098 099 100 110 111 130 210 222 240 242 243 245 246 247 250 254 255 256 "
            "257 260 263 270 300 306 307 310 321 340 342 343 351 352 355 357 362 400 410 411 440 490 500 501 "
            "502 504 505 506 507 508 510 511 513 514 515 516 518 520 521 522 524 525 530 533 534 535 536 538 "
            "540 541 544 545 546 547 550 552 555 556 561 562 565 567 580 581 583 584 585 586 600 610 611 630 "
            "650 651 653 654 655 656 657 658 700 710 711 720 730 740 752 753 754 760 762 765 767 770 772 773 "
            "774 775 776 777 780 785 786 787 800 810 811 830 856 920 998"));
    }

    void rowsAsWritten() {
        const TVerifier& title = entry(CNMarcDictionary(), QStringLiteral("200"));
        QCOMPARE(title.ShortName, QStringLiteral("题名与责任者说明"));
        QVERIFY(title.Mandatory && !title.Repeatable);
        // Ind1Values "01" and Ind2Values "_" are joined with "|" here.
        QCOMPARE(title.Ind1Values + QLatin1Char('|') + title.Ind2Values, QStringLiteral("01|_"));
        QCOMPARE(items(title), QStringLiteral("a11正题名,b01一般资料标识,c01另一作者的正题名,d01并列正题名,e01副题名及其它题名信息,"
                                              "f01第一责任者说明,g01其它责任者说明,h01分辑号,i01分辑名,v00卷标识,z01并列题名语种,"
                                              "500本字段适用机构,900正题名汉语拼音,A01正题名汉语拼音"));
        // The leader is the first CNMARC entry and has no indicators and no subfields.
        const TVerifier& leader = CNMarcDictionary().front();
        QVERIFY(leader.Tag == QLatin1String("LDR") && leader.Mandatory && !leader.Repeatable && leader.SubVerifiers.empty());
        QVERIFY(leader.Ind1Values.isEmpty() && leader.Ind2Values.isEmpty());
        // The USMARC leader is not mandatory, unlike the CNMARC one.
        QVERIFY(!USMarcDictionary().front().Mandatory);
        const TVerifier& us = entry(USMarcDictionary(), QStringLiteral("245"));
        QCOMPARE(us.Ind2Values, QStringLiteral("0123456789"));
        // Subfields are indexed by position, so this also checks their stored order.
        QCOMPARE(us.SubVerifiers[5].Name, QStringLiteral("载体（Medium）"));
        QCOMPARE(us.SubVerifierCount(), 10);
        // Each entry of both dictionaries must have at most 28 subfields and a non-empty full
        // name; a failure prints the tag.
        for (const TVerifiers* d : {&CNMarcDictionary(), &USMarcDictionary()})
            for (const TVerifier& v : *d) QVERIFY2(v.SubVerifierCount() <= 28 && !v.FullName.isEmpty(), qPrintable(v.Tag));
    }

    void dictionaryLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("parsed");  // tag|short|full|MR|ind1|ind2|items
        // Subfields stop at the first empty item: "a11A,,b01B," yields only a11A.
        QTest::newRow("items end at an empty one") << QByteArray("200,S,F,10,01,_,a11A,,b01B,") << "200|S|F|10|01|_|a11A";
        // The piece after the last comma is not taken as a subfield: "a00A,b00B" yields only a00A.
        QTest::newRow("last item without comma") << QByteArray("300,S,F,01,_,_,a00A,b00B") << "300|S|F|01|_|_|a00A";
        // Missing pieces give empty text and both flags false, shown as "00".
        QTest::newRow("commas missing") << QByteArray("310,Short") << "310|Short||00|||";
        QTest::newRow("tag only") << QByteArray("LDR") << "LDR|||00|||";
        // 150 ideographs are 300 GBK bytes; a 255-byte cut keeps 127 whole characters (254 bytes)
        // and drops the odd byte instead of splitting a character.
        QTest::newRow("name cut at 255 bytes") << "330,S," + gbk::encode(QString(150, QChar(0x540D))) + ",01,_,_,"
                                               << "330|S|" + QString(127, QChar(0x540D)) + "|01|_|_|";
    }
    void dictionaryLines() {
        QFETCH(QByteArray, line);
        QFETCH(QString, parsed);
        const TVerifier v = ParseDictionaryLine(line);
        QCOMPARE(QStringList({v.Tag, v.ShortName, v.FullName, QLatin1String(v.Mandatory ? "1" : "0") + QLatin1String(v.Repeatable ? "1" : "0"),
                              v.Ind1Values, v.Ind2Values, items(v)})
                     .join(QLatin1Char('|')),
                 parsed);
        // Lines end at CRLF or LF, and a blank line gives no entry. The bytes after the NUL are
        // still read, so A, B, C and the line with D make four entries.
        QCOMPARE(BuildDictionary(QByteArray("A\r\nB\n\nC\r\n") + '\0' + "D\r\n").size(), size_t(4));
    }

    void gridShowsTheRecord() {
        TMarc m;
        MarcGrid grid;
        // Attaching the grid fills nothing until record bytes are set.
        m.setAdvGrid(&grid);
        QCOMPARE(grid.rowCount(), 0);  // nothing to show yet
        QCOMPARE(grid.columnCount(), 4);
        m.setMarcBytes(rawRecord({{"001", "C1"}, {"200", "1 \x1f" "a" + gbk::encode(u"书名") + "\x1f" "bBook"}, {"999", "  \x1f" "aLocal"}}));
        QCOMPARE(grid.horizontalHeaderItem(0)->text() + grid.horizontalHeaderItem(1)->text() + grid.horizontalHeaderItem(2)->text() +
                     grid.horizontalHeaderItem(3)->text(),
                 QStringLiteral("字段名称字段指字段内容"));
        QCOMPARE(grid.rowCount(), 4);
        // The leader row has an empty indicator cell, while control field 001 shows two spaces.
        QCOMPARE(row(grid, 0), QStringLiteral("记录头标区|LDR||") + m.LDR());
        QCOMPARE(row(grid, 1), QStringLiteral("记录标识号|001|  |C1"));
        // Subfield delimiters show as "$", and the GBK bytes are decoded into text.
        QCOMPARE(row(grid, 2), QStringLiteral("题名与责任者说明|200|1 |$a书名$bBook"));
        // 999 is in neither dictionary, so it gets the shared name 非标准字段.
        QCOMPARE(row(grid, 3), QStringLiteral("非标准字段|999|  |$aLocal"));
        QCOMPARE(grid.columnWidth(1), 38);
        QCOMPARE(grid.columnWidth(2), 24);
        // With the parsed type, only the data-field rows are editable. After
        // setMarcType(mcUnKnown), every row is editable, including LDR and 001.
        QCOMPARE(editableRows(grid), QStringLiteral("200 999"));
        m.setMarcType(mcUnKnown);
        QCOMPARE(editableRows(grid), QStringLiteral("LDR 001 200 999"));
        // What a user types stays in the grid.
        grid.item(2, 3)->setText(QStringLiteral("$aChanged"));
        // Editing a cell does not write back to the record: 200$b is still "Book".
        QCOMPARE(m.GetSubFieldValues(QStringLiteral("200"), QStringLiteral("b")).first(), QStringLiteral("Book"));
    }

    // Parsing keeps the dictionary; writing MarcType switches it.
    void namesFollowMarcTypeNotParsing() {
        TMarc m;
        MarcGrid grid;
        m.setAdvGrid(&grid);
        m.setMarcBytes(kUsRecord);
        QCOMPARE(m.MarcType(), mcUSMarc);
        // The record is detected as USMARC, yet 100 still has its CNMARC name and 245 has no name,
        // because parsing does not switch the dictionary.
        QCOMPARE(grid.item(2, 0)->text(), QStringLiteral("通用处理数据"));
        QCOMPARE(grid.item(3, 0)->text(), QStringLiteral("非标准字段"));
        QCOMPARE(editableRows(grid), QStringLiteral("100 245 999"));
        // Writing the type, even the value already detected, reloads the names from the USMARC
        // dictionary.
        m.setMarcType(mcUSMarc);
        QCOMPARE(grid.item(2, 0)->text(), QStringLiteral("主要款目—个人名称"));
        QCOMPARE(grid.item(3, 0)->text(), QStringLiteral("题名说明"));
        QCOMPARE(row(grid, 3), QStringLiteral("题名说明|245|10|$aPride$bA novel"));
    }

    // Either side may go first; a grid moved to another record leaves the first one.
    void gridAndRecordLifetimes() {
        // The grid is on the heap so that the record can be destroyed first while the grid lives
        // on.
        auto* grid = new MarcGrid;
        {
            TMarc m;
            m.setAdvGrid(grid);
            // A null pointer does not detach the grid; the earlier one stays attached.
            m.setAdvGrid(nullptr);  // ignored
            QCOMPARE(m.AdvGrid(), grid);
        }
        delete grid;
        TMarc first, second;
        {
            MarcGrid g;
            first.setAdvGrid(&g);
            second.setAdvGrid(&g);
            // Attaching the grid to a second record detaches it from the first.
            QCOMPARE(first.AdvGrid(), nullptr);
            first.setMarcBytes(kUsRecord);
            // The detached record no longer fills the grid.
            QCOMPARE(g.rowCount(), 0);
        }
        // Destroying the grid clears the record's pointer, so the next setMarcBytes does not reach
        // a destroyed widget.
        QCOMPARE(second.AdvGrid(), nullptr);
        second.setMarcBytes(kUsRecord);
    }
};

// QTEST_MAIN creates the application object that the grid widgets need.
QTEST_MAIN(TestMarcGrid)
#include "test_marcgrid.moc"
