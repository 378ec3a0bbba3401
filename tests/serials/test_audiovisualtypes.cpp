#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "catalogue/rules/CategoryTree.h"
#include "core/rules/TextRoutines.h"
#include "serials/windows/addyxtypeDlg.h"
#include "serials/windows/yinxiangtypedlg.h"
#include "shell/Windows.h"
#include "support/FindChild.h"
#include "PeriodicalFixture.h"

using fixture::db;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int typeCount(const QString& where = QStringLiteral("1=1")) {
    return db().scalar("select count(*) from [音像制品类型] where " + where).toInt();
}

QTreeWidgetItem* find(const QTreeWidget* t, const QString& text) {
    const auto items = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Answers the type dialog with the queued number and name, clicking 保存.
struct TypeAnswers {
    QList<QPair<QString, QString>> queue;
    QStringList captions;
    windows::ModalRunner previous;
    TypeAnswers() {
        previous = windows::setModalRunner([this](QDialog* d) {
            auto* a = qobject_cast<TfrmAddYxType*>(d);
            if (!a || queue.isEmpty()) return;
            captions << a->windowTitle();
            const auto texts = queue.takeFirst();
            child<QLineEdit>(*a, "Edit1")->setText(texts.first);
            child<QLineEdit>(*a, "Edit2")->setText(texts.second);
            child<QPushButton>(*a, "BitBtn1")->click();
        });
    }
    ~TypeAnswers() {
        windows::setModalRunner(previous);
        windows::destroyAll();
    }
};

}  // namespace

class TestAudioVisualTypes : public QObject {
    Q_OBJECT

private slots:
    // From an empty table: a child with nothing selected is a top-level type (父号 0), a child
    // of it carries its ID; the close writes excel/treeyx.txt byte for byte, and leaves the
    // books' tree.txt alone.
    void addAndCacheFile() {
        fixture::Library lib;
        TypeAnswers answers;
        TfrmYinXiangType w;
        w.show();
        QCOMPARE(w.tree()->topLevelItemCount(), 0);
        answers.queue << qMakePair(QString("A1"), QString("音频")) << qMakePair(QString("A11"), QString("CD"));
        child<QPushButton>(w, "Button3")->click();  // 增加下级类别
        child<QPushButton>(w, "Button3")->click();
        QCOMPARE(answers.captions, (QStringList{"增加下级类型", "增加下级类型"}));
        const int a1 = db().scalar("select [ID] from [音像制品类型] where [分类号]='A1' and [父号]=0").toInt();
        QVERIFY(a1 > 0);
        QCOMPARE(db().scalar("select [父号] from [音像制品类型] where [分类号]='A11'").toInt(), a1);
        const QString treeTxt = categorytree::cachePath();
        const bool hadBookTree = QFile::exists(treeTxt);
        child<QPushButton>(w, "Button6")->click();  // 退出当前操作
        QVERIFY(!w.Ok);
        QCOMPARE(readFile(categorytree::cachePath(booktypestore::ClassTable::AudioVisual)),
                 toGbk(QStringLiteral("A1*音频\r\n\tA11*CD\r\n")));
        QCOMPARE(QFile::exists(treeTxt), hadBookTree);
    }

    // A "*" in the number or the name is refused: it separates them in the tree and its file.
    void starRefused_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("number") << "A*1" << "音频" << "分类号中不能有“*”！";
        QTest::newRow("name") << "A1" << "音*频" << "分类名中不能有“*”！";
        QTest::newRow("empty") << "A1" << "" << "分类号和分类名必须填写！";
    }
    void starRefused() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        fixture::Library lib;
        TfrmAddYxType d;
        d.show();
        d.setTexts(code, name);
        child<QPushButton>(d, "BitBtn1")->click();
        QCOMPARE(lib.home.messages.texts(), QStringList{message});
        QVERIFY(!d.Ok);
        QVERIFY(d.isVisible());
    }

    // Deleting a type removes its whole subtree; the other types and the books' classes stay.
    // A 父号 cycle in stored rows neither hangs the tree nor the delete.
    void deleteSubtreeAndCycle() {
        fixture::Library lib;
        auto add = [](const QString& code, int parent) {
            return db().insert("insert into [音像制品类型] ([分类号],[分类名称],[父号]) values (?,?,?)", {code, code + "名", parent}).toInt();
        };
        const int a = add("A", 0);
        const int a1 = add("A1", a);
        add("A11", a1);
        add("B", 0);
        const int x = add("X", 0);
        const int y = add("Y", x);
        db().exec("update [音像制品类型] set [父号]=? where [ID]=?", {y, x});  // X and Y loop, unreachable
        const int books = db().scalar("select count(*) from [图书类型]").toInt();
        TypeAnswers answers;
        TfrmYinXiangType w;
        w.show();
        QCOMPARE(w.tree()->topLevelItemCount(), 2);
        w.tree()->setCurrentItem(find(w.tree(), "A*A名"));
        child<QPushButton>(w, "Button5")->click();  // 删除当前类别, answered Yes
        QCOMPARE(lib.home.messages.last(), QString("是否确定删除当前类别？子类别也将随之删除！"));
        QCOMPARE(typeCount(), 3);
        QCOMPARE(typeCount("[分类号] like 'A%'"), 0);
        QCOMPARE(w.tree()->topLevelItemCount(), 1);
        QCOMPARE(db().scalar("select count(*) from [图书类型]").toInt(), books);
    }

    // As a picker: 选中当前类型 (or a double-click) sets Ok and gives the node's number and name.
    void picks() {
        fixture::Library lib;
        db().exec("insert into [音像制品类型] ([分类号],[分类名称],[父号]) values ('V','视频',0)");
        TfrmYinXiangType w;
        w.Ok = true;
        w.show();
        QVERIFY(!w.Ok);
        w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
        child<QPushButton>(w, "Button1")->click();
        QVERIFY(w.Ok);
        QCOMPARE(w.selectedCode(), QString("V"));
        QCOMPARE(w.selectedName(), QString("视频"));
        w.show();
        QVERIFY(!w.Ok);
        w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
        emit w.tree()->itemDoubleClicked(w.tree()->topLevelItem(0), 0);
        QVERIFY(w.Ok);
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestAudioVisualTypes)
#include "test_audiovisualtypes.moc"
