#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "PeriodicalFixture.h"
#include "catalogue/PictureCamera.h"
#include "circulation/FakeCamera.h"
#include "circulation/windows/zhaoxiangDlg.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/rules/TextRoutines.h"
#include "serials/PeriodicalLookups.h"
#include "serials/rules/PeriodicalEntry.h"
#include "serials/windows/addqikandlg.h"
#include "serials/windows/qikandlg.h"
#include "serials/windows/selqikanldDlg.h"
#include "shell/Windows.h"
#include "support/FindChild.h"

using namespace fixture;

namespace {

void setRule(int width, const QVariant& prefix, const QVariant& suffix, qint64 next) {
    db().exec("update [系统信息] set [期刊编号宽度]=?,[期刊前置字符]=?,[期刊后置字符]=?,[期刊编号值]=?", {width, prefix, suffix, next});
}

void type(TfrmAddqikan* w, const char* box, const QString& text) {
    auto* e = child<QLineEdit>(*w, box);
    e->setFocus();
    e->selectAll();
    QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
}

// Opens the entry window (new, or on `id`) and acts on it while it is open; the pickers it
// opens meet `picker`.
void withEntry(const QVariant& id, const std::function<void(TfrmAddqikan*)>& act,
               const std::function<void(QDialog*)>& picker = {}) {
    registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
        if (auto* w = qobject_cast<TfrmAddqikan*>(d)) act(w);
        else if (picker) picker(d);
        else d->reject();
    }));
    if (id.isValid()) TfrmAddqikan::openEdit(id);
    else TfrmAddqikan::openNew();
    registry::set<windows::ModalRunner>(nullptr);
}

void save(TfrmAddqikan* w) { w->BitBtn1Click(); }

struct FakeLookups : periodicallookups::Handlers {
    int runs = 0;
    bool handles(periodicallookups::Action) const override { return true; }
    void run(periodicallookups::Action, TfrmAddqikan& w) override {
        ++runs;
        w.record()->setValue("期刊名称", "找到的期刊");
    }
};

}  // namespace

class TestPeriodicalEntry : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // Every widget of the window, shown or hidden, goes with it: none is left behind once it
    // is closed and destroyed.
    void widgetsGoWithTheWindow() {
        Library lib;
        const QWidgetList before = QApplication::allWidgets();
        {
            TfrmAddqikan w;
            w.show();
            w.close();
        }
        QStringList left;
        for (QWidget* x : QApplication::allWidgets())
            if (!before.contains(x)) left << x->objectName();
        QCOMPARE(left, QStringList());
    }

    // The proposed number: prefix, counter padded with "0" and suffix to the width in GBK bytes,
    // never cut; asking twice proposes the same number.
    void numbering() {
        Library lib;
        struct Case {
            int width;
            QVariant prefix, suffix;
            qint64 next;
            QString number;
        };
        const Case cases[] = {
            {6, "QK", QVariant(), 7, "QK0007"},
            {6, "期", QVariant(), 12, "期0012"},
            {3, QVariant(), QVariant(), 12345, "12345"},
            {8, QVariant(), QVariant(), 1, "00000001"},
            {7, "A", "-乙", 3, "A003-乙"},
        };
        TfrmAddqikan w;
        for (const Case& c : cases) {
            setRule(c.width, c.prefix, c.suffix, c.next);
            QCOMPARE(w.getNum(), c.number);
            QCOMPARE(w.getNum(), c.number);
            QCOMPARE(w.getNumLength(), c.width);
        }
        QCOMPARE(counter(), 3);
    }

    // A stored add raises the counter once, a typed number as well as a proposed one; an edit,
    // a refused save and a cancel leave it alone.
    void counterRaisedOnlyByAStoredAdd() {
        Library lib;
        setRule(6, "QK", QVariant(), 7);
        lib.home.messages.answers = {false};  // no further issue
        withEntry({}, [](TfrmAddqikan* w) {
            QCOMPARE(w->windowTitle(), TfrmAddqikan::addCaption());
            child<QToolButton>(*w, "SpeedButton5")->click();  // 自动编号
            QCOMPARE(child<QLineEdit>(*w, "DBEdit1")->text(), QString("QK0007"));
            type(w, "DBEdit2", "读者");
            save(w);
        });
        QCOMPARE(lib.home.messages.iconsAndTexts(), QStringList{"warning: 期刊资料保存成功！是否继续添加新期刊？"});
        QCOMPARE(counter(), 8);
        QCOMPARE(column("QK0007", "拼音").toString(), PinyinInitials("读者"));
        QCOMPARE(column("QK0007", "在馆状态").toString(), QString("在馆"));
        QCOMPARE(column("QK0007", "馆藏总量").toInt(), 1);

        withEntry({}, [](TfrmAddqikan* w) {
            type(w, "DBEdit1", "手工1");
            type(w, "DBEdit2", "青年文摘");
            save(w);
        });
        QCOMPARE(counter(), 9);

        const int id = column("QK0007", "ID").toInt();
        withEntry(id, [](TfrmAddqikan* w) {
            type(w, "DBEdit2", "读者·原创版");
            save(w);
        });
        QCOMPARE(column("QK0007", "期刊名称").toString(), QString("读者·原创版"));
        QCOMPARE(lib.home.messages.texts().last(), QString("期刊资料修改成功！"));
        QCOMPARE(counter(), 9);

        // A number another issue holds: the duplicate message, nothing stored, the issue still
        // pending until the window is left with Esc.
        lib.home.messages.clear();
        withEntry({}, [&](TfrmAddqikan* w) {
            type(w, "DBEdit1", "qk0007");
            type(w, "DBEdit2", "读者");
            save(w);
            QCOMPARE(lib.home.messages.shown.size(), 1);
            QCOMPARE(lib.home.messages.shown[0].caption, QString("警告"));
            QCOMPARE(lib.home.messages.shown[0].kind, msg::Kind::Error);
            QCOMPARE(lib.home.messages.last(), QString("期刊编号已经存在！请重新输入！"));
            QVERIFY(w->record()->isEditing());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(count(), 2);
        QCOMPARE(counter(), 9);
    }

    // A refusal that is no duplicate shows its own reason; a counter that cannot be raised
    // stores no issue either, and the issue is pending again as it was typed.
    void otherRefusalsStoreNothing() {
        Library lib;
        setRule(6, "QK", QVariant(), 7);
        db().exec("create trigger [拒收] before insert on [期刊资料] when new.[期刊名称]='停刊' "
                  "begin select raise(abort, '此期刊已停刊'); end");
        withEntry({}, [&](TfrmAddqikan* w) {
            type(w, "DBEdit1", "X1");
            type(w, "DBEdit2", "停刊");
            save(w);
            QVERIFY(lib.home.messages.last().contains("此期刊已停刊"));
            QVERIFY(!lib.home.messages.texts().contains("期刊编号已经存在！请重新输入！"));
            w->BitBtn2Click();
        });
        db().exec("create trigger [计数] before update on [系统信息] begin select raise(abort, '编号规则被锁定'); end");
        lib.home.messages.clear();
        withEntry({}, [&](TfrmAddqikan* w) {
            type(w, "DBEdit1", "X2");
            type(w, "DBEdit2", "读者");
            type(w, "DBEdit5", "12.50");
            save(w);
            QVERIFY2(lib.home.messages.last().contains("编号规则被锁定"), qPrintable(lib.home.messages.last()));
            QVERIFY(w->record()->isEditing());
            QCOMPARE(w->record()->text("期刊编号"), QString("X2"));
            QCOMPARE(w->record()->text("期刊价格"), QString("12.50"));
            w->BitBtn2Click();
        });
        // A price that is no amount is named, and nothing is stored.
        lib.home.messages.clear();
        withEntry({}, [&](TfrmAddqikan* w) {
            type(w, "DBEdit1", "X3");
            type(w, "DBEdit2", "读者");
            type(w, "DBEdit5", "12元");
            save(w);
            QCOMPARE(lib.home.messages.texts(), QStringList{"期刊价格必须是金额，例如 25.80！"});
            w->BitBtn2Click();
        });
        QCOMPARE(count(), 0);
        QCOMPARE(counter(), 7);
    }

    // "复制上本信息" gives the next issue the 15 columns as the boxes showed them (empty ones
    // empty), never the number, picture or counts; unticked, only the presets.
    void copyPrevious() {
        Library lib(0);
        lib.home.messages.answers = {true, true, false};
        withEntry({}, [&](TfrmAddqikan* w) {
            type(w, "DBEdit1", "A1");
            type(w, "DBEdit2", "读者");
            type(w, "DBEdit3", "1005-1724");
            type(w, "DBEdit5", "6.50");
            type(w, "DBEdit10", "2024年第3期");
            type(w, "DBEdit12", "3");
            child<QComboBox>(*w, "DBComboBox4")->setEditText("半月刊");
            w->record()->setValue("图片", "A1.jpg");
            child<QCheckBox>(*w, "CheckBox2")->setChecked(true);
            save(w);
            DataSet* next = w->record();
            QVERIFY(next->state() == DataSet::State::Insert);
            QCOMPARE(next->text("期刊名称"), QString("读者"));
            QCOMPARE(next->text("标准ISSN"), QString("1005-1724"));
            QCOMPARE(next->text("期刊价格"), QString("6.50"));
            QCOMPARE(next->text("期刊刊次"), QString("2024年第3期"));
            QCOMPARE(next->text("期刊刊期"), QString("半月刊"));
            QCOMPARE(next->text("主编信息"), QString());
            QCOMPARE(next->text("期刊编号"), QString());
            QCOMPARE(next->text("图片"), QString());
            QCOMPARE(next->integer("馆藏总量"), 1);
            QCOMPARE(child<QLineEdit>(*w, "DBEdit2")->text(), QString("读者"));
            type(w, "DBEdit1", "A2");
            child<QCheckBox>(*w, "CheckBox2")->setChecked(false);
            save(w);
            QCOMPARE(w->record()->text("期刊名称"), QString());
            QCOMPARE(w->record()->text("在馆状态"), QString("在馆"));
            QCOMPARE(w->record()->text("入库时间"), Day::today().toString());
            w->BitBtn2Click();
        });
        QCOMPARE(count(), 2);
        QCOMPARE(column("A2", "期刊名称").toString(), QString("读者"));
        QCOMPARE(column("A2", "馆藏总量").toInt(), 1);
        QCOMPARE(column("A1", "馆藏总量").toInt(), 3);
    }

    // "复制其他书刊" takes the picked issue's 17 columns, the counts too when they cannot be
    // typed; a cancelled picker changes nothing.
    void copyFromAnotherIssue() {
        Library lib(1);
        add({"S1", "计算机学报", "TP3", "借出", 4, 2, 2500, "第9期"});
        withEntry(
            {},
            [&](TfrmAddqikan* w) {
                QVERIFY(child<QLineEdit>(*w, "DBEdit12")->isReadOnly());
                type(w, "DBEdit2", "原来的");
                child<QToolButton>(*w, "SpeedButton11")->click();  // cancelled
                QCOMPARE(w->record()->text("期刊名称"), QString("原来的"));
                child<QToolButton>(*w, "SpeedButton11")->click();  // picks S1
                DataSet* r = w->record();
                QCOMPARE(r->text("期刊名称"), QString("计算机学报"));
                QCOMPARE(r->text("中图分类"), QString("TP3"));
                QCOMPARE(r->text("期刊价格"), QString("25.00"));
                QCOMPARE(r->text("期刊刊次"), QString("第9期"));
                QCOMPARE(r->integer("馆藏总量"), 4);
                QCOMPARE(r->integer("馆内剩余"), 2);
                QCOMPARE(r->text("在馆状态"), QString("在馆"));
                QCOMPARE(r->text("期刊编号"), QString());
                QCOMPARE(r->text("拼音"), PinyinInitials("计算机学报"));
                w->BitBtn2Click();
            },
            [picks = 0](QDialog* d) mutable {
                auto* p = qobject_cast<TfrmSelQikanLd*>(d);
                if (!p || picks++ == 0) {
                    d->reject();
                    return;
                }
                p->SpeedButton1Click();
            });
        QCOMPARE(count(), 1);
    }

    // The outside look-ups come from the registry; without them the button says so.
    void lookupsThroughTheRegistry() {
        Library lib;
        withEntry({}, [](TfrmAddqikan* w) { QVERIFY(child<QToolButton>(*w, "SpeedButton13")->isHidden()); });
        app::settings().valuesForTest().Lhb = 1;  // the reference catalogue (澜瀚版)
        withEntry({}, [&](TfrmAddqikan* w) {
            QVERIFY(!child<QToolButton>(*w, "SpeedButton13")->isHidden());
            child<QToolButton>(*w, "SpeedButton3")->click();
            QCOMPARE(lib.home.messages.last(), QString("该功能尚未提供！"));
            auto fake = std::make_shared<FakeLookups>();
            registry::Scoped<periodicallookups::Handlers> scoped(fake);
            QTest::keyClick(child<QLineEdit>(*w, "Edit2"), Qt::Key_Return);
            QCOMPARE(fake->runs, 1);
            QCOMPARE(child<QLineEdit>(*w, "DBEdit2")->text(), QString("找到的期刊"));
            lib.home.messages.clear();
            child<QToolButton>(*w, "SpeedButton19")->click();  // the camera without a number
            QCOMPARE(lib.home.messages.texts(), QStringList{"请先输入期刊编号！"});
            w->BitBtn2Click();
        });
    }

    // The camera's snapshot becomes the issue's picture, named after its number; a number that
    // is no plain file name is refused.
    void cameraPicture() {
        Library lib;
        FakeCameraInstalled fake;
        struct Camera final : camera::Window {
            void openFor(PictureTarget* t) override { TfrmZhaoxiang::openFor(t); }
            void closeFor(PictureTarget* t) override { TfrmZhaoxiang::closeFor(t); }
        };
        registry::Scoped<camera::Window> cameraWindow(std::make_shared<Camera>());
        withEntry({}, [&](TfrmAddqikan* w) {
            type(w, "DBEdit1", "QK/1");
            child<QToolButton>(*w, "SpeedButton19")->click();
            auto* cam = windows::existing<TfrmZhaoxiang>();
            QVERIFY(cam && cam->isVisible());
            auto* savePeriodical = child<QToolButton>(*cam, "SpeedButton9");
            QVERIFY(savePeriodical->isVisible() && child<QToolButton>(*cam, "SpeedButton8")->isHidden());
            cam->SpeedButton1Click();
            savePeriodical->click();
            QCOMPARE(lib.home.messages.last(), QString("编号中含有“/”、“\\”或“..”，不能用作图片文件名！"));
            QCOMPARE(w->record()->text("图片"), QString());
            type(w, "DBEdit1", "QK1");
            savePeriodical->click();
            QCOMPARE(w->record()->text("图片"), QString("QK1.jpg"));
            QVERIFY(QFile::exists(lib.home.file("bookpic/QK1.jpg")));
            w->BitBtn2Click();
            QVERIFY(!cam->isVisible());  // closed with the entry window
        });
    }

    // The list reads itself again when an issue it shows is changed in the entry window.
    void listFollowsTheEntryWindow() {
        Library lib;
        add({"A1", "读者"});
        TfrmqiKan list;
        list.show();
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* w = qobject_cast<TfrmAddqikan*>(d);
            if (!w) return d->reject();
            type(w, "DBEdit2", "读者文摘");
            w->BitBtn1Click();
        }));
        list.SpeedButton15Click();
        QCOMPARE(list.dataSet()->text("期刊名称"), QString("读者文摘"));
    }
};

QTEST_MAIN(TestPeriodicalEntry)
#include "test_periodicalentry.moc"
