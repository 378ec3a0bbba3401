/*
 * Picks one book category from a tree filled from the cached category list. FormShow resets Ok and
 * reloads the tree. The librarian chooses with the button or Return, which sets Ok and accepts.
 * The caller then reads selectedCode and selectedName, both split out of the chosen node's text.
 * The maintenance button opens the category window and reloads the tree afterwards.
 */
#include "catalogue/windows/booktypeslDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "catalogue/windows/CategoryTreeWidget.h"
#include "catalogue/windows/bookTypeDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/DlgKit.h"

Tfrmbooktypesl::Tfrmbooktypesl(QWidget* parent)
    : FormDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmbooktypesl"));
    setWindowTitle(QStringLiteral("选择图书类型"));
    setFixedSize(650, 487);

    classTree_ = ui::named<QTreeWidget>(nullptr, "TreeView1");
    classTree_->setHeaderHidden(true);
    classTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    classTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The node that becomes current is unfolded, so moving onto a branch shows its children.
    connect(classTree_, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item) {
        if (item) item->setExpanded(true);
    });
    // The double-click chooses; it does not fold the node.
    classTree_->setExpandsOnDoubleClick(false);
    // Return on the tree chooses exactly as the 选中当前类型 button does, through Button1Click.
    dlgkit::choosesOnReturn(classTree_, [this] { Button1Click(); });

    auto* buttons = dlgkit::buttonRow(
        {dlgkit::button("Button2", QStringLiteral("图书类别维护(&A)"), this, &Tfrmbooktypesl::Button2Click),
         dlgkit::button("Button1", QStringLiteral("选中当前类型(&S)"), this, &Tfrmbooktypesl::Button1Click),
         dlgkit::button("Button6", QStringLiteral("退出当前操作(&Q)"), this, &Tfrmbooktypesl::Button6Click)});
    auto* main = new QVBoxLayout(this);
    main->addWidget(classTree_, 1);
    main->addLayout(buttons);
}

void Tfrmbooktypesl::FormShow() {
    Ok = false;
    loadTree();
}

void Tfrmbooktypesl::loadTree() {
    // Cleared first so a reload never shows old nodes beside new ones; on a database error the
    // tree stays empty after the message.
    classTree_->clear();
    try {
        categorytree::fill(classTree_, categorytree::loadCached(app::session().connection()));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    // The iterator walks every node at every depth, so leaves get the folder icon as well as
    // branches.
    for (QTreeWidgetItemIterator it(classTree_); *it; ++it) (*it)->setIcon(0, folder);
}

void Tfrmbooktypesl::Button1Click() {
    Ok = true;
    accept();
}

void Tfrmbooktypesl::Button6Click() {
    Ok = false;
    reject();
}

void Tfrmbooktypesl::Button2Click() {
    windows::open<TfrmbookType>();
    // Reloaded once windows::open returns, so categories changed in the maintenance window show up
    // in the picker.
    loadTree();
}

QString Tfrmbooktypesl::selectedText() const {
    const QTreeWidgetItem* item = categorytree::selected(classTree_);
    return item ? item->text(0) : QString();
}

QString Tfrmbooktypesl::selectedCode() const { return categorytree::split(selectedText()).code; }
QString Tfrmbooktypesl::selectedName() const { return categorytree::split(selectedText()).name; }
