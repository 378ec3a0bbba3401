#include "shell/ListGrid.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/ListQuery.h"
#include "core/Money.h"
#include "shell/Messages.h"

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
        const QFont f = font();
        QFont bold = f;
        bold.setBold(true);
        p.setFont(bold);
        for (int logical = 0; logical < h->count(); ++logical) {
            if (h->isSectionHidden(logical)) continue;
            const QString field = grid_->model_ ? grid_->model_->fieldAt(logical) : QString();
            const QString text = grid_->footerValues_.value(field.toLower());
            const int x = x0 + h->sectionViewportPosition(logical) + grid_->frameWidth();
            const QRect r(x + 3, 1, h->sectionSize(logical) - 6, height() - 2);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(x + h->sectionSize(logical) - 1, 0, x + h->sectionSize(logical) - 1, height());
            if (text.isEmpty()) continue;
            const auto kind = grid_->footers_.value(field.toLower()).kind;
            p.setPen(palette().color(QPalette::WindowText));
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
class RowTint : public QStyledItemDelegate {
public:
    explicit RowTint(ListGrid* g) : QStyledItemDelegate(g), grid_(g) {}

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        if (i.row() % 2 == 0 && o->backgroundBrush.style() == Qt::NoBrush) o->backgroundBrush = QColor(0xE9, 0xFB, 0xFE);
        o->text = grid_->formatted(i.column(), o->text);
    }

private:
    ListGrid* grid_;
};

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
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { refreshFooter(true); });
    connect(model_, &QAbstractItemModel::dataChanged, this, recount);
    // Rows appended (a result read in steps) add their figures to those counted.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) { refreshFooter(false, first == summedRows_ ? first : 0); });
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
    if (model_) model_->setNumberFormat(field, decimals, prefix, suffix);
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
}

bool ListGrid::isColumnVisible(const QString& field) const {
    const int c = logicalOf(field);
    return c >= 0 && !isColumnHidden(c);
}

void ListGrid::setFieldWidth(const QString& field, int width) {
    const int c = logicalOf(field);
    if (c >= 0) setColumnWidth(c, std::max(width, leastWidth(field)));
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
    if (const int c = logicalOf(field); c >= 0 && columnWidth(c) < leastWidth(field)) setColumnWidth(c, leastWidth(field));
    viewport()->update();
    if (footers_.contains(field.toLower())) refreshFooter(true);
}

QString ListGrid::formatted(int column, const QString& text) const {
    if (moneyFormats_.isEmpty() || !model_ || text.isEmpty()) return text;
    if (moneyResolvedFor_ != model_->columnsGeneration()) {
        moneyPrefix_.fill(QString(), model_->columnCount());
        moneyColumn_.fill(false, model_->columnCount());
        for (int c = 0; c < moneyColumn_.size(); ++c) {
            const auto it = moneyFormats_.constFind(model_->fieldAt(c).toLower());
            if (it == moneyFormats_.constEnd()) continue;
            moneyPrefix_[c] = it.value();
            moneyColumn_[c] = true;
        }
        moneyResolvedFor_ = model_->columnsGeneration();
    }
    if (column < 0 || column >= moneyColumn_.size() || !moneyColumn_[column]) return text;
    const QString& prefix = moneyPrefix_[column];
    const auto m = Money::parse(text);
    return m ? prefix + m->toGroupedString() : text;
}
