/*
 * Shared building blocks of the catalogue list windows: a row delegate that tints rows and styles
 * cells by their column's role, window dressing, a category tree, tool buttons with drop-down
 * menus, an export menu, figure labels, a wait-cursor guard and a search bar. Widgets are made
 * through ui::named with no parent, for the caller to place. Each search radio button carries its
 * column in a dynamic property, which searchColumn reads back.
 */
#include "catalogue/windows/ItemListView.h"

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue/rules/ItemList.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/NamedWidgets.h"

using ui::named;

namespace itemlistview {

namespace {
// The dynamic property on each search radio button that holds its column name.
const char* const kColumnProperty = "searchColumn";
}  // namespace

RowDelegate::RowDelegate(const itemliststore::ListTable& table, std::function<bool()> tintOdd, ListGrid* grid)
    : GridCells(grid), table_(table), tintOdd_(std::move(tintOdd)), grid_(grid) {}

// Caches the field indexes and each column's kind, so drawing a cell needs no name lookups until
// the model or its columns change.
void RowDelegate::resolve(const DataSetModel* model) const {
    model_ = model;
    generation_ = model->columnsGeneration();
    const DataSet* ds = model->dataSet();
    stateCol_ = ds->fieldIndex(table_.state);
    leftCol_ = ds->fieldIndex(table_.remaining);
    markCol_ = ds->fieldIndex(table_.mark);
    // Every column starts as Plain; only fields matching the table's names get another kind.
    kinds_.fill(Kind::Plain, model->columnCount());
    for (int c = 0; c < kinds_.size(); ++c) {
        const QString field = model->fieldAt(c);
        if (field == table_.mark) kinds_[c] = Kind::Mark;
        else if (field == table_.state) kinds_[c] = Kind::State;
        else if (field == table_.price) kinds_[c] = Kind::Price;
        else if (field == table_.copies) kinds_[c] = Kind::Copies;
        else if (field == table_.remaining) kinds_[c] = Kind::Remaining;
    }
}

void RowDelegate::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const {
    // The base options come first, so the tint and colours below override them.
    GridCells::initStyleOption(o, i);
    const auto* model = static_cast<const DataSetModel*>(i.model());
    const DataSet* ds = model->dataSet();
    // Rows past the dataset's record count keep the base look.
    if (!ds || i.row() >= ds->recordCount()) return;
    // Resolves again when a different model or a new column generation shows up; otherwise the
    // cached indexes are reused.
    if (model != model_ || model->columnsGeneration() != generation_) resolve(model);
    const QString state = stateCol_ >= 0 ? ds->valueAt(i.row(), stateCol_).toString() : QString();
    const QVariant left = leftCol_ >= 0 ? ds->valueAt(i.row(), leftCol_) : QVariant();
    // row + 1 is the record number, so row 0 is record 1; a missing state or remaining column
    // passes an empty string or a null QVariant.
    const itemlist::Tint tint = itemlist::rowTint(i.row() + 1, tintOdd_(), state, left);
    // Untinted rows get an explicit white, replacing any brush set by the base.
    o->backgroundBrush = tint == itemlist::Tint::None ? QBrush(Qt::white) : QBrush(itemlist::tintColour(tint));

    // Columns beyond the cached count are drawn as plain.
    const Kind kind = i.column() < kinds_.size() ? kinds_[i.column()] : Kind::Plain;
    static const QColor red(255, 0, 0), blue(0, 0, 255);
    switch (kind) {
    case Kind::Mark: {
        const QVariant v = ds->valueAt(i.row(), markCol_);
        // A check mark shows only for a non-null true value; null or false gives an empty cell.
        o->text = !v.isNull() && v.toBool() ? QStringLiteral("√") : QString();
        o->displayAlignment = Qt::AlignCenter;
        break;
    }
    case Kind::State: o->palette.setColor(QPalette::Text, blue); break;
    case Kind::Price:
    case Kind::Copies:
        o->palette.setColor(QPalette::Text, red);
        o->font.setBold(true);
        // Only the price goes through the grid's format; copies keep the model's text.
        if (kind == Kind::Price) o->text = grid_->formatted(i.column(), o->text);
        break;
    case Kind::Remaining:
        o->palette.setColor(QPalette::Text, blue);
        o->font.setBold(true);
        break;
    case Kind::Plain: break;
    }
}

void dressWindow(QDialog* w) {
    w->setWindowFlag(Qt::WindowMaximizeButtonHint);
    w->setWindowFlag(Qt::WindowMinimizeButtonHint);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, itemlist::fixedColour());
    w->setPalette(pal);
}

QTreeWidget* categoryTree(QWidget* w, const std::function<void(QTreeWidgetItem*)>& onClick) {
    auto* tree = named<QTreeWidget>(nullptr, "TreeView1");
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMinimumWidth(120);
    QObject::connect(tree, &QTreeWidget::itemClicked, w, [onClick](QTreeWidgetItem* item) {
        // A click only ever expands an item; onClick receives the item as given.
        if (item) item->setExpanded(true);
        onClick(item);
    });
    return tree;
}

void colourFixedCells(ListGrid* g) {
    g->setTitleColours(Qt::Horizontal, itemlist::fixedColour());
    g->setTitleColours(Qt::Vertical, itemlist::fixedColour(), QColor(0, 0, 255), true);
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

void dropDown(QToolButton* button, QMenu* menu) {
    // The menu pops up just below the button's bottom-left corner.
    QObject::connect(button, &QToolButton::clicked, menu, [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
}

QMenu* exportMenu(const ListGrid* grid, QWidget* window) {
    auto* menu = new QMenu(window);
    const std::pair<const char*, gridexport::Format> formats[] = {
        {"导出数据到Excel", gridexport::Format::Excel},
        {"导出数据到Word", gridexport::Format::Word},
        {"导出数据到文本文件(.txt)", gridexport::Format::Text},
        {"导出数据到网页文件(.htm)", gridexport::Format::Web},
    };
    for (const auto& [text, format] : formats) {
        // Copied into a plain variable because C++17 lambdas cannot capture structured bindings.
        const gridexport::Format f = format;
        menu->addAction(QString::fromUtf8(text), window, [grid, f, window] { gridexport::exportGrid(grid, f, window); });
    }
    return menu;
}

QLabel* figureLabel(const char* name) {
    auto* l = named<QLabel>(nullptr, name);
    l->setMinimumWidth(60);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // The default blue figure colour; StatsBar replaces this style sheet with its own colours.
    l->setStyleSheet(QStringLiteral("color: #0000FF;"));
    return l;
}

// Sets the wait cursor for the lifetime of the object; the destructor restores the previous
// cursor, also during exception unwinding.
WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

SearchBar searchBar(QWidget* w, const QVector<SearchChoice>& choices, int checked, const std::function<void()>& onSearch) {
    SearchBar s;
    for (const SearchChoice& c : choices) {
        auto* b = named<QRadioButton>(nullptr, c.name, c.caption);
        b->setProperty(kColumnProperty, c.column);
        s.by << b;
    }
    // An out-of-range index leaves no button checked.
    if (checked >= 0 && checked < s.by.size()) s.by[checked]->setChecked(true);
    s.fuzzy = named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("模糊查询"));
    s.fuzzy->setChecked(true);
    s.text = named<QLineEdit>(nullptr, "Edit1");
    s.text->setMinimumWidth(100);
    QFont f = s.text->font();
    f.setBold(true);
    s.text->setFont(f);
    s.text->setStyleSheet(QStringLiteral("color: #0000FF;"));
    // Enter in the text box and the search button both call onSearch.
    QObject::connect(s.text, &QLineEdit::returnPressed, w, onSearch);
    s.search = toolButton("SpeedButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, w);
    s.search->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    s.search->setIconSize(QSize(16, 16));
    QObject::connect(s.search, &QToolButton::clicked, w, onSearch);
    // The layout has no parent; the caller adds it to its own layout.
    s.layout = new QHBoxLayout;
    for (QRadioButton* b : s.by) s.layout->addWidget(b);
    s.layout->addWidget(s.fuzzy);
    s.layout->addWidget(s.text, 1);
    s.layout->addWidget(s.search);
    return s;
}

QString searchColumn(const QList<QRadioButton*>& by) {
    for (const QRadioButton* b : by)
        if (b->isChecked()) return b->property(kColumnProperty).toString();
    // With no button checked, the last button's column is used; with no buttons, an empty string.
    return by.isEmpty() ? QString() : by.last()->property(kColumnProperty).toString();
}

}  // namespace itemlistview
