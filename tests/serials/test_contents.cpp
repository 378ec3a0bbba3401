#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "PeriodicalFixture.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "serials/windows/addqikanmuluDlg.h"
#include "serials/windows/qikandlg.h"
#include "serials/windows/qikanmuluDlg.h"
#include "shell/Windows.h"
#include "support/FindChild.h"

using namespace fixture;

namespace {

int entries(const QString& where = "1=1", const Params& params = {}) {
    return db().scalar("select count(*) from [期刊目录] where " + where, params).toInt();
}

void addEntry(const QString& name, const QString& issue, const QString& title, const QString& author = "作者") {
    db().exec("insert into [期刊目录] ([期刊名称],[期刊刊次],[标题],[作者]) values (?,?,?,?)", {name, issue, title, author});
}

// Types into a box as the librarian does (an empty text clears it).
void fill(QWidget& w, const char* box, const QString& text) {
    auto* e = child<QLineEdit>(w, box);
    e->setFocus();
    e->selectAll();
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    else QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
}

QStringList titles(DataSet* ds) {
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, ds->fieldIndex("标题")).toString();
    return out;
}

}  // namespace

class TestContents : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // 添加目录 of the list starts an entry of the current issue; each Yes to "继续添加" starts the
    // next article of the same issue, and Enter in the author's box saves. A form closed after a
    // Yes leaves no empty entry.
    void articlesOfAnIssueInARow() {
        Library lib;
        add({"A1", "读者", "TP312", "在馆", 1, 1, 1000, "2024年第5期"});
        TfrmqiKan list;
        list.show();
        lib.home.messages.answers = {true, true, true};
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* w = qobject_cast<TfrmAddQikanMulu*>(d);
            QCOMPARE(w->windowTitle(), QString("添加期刊目录"));
            for (const char* title : {"卷首语", "人生感悟", "智慧人生"}) {
                QCOMPARE(child<QLineEdit>(*w, "DBEdit2")->text(), QString("读者"));
                QCOMPARE(child<QLineEdit>(*w, "DBEdit10")->text(), QString("2024年第5期"));
                fill(*w, "DBEdit1", QString::fromUtf8(title));
                fill(*w, "DBEdit4", "某作者");
                QTest::keyClick(child<QLineEdit>(*w, "DBEdit4"), Qt::Key_Return);
            }
            w->close();  // the close box, after a Yes
        }));
        list.addContents();
        QCOMPARE(entries("[期刊名称]='读者' and [期刊刊次]='2024年第5期'"), 3);
        QCOMPARE(entries(), 3);
        QCOMPARE(lib.home.messages.iconsAndTexts(), QStringList(3, "warning: 期刊目录添加成功！是否继续添加？"));
    }

    // The three required boxes in their order, as typed (blanks count as text); a change never
    // asks to continue.
    void requiredBoxesAndChanges() {
        Library lib;
        addEntry("读者", "第1期", "旧标题");
        const int id = db().scalar("select [ID] from [期刊目录]").toInt();
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* w = qobject_cast<TfrmAddQikanMulu*>(d);
            fill(*w, "DBEdit2", "");
            fill(*w, "DBEdit10", "");
            fill(*w, "DBEdit1", "");
            const std::pair<const char*, const char*> steps[] = {
                {"DBEdit2", "请输入期刊名称！"}, {"DBEdit10", "请输入期刊刊次！"}, {"DBEdit1", "请输入期刊标题！"}};
            for (const auto& [box, refusal] : steps) {
                w->SpeedButton6Click();
                QCOMPARE(lib.home.messages.last(), QString::fromUtf8(refusal));
                fill(*w, box, " ");
            }
            w->SpeedButton6Click();
        }));
        TfrmAddQikanMulu::openEdit(id);
        QCOMPARE(lib.home.messages.last(), QString("期刊目录修改成功！"));
        QCOMPARE(db().scalar("select [标题] from [期刊目录]").toString(), QString(" "));
        QCOMPARE(entries(), 1);
    }

    // The list's searches: blanks refused, a part of the issue text, a quote searched as typed;
    // 目录管理 lists the current issue's entries; a delete asks; an empty list deletes nothing.
    void listSearchAndDelete() {
        Library lib;
        addEntry("读者", "2024年第5期", "卷首语");
        addEntry("读者", "2024年第6期", "O'Henry 的故事", "欧·亨利");
        addEntry("青年文摘", "2024年第5期", "青春");
        add({"A1", "读者", "TP312", "在馆", 1, 1, 1000, "2024年第6期"});
        TfrmqikanMulu w;
        w.listAll();
        w.show();
        QCOMPARE(titles(w.dataSet()), (QStringList{"卷首语", "O'Henry 的故事", "青春"}));
        child<QLineEdit>(w, "Edit1")->setText("  ");
        w.SpeedButton3Click();
        QCOMPARE(lib.home.messages.texts(), QStringList{"请输入查询内容！"});
        child<QRadioButton>(w, "RadioButton4")->setChecked(true);  // 按刊次
        child<QLineEdit>(w, "Edit1")->setText("第5");
        w.SpeedButton3Click();
        QCOMPARE(titles(w.dataSet()), (QStringList{"卷首语", "青春"}));
        child<QRadioButton>(w, "RadioButton1")->setChecked(true);
        child<QCheckBox>(w, "CheckBox1")->setChecked(false);
        child<QLineEdit>(w, "Edit1")->setText("O'Henry 的故事");
        w.SpeedButton3Click();
        QCOMPARE(titles(w.dataSet()), QStringList{"O'Henry 的故事"});

        lib.home.messages.clear();
        lib.home.messages.answers = {false, true};
        w.SpeedButton16Click();
        QCOMPARE(entries(), 3);
        w.SpeedButton16Click();
        QCOMPARE(lib.home.messages.texts(), QStringList(2, "是否确定删除当前目录？"));
        QCOMPARE(entries(), 2);
        lib.home.messages.clear();
        w.SpeedButton16Click();  // the list is empty now
        QVERIFY(lib.home.messages.shown.isEmpty());

        TfrmqiKan list;
        list.show();
        QString shown;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            shown = titles(qobject_cast<TfrmqikanMulu*>(d)->dataSet()).join(",");
            d->reject();
        }));
        addEntry("读者", "2024年第6期", "第二篇");
        list.manageContents();
        QCOMPARE(shown, QString("第二篇"));
    }
};

QTEST_MAIN(TestContents)
#include "test_contents.moc"
