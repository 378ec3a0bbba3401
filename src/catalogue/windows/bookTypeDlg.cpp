/*
 * Edits a category table chosen at construction; the public constructor uses the book table and no
 * picker. FormShow rebuilds the tree from the table. Add, rename and delete each ask first, write
 * through booktypestore, and change the tree only once the write has succeeded. done rewrites the
 * cache file from the tree, but only if the tree was read. Subclasses can replace openClassDialog
 * and pickClick.
 */
#include "catalogue/windows/bookTypeDlg.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/storage/BookTypeStore.h"
#include "catalogue/windows/AddBookTypeDlg.h"
#include "catalogue/windows/CategoryTreeWidget.h"
#include "core/App.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

// The delegated constructor sets no object name or title, so every caller of it sets its own.
TfrmbookType::TfrmbookType(QWidget* parent) : TfrmbookType(booktypestore::ClassTable::Books, false, parent) {
    setObjectName(QStringLiteral("frmbookType"));
    setWindowTitle(QStringLiteral("图书类型设置"));
}

TfrmbookType::TfrmbookType(booktypestore::ClassTable table, bool picker, QWidget* parent)
    : FormDialog(parent), table_(table) {
    resize(560, 480);

    classTree_ = ui::named<QTreeWidget>(nullptr, "TreeView1");
    classTree_->setHeaderHidden(true);
    // No in-place editing: a class's text changes only through the class dialog and its stored
    // row.
    classTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    classTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click only expands the item; it does not select anything else or read from the table.
    connect(classTree_, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item) { item->setExpanded(true); });

    // The picker's buttons are numbered from 2: Button1 is its "选中当前类型".
    const int first = picker ? 2 : 1;
    // Numbers the buttons from first: with the picker, name(0)..name(4) are Button2..Button6;
    // without it, Button1..Button5.
    auto name = [first](int i) { return QStringLiteral("Button%1").arg(first + i).toUtf8(); };
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(dlgkit::button(name(0).constData(), QStringLiteral("增加同级类别(&A)"), this, &TfrmbookType::addSiblingClick));
    buttons->addWidget(dlgkit::button(name(1).constData(), QStringLiteral("增加下级类别(&N)"), this, &TfrmbookType::addChildClick));
    buttons->addWidget(dlgkit::button(name(2).constData(), QStringLiteral("修改当前类别(&E)"), this, &TfrmbookType::renameClick));
    buttons->addWidget(dlgkit::button(name(3).constData(), QStringLiteral("删除当前类别(&D)"), this, &TfrmbookType::deleteClick));
    if (picker) {
        buttons->addWidget(dlgkit::button("Button1", QStringLiteral("选中当前类型(&S)"), this, &TfrmbookType::pickClick));
        // A double-click does the same as the pick button.
        connect(classTree_, &QTreeWidget::itemDoubleClicked, this, [this] { pickClick(); });
    }
    buttons->addWidget(dlgkit::button(name(4).constData(), QStringLiteral("退出当前操作(&Q)"), this, &QDialog::reject));
    buttons->addStretch();

    auto* main = new QHBoxLayout(this);
    main->addLayout(buttons);
    main->addWidget(classTree_, 1);
}

void TfrmbookType::FormShow() {
    classTree_->clear();
    // built_ is cleared before reading, so a failed read leaves it false and done leaves the cache
    // file alone instead of writing an empty tree.
    built_ = false;
    try {
        categorytree::fill(classTree_, categorytree::fromTable(app::session().connection(), table_));
        built_ = true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

bool TfrmbookType::askClass(const QString& caption, const QString& code, const QString& name, QString& codeOut,
                            QString& nameOut) {
    TfrmAddBookType* d = openClassDialog(caption, code, name);
    // Ok stays false when the class dialog is cancelled.
    if (!d->Ok) return false;
    codeOut = d->code().trimmed();
    nameOut = d->name().trimmed();
    // A number or name of blanks only passes the dialog and is then ignored.
    return !codeOut.isEmpty() && !nameOut.isEmpty();
}

TfrmAddBookType* TfrmbookType::openClassDialog(const QString& caption, const QString& code, const QString& name) {
    // The title and starting texts are set on the dialog through the callback that windows::open
    // receives.
    return windows::open<TfrmAddBookType>({}, [&](TfrmAddBookType* w) {
        w->setWindowTitle(caption);
        w->setTexts(code, name);
    });
}

void TfrmbookType::addClass(bool below) {
    QString code, name;
    if (!askClass(below ? QStringLiteral("增加下级类型") : QStringLiteral("增加同级类型"), {}, {}, code, name)) return;
    QTreeWidgetItem* current = categorytree::selected(classTree_);
    // For a sibling the parent is the selected node's parent. With nothing selected, a top-level
    // node selected, or a child added with nothing selected, parentNode is null and the new class
    // goes to the top level.
    QTreeWidgetItem* parentNode = below ? current : (current ? current->parent() : nullptr);
    auto* node = new QTreeWidgetItem(QStringList{categorytree::nodeText(code, name)});
    // The node enters the tree before it is stored because AddDataToDB reads its text; if storing
    // fails, the node is deleted again.
    if (parentNode) parentNode->addChild(node);
    else classTree_->addTopLevelItem(node);
    try {
        AddDataToDB(node, parentNode);
    } catch (const DbError& e) {
        delete node;  // a class that was not stored has no place in the tree
        msg::error(e.message(), this);
        return;
    }
    // The parent is expanded and the new node selected only after it has been stored.
    if (parentNode) parentNode->setExpanded(true);
    classTree_->setCurrentItem(node);
}

void TfrmbookType::addSiblingClick() { addClass(false); }
void TfrmbookType::addChildClick() { addClass(true); }

void TfrmbookType::AddDataToDB(QTreeWidgetItem* node, QTreeWidgetItem* parentNode) {
    const categorytree::CodeName cn = categorytree::split(node->text(0));
    // idOf(parentNode) is the parent's row ID; the returned ID is put on the node so later renames
    // and deletes can find its row.
    const int id = booktypestore::addClass(app::session().connection(), categorytree::idOf(parentNode), cn.code, cn.name, table_);
    categorytree::setId(node, id);
}

void TfrmbookType::renameClick() {
    QTreeWidgetItem* node = categorytree::selected(classTree_);
    if (!node) return;
    const categorytree::CodeName old = categorytree::split(node->text(0));
    QString code, name;
    if (!askClass(QStringLiteral("修改当前类型"), old.code, old.name, code, name)) return;
    try {
        // false means the row is gone from the table; the tree's text is left as it was.
        if (!booktypestore::renameClass(app::session().connection(), categorytree::idOf(node), code, name, table_)) {
            msg::warn(QStringLiteral("当前类别已经不存在！"), this);
            return;
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    node->setText(0, categorytree::nodeText(code, name));
}

void TfrmbookType::deleteClick() {
    QTreeWidgetItem* node = categorytree::selected(classTree_);
    if (!node) return;
    if (!msg::askWarnNo(QStringLiteral("是否确定删除当前类别？子类别也将随之删除！"), this)) return;
    try {
        booktypestore::deleteClassTree(app::session().connection(), categorytree::idOf(node), table_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // Deleting the item also removes its child items from the tree, matching the subtree removed
    // from the table.
    delete node;
}

void TfrmbookType::done(int r) {
    // The cache follows the editor's tree at every close, changed or not; a file that cannot
    // be written is removed, so the next window builds the tree from the table. A tree that
    // could not be read from the table leaves the file alone.
    if (built_ && !categorytree::writeCache(categorytree::read(classTree_), categorytree::cachePath(table_)))
        QFile::remove(categorytree::cachePath(table_));
    // The cache is written before the dialog finishes closing.
    FormDialog::done(r);
}
