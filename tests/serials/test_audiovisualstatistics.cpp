#include <QRadioButton>
#include <QTest>

#include "PeriodicalFixture.h"
#include "core/DataSet.h"
#include "serials/windows/yinxiangfenleiDlg.h"
#include "shell/ListGrid.h"
#include "shell/StatChart.h"

using fixture::db;

class TestAudioVisualStatistics : public QObject {
    Q_OBJECT

private slots:
    // Groups by the chosen column with value (价格 × 总数量) and copies; a group without any
    // price has a NULL value, drawn as a 0 bar, and an empty group value (NULL or an empty
    // text alike) is one group labelled "无".
    // Another column replaces grid and chart and titles the first column.
    void groupsAndBars() {
        fixture::Library lib;
        auto add = [](const char* name, const char* director, const QVariant& cents, int copies) {
            db().exec("insert into [音像制品] ([编号],[名称],[导演],[价格],[总数量]) values ('1',?,?,?,?)",
                      {QString::fromUtf8(name), QString::fromUtf8(director), cents, copies});
        };
        add("甲", "张", 1000, 2);
        add("甲", "张", 250, 4);
        add("乙", "", QVariant(), 3);
        db().exec("insert into [音像制品] ([编号],[名称],[总数量]) values ('2','乙',1)");  // 导演 NULL: the same group as ''
        TfrmYinXiangFenlei w;
        w.show();
        QVERIFY(w.bt("名称"));
        QCOMPARE(w.chart()->labels(), (QStringList{"乙", "甲"}));
        QCOMPARE(w.chart()->values(0), (QVector<double>{0, 30}));
        QCOMPARE(w.chart()->values(1), (QVector<double>{4, 6}));
        QCOMPARE(w.grid()->footerText("总数量"), QString("10"));
        QCOMPARE(w.grid()->footerText("统计名"), QString("2"));

        QVERIFY(w.bt("导演"));
        QCOMPARE(w.chart()->labels(), (QStringList{"无", "张"}));
        QCOMPARE(w.chart()->values(1), (QVector<double>{4, 6}));
        QCOMPARE(w.grid()->cellText(0, "统计名"), QString());
        QVERIFY(lib.home.messages.shown.isEmpty());
        QCOMPARE(w.choiceButton("导演")->text(), QString("按导演统计"));

        db().exec("delete from [音像制品]");
        QVERIFY(w.bt("名称"));
        QCOMPARE(w.dataSet()->recordCount(), 0);
        QVERIFY(w.chart()->labels().isEmpty());
    }
};

QTEST_MAIN(TestAudioVisualStatistics)
#include "test_audiovisualstatistics.moc"
