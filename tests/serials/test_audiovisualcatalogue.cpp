#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "PeriodicalFixture.h"
#include "catalogue/rules/CategoryTree.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "serials/SerialsEntries.h"
#include "serials/windows/addyxDlg.h"
#include "serials/windows/yinxiangDlg.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "support/FindChild.h"

using fixture::db;

namespace {

int addItem(const QString& number, const QString& name, const QString& cls = {}) {
    return db()
        .insert("insert into [音像制品] ([编号],[名称],[分类号],[价格],[主演],[总数量],[剩余数量],[图片]) "
                "values (?,?,?,1250,'主演甲',3,2,'a.jpg')",
                {number, name, cls})
        .toInt();
}

QStringList numbers(const DataSet* ds) {
    QStringList out;
    for (int i = 0; i < ds->recordCount(); ++i) out << asText(ds->valueAt(i, ds->fieldIndex("编号")));
    return out;
}

int items(const QString& where = QStringLiteral("1=1")) {
    return db().scalar("select count(*) from [音像制品] where " + where).toInt();
}

// Keeps the entry window from blocking: `fill` runs on it when it is shown.
struct EntryRunner {
    std::function<void(TfrmAddYx*)> fill;
    std::shared_ptr<windows::ModalRunner> previous;
    EntryRunner() {
        previous = registry::set<windows::ModalRunner>(windows::modalRunner([this](QDialog* d) {
            if (auto* w = qobject_cast<TfrmAddYx*>(d); w && fill) fill(w);
        }));
    }
    ~EntryRunner() {
        registry::set<windows::ModalRunner>(previous);
        windows::destroyAll();
    }
};

}  // namespace

class TestAudioVisualCatalogue : public QObject {
    Q_OBJECT

private slots:
    // Tree nodes list their code's items and those of every code that begins with it; the
    // quick searches take the texts as typed, and values are bound (a quote, "%" and "_" are
    // searched as themselves).
    void searches_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("tree A1") << "tree" << "A1*音频" << QStringList{"1", "2"};
        QTest::newRow("tree A11") << "tree" << "A11*CD" << QStringList{"2"};
        QTest::newRow("number") << "number" << "3" << QStringList{"3"};
        QTest::newRow("number empty") << "number" << "" << QStringList{};
        QTest::newRow("number padded") << "number" << " 3" << QStringList{};
        QTest::newRow("name part") << "name" << "光盘" << QStringList{"1", "2"};
        QTest::newRow("name empty") << "name" << "" << QStringList{"1", "2", "3"};
        QTest::newRow("name quote") << "name" << "O'" << QStringList{"3"};
        QTest::newRow("name underscore") << "name" << "_" << QStringList{"3"};
        QTest::newRow("name percent") << "name" << "%" << QStringList{"3"};
    }
    void searches() {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        fixture::Library lib;
        addItem("2", "光盘乙", "A11");
        addItem("1", "光盘甲", "A1");
        addItem("3", "O'Neil_100%", "B");
        categorytree::writeCache({{0, "A1*音频", {{0, "A11*CD", {}}}}, {0, "B*视频", {}}},
                                 categorytree::cachePath(booktypestore::ClassTable::AudioVisual));
        TfrmYinXiang w;
        w.show();
        QCOMPARE(numbers(w.dataSet()), (QStringList{"1", "2", "3"}));
        if (how == "tree") {
            const auto hits = w.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(hits.size(), 1);
            w.TreeView1Click(hits.first());
        } else {
            child<QLineEdit>(w, how == "number" ? "Edit1" : "Edit2")->setText(text);
            child<QToolButton>(w, how == "number" ? "SpeedButton1" : "SpeedButton2")->click();
        }
        QCOMPARE(numbers(w.dataSet()), found);
        QVERIFY(lib.home.messages.shown.isEmpty());
    }

    // The window's modes and toggles: browse mode hides the editing buttons and ignores the
    // double-click; the tree button hides and shows the panel; 在馆状态 only with 一对一.
    void modes() {
        fixture::Library lib(0);
        addItem("1", "光盘甲");
        EntryRunner runner;
        int opened = 0;
        runner.fill = [&](TfrmAddYx*) { ++opened; };
        TfrmYinXiang w;
        w.setBrowseOnly(true);
        w.show();
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        QVERIFY(!grid->isColumnVisible("在馆状态"));
        w.ToolButton6Click();  // a new result keeps it hidden
        QVERIFY(!grid->isColumnVisible("在馆状态"));
        for (const char* name : {"ToolButton1", "ToolButton3", "ToolButton12", "ToolButton13", "ToolButton18"})
            QVERIFY2(!child<QToolButton>(w, name)->isVisible(), name);
        emit grid->doubleClicked(grid->model()->index(0, 2));
        QCOMPARE(opened, 0);
        w.setBrowseOnly(false);
        QVERIFY(child<QToolButton>(w, "ToolButton18")->isVisible());
        emit grid->doubleClicked(grid->model()->index(0, 2));
        QCOMPARE(opened, 1);

        auto* treeButton = child<QToolButton>(w, "ToolButton14");
        QCOMPARE(treeButton->text(), QString("隐藏类型"));
        treeButton->click();
        QVERIFY(!child<QWidget>(w, "Panel3")->isVisible());
        QCOMPARE(treeButton->text(), QString("显示类型树"));
        treeButton->click();
        QVERIFY(child<QWidget>(w, "Panel3")->isVisible());
        QCOMPARE(treeButton->text(), QString("隐藏类型树"));

        app::settings().valuesForTest().OneToOne = 1;
        w.hide();
        w.show();
        QVERIFY(grid->isColumnVisible("在馆状态"));
        QCOMPARE(grid->footerText("名称"), QString("1"));
        QCOMPARE(grid->footerText("编号"), QString("合计"));
    }

    // Adding: a plain save asks to go on (Yes/No under the information icon) and starts a
    // fresh item (today, 在馆, one copy), the boxes left empty stored as no value; with
    // 复制当前信息 the next item takes the saved one's columns but not 编号 and 图片, and no
    // message is shown. Editing says "保存成功！" and closes.
    void addWithAndWithoutCopy() {
        fixture::Library lib(0);
        Day::setClock([] { return QDate(2024, 5, 6); });
        TfrmAddYx w;
        w.startNew();
        w.show();
        auto type = [&](const char* name, const QString& text) {
            auto* e = child<QLineEdit>(w, name);
            e->setText(text);
            emit e->textEdited(text);
        };
        type("DBEdit1", "Y001");
        type("DBEdit2", "纪录片");
        type("DBEdit4", "主演甲");
        type("DBEdit5", "25.80");
        type("DBEdit12", "4");
        w.record()->setValue("图片", "y.jpg");
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(lib.home.messages.last(), QString("保存成功！是否继续添加？（Y/N）"));
        const msg::Shown asked = lib.home.messages.shown.last();  // a question under the information icon
        QVERIFY(asked.kind == msg::Kind::Question && asked.informationIcon && !asked.warningIcon && !asked.okCancel);
        QCOMPARE(items(), 1);
        // The boxes left empty hold no value, as the items of an import do.
        QCOMPARE(items("[编号]='Y001' and [商品类型] is null and [导演] is null and [ISBN] is null and [密级] is null and "
                       "[配送物品] is null and [备注信息] is null and [路径] is null"),
                 1);
        QVERIFY(w.isVisible());
        QCOMPARE(child<QLineEdit>(w, "DBEdit2")->text(), QString());
        QCOMPARE(w.record()->text("在馆状态"), QString("在馆"));
        QCOMPARE(w.record()->integer("总数量"), 1);
        QCOMPARE(w.record()->text("入库时间"), QString("2024-05-06"));

        type("DBEdit1", "Y002");
        type("DBEdit2", "纪录片二");
        type("DBEdit5", "25.80");
        child<QCheckBox>(w, "CheckBox2")->setChecked(true);
        lib.home.messages.clear();
        child<QPushButton>(w, "BitBtn1")->click();
        QVERIFY(lib.home.messages.shown.isEmpty());
        QCOMPARE(items(), 2);
        QCOMPARE(child<QLineEdit>(w, "DBEdit1")->text(), QString());  // 编号 not copied
        QCOMPARE(child<QLineEdit>(w, "DBEdit2")->text(), QString("纪录片二"));
        QCOMPARE(child<QLineEdit>(w, "DBEdit5")->text(), QString("25.80"));
        QCOMPARE(w.record()->text("图片"), QString());
        QCOMPARE(w.record()->text("入库时间"), QString("2024-05-06"));

        // Missing 编号: the message, nothing stored; then an edit of the first item.
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(lib.home.messages.last(), QString("请输入编号！"));
        QCOMPARE(items(), 2);
        child<QPushButton>(w, "BitBtn2")->click();
        QCOMPARE(items(), 2);
        QCOMPARE(db().scalar("select [价格] from [音像制品] where [编号]='Y001'").toInt(), 2580);
        QCOMPARE(db().scalar("select [总数量] from [音像制品] where [编号]='Y001'").toInt(), 4);
        QCOMPARE(asText(db().scalar("select [图片] from [音像制品] where [编号]='Y001'")), QString("y.jpg"));

        w.startEdit(db().scalar("select [ID] from [音像制品] where [编号]='Y002'"));
        w.show();
        type("DBEdit2", "改名");
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(lib.home.messages.last(), QString("保存成功！"));
        QVERIFY(!w.isVisible());
        QCOMPARE(asText(db().scalar("select [名称] from [音像制品] where [编号]='Y002'")), QString("改名"));
        Day::setClock({});
    }

    // A save the database refuses shows its reason and leaves the item in the window.
    void refusedSaveShowsReason() {
        fixture::Library lib;
        db().exec("create trigger refuse before insert on [音像制品] begin select raise(abort, '不允许保存'); end");
        TfrmAddYx w;
        w.startNew();
        w.show();
        w.record()->setValue("编号", "1");
        w.record()->setValue("名称", "光盘");
        child<QPushButton>(w, "BitBtn1")->click();
        QVERIFY(lib.home.messages.last().contains("不允许保存"));
        QVERIFY(w.isVisible());
        QVERIFY(w.record()->isEditing());
    }

    // The list: a new item through the entry window appears; 删除资料 asks with the name;
    // 删除选中 deletes the marked items only. A lent item is never deleted, alone or marked,
    // so no loan is left naming nothing.
    void addAndDeleteFromList() {
        fixture::Library lib;
        addItem("1", "光盘甲");
        const int lent = addItem("2", "光盘乙");
        db().exec("insert into [音像借阅清单] ([读者索引],[音像索引],[借阅日期],[应还日期]) values ('R1',?,'2026-12-01','2026-12-31')",
                  {lent});
        EntryRunner runner;
        runner.fill = [](TfrmAddYx* e) {
            e->record()->setValue("编号", "3");
            e->record()->setValue("名称", "光盘丙");
            child<QPushButton>(*e, "BitBtn1")->click();
        };
        TfrmYinXiang w;
        w.show();
        lib.home.messages.answers << false;  // not going on adding
        w.ToolButton1Click();
        QCOMPARE(numbers(w.dataSet()), (QStringList{"1", "2", "3"}));
        lib.home.messages.answers << false;
        w.ToolButton12Click();
        QCOMPARE(lib.home.messages.last(), QString("是否确定删除：《光盘甲》？"));
        QCOMPARE(items(), 3);
        w.ToolButton12Click();
        QCOMPARE(items(), 2);
        QCOMPARE(numbers(w.dataSet()), (QStringList{"2", "3"}));
        QVERIFY(w.dataSet()->locate("编号", "2"));
        w.ToolButton12Click();
        QCOMPARE(lib.home.messages.last(), QString("此资料已经被借出，不能删除！"));
        QCOMPARE(items(), 2);
        w.toggleMark(0);  // 编号 2, lent
        w.toggleMark(1);  // 编号 3
        w.ToolButton13Click();
        QCOMPARE(lib.home.messages.last(), QString("选中的记录中有1条资料已经被借出，不能删除！"));
        QCOMPARE(items(), 2);
        w.toggleMark(0);
        QCOMPARE(db().scalar("select [编号] from [音像制品] where [选中]=1").toString(), QString("3"));
        w.ToolButton13Click();
        QCOMPARE(lib.home.messages.iconsAndTexts().last(), QString("warning: 是否确定批量删除所选中的记录？"));
        QCOMPARE(numbers(w.dataSet()), (QStringList{"2"}));
    }

    // The footer's figures (合计, the count, the sums of price and copies) follow the items as
    // the rows do: a price changed through 修改资料 and an item deleted.
    void footerFollowsChangedItems() {
        fixture::Library lib(0);
        addItem("1", "光盘甲");
        addItem("2", "光盘乙");
        addItem("3", "光盘丙");
        EntryRunner runner;
        runner.fill = [](TfrmAddYx* e) {
            auto* price = child<QLineEdit>(*e, "DBEdit5");
            price->setFocus();
            price->selectAll();
            QTest::keyClicks(price, "5");
            child<QPushButton>(*e, "BitBtn1")->click();
        };
        TfrmYinXiang w;
        w.show();
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        auto footer = [&] { return QStringList{grid->footerText("名称"), grid->footerText("价格"), grid->footerText("总数量")}; };
        QCOMPARE(footer(), (QStringList{"3", "37.50", "9"}));
        QCOMPARE(grid->cellText(0, "价格"), QString("12.50"));  // no money sign of its own
        QVERIFY(w.dataSet()->locate("编号", "2"));
        child<QToolButton>(w, "ToolButton3")->click();  // 修改资料
        QCOMPARE(lib.home.messages.last(), QString("保存成功！"));
        QCOMPARE(footer(), (QStringList{"3", "30.00", "9"}));
        QVERIFY(w.dataSet()->locate("编号", "1"));
        child<QToolButton>(w, "ToolButton12")->click();  // 删除资料, answered Yes
        QCOMPARE(numbers(w.dataSet()), (QStringList{"2", "3"}));
        QCOMPARE(footer(), (QStringList{"2", "17.50", "6"}));
    }

    // Every audio-visual entry of the main window opens its window; the query entry browses.
    void entriesOpenTheirWindows() {
        fixture::Library lib;
        serials::registerEntries();
        const struct {
            const char* entry;
            const char* window;
        } cases[] = {
            {"actYinXiangType", "frmYinXiangType"},         {"actYinXiangMan", "frmYinXiang"},
            {"actYinXiangFind", "frmYinXiang"},             {"actYinXiangFenlei", "frmYinXiangFenlei"},
            {"actYinXiangLend", "frmYinXiangLend"},         {"actYinXiangReturn", "frmYinXiangReturn"},
            {"actYinXiangLendFind", "frmYinxiangLendFind"}, {"actYinXiangReturnFind", "frmYinXiangReturnFind"},
        };
        QString opened;
        auto previous = registry::set<windows::ModalRunner>(windows::modalRunner([&opened](QDialog* d) {
            opened = d->objectName();
            d->reject();
        }));
        for (const auto& c : cases) {
            opened.clear();
            QVERIFY2(entries::has(c.entry), c.entry);
            entries::open(c.entry);
            if (opened.isEmpty())  // the counter windows open modeless
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->objectName() == c.window) opened = w->objectName();
            QVERIFY2(opened == c.window, c.entry);
            if (QString(c.entry) == "actYinXiangFind")
                QVERIFY(!windows::instance<TfrmYinXiang>()->findChild<QToolButton*>("ToolButton1")->isVisibleTo(windows::instance<TfrmYinXiang>()));
        }
        registry::set<windows::ModalRunner>(previous);
        windows::destroyAll();
        QVERIFY(!lib.home.messages.texts().contains("该功能尚未提供！"));
    }
};

QTEST_MAIN(TestAudioVisualCatalogue)
#include "test_audiovisualcatalogue.moc"
