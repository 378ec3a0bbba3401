#pragma once
// A document of pages drawn with QPainter in millimetres: the grid print and the reports and
// labels. One set of routines sends any of them to the preview, the printer, PDF or pictures.

#include <QDate>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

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

// Prepares `printer` for the document (page size, full page).
void setUp(QPrinter& printer, const PrintDocument& doc);
// Prints every page, or the printer's page range when it has one.
void print(PrintDocument& doc, QPrinter& printer);
// Writes the document as a PDF file. Returns an empty text, or what went wrong.
QString toPdf(PrintDocument& doc, const QString& path);
// One page as a picture at `dpi` dots per inch, on white.
QImage pageImage(PrintDocument& doc, int page, double dpi);
// A font of `points` points for a device with `pxPerMm` pixels per millimetre.
void setFontSize(QPainter& p, const QString& family, double points, bool bold, double pxPerMm);

}  // namespace printing

// The grid print of a list window: the page header with the title in the centre and, on the
// right, the lines " ", "打印日期：" + the date, " "; then the visible columns of every row of
// the grid's open result at their widths in the grid, the column titles repeated on each page
// and the footer at the end. Columns wider than a portrait page print in landscape; columns
// wider than that continue on further pages (each page of rows is followed by the pages of its
// further columns, which repeat the first column when it is narrow), so every text stays as
// readable as on the screen.
class GridPrintDocument : public PrintDocument {
public:
    GridPrintDocument(const ListGrid* grid, const QString& title, const QDate& date = QDate::currentDate());

    QPageLayout pageLayout() const override;
    int pageCount() override;
    void drawPage(QPainter& p, int page, double pxPerMm) override;

    const QString& title() const { return title_; }
    QStringList headerRightLines() const;
    // The columns printed on page `page`, as indexes into the grid's visible columns.
    const QVector<int>& columnsOnPage(int page) const;

private:
    QString title_;
    QDate date_;
    QStringList titles_;
    QVector<double> widthsMm_;
    QVector<bool> rightAligned_;
    QVector<QStringList> rows_;
    QStringList footer_;
    bool landscape_ = false;
    QVector<QVector<int>> bands_;  // the columns of each page across
    QVector<double> bandScale_;    // below 1 only for one column wider than the page
    int rowsPerPage_ = 1;
};
