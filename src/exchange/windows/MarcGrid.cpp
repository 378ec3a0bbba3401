/*
 * Shows a TMarc record in a four-column table. InitGrid sets the columns, titles and font once.
 * ShowInGrid fills one row for the leader and one per field, then calls LockControlRows to make
 * control-field rows read-only. The grid keeps a pointer to the record it is attached to: attached
 * and recordGone update it, and the destructor calls forgetGrid on a record still held. Rows fit
 * their height again whenever an item changes or a column is resized.
 */
#include "exchange/windows/MarcGrid.h"

#include <QFont>
#include <QHeaderView>

#include "exchange/rules/GbkCodec.h"

namespace {

// Column indexes in display order; InitGrid's header labels follow the same order.
enum Column { NameColumn, TagColumn, IndicatorColumn, ContentColumn };

// Each call allocates a new item; setItem hands its ownership to the table.
QTableWidgetItem* cell(const QString& text) { return new QTableWidgetItem(text); }

}  // namespace

MarcGrid::MarcGrid(QWidget* parent) : QTableWidget(parent) {
    // Rows follow their wrapped text while a user types, and when the columns change width.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { resizeRowToContents(item->row()); });
    // (Queued: while the header resizes a section, the view still sees its old width.)
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { resizeRowsToContents(); }, Qt::QueuedConnection);
}

// Only a record still attached is told; after recordGone the pointer is null and nothing is
// called.
MarcGrid::~MarcGrid() {
    if (m_record) m_record->forgetGrid(this);
}

// Attaching a different record first detaches the grid from the previous one; attaching the same
// record again calls nothing.
void MarcGrid::attached(TMarc* record) {
    if (m_record && m_record != record) m_record->forgetGrid(this);
    m_record = record;
}

// A notice about any other record leaves the current attachment as it is.
void MarcGrid::recordGone(TMarc* record) {
    if (m_record == record) m_record = nullptr;
}

void MarcGrid::InitGrid() {
    // clear() drops the items and the header labels, so the labels are set again below.
    clear();
    setColumnCount(4);
    setRowCount(0);
    setHorizontalHeaderLabels({QStringLiteral("字段名称"), QStringLiteral("字段"), QStringLiteral("指"), QStringLiteral("字段内容")});
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    // Widths down to 16 pixels are kept, so the 24-pixel indicator column is not widened by the
    // header's minimum.
    horizontalHeader()->setMinimumSectionSize(16);
    setColumnWidth(TagColumn, 38);
    setColumnWidth(IndicatorColumn, 24);
    // With no rows yet, this fits the name column to its title only; ShowInGrid fits it again to
    // the field names.
    resizeColumnToContents(NameColumn);
    // 宋体 where it is installed; else a CJK face whose Latin letters are half as wide as its
    // characters, as 宋体's are, so tags and indicators fit their narrow columns.
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans Mono CJK SC")});
    font.setPointSize(12);
    setFont(font);
    // With word wrap on and no eliding, long content makes the row taller instead of being cut off
    // with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::StyledPanel);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
}

void MarcGrid::ShowInGrid(TMarc& record) {
    // Blocks itemChanged while the cells are filled, so the per-item resize handler does not run
    // for every new cell; LockControlRows sizes the rows afterwards.
    const QSignalBlocker quiet(this);
    const TMarcFields& fields = record.Fields();
    // One extra row for the leader: a record with 3 fields gets 4 rows, with the fields in rows 1
    // to 3.
    setRowCount(fields.Count() + 1);
    setItem(0, NameColumn, cell(QStringLiteral("记录头标区")));
    setItem(0, TagColumn, cell(QStringLiteral("LDR")));
    setItem(0, IndicatorColumn, cell(QString()));
    setItem(0, ContentColumn, cell(record.LDR()));
    for (int i = 0; i < fields.Count(); ++i) {
        TField& f = record.Fields().Items(i);
        // Fills f.FullName, which the name column shows below.
        record.FillFieldNames(f);
        QByteArray indicators;
        // Zero indicator bytes are left out, so Ind1 '1' with no Ind2 shows just "1"; the bytes
        // are then decoded as GBK.
        for (char c : {f.Ind1, f.Ind2})
            if (c) indicators += c;
        QString content = f.Content;
        // Each 0x1F delimiter is shown as "$", so a subfield code appears as "$a".
        content.replace(QChar(0x1F), QLatin1Char('$'));
        setItem(i + 1, NameColumn, cell(f.FullName));
        setItem(i + 1, TagColumn, cell(f.Tag));
        setItem(i + 1, IndicatorColumn, cell(gbk::decode(indicators)));
        setItem(i + 1, ContentColumn, cell(content));
    }
    // The name column is the grid's fixed column: shaded like the titles and never edited.
    for (int r = 0; r < rowCount(); ++r) {
        // Row 0 included: the leader's name cell is locked and shaded like the field names.
        QTableWidgetItem* name = item(r, NameColumn);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        name->setBackground(palette().button());
    }
    // Fits the name column again now that the names are set; InitGrid fitted it to the title
    // alone.
    resizeColumnToContents(NameColumn);
    LockControlRows(record);
}

void MarcGrid::LockControlRows(const TMarc& record) {
    for (int r = 0; r < rowCount(); ++r) {
        // Row 0's tag "LDR" goes through the same IsControlField test as the field tags.
        const bool control = record.IsControlField(item(r, TagColumn)->text());
        // The name column is skipped because ShowInGrid has already made it read-only in every
        // row.
        for (int c = TagColumn; c <= ContentColumn; ++c) {
            QTableWidgetItem* it = item(r, c);
            // Rows that are not control fields get the editable flag back, so a later call also
            // unlocks rows that are no longer control fields.
            it->setFlags(control ? it->flags() & ~Qt::ItemIsEditable : it->flags() | Qt::ItemIsEditable);
        }
        resizeRowToContents(r);
    }
    viewport()->update();
}
