#include "shell/PrintDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "shell/ListGrid.h"
#include "shell/TextFit.h"

namespace printing {

void setUp(QPrinter& printer, const PrintDocument& doc) {
    printer.setFullPage(true);
    QPageLayout l = doc.pageLayout();
    printer.setPageLayout(l);
}

namespace {
// Draws pages `from` to `to`; false when `progress` stopped it.
bool drawAll(PrintDocument& doc, QPagedPaintDevice& dev, QPainter& p, double pxPerMm, int from, int to,
             const PageProgress& progress) {
    for (int i = from; i <= to; ++i) {
        if (i > from) dev.newPage();
        p.save();
        doc.drawPage(p, i, pxPerMm);
        p.restore();
        if (progress && !progress(i - from + 1, to - from + 1)) return false;
    }
    return true;
}
}  // namespace

bool print(PrintDocument& doc, QPrinter& printer, const PageProgress& progress) {
    const int n = doc.pageCount();
    if (n <= 0) return true;
    int from = 0, to = n - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::min(n - 1, printer.fromPage() - 1);
        to = std::min(n - 1, std::max(from, printer.toPage() - 1));
    }
    QPainter p;
    if (!p.begin(&printer)) return false;
    const bool whole = drawAll(doc, printer, p, printer.resolution() / 25.4, from, to, progress);
    if (!whole) printer.abort();
    p.end();
    // A file of some of the pages would pass for the whole report.
    if (!whole && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    return whole;
}

QString toPdf(PrintDocument& doc, const QString& path, const PageProgress& progress) {
    bool whole = true;
    {
        QPdfWriter w(path);
        if (!QFileInfo(QFileInfo(path).absolutePath()).isWritable())
            return QStringLiteral("不能写入文件【%1】").arg(path);
        w.setResolution(600);
        QPageLayout l = doc.pageLayout();
        l.setMargins({0, 0, 0, 0});
        w.setPageLayout(l);
        QPainter p;
        if (!p.begin(&w)) return QStringLiteral("不能写入文件【%1】").arg(path);
        const int n = doc.pageCount();
        if (n > 0) whole = drawAll(doc, w, p, w.resolution() / 25.4, 0, n - 1, progress);
        p.end();
    }
    if (!whole) QFile::remove(path);
    return {};
}

QImage pageImage(PrintDocument& doc, int page, double dpi) {
    const QSizeF mm = doc.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const double pxPerMm = dpi / 25.4;
    QImage img(int(std::ceil(mm.width() * pxPerMm)), int(std::ceil(mm.height() * pxPerMm)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(pxPerMm * 1000));
    img.setDotsPerMeterY(int(pxPerMm * 1000));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (page >= 0 && page < doc.pageCount()) doc.drawPage(p, page, pxPerMm);
    return img;
}

QFont font(const QString& family, double points, bool bold, double pxPerMm) {
    // Latin letters and digits from a TrueType face: PDF readers then find them as text (the
    // CJK face's digits come out of PDFs without their characters); Chinese from the CJK face.
    QFont f;
    f.setFamilies({family.isEmpty() ? QStringLiteral("DejaVu Sans") : family, QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(std::max(1, int(std::lround(points * 25.4 / 72.0 * pxPerMm))));
    f.setBold(bold);
    return f;
}

void setFontSize(QPainter& p, const QString& family, double points, bool bold, double pxPerMm) {
    p.setFont(font(family, points, bold, pxPerMm));
}

double textWidthMm(const QStringList& texts, const QString& family, double points, bool bold) {
    constexpr double kPxPerMm = 600 / 25.4;  // as a printer lays it out, where advances hardly round
    textfit::Widest widest(font(family, points, bold, kPxPerMm));
    for (const QString& t : texts) widest.add(t);
    return widest.width() / kPxPerMm;
}

}  // namespace printing

namespace {
constexpr double kMargin = 12.0;     // mm
constexpr double kHeader = 22.0;     // mm: title and date lines
constexpr double kRow = 6.0;         // mm
constexpr double kPageFooter = 8.0;  // mm: the page number
constexpr double kPxToMm = 25.4 / 96.0;
constexpr double kPoints = 9.0;     // the table's text
constexpr double kCellPad = 1.0;    // mm of a cell on each side of its text
}  // namespace

GridPrintDocument::GridPrintDocument(const ListGrid* grid, const QString& title, const Day& date)
    : grid_(grid), title_(title), date_(date) {
    const DataSet* ds = grid->dataSet();
    for (const auto& c : grid->columnStates()) {
        if (!c.visible) continue;
        fields_ << c.field;
        titles_ << c.title;
        widthsMm_ << std::max(8.0, c.width * kPxToMm);
    }
    rowCount_ = ds ? ds->recordCount() : 0;
    // A column of numbers is aligned right on every page: its first value that is not empty
    // tells (a column's values are of one kind), so a text column costs a row, not all of them.
    // A column empty in its first rows is looked at no further.
    constexpr int kEmptyRowsLooked = 200;
    rightAligned_.fill(false, fields_.size());
    for (int c = 0; ds && c < fields_.size(); ++c) {
        const int column = ds->fieldIndex(fields_[c]);
        for (int r = 0; column >= 0 && r < std::min(rowCount_, kEmptyRowsLooked); ++r) {
            const QVariant v = ds->valueAt(r, column);
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) continue;
            rightAligned_[c] = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                               v.typeId() == QMetaType::Int || isMoney(v);
            break;
        }
    }
    bool anyFooter = false;
    for (const auto& f : fields_) {
        footer_ << grid->footerText(f);
        anyFooter = anyFooter || !footer_.back().isEmpty();
    }
    if (!anyFooter) footer_.clear();

    // Amounts, numbers and ISBNs as wide as their widest text on paper; a little to spare, as
    // a printer's advances round differently from the measure.
    constexpr double kSpare = 0.5;
    whole_.fill(false, fields_.size());
    for (int c = 0; c < fields_.size(); ++c) {
        whole_[c] = rightAligned_[c] || grid->isWholeField(fields_[c]);
        QStringList texts;
        for (int r = 0; whole_[c] && r < rowCount_; ++r) texts << grid->cellText(r, fields_[c]);
        double widest = printing::textWidthMm(texts, {}, kPoints, false);
        if (!footer_.isEmpty() && !footer_[c].isEmpty())
            widest = std::max(widest, printing::textWidthMm({footer_[c]}, {}, kPoints, true));
        if (widest > 0) widthsMm_[c] = std::max(widthsMm_[c], widest + 2 * kCellPad + kSpare);
    }

    double total = 0;
    for (double w : widthsMm_) total += w;
    const double portrait = 210.0 - 2 * kMargin;
    landscape_ = total > portrait;
    const double avail = (landscape_ ? 297.0 : 210.0) - 2 * kMargin;
    // The columns in bands that each fit across the page; a continuation band starts with the
    // first column again when that takes at most a quarter of the page.
    const bool repeatFirst = total > avail && !widthsMm_.isEmpty() && widthsMm_[0] <= avail / 4;
    QVector<int> band;
    double used = 0;
    for (int c = 0; c < widthsMm_.size(); ++c) {
        if (!band.isEmpty() && used + widthsMm_[c] > avail) {
            bands_ << band;
            band.clear();
            used = 0;
            if (repeatFirst) {
                band << 0;
                used = widthsMm_[0];
            }
        }
        band << c;
        used += widthsMm_[c];
    }
    if (!band.isEmpty() || bands_.isEmpty()) bands_ << band;
    for (const QVector<int>& b : bands_) {
        double w = 0;
        for (int c : b) w += widthsMm_[c];
        bandScale_ << (w > avail ? avail / w : 1.0);
    }
    const double body = (landscape_ ? 210.0 : 297.0) - 2 * kMargin - kHeader - kPageFooter - kRow;
    rowsPerPage_ = std::max(1, int(body / kRow));
}

QPageLayout GridPrintDocument::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4), landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait, {0, 0, 0, 0},
                       QPageLayout::Millimeter);
}

int GridPrintDocument::pageCount() {
    const int lines = rowCount_ + (footer_.isEmpty() ? 0 : 1);
    return std::max(1, (lines + rowsPerPage_ - 1) / rowsPerPage_) * int(bands_.size());
}

const QVector<int>& GridPrintDocument::columnsOnPage(int page) const { return bands_[page % bands_.size()]; }

QStringList GridPrintDocument::rowTexts(int row) const {
    QStringList cells;
    // Rows the grid no longer holds print empty.
    const DataSet* ds = grid_->dataSet();
    const bool held = ds && row < ds->recordCount();
    for (const QString& field : fields_) {
        QString t = held ? grid_->cellText(row, field) : QString();
        t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        cells << t;
    }
    return cells;
}

QStringList GridPrintDocument::headerRightLines() const {
    return {QStringLiteral(" "), QStringLiteral("打印日期：") + date_.toString(), QStringLiteral(" ")};
}

void GridPrintDocument::drawPage(QPainter& p, int page, double k) {
    const QSizeF pageMm = pageLayout().fullRect(QPageLayout::Millimeter).size();
    const double left = kMargin, right = pageMm.width() - kMargin;
    auto R = [k](double x, double y, double w, double h) { return QRectF(x * k, y * k, w * k, h * k); };

    // Page header: the title in the centre, the date lines on the right.
    printing::setFontSize(p, {}, 14, true, k);
    p.setPen(Qt::black);
    p.drawText(R(left, kMargin, right - left, 10), Qt::AlignHCenter | Qt::AlignVCenter, title_);
    printing::setFontSize(p, {}, 9, false, k);
    const QStringList lines = headerRightLines();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(R(left, kMargin + 4 + i * 4.5, right - left, 4.5), Qt::AlignRight | Qt::AlignVCenter, lines[i]);

    // The table.
    double y = kMargin + kHeader;
    QPen grid(Qt::black);
    grid.setWidthF(0.2 * k);
    const int across = int(bands_.size());
    const QVector<int>& columns = bands_[page % across];
    const double scale = bandScale_[page % across];
    const int rowPage = page / across;
    const bool lastRowPage = rowPage == pageCount() / across - 1;
    enum class Line { Titles, Cells, Footer };
    auto drawRow = [&](const QStringList& cells, Line line) {
        const QFont font = printing::font({}, kPoints, line != Line::Cells, k);
        double x = left;
        for (int c : columns) {
            if (c >= cells.size()) break;
            const double w = widthsMm_[c] * scale;
            p.setPen(grid);
            p.drawRect(R(x, y, w, kRow));
            p.setPen(Qt::black);
            const Qt::Alignment a = (line != Line::Titles && rightAligned_[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            const QRectF box = R(x + kCellPad, y, w - 2 * kCellPad, kRow);
            if (line == Line::Footer || (line == Line::Cells && whole_[c])) {
                // Whole, in a smaller font where the column has no room for it.
                p.setFont(textfit::within(font, cells[c], box.width(), p.device()));
                p.drawText(box, int(a), cells[c]);
            } else {
                p.setFont(font);
                p.drawText(box, int(a), p.fontMetrics().elidedText(cells[c], Qt::ElideRight, int(box.width())));
            }
            x += w;
        }
        y += kRow;
    };
    drawRow(titles_, Line::Titles);
    const int first = rowPage * rowsPerPage_;
    const int last = std::min(rowCount_, first + rowsPerPage_);
    for (int r = first; r < last; ++r) drawRow(rowTexts(r), Line::Cells);
    if (!footer_.isEmpty() && lastRowPage) drawRow(footer_, Line::Footer);

    printing::setFontSize(p, {}, 8, false, k);
    p.drawText(R(left, pageMm.height() - kMargin - kPageFooter + 2, right - left, kPageFooter - 2), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("第 %1 页，共 %2 页").arg(page + 1).arg(pageCount()));
}
