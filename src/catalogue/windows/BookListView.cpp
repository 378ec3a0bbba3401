#include "catalogue/windows/BookListView.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "shell/ListGrid.h"
#include "shell/NamedWidgets.h"

using ui::named;

namespace booklistview {

void RowDelegate::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const {
    QStyledItemDelegate::initStyleOption(o, i);
    const auto* model = static_cast<const DataSetModel*>(i.model());
    const DataSet* ds = model->dataSet();
    if (!ds || i.row() >= ds->recordCount()) return;
    const int stateCol = ds->fieldIndex(QStringLiteral("在馆状态"));
    const int leftCol = ds->fieldIndex(QStringLiteral("馆内剩余"));
    const QString state = stateCol >= 0 ? ds->valueAt(i.row(), stateCol).toString() : QString();
    const QVariant left = leftCol >= 0 ? ds->valueAt(i.row(), leftCol) : QVariant();
    const booklist::Tint tint = booklist::rowTint(i.row() + 1, mode_(), state, left);
    o->backgroundBrush = tint == booklist::Tint::None ? QBrush(Qt::white) : QBrush(booklist::tintColour(tint));

    const QString field = model->fieldAt(i.column());
    static const QColor red(255, 0, 0), blue(0, 0, 255);
    if (field == QStringLiteral("选中")) {
        const QVariant v = ds->valueAt(i.row(), ds->fieldIndex(field));
        o->text = !v.isNull() && v.toBool() ? QStringLiteral("√") : QString();
        o->displayAlignment = Qt::AlignCenter;
    } else if (field == QStringLiteral("在馆状态")) {
        o->palette.setColor(QPalette::Text, blue);
    } else if (field == QStringLiteral("书籍价格") || field == QStringLiteral("藏书总量")) {
        o->palette.setColor(QPalette::Text, red);
        o->font.setBold(true);
    } else if (field == QStringLiteral("馆内剩余")) {
        o->palette.setColor(QPalette::Text, blue);
        o->font.setBold(true);
    }
    if (field == QStringLiteral("书籍价格") && !o->text.isEmpty()) o->text = QStringLiteral("￥") + o->text;
}

void dressWindow(QDialog* w) {
    w->setWindowFlag(Qt::WindowMaximizeButtonHint);
    w->setWindowFlag(Qt::WindowMinimizeButtonHint);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, booklist::fixedColour());
    w->setPalette(pal);
}

QTreeWidget* categoryTree(QWidget* w, const std::function<void(QTreeWidgetItem*)>& onClick) {
    auto* tree = named<QTreeWidget>(nullptr, "TreeView1");
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMinimumWidth(160);
    QObject::connect(tree, &QTreeWidget::itemClicked, w, [onClick](QTreeWidgetItem* item) {
        if (item) item->setExpanded(true);
        onClick(item);
    });
    return tree;
}

void colourFixedCells(ListGrid* g) {
    const QString c = booklist::fixedColour().name();
    g->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; padding: 0 3px; }").arg(c));
    g->verticalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; padding: 0 3px; color: #0000FF; font-weight: bold; }").arg(c));
}

QToolButton* toolButton(const char* name, const QString& text, QStyle::StandardPixmap icon, QWidget* w) {
    auto* b = named<QToolButton>(nullptr, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(w->style()->standardIcon(icon));
    b->setIconSize(QSize(28, 28));
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    return b;
}

bookliststore::SearchBy searchBy(const QRadioButton* byNumber, const QRadioButton* byPinyin, const QRadioButton* byTitle) {
    using bookliststore::SearchBy;
    return byNumber->isChecked()   ? SearchBy::Number
           : byPinyin->isChecked() ? SearchBy::Pinyin
           : byTitle->isChecked()  ? SearchBy::Title
                                   : SearchBy::Isbn;
}

SearchBar searchBar(QWidget* w, const std::function<void()>& onSearch) {
    SearchBar s;
    s.byNumber = named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("按书籍编号"));
    s.byPinyin = named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("按书名拼音"));
    s.byTitle = named<QRadioButton>(nullptr, "RadioButton3", QStringLiteral("按书籍名称"));
    s.byIsbn = named<QRadioButton>(nullptr, "RadioButton4", QStringLiteral("按ISBN"));
    s.byIsbn->setChecked(true);
    s.fuzzy = named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("模糊查询"));
    s.fuzzy->setChecked(true);
    s.text = named<QLineEdit>(nullptr, "Edit1");
    s.text->setMinimumWidth(200);
    QFont f = s.text->font();
    f.setBold(true);
    s.text->setFont(f);
    s.text->setStyleSheet(QStringLiteral("color: #0000FF;"));
    QObject::connect(s.text, &QLineEdit::returnPressed, w, onSearch);
    s.search = toolButton("SpeedButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, w);
    s.search->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    s.search->setIconSize(QSize(16, 16));
    QObject::connect(s.search, &QToolButton::clicked, w, onSearch);
    s.layout = new QHBoxLayout;
    for (QWidget* x : std::initializer_list<QWidget*>{s.byNumber, s.byPinyin, s.byTitle, s.byIsbn, s.fuzzy})
        s.layout->addWidget(x);
    s.layout->addWidget(s.text, 1);
    s.layout->addWidget(s.search);
    return s;
}

}  // namespace booklistview
