#pragma once
// Reports and labels: a layout (one file per report under report/, JSON) with the page size
// and margins in millimetres, bands (page header, detail repeated per data row, summary) and
// objects (fixed text, data field, date, barcode, picture, line, frame). Labels are a detail
// band laid out across columns and down rows. A Report binds a layout to rows of data and
// draws its pages for the preview, the printer and PDF.

#include <QHash>
#include <QImage>
#include <QRectF>
#include <memory>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/Day.h"
#include "shell/PrintDocument.h"

class DataSet;

namespace report {

enum class ObjectKind { Text, Field, Date, Barcode, Picture, Line, Frame };
enum class BandKind { PageHeader, Detail, Summary };
enum class Symbology { Code39, Code128, Ean13 };

struct Object {
    QString name;                 // e.g. "Memo1", "Picture1": callers set texts and pictures by it
    ObjectKind kind = ObjectKind::Text;
    BandKind band = BandKind::Detail;
    double x = 0, y = 0, w = 30, h = 6;  // mm, from the band's (or label's) top-left corner
    QString text;                 // Text: the text, "[field]" takes the row's value; Date: text before the date
    QString field;                // Field, Barcode, Picture: the data field
    QString format;               // Date: date format (default: the day's text)
    QString fontFamily;           // empty: the program's font
    double fontSize = 10;         // points
    bool bold = false;
    int align = 0;                // 0 left, 1 centre, 2 right
    Symbology symbology = Symbology::Code39;
    bool showText = true;         // Barcode: the digits under the bars
    QString file;                 // Picture: a picture file of the program folder
    double lineWidth = 0.3;       // mm, lines and frames
};

struct Layout {
    QString title;
    double pageWidth = 210, pageHeight = 297;  // mm
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    int columns = 1;               // labels across the page
    double labelWidth = 0;         // mm; 0 = the width shared out by the columns
    double columnGap = 0, rowGap = 0;
    double headerHeight = 0, detailHeight = 10, summaryHeight = 0;
    QVector<Object> objects;

    const Object* object(const QString& name) const;
};

// The texts used in files and in the layout editor.
QString kindName(ObjectKind k);
QString bandName(BandKind b);
QString symbologyName(Symbology s);
bool kindFromName(const QString& s, ObjectKind& k);
bool bandFromName(const QString& s, BandKind& b);
bool symbologyFromName(const QString& s, Symbology& sym);

// program folder + "/report/" + base + ".json", for the base names the windows use
// ("reader", "readercode", "zdy", "bookCode", ...); an existing file whose name differs only
// in case is taken.
QString layoutFile(const QString& base);

// Reads a layout; on failure returns false with a message that names the file.
bool load(const QString& path, Layout& out, QString* error);
// Writes a layout (replacing the file in one step); false with a message on failure.
bool save(const QString& path, const Layout& layout, QString* error);

// Rows that a report runs over.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, const QString& field) const = 0;
};

class DataSetRows : public RowSource {
public:
    explicit DataSetRows(const DataSet* ds) : ds_(ds) {}
    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;

private:
    const DataSet* ds_;
};

class TableRows : public RowSource {
public:
    TableRows(const QStringList& fields, const QVector<QVector<QVariant>>& rows) : fields_(fields), rows_(rows) {}
    int rowCount() const override { return rows_.size(); }
    QVariant value(int row, const QString& field) const override;

private:
    QStringList fields_;
    QVector<QVector<QVariant>> rows_;
};

// Draws a barcode into `rect` (device pixels); returns false for empty data (nothing drawn)
// and for data the symbology cannot encode (a notice is drawn).
bool drawBarcode(QPainter& p, const QRectF& rect, Symbology sym, const QString& data, bool showText,
                 const QString& fontFamily, double fontPoints, double pxPerMm);

// A text as it stands on a page: its place in millimetres and what it shows.
struct PlacedText {
    QRectF rect;
    QString text;
};

class Report : public PrintDocument {
public:
    Report(const Layout& layout, const RowSource* rows);
    ~Report() override;

    // Object `name` shows `text` in place of its own (for every row).
    void setText(const QString& name, const QString& text) { texts_.insert(name.toLower(), text); }
    // Picture object `name` shows `img` (for every row), e.g. a chart.
    void setImage(const QString& name, const QImage& img) { images_.insert(name.toLower(), img); }
    void setDate(const Day& d) { date_ = d; }

    QPageLayout pageLayout() const override;
    int pageCount() override;
    void drawPage(QPainter& p, int page, double pxPerMm) override;

    int labelsPerPage() const;
    const Layout& layout() const { return layout_; }

    // The texts of page `page` (0-based) in reading order: top to bottom, left to right.
    QVector<PlacedText> pageTexts(int page);
    // A found text marked on its page (drawn behind the text); an empty rect clears it.
    void setMark(int page, const QRectF& mm) {
        markPage_ = mm.isEmpty() ? -1 : page;
        mark_ = mm;
    }

    // A prepared report: the layout with the values it shows (rows, texts set by the caller,
    // pictures, the date) in one file that opens again without the database. Returns an
    // empty text, or what went wrong.
    QString savePrepared(const QString& path) const;
    // Opens a file written by savePrepared; nullptr with `error` naming the file on failure.
    static std::unique_ptr<Report> openPrepared(const QString& path, QString* error);

private:
    QString textOf(const Object& o, int row) const;
    void drawObject(QPainter& p, const Object& o, double ox, double oy, int row, double k) const;
    // Calls `f` for every object on page `page` with its band's origin (mm) and its row.
    template <typename F>
    void forEachPlaced(int page, F f);

    Layout layout_;
    const RowSource* rows_;
    std::unique_ptr<RowSource> ownRows_;  // the rows of an opened prepared report
    int markPage_ = -1;
    QRectF mark_;
    QHash<QString, QString> texts_;
    QHash<QString, QImage> images_;
    Day date_ = Day::today();
};

}  // namespace report
