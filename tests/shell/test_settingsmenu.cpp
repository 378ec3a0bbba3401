#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "shell/Windows.h"
#include "shell/mainDlg.h"
#include "support/FindChild.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

// Each settings entry of the main menu opens its window modally.
class TestSettingsMenu : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { windows::setModalRunner({}); }

    void entriesOpenTheirWindows_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("parameters") << "actSysSet" << "系统参数设置";
        QTest::newRow("numbering") << "actSetNumLength" << "设置编号宽度";
        QTest::newRow("dictionaries") << "actSetZd" << "设置数据字典";
        QTest::newRow("library name") << "actLibraryName" << "图书馆名称设置";
        QTest::newRow("reservation days") << "actYyDay" << "预约天数设置";
        QTest::newRow("operators") << "actSetMan" << "管理员设置";
        QTest::newRow("bulletins") << "actGongGao" << "网站公告栏设置";
        QTest::newRow("password") << "actModiPass" << " 管理员密码修改";
        QTest::newRow("proxy") << "actDaiLi" << "代理服务器上网设置";
        QTest::newRow("free labels") << "actPSelf" << "自定义条码打印";
        QTest::newRow("today") << "actToday" << "今日数据";
        QTest::newRow("clean-up") << "actClear" << "旧数据清理";
        QTest::newRow("advanced") << "actClearAll" << "高级操作";
    }
    void entriesOpenTheirWindows() {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        TestHome home;
        ShellWindows shell(home);
        QStringList seen;
        QString user;
        windows::setModalRunner([&](QDialog* d) {
            seen << d->windowTitle();
            if (auto* e = d->findChild<QLineEdit*>("Edit1"); e && entry == "actModiPass") user = e->text();
            d->reject();
        });
        QAction* a = frmmain->entry(entry);
        QVERIFY(a->isEnabled());
        a->trigger();
        QCOMPARE(seen, QStringList{caption});
        if (entry == "actModiPass") QCOMPARE(user, QString("admin"));  // the logged-in operator
    }
};

QTEST_MAIN(TestSettingsMenu)
#include "test_settingsmenu.moc"
