/*
 * Lists the records of a remote look-up in a tree widget and lets the librarian pick one; the tree
 * has a caption column and twelve sub-item columns. Callers fill it with clear() and addItem() and
 * read it back by top-level index with count(), caption() and subItem(). After the window closes
 * they check Ok and selectedIndex(). FormShow resets Ok and shows the count, so the label reflects
 * the items added before each showing. OK, Return and double-click all go through
 * SpeedButton5Click, which accepts only with a row selected.
 */
#include "exchange/windows/selwebbookDlg.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {

// Captions and widths of the list's columns.
const QList<QPair<const char*, int>> kColumns = {
    {"书籍名称", 200}, {"作者信息", 150}, {"出版社名", 150}, {"出版地", 100}, {"出版年", 100},
    {"价格", 100},     {"页码", 100},     {"开本", 100},     {"语种", 100},   {"丛书", 100},
    {"分类号", 100},   {"分类名", 100},   {"简介", 100},
};

// Builds a flat 24-pixel icon button for the top bar, using the window's style icon. It gets the
// same Tag value, 9999, as Panel1.
QToolButton* barButton(const char* name, const QString& tip, QStyle::StandardPixmap icon, QWidget* window) {
    auto* b = ui::named<QToolButton>(nullptr, name);
    b->setIcon(window->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setProperty("Tag", 9999);
    return b;
}

}  // namespace

TfrmSelWebBook::TfrmSelWebBook(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSelWebBook"));
    setWindowTitle(QStringLiteral("选择搜索到的信息"));
    resize(1000, 362);
    // Every widget inherits the 宋体 window font; the bar labels and the list take bold or 16-pixel
    // copies of it.
    QFont f(QStringLiteral("宋体"));
    setFont(f);

    auto* bar = ui::named<QFrame>(nullptr, "Panel1");
    bar->setFixedHeight(41);
    bar->setProperty("Tag", 9999);
    auto* ok = barButton("SpeedButton5", QStringLiteral("确定"), QStyle::SP_DialogOkButton, this);
    connect(ok, &QToolButton::clicked, this, &TfrmSelWebBook::SpeedButton5Click);
    auto* cancel = barButton("SpeedButton1", QStringLiteral("取消"), QStyle::SP_DialogCancelButton, this);
    connect(cancel, &QToolButton::clicked, this, &TfrmSelWebBook::SpeedButton1Click);
    QFont bold = f;
    bold.setBold(true);
    bold.setPixelSize(16);
    auto* title = ui::named<QLabel>(nullptr, "Label1", QStringLiteral("共搜索到本数："));
    title->setFont(bold);
    countLabel = ui::named<QLabel>(nullptr, "Label2", QStringLiteral("0"));
    countLabel->setFont(bold);
    countLabel->setStyleSheet(QStringLiteral("color: red;"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addSpacing(24);
    row->addWidget(title);
    row->addWidget(countLabel);
    row->addStretch();

    records = ui::named<QTreeWidget>(nullptr, "ListView1");
    QFont listFont = f;
    listFont.setPixelSize(16);
    records->setFont(listFont);
    records->setRootIsDecorated(false);
    records->setUniformRowHeights(true);
    // Single selection, so selectedIndex() only ever sees one item, the first of selectedItems().
    records->setSelectionMode(QAbstractItemView::SingleSelection);
    records->setSelectionBehavior(QAbstractItemView::SelectRows);
    records->setEditTriggers(QAbstractItemView::NoEditTriggers);
    records->setAllColumnsShowFocus(true);
    // Grid lines between the cells; a styled item needs its selection colours spelled out.
    records->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                                          "QTreeView::item:selected { background: #3874d8; color: white; }"));
    QStringList captions;
    for (const auto& c : kColumns) captions << QString::fromUtf8(c.first);
    records->setHeaderLabels(captions);
    // Widths go by position: column 0 is the caption (书籍名称, 200) and columns 1 to 12 are the
    // sub-items. Because the last section is not stretched, each column keeps its width.
    for (int i = 0; i < kColumns.size(); ++i) records->setColumnWidth(i, kColumns[i].second);
    records->header()->setStretchLastSection(false);
    // The filter on the tree catches Return. The one on its viewport catches double-clicks, since
    // mouse events arrive at the viewport.
    records->installEventFilter(this);
    records->viewport()->installEventFilter(this);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(bar);
    main->addWidget(records, 1);
}

void TfrmSelWebBook::clear() { records->clear(); }

void TfrmSelWebBook::addItem(const QString& caption, const QStringList& subItems) {
    // The new item is owned by the tree. The caption fills column 0 and subItems follow from
    // column 1.
    new QTreeWidgetItem(records, QStringList{caption} + subItems);
}

int TfrmSelWebBook::count() const { return records->topLevelItemCount(); }

int TfrmSelWebBook::selectedIndex() const {
    const QList<QTreeWidgetItem*> chosen = records->selectedItems();
    // Returns the selected item's row among the top-level items, or -1 when nothing is selected.
    return chosen.isEmpty() ? -1 : records->indexOfTopLevelItem(chosen.first());
}

void TfrmSelWebBook::select(int index) {
    // For an index out of range, topLevelItem returns null and the current item is left as it was.
    if (QTreeWidgetItem* item = records->topLevelItem(index)) records->setCurrentItem(item);
}

QString TfrmSelWebBook::caption(int index) const {
    const QTreeWidgetItem* item = records->topLevelItem(index);
    return item ? item->text(0) : QString();
}

QString TfrmSelWebBook::subItem(int index, int column) const {
    const QTreeWidgetItem* item = records->topLevelItem(index);
    // column counts the sub-items from 0, so subItem(i, 0) reads column 1 (作者信息). A missing item
    // gives an empty string.
    return item ? item->text(column + 1) : QString();
}

void TfrmSelWebBook::FormShow() {
    // Ok is reset on every showing, so a choice from an earlier opening does not carry over.
    Ok = false;
    countLabel->setText(QString::number(count()));
    records->setFocus();
}

void TfrmSelWebBook::SpeedButton5Click() {
    // Without a selection the window warns and stays open, and Ok stays false, as FormShow set it.
    if (selectedIndex() < 0) {
        msg::warn(QStringLiteral("请选中一条记录！"), this);
        return;
    }
    Ok = true;
    accept();
}

void TfrmSelWebBook::SpeedButton1Click() {
    Ok = false;
    reject();
}

bool TfrmSelWebBook::eventFilter(QObject* watched, QEvent* e) {
    // A double-click anywhere in the list's viewport counts as OK and is consumed, even if no row
    // is selected; SpeedButton5Click then warns.
    if (watched == records->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        SpeedButton5Click();
        return true;
    }
    if (watched == records && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton5Click();
            return true;
        }
    }
    return FormDialog::eventFilter(watched, e);
}
