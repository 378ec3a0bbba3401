#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "catalogue/rules/CategoryTree.h"
#include "catalogue/windows/AddBookTypeDlg.h"
#include "catalogue/windows/bookTypeDlg.h"
#include "catalogue/windows/booktypeslDlg.h"
#include "core/AppPaths.h"
#include "core/Db.h"
#include "core/Registry.h"
#include "core/rules/TextRoutines.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int addRow(const QString& code, const QString& name, int parent) {
    return db().insert("insert into [图书类型] ([分类号],[分类名称],[父号]) values (?,?,?)", {code, name, parent}).toInt();
}

// A small hierarchy in place of the seeded classes, added out of order, with an orphan.
void smallTree() {
    db().exec("delete from [图书类型]");
    addRow("B", "哲学", 0);
    const int a = addRow("A", "马列", 0);
    addRow("A8", "学习", a);
    const int a1 = addRow("A1", "著作", a);
    addRow("A11", "选集", a1);
    addRow("Z9", "无主", 9999);
}

const QByteArray kSmallFile = toGbk(QStringLiteral("A*马列\r\n\tA1*著作\r\n\t\tA11*选集\r\n\tA8*学习\r\nB*哲学\r\n"));

QStringList topTexts(const QTreeWidget* t) {
    QStringList l;
    for (int i = 0; i < t->topLevelItemCount(); ++i) l << t->topLevelItem(i)->text(0);
    return l;
}

QTreeWidgetItem* find(const QTreeWidget* t, const QString& text) {
    const auto items = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Answers the class dialog: types the two boxes and clicks 保存 (or 取消 when `save` is false).
struct ClassAnswers {
    QList<QPair<QString, QString>> queue;
    QStringList captions;
    bool save = true;
    std::shared_ptr<windows::ModalRunner> previous;

    ClassAnswers() {
        previous = registry::set<windows::ModalRunner>(windows::modalRunner([this](QDialog* d) {
            auto* a = qobject_cast<TfrmAddBookType*>(d);
            if (!a || queue.isEmpty()) return;
            captions << a->windowTitle();
            const auto texts = queue.takeFirst();
            child<QLineEdit>(*a, "Edit1")->setText(texts.first);
            child<QLineEdit>(*a, "Edit2")->setText(texts.second);
            child<QPushButton>(*a, save ? "BitBtn1" : "BitBtn2")->click();
        }));
    }
    ~ClassAnswers() {
        registry::set<windows::ModalRunner>(previous);
        windows::destroyAll();
    }
};

}  // namespace

class TestCategoryTree : public QObject {
    Q_OBJECT

private slots:
    // A new library has the 22 basic classes, in the tree and in the class look-up table.
    void freshLibraryHasTheBasicClasses() {
        TestHome home;
        home.createDm();
        const categorytree::Forest f = categorytree::fromTable(db());
        QCOMPARE(f.size(), 22);
        QCOMPARE(f.first().text, QString("A*马克思主义、列宁主义、毛泽东思想、邓小平理论"));
        QCOMPARE(f[8].text, QString("I*文学"));
        QCOMPARE(f.last().text, QString("Z*综合性图书"));
        QCOMPARE(db().scalar("select count(*) from [ztfl] z join [图书类型] t on t.[分类号]=z.[ztcode] and "
                             "t.[分类名称]=z.[ztname] and t.[父号]=0").toInt(), 22);
    }

    // Built from the table when missing: GBK, tree order, a tab per level, CR LF; siblings by
    // class number; an orphan row belongs to no tree.
    void cacheFileByteForByte() {
        TestHome home;
        home.createDm();
        smallTree();
        const QString path = categorytree::cachePath();
        QVERIFY(!QFile::exists(path));
        const categorytree::Forest built = categorytree::loadCached(db());
        QCOMPARE(readFile(path), kSmallFile);
        QCOMPARE(categorytree::toFile(built), kSmallFile);
        // The next window loads the file, not the table.
        db().exec("delete from [图书类型]");
        const categorytree::Forest cached = categorytree::loadCached(db());
        QCOMPARE(categorytree::toFile(cached), kSmallFile);
        QCOMPARE(cached[0].children[0].children[0].text, QString("A11*选集"));
    }

    void cacheFileHandEdited() {
        // Blank lines are skipped; a line without "*" (全部图书) is a node like the others.
        const auto f = categorytree::fromFile(toGbk("全部图书\r\n\r\n\tA*马列\n\t\tA1*著作\r\n\tB*哲学\r\n"));
        QVERIFY(f.has_value());
        QCOMPARE(f->size(), 1);
        QCOMPARE(f->at(0).children.size(), 2);
        QCOMPARE(f->at(0).children[0].children[0].text, QString("A1*著作"));
    }

    void malformedCacheIsRebuilt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("first line indented") << toGbk("\tA*马列\r\n");
        QTest::newRow("two levels down") << toGbk("A*马列\r\n\t\tA1*著作\r\n");
        QTest::newRow("not GBK") << QByteArray("A*\x81\x20\xff\r\n");
        // A file cut to nothing is no library without classes.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank lines only") << QByteArray("\r\n\r\n");
        // Far larger than any class tree: not read (a sound tree padded with blank lines).
        QByteArray huge = toGbk("A*马列\r\n");
        huge.append(categorytree::kMaxCacheBytes + 1 - huge.size(), '\n');
        QTest::newRow("larger than any tree") << huge;
    }
    void malformedCacheIsRebuilt() {
        QFETCH(QByteArray, bytes);
        TestHome home;
        home.createDm();
        smallTree();
        writeFile(categorytree::cachePath(), bytes);
        QVERIFY(!categorytree::readCache().has_value());
        QCOMPARE(categorytree::toFile(categorytree::loadCached(db())), kSmallFile);
        QCOMPARE(readFile(categorytree::cachePath()), kSmallFile);
    }

    void splitAtTheFirstStar() {
        QCOMPARE(categorytree::split("I247*中国小说*选").code, QString("I247"));
        QCOMPARE(categorytree::split("I247*中国小说*选").name, QString("中国小说*选"));
        QCOMPARE(categorytree::split("全部图书").code, QString("全部图书"));
        QCOMPARE(categorytree::split("全部图书").name, QString());
    }

    void classDialogChecks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("both empty") << "" << "" << "分类号和分类名必须填写！" << "Edit1";
        QTest::newRow("no name") << "A" << "" << "分类号和分类名必须填写！" << "Edit2";
        QTest::newRow("no number") << "" << "马列" << "分类号和分类名必须填写！" << "Edit1";
        QTest::newRow("star in number") << "A*1" << "马列" << "分类号中不能有“*”！" << "Edit1";
        QTest::newRow("blanks pass") << " " << " " << "" << "";
    }
    void classDialogChecks() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestHome home;
        TfrmAddBookType d;
        d.Ok = true;  // left by an earlier use
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.Ok);
        QCOMPARE(QApplication::focusWidget(), child(d, "Edit1"));
        d.setTexts(code, name);
        child<QPushButton>(d, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(d.Ok, message.isEmpty());
        QCOMPARE(d.isVisible(), !message.isEmpty());
        if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget(), child(d, focus));
        if (d.isVisible()) {
            child<QPushButton>(d, "BitBtn2")->click();
            QVERIFY(!d.Ok);
            QVERIFY(!d.isVisible());
        }
    }

    // Adds beside and under, with the IDs the database gave; rename; delete of a subtree.
    void editorAddRenameDelete() {
        TestHome home;
        home.createDm();
        db().exec("insert into [书籍资料] ([书籍编号],[中图分类]) values ('1','Y1')");
        ClassAnswers answers;
        TfrmbookType w;
        w.show();
        QTreeWidget* t = w.tree();
        QCOMPARE(t->topLevelItemCount(), 22);

        // Nothing selected: a new top-level class at the end.
        const QString quoted = QStringLiteral("Y'--") + QString(296, QChar(u'类'));
        answers.queue << qMakePair(QString("Y"), quoted);
        w.addSiblingClick();
        QCOMPARE(answers.captions.last(), QString("增加同级类型"));
        QCOMPARE(t->topLevelItemCount(), 23);
        QTreeWidgetItem* y = t->topLevelItem(22);
        QCOMPARE(y->text(0), "Y*" + quoted);
        QCOMPARE(t->selectedItems(), QList<QTreeWidgetItem*>{y});
        const int yId = db().scalar("select [ID] from [图书类型] where [分类号]='Y' and [父号]=0").toInt();
        QCOMPARE(asText(db().scalar("select [分类名称] from [图书类型] where [ID]=?", {yId})), quoted);

        // Under a class added meanwhile, and under that one: 父号 is the ID the database gave.
        answers.queue << qMakePair(QString(" Y1 "), QString("子类"));
        w.addChildClick();
        QCOMPARE(answers.captions.last(), QString("增加下级类型"));
        const int y1Id = db().scalar("select [ID] from [图书类型] where [分类号]='Y1'").toInt();  // stored trimmed
        QCOMPARE(db().scalar("select [父号] from [图书类型] where [ID]=?", {y1Id}).toInt(), yId);
        answers.queue << qMakePair(QString("Y11"), QString("孙类")) << qMakePair(QString("Y12"), QString("孙类二"));
        w.addChildClick();
        w.addSiblingClick();  // beside Y11, under Y1
        QCOMPARE(db().scalar("select count(*) from [图书类型] where [父号]=?", {y1Id}).toInt(), 2);
        QCOMPARE(find(t, "Y1*子类")->childCount(), 2);

        // Blanks only: no node, no row.
        answers.queue << qMakePair(QString(" "), QString(" "));
        w.addSiblingClick();
        QCOMPARE(find(t, "Y1*子类")->childCount(), 2);
        QCOMPARE(db().scalar("select count(*) from [图书类型]").toInt(), 26);

        // Rename: number and name of the selected class; books keep their class.
        t->setCurrentItem(find(t, "Y1*子类"));
        answers.queue << qMakePair(QString("Y2"), QString("改名"));
        w.renameClick();
        QCOMPARE(answers.captions.last(), QString("修改当前类型"));
        QVERIFY(find(t, "Y2*改名"));
        QCOMPARE(db().rows("select [分类号],[分类名称] from [图书类型] where [ID]=?", {y1Id}).first(), (Row{"Y2", "改名"}));
        QCOMPARE(asText(db().scalar("select [中图分类] from [书籍资料]")), QString("Y1"));

        // Delete: No keeps it; Yes takes the class, its children and grandchildren.
        t->setCurrentItem(y);
        home.messages.answers << false;
        w.deleteClick();
        QCOMPARE(home.messages.last(), QString("是否确定删除当前类别？子类别也将随之删除！"));
        QVERIFY(home.messages.shown.last().warningIcon);
        QCOMPARE(db().scalar("select count(*) from [图书类型]").toInt(), 26);
        w.deleteClick();
        QCOMPARE(t->topLevelItemCount(), 22);
        QCOMPARE(db().scalar("select count(*) from [图书类型]").toInt(), 22);
        QCOMPARE(db().scalar("select count(*) from [图书类型] where [父号] not in (select [ID] from [图书类型]) and [父号]<>0").toInt(), 0);
        QCOMPARE(db().scalar("select count(*) from [书籍资料]").toInt(), 1);

        // Nothing selected: rename and delete do nothing.
        t->clearSelection();
        home.messages.clear();
        w.renameClick();
        w.deleteClick();
        QVERIFY(home.messages.shown.isEmpty());
        QCOMPARE(answers.queue.size(), 0);
    }

    // A class the database refuses: the reason is shown, and neither the tree nor the cache
    // file gets a node without a row.
    void refusedAddLeavesNoNode() {
        TestHome home;
        home.createDm();
        smallTree();
        db().exec("create trigger refuse before insert on [图书类型] when new.[分类号]='C' "
                  "begin select raise(abort, '分类号C不允许'); end");
        ClassAnswers answers;
        TfrmbookType w;
        w.show();
        answers.queue << qMakePair(QString("C"), QString("社科"));
        w.addSiblingClick();
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown.first().kind, msg::Kind::Error);
        QVERIFY(home.messages.last().contains("分类号C不允许"));
        QCOMPARE(topTexts(w.tree()), (QStringList{"A*马列", "B*哲学"}));
        w.reject();
        QCOMPARE(readFile(categorytree::cachePath()), kSmallFile);
    }

    // Every close rewrites the cache in the editor's order, changed or not.
    void closeRewritesCache() {
        TestHome home;
        home.createDm();
        smallTree();
        writeFile(categorytree::cachePath(), toGbk("旧的\r\n"));
        ClassAnswers answers;
        TfrmbookType w;
        w.show();
        child<QPushButton>(w, "Button5")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(readFile(categorytree::cachePath()), kSmallFile);
        // A new class stays at the end of its level until the tree is built again.
        w.show();
        answers.queue << qMakePair(QString("0"), QString("新"));
        w.addSiblingClick();
        w.close();
        QCOMPARE(readFile(categorytree::cachePath()), kSmallFile + toGbk("0*新\r\n"));
    }

    // The picker: rebuilds a missing cache, chooses a node, cancels, and reloads after the
    // maintenance window.
    void picker() {
        TestHome home;
        home.createDm();
        smallTree();
        ClassAnswers answers;
        std::shared_ptr<windows::ModalRunner> classRunner = registry::set<windows::ModalRunner>(nullptr);
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            if (auto* editor = qobject_cast<TfrmbookType*>(d)) {
                editor->tree()->clearSelection();
                answers.queue << qMakePair(QString("C"), QString("社科"));
                editor->addSiblingClick();
                editor->reject();
            } else {
                classRunner->run(d);
            }
        }));
        Tfrmbooktypesl* p = windows::instance<Tfrmbooktypesl>();
        p->Ok = true;
        p->show();
        QVERIFY(!p->Ok);
        QCOMPARE(readFile(categorytree::cachePath()), kSmallFile);
        QCOMPARE(topTexts(p->tree()), (QStringList{"A*马列", "B*哲学"}));

        p->tree()->setCurrentItem(find(p->tree(), "A11*选集"));
        emit p->tree()->doubleClicked(p->tree()->currentIndex());
        QVERIFY(p->Ok);
        QVERIFY(!p->isVisible());
        QCOMPARE(p->selectedCode(), QString("A11"));
        QCOMPARE(p->selectedName(), QString("选集"));

        p->show();
        QVERIFY(!p->Ok);
        child<QPushButton>(*p, "Button6")->click();
        QVERIFY(!p->Ok);

        p->show();
        child<QPushButton>(*p, "Button2")->click();
        QCOMPARE(topTexts(p->tree()), (QStringList{"A*马列", "B*哲学", "C*社科"}));
        p->reject();
        registry::set<windows::ModalRunner>(classRunner);
    }
};

QTEST_MAIN(TestCategoryTree)
#include "test_categorytree.moc"
