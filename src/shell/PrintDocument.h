#pragma once
// A document of pages drawn with QPainter in millimetres: the grid print and the reports and
// labels. One set of routines sends any of them to the preview, the printer, PDF or pictures.
// A document knows its pages without drawing them (their number is cheap to tell), and draws
// one page when asked: the preview draws the pages it shows, a print draws one page after the
// other and may be stopped between two.

#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "core/Day.h"

class ListGrid;
class QImage;
class QPainter;
class QPrinter;

class PrintDocument {
public:
    virtual ~PrintDocument() = default;
    // Page size and orientation; the document draws its own margins.
    virtual QPageLayout pageLayout() const = 0;
    virtual int pageCount() = 0;
    // Draws page `page` (0-based); the painter's origin is the page's top-left corner and one
    // millimetre is `pxPerMm` device pixels.
    virtual void drawPage(QPainter& p, int page, double pxPerMm) = 0;
};

namespace printing {

// Called after each page a print or a save has drawn, with the pages done and the pages it
// draws in all; false stops it there.
using PageProgress = std::function<bool(int done, int total)>;

// Prepares `printer` for the document (page size, full page).
void setUp(QPrinter& printer, const PrintDocument& doc);
// Prints every page, or the printer's page range when it has one. False when the printer could
// not be started, or when `progress` stopped it: the job is aborted (a printer may have printed
// the pages sent already; a PDF file is removed).
bool print(PrintDocument& doc, QPrinter& printer, const PageProgress& progress = {});
// Writes the document as a PDF file. Returns an empty text, or what went wrong. A writing that
// `progress` stopped leaves no file and returns an empty text.
QString toPdf(PrintDocument& doc, const QString& path, const PageProgress& progress = {});
// One page as a picture at `dpi` dots per inch, on white.
QImage pageImage(PrintDocument& doc, int page, double dpi);
// A font of `points` points for a device with `pxPerMm` pixels per millimetre.
void setFontSize(QPainter& p, const QString& family, double points, bool bold, double pxPerMm);
QFont font(const QString& family, double points, bool bold, double pxPerMm);
// How many millimetres the widest of `texts` takes across in that font on paper.
double textWidthMm(const QStringList& texts, const QString& family, double points, bool bold);

}  // namespace printing

// The grid print of a list window: the page header with the title in the centre and, on the
// right, the lines " ", "打印日期：" + the date, " "; then the visible columns of every row of
// the grid's open result at their widths in the grid, the column titles repeated on each page
// and the footer at the end. Columns wider than a portrait page print in landscape; columns
// wider than that continue on further pages (each page of rows is followed by the pages of its
// further columns, which repeat the first column when it is narrow), so every text stays as
// readable as on the screen. Amounts, numbers and ISBNs print whole: their columns (the grid's
// whole columns, columns of numbers, and the footer's texts) are as wide as their widest text
// on paper, and a text that has no room is printed smaller; other texts end in "…". The rows are those the grid holds when the document is made; a
// page takes its texts from the grid when it is drawn, so the document keeps no copy of them
// (the grid must outlive it).
class GridPrintDocument : public PrintDocument {
public:
    GridPrintDocument(const ListGrid* grid, const QString& title, const Day& date = Day::today());

    QPageLayout pageLayout() const override;
    int pageCount() override;
    void drawPage(QPainter& p, int page, double pxPerMm) override;

    const QString& title() const { return title_; }
    QStringList headerRightLines() const;
    // The columns printed on page `page`, as indexes into the grid's visible columns.
    const QVector<int>& columnsOnPage(int page) const;

private:
    QStringList rowTexts(int row) const;

    const ListGrid* grid_;
    QString title_;
    Day date_;
    QStringList fields_;
    QStringList titles_;
    QVector<double> widthsMm_;
    QVector<bool> rightAligned_;
    QVector<bool> whole_;          // printed whole, never ended in "…"
    int rowCount_ = 0;
    QStringList footer_;
    bool landscape_ = false;
    QVector<QVector<int>> bands_;  // the columns of each page across
    QVector<double> bandScale_;    // below 1 only for one column wider than the page
    int rowsPerPage_ = 1;
};
