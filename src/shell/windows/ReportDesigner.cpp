/*
 * Edits a report layout in two tables, page settings in PageTable and one row per object in
 * ObjectTable, with a picture of the first page beside them. Each cell edit is parsed from its
 * text and checked on a copy. It is then either committed to layout_, which sets changed_ and
 * redraws the preview, or refused with a warning that rewrites the cells from layout_. filling_
 * stops the code's own cell writes from being taken as edits. designReport opens the layout file
 * for a base name and shows the window modally, and closing with changes asks whether to save.
 */
#include "shell/windows/ReportDesigner.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/Messages.h"
#include "shell/Windows.h"

using namespace report;

namespace {

// Pairs a row title with a pointer to a double member of Layout. With it, one loop fills every
// numeric page row and one assignment writes any of them back.
struct PageRow {
    const char* title;
    double Layout::*value;
};
const PageRow kPageRows[] = {
    {"纸宽(毫米)", &Layout::pageWidth},   {"纸高(毫米)", &Layout::pageHeight},   {"左边距", &Layout::marginLeft},
    {"上边距", &Layout::marginTop},       {"右边距", &Layout::marginRight},      {"下边距", &Layout::marginBottom},
    {"标签宽(0=平分)", &Layout::labelWidth}, {"列间距", &Layout::columnGap},     {"行间距", &Layout::rowGap},
    {"页眉高", &Layout::headerHeight},    {"明细高", &Layout::detailHeight},     {"合计高", &Layout::summaryHeight},
};
// Row r of the page table maps to kPageRows[r - 2]. Row 2 is 纸宽, and row 13 is 合计高.
constexpr int kPageFixed = 2;  // rows "标题" and "每行标签数" come first

// Sample rows for the preview when the caller gives none: each field shows its name, and
// barcodes a number every symbology takes.
class SampleRows : public RowSource {
public:
    // Barcode field names are kept lowercased, so the lookup in value ignores case.
    explicit SampleRows(const Layout& l, int n) : n_(n) {
        for (const auto& o : l.objects)
            if (o.kind == ObjectKind::Barcode && !o.field.isEmpty()) barcodeFields_ << o.field.toLower();
    }
    int rowCount() const override { return n_; }
    QVariant value(int, const QString& field) const override {
        // A barcode field gets a numeric sample. Any other field shows its own name in brackets,
        // so 书名 shows "[书名]".
        if (barcodeFields_.contains(field.toLower())) return QStringLiteral("978711111111");
        return QLatin1Char('[') + field + QLatin1Char(']');
    }

private:
    int n_;
    QStringList barcodeFields_;
};

// Up to six significant digits with trailing zeros dropped: 210 gives "210" and 12.50 gives
// "12.5".
QString num(double v) { return QString::number(v, 'g', 6); }
QString yesNo(bool b) { return b ? QStringLiteral("是") : QStringLiteral("否"); }
// Indexed by Object::align. setObjectRow clamps it to 0..2 before indexing.
const QString kAlignNames[] = {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")};

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

TfrmReportDesign::TfrmReportDesign(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReportDesign"));
    setWindowTitle(QStringLiteral("报表设计"));
    resize(1200, 760);
    pageTable = new QTableWidget(this);
    pageTable->setObjectName(QStringLiteral("PageTable"));
    pageTable->setColumnCount(2);
    pageTable->setHorizontalHeaderLabels({QStringLiteral("页面项目"), QStringLiteral("数值")});
    pageTable->verticalHeader()->hide();
    pageTable->horizontalHeader()->setStretchLastSection(true);
    objectTable = new QTableWidget(this);
    objectTable->setObjectName(QStringLiteral("ObjectTable"));
    objectTable->setColumnCount(CCount);
    objectTable->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("区域"), QStringLiteral("X"),
                                            QStringLiteral("Y"), QStringLiteral("宽"), QStringLiteral("高"), QStringLiteral("文本"),
                                            QStringLiteral("字段"), QStringLiteral("日期格式"), QStringLiteral("字体"), QStringLiteral("字号"),
                                            QStringLiteral("粗体"), QStringLiteral("对齐"), QStringLiteral("条码类型"),
                                            QStringLiteral("显示文字"), QStringLiteral("图片文件"), QStringLiteral("线宽")});
    objectTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    objectTable->horizontalHeader()->setDefaultSectionSize(64);
    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(preview);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);

    addButton = toolButton(this, QStringLiteral("AddButton"), QStringLiteral("添加对象"));
    auto* kinds = new QMenu(addButton);
    for (ObjectKind k : {ObjectKind::Text, ObjectKind::Field, ObjectKind::Date, ObjectKind::Barcode, ObjectKind::Picture,
                         ObjectKind::Line, ObjectKind::Frame})
        kinds->addAction(kindName(k), this, [this, k] { addObject(k); });
    addButton->setMenu(kinds);
    addButton->setPopupMode(QToolButton::InstantPopup);
    deleteButton = toolButton(this, QStringLiteral("DeleteButton"), QStringLiteral("删除对象"));
    saveButton = toolButton(this, QStringLiteral("SaveButton"), QStringLiteral("保存"));
    closeButton = toolButton(this, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    connect(deleteButton, &QToolButton::clicked, this, [this] { deleteObject(); });
    connect(saveButton, &QToolButton::clicked, this, [this] {
        if (saveFile()) msg::info(QStringLiteral("保存成功！"), this);
    });
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    // setItem from the code also emits itemChanged, and both handlers return early while filling_
    // is set.
    connect(pageTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) { pageEdited(i); });
    connect(objectTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) { objectEdited(i); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(addButton);
    bar->addWidget(deleteButton);
    bar->addStretch();
    bar->addWidget(saveButton);
    bar->addWidget(closeButton);
    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(pageTable);
    left->addWidget(objectTable);
    left->setStretchFactor(1, 2);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(scroll);
    split->setSizes({640, 560});
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(split, 1);
}

TfrmReportDesign::~TfrmReportDesign() = default;

bool TfrmReportDesign::openFile(const QString& path, const RowSource* rows) {
    Layout l;
    QString err;
    // For a missing file, load runs only for its error text. The warning says saving will create
    // the file, the layout starts from defaults, and the open still succeeds.
    if (!QFile::exists(path)) {
        load(path, l, &err);
        msg::warn(err + QStringLiteral("保存后将建立此报表文件。"), this);
        l = Layout();
    } else if (!load(path, l, &err)) {
        msg::warn(err, this);
        return false;
    }
    // Nothing is taken over until loading has succeeded. A failed load keeps the previous layout,
    // file and rows.
    layout_ = l;
    file_ = path;
    // rows is not owned and must stay valid while the window uses it. With null, the preview uses
    // sample rows.
    rows_ = rows;
    changed_ = false;
    setWindowTitle(QStringLiteral("报表设计 - ") + path);
    fillTables();
    refreshPreview();
    return true;
}

bool TfrmReportDesign::saveFile() {
    QString err;
    if (!save(file_, layout_, &err)) {
        msg::error(err, this);
        return false;
    }
    changed_ = false;
    return true;
}

void TfrmReportDesign::reject() {
    // With changes, answering no closes without saving. Answering yes closes only if the save
    // succeeds, and the window stays open when it fails. changed_ is cleared so the close itself
    // does not ask again.
    if (changed_ && msg::ask(QStringLiteral("报表已经修改，是否保存？"), this) && !saveFile()) return;
    changed_ = false;
    QDialog::reject();
}

void TfrmReportDesign::fillTables() {
    // Setting items fires itemChanged, and filling_ makes pageEdited and objectEdited ignore those
    // writes.
    filling_ = true;
    pageTable->setRowCount(kPageFixed + int(std::size(kPageRows)));
    auto pageRow = [this](int r, const QString& title, const QString& value) {
        auto* t = new QTableWidgetItem(title);
        // Title cells are enabled but not editable, so only column 1 can be edited.
        t->setFlags(Qt::ItemIsEnabled);
        pageTable->setItem(r, 0, t);
        pageTable->setItem(r, 1, new QTableWidgetItem(value));
    };
    pageRow(0, QStringLiteral("标题"), layout_.title);
    pageRow(1, QStringLiteral("每行标签数"), QString::number(layout_.columns));
    for (int i = 0; i < int(std::size(kPageRows)); ++i)
        pageRow(kPageFixed + i, QString::fromUtf8(kPageRows[i].title), num(layout_.*kPageRows[i].value));
    objectTable->setRowCount(layout_.objects.size());
    for (int r = 0; r < layout_.objects.size(); ++r) setObjectRow(r, layout_.objects[r]);
    filling_ = false;
}

void TfrmReportDesign::setObjectRow(int r, const Object& o) {
    // The earlier flag is restored rather than cleared. Called from fillTables, it must leave
    // filling_ true until the whole fill ends.
    const bool was = filling_;
    filling_ = true;
    // The cells are in the order of the column constants CName to CLineWidth, which objectEdited
    // switches on; CCount cells are written.
    const QStringList cells = {o.name, kindName(o.kind), bandName(o.band), num(o.x), num(o.y), num(o.w), num(o.h), o.text,
                               o.field, o.format, o.fontFamily, num(o.fontSize), yesNo(o.bold), kAlignNames[std::clamp(o.align, 0, 2)],
                               symbologyName(o.symbology), yesNo(o.showText), o.file, num(o.lineWidth)};
    for (int c = 0; c < CCount; ++c) objectTable->setItem(r, c, new QTableWidgetItem(cells[c]));
    filling_ = was;
}

void TfrmReportDesign::pageEdited(QTableWidgetItem* item) {
    if (filling_ || item->column() != 1) return;
    const int r = item->row();
    const QString v = item->text().trimmed();
    // The edit is applied to a copy, so a refused value never reaches layout_.
    Layout l = layout_;
    bool ok = true;
    if (r == 0) {
        // The title is kept untrimmed; every other value uses the trimmed text.
        l.title = item->text();
    } else if (r == 1) {
        l.columns = v.toInt(&ok);
        // The number of labels per row must be 1 to 50.
        ok = ok && l.columns >= 1 && l.columns <= 50;
    } else {
        const double d = v.toDouble(&ok);
        ok = ok && d >= 0 && d <= 2000;
        // Any numeric page value from 0 to 2000 is accepted here, before the layout-wide checks.
        if (ok) l.*kPageRows[r - kPageFixed].value = d;
    }
    // Checks the whole layout after each edit. On a 100 mm wide page, left and right margins of 60
    // and 50 total 110 and are refused.
    if (ok && (l.detailHeight <= 0 || l.pageWidth < 10 || l.pageHeight < 10 || l.marginLeft + l.marginRight >= l.pageWidth ||
               l.marginTop + l.marginBottom >= l.pageHeight))
        ok = false;
    if (!ok) {
        msg::warn(QStringLiteral("【%1】的数值【%2】无效！").arg(pageTable->item(r, 0)->text(), item->text()), this);
        // Refilling from layout_ puts the old value back into the edited cell.
        fillTables();
        return;
    }
    layout_ = l;
    changed_ = true;
    refreshPreview();
}

void TfrmReportDesign::objectEdited(QTableWidgetItem* item) {
    if (filling_) return;
    const int r = item->row();
    // Skips cells of rows that have no matching object.
    if (r < 0 || r >= layout_.objects.size()) return;
    Object o = layout_.objects[r];
    const QString v = item->text().trimmed();
    bool ok = true;
    // ok reports both the parse and the range, and out is written only when both pass.
    auto number = [&](double& out, double min, double max) {
        const double d = v.toDouble(&ok);
        ok = ok && d >= min && d <= max;
        if (ok) out = d;
    };
    auto yes = [&](bool& out) {
        // Only exactly 是 or 否 is accepted.
        ok = v == QStringLiteral("是") || v == QStringLiteral("否");
        if (ok) out = v == QStringLiteral("是");
    };
    switch (item->column()) {
    case CName: o.name = v; break;
    case CKind: ok = kindFromName(v, o.kind); break;
    case CBand: ok = bandFromName(v, o.band); break;
    case CX: number(o.x, -1000, 2000); break;
    case CY: number(o.y, -1000, 2000); break;
    case CW: number(o.w, 0, 2000); break;
    case CH: number(o.h, 0, 2000); break;
    case CText: o.text = item->text(); break;
    case CField: o.field = v; break;
    case CFormat: o.format = v; break;
    case CFont: o.fontFamily = v; break;
    case CSize: number(o.fontSize, 1, 200); break;
    case CBold: yes(o.bold); break;
    case CAlign:
        ok = false;
        // The text must match one of 左, 中 or 右; anything else leaves ok false.
        for (int a = 0; a < 3; ++a)
            if (v == kAlignNames[a]) {
                o.align = a;
                ok = true;
            }
        break;
    case CSymbology: ok = symbologyFromName(v, o.symbology); break;
    case CShowText: yes(o.showText); break;
    case CFile: o.file = v; break;
    case CLineWidth: number(o.lineWidth, 0, 50); break;
    default: break;
    }
    if (!ok) {
        msg::warn(QStringLiteral("【%1】的值【%2】无效！").arg(objectTable->horizontalHeaderItem(item->column())->text(), item->text()), this);
        // Only the edited row is rewritten from the unchanged object.
        setObjectRow(r, layout_.objects[r]);
        return;
    }
    layout_.objects[r] = o;
    changed_ = true;
    refreshPreview();
}

void TfrmReportDesign::addObject(ObjectKind kind) {
    Object o;
    o.kind = kind;
    // A date goes to the page header when the layout has one, and to the detail band otherwise.
    o.band = layout_.headerHeight > 0 && kind == ObjectKind::Date ? BandKind::PageHeader : BandKind::Detail;
    // Named from the object count plus one: with three objects the new one is Memo4.
    o.name = QStringLiteral("Memo%1").arg(layout_.objects.size() + 1);
    if (kind == ObjectKind::Text) o.text = QStringLiteral("文本");
    if (kind == ObjectKind::Barcode) {
        o.symbology = Symbology::Code128;
        // A new barcode starts as Code128 at 40 by 12.
        o.h = 12;
        o.w = 40;
    }
    if (kind == ObjectKind::Line) o.h = 0;
    layout_.objects.push_back(o);
    objectTable->setRowCount(layout_.objects.size());
    setObjectRow(layout_.objects.size() - 1, o);
    objectTable->selectRow(layout_.objects.size() - 1);
    changed_ = true;
    refreshPreview();
}

void TfrmReportDesign::deleteObject() {
    const int r = objectTable->currentRow();
    if (r < 0 || r >= layout_.objects.size()) return;
    // The object and its table row are removed at the same index, so table rows keep matching
    // layout_.objects.
    layout_.objects.remove(r);
    objectTable->removeRow(r);
    changed_ = true;
    refreshPreview();
}

QImage TfrmReportDesign::previewImage() const {
    // Caller rows are used when given. Otherwise the preview uses sample_, built by refreshPreview
    // just before.
    Report rep(layout_, rows_ ? rows_ : sample_.get());
    // The whole page width in about 520 pixels.
    const double dpi = std::clamp(520.0 * 25.4 / layout_.pageWidth, 30.0, 200.0);
    // Only the first page is drawn.
    return printing::pageImage(rep, 0, dpi);
}

void TfrmReportDesign::refreshPreview() {
    // A report without rows, used only to learn how many labels fit on a page, so the sample fills
    // exactly one page.
    Report probe(layout_, nullptr);
    sample_ = std::make_unique<SampleRows>(layout_, probe.labelsPerPage());
    const QImage img = previewImage();
    preview->setPixmap(QPixmap::fromImage(img));
}

void designReport(const QString& base, const RowSource* rows, QWidget*) {
    TfrmReportDesign* w = windows::instance<TfrmReportDesign>();
    // When the layout cannot be opened nothing is shown. Otherwise rows stays in use while the
    // modal window runs.
    if (!w->openFile(layoutFile(base), rows)) return;
    windows::execModal(w);
}
