#include "shell/ListGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/ListQuery.h"
#include "core/Money.h"
#include "shell/Messages.h"
#include "shell/TextFit.h"

namespace {

// A footer's text keeps this many pixels from each side of its cell.
constexpr int kFooterInset = 3;

// Fields of ISBNs and ISSNs (lower case).
bool isIsbnField(const QString& field) {
    static const QSet<QString> names = {QStringLiteral("标准isbn"), QStringLiteral("isbn"), QStringLiteral("isbnno"),
                                        QStringLiteral("标准issn"), QStringLiteral("issn")};
    return names.contains(field);
}

}  // namespace

// The footer row under the cells, its cells aligned with the columns above.
class ListGridFooter : public QWidget {
public:
    explicit ListGridFooter(ListGrid* g) : QWidget(g), grid_(g) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(195, 229, 253));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QHeaderView* h = grid_->horizontalHeader();
        const int x0 = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
        QFont bold = font();
        bold.setBold(true);
        for (int logical = 0; logical < h->count(); ++logical) {
            if (h->isSectionHidden(logical)) continue;
            const QString field = grid_->model_ ? grid_->model_->fieldAt(logical) : QString();
            const QString text = grid_->footerValues_.value(field.toLower());
            const int x = x0 + h->sectionViewportPosition(logical) + grid_->frameWidth();
            const QRect r(x + kFooterInset, 1, h->sectionSize(logical) - 2 * kFooterInset, height() - 2);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(x + h->sectionSize(logical) - 1, 0, x + h->sectionSize(logical) - 1, height());
            if (text.isEmpty()) continue;
            const auto kind = grid_->footers_.value(field.toLower()).kind;
            p.setPen(palette().color(QPalette::WindowText));
            // A sum is never cut: a column made narrower than it draws it smaller.
            p.setFont(textfit::within(bold, text, r.width()));
            p.drawText(r, (kind == ListGrid::Footer::Kind::Text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
        }
    }

private:
    ListGrid* grid_;
};

// The titles of a grid. A style sheet that colours the sections hands the style a palette made
// anew for every section it paints, so the style never finds the section it drew before in its
// cache and draws every title afresh, gradient and all, at each paint. The sections are handed
// one kept palette that already holds the colours the sheet sets: the sheet then changes
// nothing, and the style draws the same title from its cache.
class GridTitles : public QHeaderView {
public:
    GridTitles(Qt::Orientation o, QWidget* parent) : QHeaderView(o, parent) {
        // As the table view's own headers.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    void setColours(const QColor& background, const QColor& text, bool bold) {
        background_ = background;
        text_ = text;
        keptFor_ = -1;
        QString sheet = QStringLiteral("QHeaderView::section { background-color: %1; padding: 0 3px;").arg(background.name());
        if (text.isValid()) sheet += QStringLiteral(" color: %1;").arg(text.name());
        if (bold) sheet += QStringLiteral(" font-weight: bold;");
        setStyleSheet(sheet + QStringLiteral(" }"));
    }

protected:
    void initStyleOption(QStyleOptionHeader* o) const override {
        QHeaderView::initStyleOption(o);
        if (!background_.isValid()) return;
        if (keptFor_ != o->palette.cacheKey()) {
            keptFor_ = o->palette.cacheKey();
            // The roles the sheet's background and colour set, as it sets them.
            kept_ = o->palette;
            kept_.setBrush(QPalette::Button, background_);
            kept_.setBrush(QPalette::Window, background_);
            kept_.setBrush(QPalette::Light, background_.lighter(115));
            kept_.setBrush(QPalette::Midlight, background_.lighter(107));
            kept_.setBrush(QPalette::Dark, background_.darker(150));
            kept_.setBrush(QPalette::Shadow, background_.darker(300));
            if (text_.isValid())
                for (QPalette::ColorRole r : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) kept_.setBrush(r, text_);
        }
        const QPalette::ColorGroup group = o->palette.currentColorGroup();  // the window's activity
        o->palette = kept_;
        o->palette.setCurrentColorGroup(group);
    }

private:
    QColor background_, text_;
    mutable QPalette kept_;
    mutable qint64 keptFor_ = -1;  // the widget palette `kept_` was made from
};

// Rows with an odd record number (the first, third, ... of the page) are tinted; money fields
// with a display format show it.
class RowTint : public GridCells {
public:
    explicit RowTint(ListGrid* g) : GridCells(g), grid_(g) {}

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        if (i.row() % 2 == 0 && o->backgroundBrush.style() == Qt::NoBrush) o->backgroundBrush = QColor(0xE9, 0xFB, 0xFE);
        o->text = grid_->formatted(i.column(), o->text);
    }

private:
    ListGrid* grid_;
};

void GridCells::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& i) const {
    // As QStyledItemDelegate paints, with the text of a whole column fitted into its cell.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, i);
    grid_->fitCell(o, i.column());
    const QWidget* w = o.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
}

ListGrid::ListGrid(QWidget* parent) : QTableView(parent) {
    footer_ = new ListGridFooter(this);
    footer_->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new RowTint(this));
    setHorizontalHeader(new GridTitles(Qt::Horizontal, this));
    setVerticalHeader(new GridTitles(Qt::Vertical, this));
    // The record numbers of the page, in the first column.
    setTitleColours(Qt::Vertical, QColor(0xC3, 0xE5, 0xFD));
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (model_) titleClick(model_->fieldAt(logical));
    });
    auto repaintFooter = [this] { footer_->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
}

void ListGrid::setDataSet(DataSet* ds) {
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    delete model_;
    model_ = new DataSetModel(ds, this);
    setModel(model_);
    // The columns' order, visibility and widths outlive a new result, even one that had no
    // columns in between (a closed query).
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (model_->columnCount() > 0 && !choosingColumns_) keptColumns_ = columnStates();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (!keptColumns_.isEmpty() && model_->columnCount() > 0) applyColumnStates(gridlayouts::merged(columnStates(), keptColumns_));
    });
    auto recount = [this] { refreshFooter(); };
    // A new result may bring other columns under the same figures.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        refreshFooter(true);
        widenWholeColumns();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        refreshFooter();
        widenWholeColumns(from.row(), to.row());
    });
    // Rows appended (a result read in steps) add their figures to those counted.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        refreshFooter(false, first == summedRows_ ? first : 0);
        widenWholeColumns(first, last);
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(ds, &DataSet::opened, this, [this] { resultOpened(); });
    connect(ds, &DataSet::currentChanged, this, [this](int row) {
        if (row >= 0 && row < model_->rowCount() && currentIndex().row() != row)
            setCurrentIndex(model_->index(row, std::max(0, currentIndex().column())));
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (!cur.isValid() || !ds_ || ds_->recNo() == cur.row()) return;
        try {
            ds_->moveTo(cur.row());  // posts a row being edited
        } catch (const DbError& e) {
            msg::error(e.message(), this);
            // Stay on the row that could not be written, so the librarian can mend it.
            QMetaObject::invokeMethod(this, [this] {
                if (ds_ && ds_->recNo() >= 0) setCurrentIndex(model_->index(ds_->recNo(), std::max(0, currentIndex().column())));
            }, Qt::QueuedConnection);
        }
    });
    refreshFooter();
}

void ListGrid::setColumns(const QStringList& fields) {
    if (!model_) return;
    // The columns asked for, in their order: the columns shown before do not come back.
    keptColumns_.clear();
    choosingColumns_ = true;
    model_->setColumns(fields);
    choosingColumns_ = false;
}

void ListGrid::setTitle(const QString& field, const QString& title) {
    if (model_) model_->setTitle(field, title);
}

void ListGrid::setNumberFormat(const QString& field, int decimals, const QString& prefix, const QString& suffix) {
    numberFormats_.insert(field.toLower());
    moneyResolvedFor_ = 0;
    if (!model_) return;
    model_->setNumberFormat(field, decimals, prefix, suffix);
    if (const int c = logicalOf(field); c >= 0) widenWholeColumns(0, -1, c);
}

void ListGrid::setEditable(bool on) {
    if (model_) model_->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

int ListGrid::logicalOf(const QString& field) const { return model_ ? model_->columnOf(field) : -1; }

void ListGrid::setColumnVisible(const QString& field, bool visible) {
    const int c = logicalOf(field);
    if (c < 0) return;
    if (!visible && !isColumnHidden(c)) hiddenWidths_.insert(field.toLower(), columnWidth(c));
    setColumnHidden(c, !visible);
    if (visible) {
        widenWholeColumns(0, -1, c);
        widenForFooters();
    }
}

bool ListGrid::isColumnVisible(const QString& field) const {
    const int c = logicalOf(field);
    return c >= 0 && !isColumnHidden(c);
}

void ListGrid::setFieldWidth(const QString& field, int width) {
    const int c = logicalOf(field);
    if (c < 0) return;
    setColumnWidth(c, std::max(width, leastWidth(field)));
    // Never narrower than its amounts or its footer.
    widenWholeColumns(0, -1, c);
    widenForFooters();
}

int ListGrid::cellWidth(int advance) const {
    // A cell's text keeps a margin on each side; the grid line takes the column's last pixel.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return advance + 2 * margin + 1;
}

int ListGrid::leastWidth(const QString& field) const {
    const auto money = moneyFormats_.constFind(field.toLower());
    if (money == moneyFormats_.constEnd()) return 0;
    QFont bold = font();
    bold.setBold(true);
    return cellWidth(QFontMetrics(bold).horizontalAdvance(money.value() + Money::fromCents(999'999'999).toGroupedString()));
}

void ListGrid::setFieldChars(const QString& field, int chars) {
    setFieldWidth(field, cellWidth(fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')))));
}

int ListGrid::fieldWidth(const QString& field) const {
    const int c = logicalOf(field);
    return c >= 0 ? columnWidth(c) : 0;
}

void ListGrid::setTitleColours(Qt::Orientation o, const QColor& background, const QColor& text, bool bold) {
    if (auto* titles = dynamic_cast<GridTitles*>(o == Qt::Horizontal ? horizontalHeader() : verticalHeader()))
        titles->setColours(background, text, bold);
}

void ListGrid::setFooterText(const QString& field, const QString& text) {
    Footer f;
    f.text = text;
    footers_.insert(field.toLower(), f);
    refreshFooter(true);
}

void ListGrid::setFooterCount(const QString& field) {
    Footer f;
    f.kind = Footer::Kind::Count;
    footers_.insert(field.toLower(), f);
    refreshFooter(true);
}

void ListGrid::setFooterSum(const QString& field, int decimals) {
    Footer f;
    f.kind = Footer::Kind::Sum;
    f.decimals = decimals;
    footers_.insert(field.toLower(), f);
    refreshFooter(true);
}

QString ListGrid::footerText(const QString& field) const { return footerValues_.value(field.toLower()); }

void ListGrid::refreshFooter(bool cellsChanged, int fromRow) {
    const QHash<QString, QString> before = std::exchange(footerValues_, {});
    QHash<QString, Money> sumsBefore = std::exchange(sums_, {});
    summedRows_ = 0;
    if (ds_) {
        summedRows_ = ds_->recordCount();
        for (auto it = footers_.cbegin(); it != footers_.cend(); ++it) {
            const Footer& f = it.value();
            if (f.kind == Footer::Kind::Text) {
                footerValues_.insert(it.key(), f.text);
                continue;
            }
            if (f.kind == Footer::Kind::Count) {
                footerValues_.insert(it.key(), QString::number(ds_->recordCount()));
                continue;
            }
            const int col = ds_->fieldIndex(it.key());
            if (col < 0) continue;
            // Exact over any number of rows: money adds its cents, a plain number is taken to the cent.
            Money sum = fromRow > 0 ? sumsBefore.value(it.key()) : Money();
            for (int r = fromRow; r < ds_->recordCount(); ++r) {
                const QVariant v = ds_->valueAt(r, col);
                sum += isMoney(v) ? v.value<Money>() : Money::fromCents(std::llround(v.toDouble() * 100.0));
            }
            sums_.insert(it.key(), sum);
            const auto money = moneyFormats_.constFind(it.key());
            footerValues_.insert(it.key(), money != moneyFormats_.constEnd() ? money.value() + sum.toGroupedString() : sum.toString(f.decimals));
        }
    }
    widenForFooters();
    // The viewport makes room for the footer only when it comes or goes: laying the grid out
    // again for new figures would repaint the whole grid with its scroll bars.
    const bool show = !footers_.isEmpty();
    if (show == footer_->isHidden()) {
        footer_->setVisible(show);
        updateGeometries();
    } else if (!cellsChanged && footerValues_ == before) {
        return;  // the same figures (rows in another order): nothing to paint
    }
    footer_->update();
}

void ListGrid::placeFooter() {
    if (!footer_ || !footer_->isVisible()) return;
    const int h = horizontalHeader()->height() > 0 ? horizontalHeader()->height() : fontMetrics().height() + 8;
    const QRect vp = viewport()->geometry();
    footer_->setGeometry(frameWidth(), vp.bottom() + 1, vp.right() + 1 - frameWidth(), h);
}

void ListGrid::updateGeometries() {
    QTableView::updateGeometries();
    const int h = footer_ && footer_->isVisible() ? std::max(horizontalHeader()->height(), fontMetrics().height() + 8) : 0;
    if (viewportMargins().bottom() != h) {
        const QMargins m = viewportMargins();
        setViewportMargins(m.left(), m.top(), m.right(), h);
    }
    placeFooter();
}

void ListGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    placeFooter();
}

void ListGrid::resultOpened() {
    // A new page starts at its current row, as a grid built anew would.
    if (currentIndex().isValid()) scrollTo(currentIndex());
    if (markers_.isEmpty()) return;
    // A page of the same list, or the same statement read again, keeps its sort.
    const bool sorted = query_ ? !query_->sortField().isEmpty() : !ds_->sortField().isEmpty();
    if (sorted) return;
    markers_.clear();
    horizontalHeader()->setSortIndicatorShown(false);
}

void ListGrid::titleClick(const QString& field) {
    if (!model_ || !ds_ || field.isEmpty() || ds_->fieldIndex(field) < 0) return;
    const bool desc = sortMarker(field) == Sort::Ascending;
    try {
        if (ds_->isEditing()) ds_->post();  // a new order must not drop the row being edited
        // The rows held are sorted as they are; nothing is read again.
        if (!(query_ ? query_->sortBy(field, desc) : ds_->sort(field, desc))) return;
    } catch (const DbError&) {
        return;  // a column that cannot be sorted leaves the rows as they were
    }
    markers_.insert(field.toLower(), desc ? Sort::Descending : Sort::Ascending);
    const int c = logicalOf(field);
    if (c >= 0) {
        // Showing the marker repaints every title; once shown, only the titles whose marker
        // changes are painted again.
        if (!horizontalHeader()->isSortIndicatorShown()) horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(c, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

gridlayouts::Columns ListGrid::columnStates() const {
    gridlayouts::Columns out;
    if (!model_) return out;
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        gridlayouts::ColumnState c;
        c.field = model_->fieldAt(logical);
        c.title = model_->headerData(logical, Qt::Horizontal).toString();
        c.visible = !isColumnHidden(logical);
        c.width = h->sectionSize(logical);
        if (!c.visible) c.width = hiddenWidths_.value(c.field.toLower(), h->defaultSectionSize());
        out.push_back(c);
    }
    return out;
}

void ListGrid::applyColumnStates(const gridlayouts::Columns& cols) {
    QHeaderView* h = horizontalHeader();
    int visual = 0;
    for (const auto& c : cols) {
        const int logical = logicalOf(c.field);
        if (logical < 0) continue;
        const int from = h->visualIndex(logical);
        if (from != visual) h->moveSection(from, visual);
        ++visual;
        setColumnHidden(logical, false);
        if (c.width > 0) h->resizeSection(logical, c.width);
        if (!c.visible) hiddenWidths_.insert(c.field.toLower(), c.width > 0 ? c.width : h->sectionSize(logical));
        setColumnHidden(logical, !c.visible);
    }
    // A width kept from before (a layout file, another result) may be too narrow for these texts.
    widenWholeColumns();
    widenForFooters();
    footer_->update();
}

bool ListGrid::loadLayout(const QString& name) {
    gridlayouts::Columns saved;
    const bool there = QFile::exists(gridlayouts::layoutFile(name));
    if (!gridlayouts::takeOnShow(name, saved)) {
        if (there)
            msg::warn(QStringLiteral("列设置文件【%1】格式错误，已使用默认的列设置！").arg(QDir::toNativeSeparators(gridlayouts::layoutFile(name))),
                      this);
        return false;
    }
    applyColumnStates(gridlayouts::merged(columnStates(), saved));
    return true;
}

QStringList ListGrid::visibleFields() const {
    QStringList out;
    for (const auto& c : columnStates())
        if (c.visible) out << c.field;
    return out;
}

QString ListGrid::cellText(int row, const QString& field) const {
    const int c = logicalOf(field);
    if (!model_ || c < 0) return {};
    return formatted(c, model_->data(model_->index(row, c), Qt::DisplayRole).toString());
}

void ListGrid::setMoneyFormat(const QString& field, const QString& prefix) {
    moneyFormats_.insert(field.toLower(), prefix);
    moneyResolvedFor_ = 0;
    if (const int c = logicalOf(field); c >= 0) {
        if (columnWidth(c) < leastWidth(field)) setColumnWidth(c, leastWidth(field));
        widenWholeColumns(0, -1, c);
    }
    viewport()->update();
    if (footers_.contains(field.toLower())) refreshFooter(true);
}

void ListGrid::resolveColumns() const {
    if (!model_ || moneyResolvedFor_ == model_->columnsGeneration()) return;
    const int n = model_->columnCount();
    moneyPrefix_.fill(QString(), n);
    moneyColumn_.fill(false, n);
    wholeColumn_.fill(false, n);
    for (int c = 0; c < n; ++c) {
        const QString field = model_->fieldAt(c).toLower();
        if (const auto it = moneyFormats_.constFind(field); it != moneyFormats_.constEnd()) {
            moneyPrefix_[c] = it.value();
            moneyColumn_[c] = true;
        }
        wholeColumn_[c] = moneyColumn_[c] || numberFormats_.contains(field) || (ds_ && ds_->isMoneyField(field)) || isIsbnField(field);
    }
    moneyResolvedFor_ = model_->columnsGeneration();
}

QString ListGrid::formatted(int column, const QString& text) const {
    if (moneyFormats_.isEmpty() || !model_ || text.isEmpty()) return text;
    resolveColumns();
    if (column < 0 || column >= moneyColumn_.size() || !moneyColumn_[column]) return text;
    const QString& prefix = moneyPrefix_[column];
    // Any amount the column holds, however large (a class's value may pass a billion).
    const auto m = Money::parseRounded(text);
    return m ? prefix + m->toGroupedString() : text;
}

bool ListGrid::isWholeColumn(int column) const {
    resolveColumns();
    return column >= 0 && column < wholeColumn_.size() && wholeColumn_[column];
}

bool ListGrid::isWholeField(const QString& field) const { return isWholeColumn(logicalOf(field)); }

int ListGrid::widestWidth() const {
    const QScreen* s = screen();
    return std::max(160, (s ? s->availableGeometry().width() : 1024) / 3);
}

void ListGrid::widenWholeColumns(int first, int last, int only) {
    if (!model_ || !ds_) return;
    resolveColumns();
    const int rows = model_->rowCount();
    if (last < 0 || last >= rows) last = rows - 1;
    if (first < 0 || first > last) return;
    // In bold figures: some lists show their prices bold.
    QFont bold = font();
    bold.setBold(true);
    const int from = only < 0 ? 0 : only, to = only < 0 ? int(wholeColumn_.size()) - 1 : std::min(only, int(wholeColumn_.size()) - 1);
    for (int c = from; c <= to; ++c) {
        if (!wholeColumn_[c] || isColumnHidden(c)) continue;
        textfit::Widest widest(bold);
        for (int r = first; r <= last; ++r) widest.add(formatted(c, model_->data(model_->index(r, c)).toString()));
        const int need = std::min(widestWidth(), cellWidth(int(std::ceil(widest.width()))));
        if (columnWidth(c) < need) setColumnWidth(c, need);
    }
}

void ListGrid::widenForFooters() {
    if (!model_) return;
    QFont bold = footer_->font();
    bold.setBold(true);
    const QFontMetricsF figures(bold);
    for (auto it = footerValues_.cbegin(); it != footerValues_.cend(); ++it) {
        const int c = logicalOf(it.key());
        if (c < 0 || isColumnHidden(c) || it.value().isEmpty()) continue;
        const int need = std::min(widestWidth(), int(std::ceil(figures.horizontalAdvance(it.value()))) + 2 * kFooterInset);
        if (columnWidth(c) < need) setColumnWidth(c, need);
    }
}

void ListGrid::fitCell(QStyleOptionViewItem& o, int column) const {
    if (o.text.isEmpty() || !o.rect.isValid() || !isWholeColumn(column)) return;
    const QWidget* w = o.widget ? o.widget : this;
    const QStyle* s = w->style();
    // The room the style lays the text out in: the cell less a margin on each side.
    const int margin = s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    const qreal room = s->subElementRect(QStyle::SE_ItemViewItemText, &o, w).width() - 2 * margin;
    o.font = textfit::within(o.font, o.text, room);
    o.fontMetrics = QFontMetrics(o.font);
}
