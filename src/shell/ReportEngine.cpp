/*
 * Reads and writes report layouts as JSON, lays the rows of a RowSource out as labels on pages,
 * and draws them with a QPainter. load parses a file through fromJson, which checks every number
 * against a range and keeps only the first error; save writes toJson through a QSaveFile. A Report
 * counts its pages with labelsPerPage and places each band's objects through forEachPlaced, which
 * drawPage and pageTexts share. Its texts come from textOf, where texts and images set by name win
 * over the layout. savePrepared stores the layout with the values of the fields it uses, and
 * openPrepared rebuilds a Report that owns a TableRows of them.
 */
#include "shell/ReportEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>
#include <cmath>
#include <zint.h>

#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "shell/TextFit.h"

namespace report {

namespace {

// Each entry pairs the token written in files with the Chinese name shown to the librarian. An
// entry's index in its table is the enum's value, so each table's order must follow its enum's.
struct Names {
    const char* token;
    const char* chinese;
};
const Names kKinds[] = {{"text", "文本"}, {"field", "字段"}, {"date", "日期"}, {"barcode", "条码"},
                        {"picture", "图片"}, {"line", "直线"}, {"frame", "方框"}};
const Names kBands[] = {{"header", "页眉"}, {"detail", "明细"}, {"summary", "合计"}};
const Names kSymbologies[] = {{"code39", "Code39"}, {"code128", "Code128"}, {"ean13", "EAN13"}};
// Indexed by Object::align: 0 is left, 1 is centre and 2 is right.
const char* kAligns[] = {"left", "center", "right"};

// Accepts the token in any case, or the Chinese name exactly as written. The first match sets out;
// with no match, out is left unchanged and the result is false.
template <typename E, size_t N>
bool fromName(const Names (&table)[N], const QString& s, E& out) {
    for (size_t i = 0; i < N; ++i) {
        if (s.compare(QLatin1String(table[i].token), Qt::CaseInsensitive) == 0 || s == QString::fromUtf8(table[i].chinese)) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

// The enum value indexes the table directly, so it must be one of the enum's. The FromName
// versions trim blanks off the text before matching.
QString kindName(ObjectKind k) { return QString::fromUtf8(kKinds[int(k)].chinese); }
QString bandName(BandKind b) { return QString::fromUtf8(kBands[int(b)].chinese); }
QString symbologyName(Symbology s) { return QString::fromUtf8(kSymbologies[int(s)].chinese); }
bool kindFromName(const QString& s, ObjectKind& k) { return fromName(kKinds, s.trimmed(), k); }
bool bandFromName(const QString& s, BandKind& b) { return fromName(kBands, s.trimmed(), b); }
bool symbologyFromName(const QString& s, Symbology& sym) { return fromName(kSymbologies, s.trimmed(), sym); }

// Returns the first object whose name matches in any case, so of two objects with the same name
// the earlier one wins. Returns null when none matches.
const Object* Layout::object(const QString& name) const {
    for (const auto& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

// Tries report/<base>.json first and then scans the report folder for a name equal in any case.
// With no match the exact path is still returned, so load reports that file as missing.
QString layoutFile(const QString& base) {
    const QString name = base + QStringLiteral(".json");
    const QString exact = paths::file(QStringLiteral("report/") + name);
    if (QFile::exists(exact)) return exact;
    // Layout names are matched without regard to case ("readerCode" is "readercode").
    const QDir dir(paths::file(QStringLiteral("report")));
    for (const auto& f : dir.entryList({QStringLiteral("*.json")}, QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return exact;
}

// ---- file format ---------------------------------------------------------------------------

namespace {

// Reads typed values from one JSON object. A value of the wrong type or range records an error
// naming `where` and the key, and the reader goes on with the default, so one pass reads the whole
// object.
class Reader {
public:
    Reader(const QJsonObject& o, QString& err, const QString& where) : o_(o), err_(err), where_(where) {}
    // An absent key gives def without error. A non-number, or a number outside [min, max], fails
    // and also gives def: pageWidth 5, against the range 10..2000, fails and yields 210.
    double num(const char* key, double def, double min, double max) {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined()) return def;
        if (!v.isDouble() || v.toDouble() < min || v.toDouble() > max) {
            fail(QStringLiteral("%1的【%2】应是 %3 到 %4 之间的数值").arg(where_, QLatin1String(key)).arg(min).arg(max));
            return def;
        }
        return v.toDouble();
    }
    QString text(const char* key) {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined()) return {};
        // A non-string records the error and returns what toString makes of it, which is an empty
        // text.
        if (!v.isString()) fail(QStringLiteral("%1的【%2】应是文字").arg(where_, QLatin1String(key)));
        return v.toString();
    }
    bool flag(const char* key, bool def) {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined()) return def;
        if (!v.isBool()) fail(QStringLiteral("%1的【%2】应是 true 或 false").arg(where_, QLatin1String(key)));
        // toBool(def) returns def for a value that is not a boolean.
        return v.toBool(def);
    }
    // Keeps only the first error, so the message shown names the earliest problem in file order.
    void fail(const QString& e) {
        if (err_.isEmpty()) err_ = e;
    }

private:
    // Held by reference: the Reader must not outlive the object or the error text it was given.
    const QJsonObject& o_;
    QString& err_;
    QString where_;
};

}  // namespace

namespace {

// The layout of a file's root object; an empty text, or what is wrong with it.
QString fromJson(const QJsonObject& root, Layout& out) {
    QString err;
    // Built in a local copy, so out changes only when the whole layout reads without error.
    Layout l;
    Reader r(root, err, QStringLiteral("页面"));
    l.title = r.text("title");
    l.pageWidth = r.num("pageWidth", 210, 10, 2000);
    l.pageHeight = r.num("pageHeight", 297, 10, 2000);
    l.marginLeft = r.num("marginLeft", 10, 0, 500);
    l.marginTop = r.num("marginTop", 10, 0, 500);
    l.marginRight = r.num("marginRight", 10, 0, 500);
    l.marginBottom = r.num("marginBottom", 10, 0, 500);
    l.columns = int(r.num("columns", 1, 1, 50));
    l.labelWidth = r.num("labelWidth", 0, 0, 2000);
    l.columnGap = r.num("columnGap", 0, 0, 500);
    l.rowGap = r.num("rowGap", 0, 0, 500);
    l.headerHeight = r.num("headerHeight", 0, 0, 2000);
    l.detailHeight = r.num("detailHeight", 10, 1, 2000);
    l.summaryHeight = r.num("summaryHeight", 0, 0, 2000);
    // Checked only after every number has read well. For example, left and right margins of 10
    // each on a 20 mm wide page leave no width, and the layout fails.
    if (err.isEmpty() && (l.marginLeft + l.marginRight >= l.pageWidth || l.marginTop + l.marginBottom >= l.pageHeight))
        err = QStringLiteral("页边距超出了纸张");
    const QJsonValue objs = root.value(QStringLiteral("objects"));
    // An absent objects key means a layout with no objects; any other non-array value fails.
    if (!objs.isUndefined() && !objs.isArray() && err.isEmpty()) err = QStringLiteral("【objects】应是对象列表");
    const QJsonArray arr = objs.toArray();
    // Stops at the first error, so later objects are neither read nor reported.
    for (int i = 0; i < arr.size() && err.isEmpty(); ++i) {
        const QString where = QStringLiteral("第 %1 个对象").arg(i + 1);
        if (!arr[i].isObject()) {
            err = where + QStringLiteral("格式错误");
            break;
        }
        const QJsonObject jo = arr[i].toObject();
        Reader o(jo, err, where);
        Object ob;
        ob.name = o.text("name");
        // The kind is required: an absent, empty or unknown kind fails. The message quotes the raw
        // value from the file.
        if (!fromName(kKinds, o.text("kind"), ob.kind)) o.fail(where + QStringLiteral("的类型【%1】无效").arg(jo.value(QStringLiteral("kind")).toString()));
        const QString band = o.text("band");
        // An absent or empty band keeps the band Object starts with; only a given but unknown band
        // fails.
        if (!band.isEmpty() && !fromName(kBands, band, ob.band)) o.fail(where + QStringLiteral("的区域【%1】无效").arg(band));
        ob.x = o.num("x", 0, -1000, 2000);
        ob.y = o.num("y", 0, -1000, 2000);
        ob.w = o.num("w", 30, 0, 2000);
        ob.h = o.num("h", 6, 0, 2000);
        ob.text = o.text("text");
        ob.field = o.text("field");
        ob.format = o.text("format");
        ob.fontFamily = o.text("font");
        ob.fontSize = o.num("size", 10, 1, 200);
        ob.bold = o.flag("bold", false);
        const QString align = o.text("align");
        // An absent or unknown align gives left. Only the English tokens match here, in any case,
        // and not Chinese names.
        ob.align = 0;
        for (int a = 0; a < 3; ++a)
            if (align.compare(QLatin1String(kAligns[a]), Qt::CaseInsensitive) == 0) ob.align = a;
        const QString sym = o.text("barcode");
        // As with the band, an absent barcode type keeps the symbology Object starts with.
        if (!sym.isEmpty() && !fromName(kSymbologies, sym, ob.symbology)) o.fail(where + QStringLiteral("的条码类型【%1】无效").arg(sym));
        ob.showText = o.flag("showText", true);
        ob.file = o.text("file");
        ob.lineWidth = o.num("lineWidth", 0.3, 0, 50);
        l.objects.push_back(ob);
    }
    // out is assigned only on success, so a caller's previous layout survives a bad file.
    if (err.isEmpty()) out = l;
    return err;
}

// What the JSON reader found wrong, in the librarian's words.
QString jsonErrorText(QJsonParseError::ParseError e) {
    switch (e) {
    case QJsonParseError::UnterminatedObject: return QStringLiteral("对象缺少结尾的“}”");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("名称后缺少“:”");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("数组缺少结尾的“]”");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("两项之间缺少“,”");
    case QJsonParseError::IllegalValue: return QStringLiteral("有无效的值");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("文件在数字处意外结束");
    case QJsonParseError::IllegalNumber: return QStringLiteral("有无效的数字");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("有无效的转义字符");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("有不是 UTF-8 编码的文字");
    case QJsonParseError::UnterminatedString: return QStringLiteral("文字缺少结尾的引号");
    case QJsonParseError::MissingObject: return QStringLiteral("缺少对象");
    case QJsonParseError::DeepNesting: return QStringLiteral("嵌套层数太多");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("文件太大");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("结尾有多余的内容");
    case QJsonParseError::NoError: break;
    }
    // NoError, and any code not listed above, end up here.
    return QStringLiteral("无法识别");
}

}  // namespace

// Every failure message starts with the path in the platform's separators. error may be null when
// the caller needs only the result.
bool load(const QString& path, Layout& out, QString* error) {
    const QString shown = QDir::toNativeSeparators(path);
    auto failWith = [&](const QString& why) {
        if (error) *error = QStringLiteral("报表文件【%1】%2").arg(shown, why);
        return false;
    };
    QFile f(path);
    if (!f.exists()) return failWith(QStringLiteral("不存在！"));
    if (!f.open(QIODevice::ReadOnly)) return failWith(QStringLiteral("不能读取！"));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError)
        return failWith(QStringLiteral("格式错误：%1（位置 %2）").arg(jsonErrorText(pe.error)).arg(pe.offset));
    if (!doc.isObject()) return failWith(QStringLiteral("格式错误：不是报表格式"));
    // fromJson fills out only when the whole layout is valid.
    const QString err = fromJson(doc.object(), out);
    if (!err.isEmpty()) return failWith(QStringLiteral("格式错误：") + err);
    return true;
}

namespace {
// Always writes the page numbers and, for each object, its kind and band tokens, geometry, font
// size, bold and align. Texts, field, format, font and file are written only when non-empty,
// barcode settings only for barcodes, and line width only for lines and frames. fromJson reads
// each omitted key back as its default.
QJsonObject toJson(const Layout& l) {
    QJsonObject root;
    root.insert(QStringLiteral("title"), l.title);
    root.insert(QStringLiteral("pageWidth"), l.pageWidth);
    root.insert(QStringLiteral("pageHeight"), l.pageHeight);
    root.insert(QStringLiteral("marginLeft"), l.marginLeft);
    root.insert(QStringLiteral("marginTop"), l.marginTop);
    root.insert(QStringLiteral("marginRight"), l.marginRight);
    root.insert(QStringLiteral("marginBottom"), l.marginBottom);
    root.insert(QStringLiteral("columns"), l.columns);
    root.insert(QStringLiteral("labelWidth"), l.labelWidth);
    root.insert(QStringLiteral("columnGap"), l.columnGap);
    root.insert(QStringLiteral("rowGap"), l.rowGap);
    root.insert(QStringLiteral("headerHeight"), l.headerHeight);
    root.insert(QStringLiteral("detailHeight"), l.detailHeight);
    root.insert(QStringLiteral("summaryHeight"), l.summaryHeight);
    QJsonArray arr;
    for (const auto& o : l.objects) {
        QJsonObject jo;
        jo.insert(QStringLiteral("name"), o.name);
        jo.insert(QStringLiteral("kind"), QLatin1String(kKinds[int(o.kind)].token));
        jo.insert(QStringLiteral("band"), QLatin1String(kBands[int(o.band)].token));
        jo.insert(QStringLiteral("x"), o.x);
        jo.insert(QStringLiteral("y"), o.y);
        jo.insert(QStringLiteral("w"), o.w);
        jo.insert(QStringLiteral("h"), o.h);
        if (!o.text.isEmpty()) jo.insert(QStringLiteral("text"), o.text);
        if (!o.field.isEmpty()) jo.insert(QStringLiteral("field"), o.field);
        if (!o.format.isEmpty()) jo.insert(QStringLiteral("format"), o.format);
        if (!o.fontFamily.isEmpty()) jo.insert(QStringLiteral("font"), o.fontFamily);
        jo.insert(QStringLiteral("size"), o.fontSize);
        jo.insert(QStringLiteral("bold"), o.bold);
        // The clamp keeps the index inside kAligns: an align of 5 is written as right, and -1 as
        // left.
        jo.insert(QStringLiteral("align"), QLatin1String(kAligns[std::clamp(o.align, 0, 2)]));
        if (o.kind == ObjectKind::Barcode) {
            jo.insert(QStringLiteral("barcode"), QLatin1String(kSymbologies[int(o.symbology)].token));
            jo.insert(QStringLiteral("showText"), o.showText);
        }
        if (!o.file.isEmpty()) jo.insert(QStringLiteral("file"), o.file);
        if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Frame) jo.insert(QStringLiteral("lineWidth"), o.lineWidth);
        arr.append(jo);
    }
    root.insert(QStringLiteral("objects"), arr);
    return root;
}

// QSaveFile writes to a temporary file and replaces path only at commit, so a failed write leaves
// any earlier file whole.
bool writeJson(const QString& path, const QJsonObject& root) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0 && f.commit();
}
}  // namespace

bool save(const QString& path, const Layout& l, QString* error) {
    if (!writeJson(path, toJson(l))) {
        if (error) *error = QStringLiteral("报表文件【%1】不能保存！").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

// ---- rows ----------------------------------------------------------------------------------

int DataSetRows::rowCount() const { return ds_ && ds_->isActive() ? ds_->recordCount() : 0; }

// ds_ must be set here, because unlike rowCount this does not check it. An unknown field gives an
// empty QVariant.
QVariant DataSetRows::value(int row, const QString& field) const {
    const int c = ds_->fieldIndex(field);
    return c < 0 ? QVariant() : ds_->valueAt(row, c);
}

// Field names match in any case, and row must be in range. A row shorter than the field list gives
// an empty QVariant for each column it lacks.
QVariant TableRows::value(int row, const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i < rows_[row].size() ? rows_[row][i] : QVariant();
    return {};
}

// ---- barcodes ------------------------------------------------------------------------------

bool drawBarcode(QPainter& p, const QRectF& rect, Symbology sym, const QString& data, bool showText,
                 const QString& fontFamily, double fontPoints, double k) {
    if (data.isEmpty()) return false;  // nothing to encode: the label stays blank there
    // The symbol is freed by ZBarcode_Delete at the end, on both the drawn and the failed path.
    zint_symbol* s = ZBarcode_Create();
    switch (sym) {
    case Symbology::Code39: s->symbology = BARCODE_CODE39; break;
    case Symbology::Code128: s->symbology = BARCODE_CODE128; break;
    case Symbology::Ean13: s->symbology = BARCODE_EANX; break;
    }
    // zint's own human-readable text is off; the digits are drawn below the bars in the object's
    // font instead.
    s->show_hrt = 0;
    // The symbol brings its own quiet zones (ten modules each side for Code 39 and Code 128), so
    // bars stretched to the object's width never run up to a neighbouring label's bars.
    s->output_options |= BARCODE_QUIET_ZONES;
    // The bytes handed over are UTF-8, which is what UNICODE_MODE expects.
    s->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int rc =
        ZBarcode_Encode_and_Buffer_Vector(s, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), 0);
    // A warning, which is below ZINT_ERROR, still counts as success as long as a vector of some
    // width came back.
    const bool ok = rc < ZINT_ERROR && s->vector && s->vector->width > 0;
    double textH = 0;
    // A failed code also sets the font here, because its error text is drawn in it.
    if (showText || !ok) {
        printing::setFontSize(p, fontFamily, fontPoints, false, k);
        // The digits take at most half the box. For example, a box 40 units high with a 25-unit
        // font line gives the text 20, leaving 20 for the bars.
        textH = std::min(rect.height() / 2, p.fontMetrics().height() * 1.0);
    }
    if (ok) {
        // The symbol's vector units are stretched to the box separately across and down. A symbol
        // 100 units wide in a 300-unit box gives sx = 3, so each bar keeps its proportion to the
        // others.
        const double sx = rect.width() / s->vector->width;
        const double barsH = rect.height() - textH;
        const double sy = barsH / s->vector->height;
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
            if (r->colour != -1 && r->colour != 7) continue;  // foreground bars only
            p.drawRect(QRectF(rect.left() + r->x * sx, rect.top() + r->y * sy, r->width * sx, r->height * sy));
        }
        p.restore();
        if (showText) {
            // The digits under the bars; EAN-13 shows the check digit zint worked out.
            QString shown = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
            if (shown.isEmpty()) shown = data;
            // When the text is only the 12 digits given, the check digit is added with weights 1
            // and 3 alternating. For 123456789012 the sum is 92, and (10 - 2) % 10 gives 8, so
            // 1234567890128 is shown.
            if (sym == Symbology::Ean13 && shown.size() == 12) {
                int sum = 0;
                for (int i = 0; i < 12; ++i) sum += shown[i].digitValue() * (i % 2 ? 3 : 1);
                shown += QString::number((10 - sum % 10) % 10);
            }
            p.setPen(Qt::black);
            // The digits whole, smaller where the bars are narrower than they are.
            p.setFont(textfit::within(p.font(), shown, rect.width(), p.device()));
            p.drawText(QRectF(rect.left(), rect.bottom() - textH, rect.width(), textH), Qt::AlignCenter,
                       shown);
        }
    } else {
        // A failed code is shown as a red box holding the message and the data, so the bad label
        // is visible on the page.
        p.setPen(Qt::red);
        p.drawRect(rect);
        p.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("条码错误：") + data);
    }
    ZBarcode_Delete(s);
    return ok;
}

// ---- the report ----------------------------------------------------------------------------

Report::Report(const Layout& layout, const RowSource* rows) : layout_(layout), rows_(rows) {}
Report::~Report() = default;

// The paper is exactly the layout's size in millimetres, with no snapping to a standard size. Its
// orientation follows which side is longer, and its margins are 0 because the layout's margins are
// drawn inside the page.
QPageLayout Report::pageLayout() const {
    const QSizeF mm(layout_.pageWidth, layout_.pageHeight);
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait, {0, 0, 0, 0},
                       QPageLayout::Millimeter);
}

namespace {
// A null source counts as no rows.
int rowsOf(const RowSource* r) { return r ? r->rowCount() : 0; }
}  // namespace

// Counts the lines of labels that fit below the header, times the columns; adding rowGap to the
// body counts the last line, which needs no gap after it. For a 297 mm page with margins of 10 and
// 10, no header, and labels 30 high with a gap of 5: (277 + 5) / 35 = 8.06, giving 8 lines, and 3
// columns give 24 labels. The 1e-6 lets an exact fit count, and at least one line is always
// counted.
int Report::labelsPerPage() const {
    const double body = layout_.pageHeight - layout_.marginTop - layout_.marginBottom - layout_.headerHeight;
    const int down = std::max(1, int(std::floor((body + layout_.rowGap + 1e-6) / (layout_.detailHeight + layout_.rowGap))));
    return down * std::max(1, layout_.columns);
}

// There is always at least one page, even with no rows: 50 rows at 24 a page give (50 + 23) / 24 =
// 3 pages.
int Report::pageCount() {
    const int n = rowsOf(rows_);
    const int per = labelsPerPage();
    int pages = std::max(1, (n + per - 1) / per);
    if (layout_.summaryHeight > 0 && n > 0) {
        // The summary follows the last row; it takes a page of its own when no room is left.
        const int onLast = n - (pages - 1) * per;
        const int cols = std::max(1, layout_.columns);
        const int linesUsed = (onLast + cols - 1) / cols;
        const double used = layout_.marginTop + layout_.headerHeight + linesUsed * (layout_.detailHeight + layout_.rowGap);
        if (used + layout_.summaryHeight > layout_.pageHeight - layout_.marginBottom + 1e-6) ++pages;
    }
    return pages;
}

// A text set under the object's lower-cased name replaces whatever the layout would show. Objects
// with no name are never replaced.
QString Report::textOf(const Object& o, int row) const {
    const auto over = texts_.find(o.name.toLower());
    if (!o.name.isEmpty() && over != texts_.end()) return over.value();
    auto fieldText = [&](const QString& f) {
        // A row out of range gives an empty text; for example, an empty report's header is drawn
        // with row -1.
        if (row < 0 || !rows_ || row >= rows_->rowCount()) return QString();
        return asText(rows_->value(row, f));
    };
    switch (o.kind) {
    case ObjectKind::Field: return fieldText(o.field);
    case ObjectKind::Date:
        // The object's text comes first, as a prefix, then the report date, shaped by format when
        // one is given.
        return o.text + (o.format.isEmpty() ? date_.toString() : date_.date().toString(o.format));
    case ObjectKind::Barcode: return o.field.isEmpty() ? o.text : fieldText(o.field);
    default: break;
    }
    // "[field]" in a text takes the row's value.
    QString out;
    int i = 0;
    while (i < o.text.size()) {
        const int open = o.text.indexOf(QLatin1Char('['), i);
        const int close = open < 0 ? -1 : o.text.indexOf(QLatin1Char(']'), open);
        if (open < 0 || close < 0) {
            out += o.text.mid(i);
            break;
        }
        out += o.text.mid(i, open - i);
        out += fieldText(o.text.mid(open + 1, close - open - 1));
        i = close + 1;
    }
    return out;
}

void Report::drawObject(QPainter& p, const Object& o, double ox, double oy, int row, double k) const {
    // Object positions are millimetres from their band's origin; k turns millimetres into device
    // units.
    const QRectF r((ox + o.x) * k, (oy + o.y) * k, o.w * k, o.h * k);
    QPen pen(Qt::black);
    // Lines are never thinner than 0.05 mm.
    pen.setWidthF(std::max(0.05, o.lineWidth) * k);
    switch (o.kind) {
    case ObjectKind::Line:
        p.setPen(pen);
        p.drawLine(r.topLeft(), r.bottomRight());
        return;
    case ObjectKind::Frame:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        {
            // The line lies inside the rectangle: a frame as large as its label keeps all four
            // sides within the label.
            const double half = pen.widthF() / 2;
            // A 0.3 mm line is drawn inset by 0.15 mm on every side.
            p.drawRect(r.adjusted(half, half, -half, -half));
        }
        return;
    case ObjectKind::Barcode:
        drawBarcode(p, r, o.symbology, textOf(o, row), o.showText, o.fontFamily, o.fontSize, k);
        return;
    case ObjectKind::Picture: {
        // Sources are tried in order: an image set by name, then the bytes of the row's field,
        // then a file through paths::file. A file path containing ".." is not loaded, and with no
        // image the object draws nothing.
        QImage img = images_.value(o.name.toLower());
        if (img.isNull() && !o.field.isEmpty() && rows_ && row >= 0 && row < rows_->rowCount())
            img = QImage::fromData(rows_->value(row, o.field).toByteArray());
        if (img.isNull() && !o.file.isEmpty() && !o.file.contains(QStringLiteral("..")))
            img = QImage(paths::file(o.file));
        if (img.isNull()) return;
        // The image is scaled to fit with its shape kept and centred in the box: a 200×100 image
        // in a 40×40 box is drawn 40×20, starting 10 down.
        const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2, s.width(), s.height()), img);
        return;
    }
    default: break;
    }
    printing::setFontSize(p, o.fontFamily, o.fontSize, o.bold, k);
    p.setPen(Qt::black);
    const int h = o.align == 1 ? Qt::AlignHCenter : o.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
    const QString text = textOf(o, row);
    if (textfit::isFigure(text)) {
        // An amount, a number, a date or an ISBN on one line and whole: in a smaller font where
        // its box is too small for it, never wrapped at a blank or cut at the box's edge.
        p.setFont(textfit::within(p.font(), text, r.width(), p.device(), r.height()));
        p.drawText(r, h | Qt::AlignVCenter, text);
        return;
    }
    p.drawText(r, h | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

// Calls f for each object on the page, with its band's origin in millimetres and the row it shows.
// Only detail labels get their cell as a clip; the header and the summary get an empty rectangle.
template <typename F>
void Report::forEachPlaced(int page, F f) {
    const Layout& l = layout_;
    const int n = rowsOf(rows_);
    const int per = labelsPerPage();
    const int first = page * per;
    const int last = std::min(n, first + per);
    const int cols = std::max(1, l.columns);
    const double contentW = l.pageWidth - l.marginLeft - l.marginRight;
    // Without a fixed label width, the columns share the content width: 190 mm across 3 columns
    // with gaps of 5 gives (190 - 10) / 3 = 60 mm.
    const double cellW = l.labelWidth > 0 ? l.labelWidth : (contentW - (cols - 1) * l.columnGap) / cols;
    auto band = [&](BandKind b, double ox, double oy, int row, const QRectF& clip) {
        for (const auto& o : l.objects)
            if (o.band == b) f(o, ox, oy, row, clip);
    };
    // The header shows the page's first row. Past the last row it shows row n - 1, which is -1
    // when there are no rows.
    band(BandKind::PageHeader, l.marginLeft, l.marginTop, first < n ? first : n - 1, {});
    const double top = l.marginTop + l.headerHeight;
    for (int i = first; i < last; ++i) {
        const int slot = i - first;
        const double x = l.marginLeft + (slot % cols) * (cellW + l.columnGap);
        const double y = top + (slot / cols) * (l.detailHeight + l.rowGap);
        band(BandKind::Detail, x, y, i, QRectF(x, y, cellW, l.detailHeight));
    }
    // pageCount is worked out afresh on each call; the summary is placed only on the last page.
    if (l.summaryHeight > 0 && page == pageCount() - 1) {
        const int used = last > first ? (last - first + cols - 1) / cols : 0;
        double sy = top + used * (l.detailHeight + l.rowGap);
        if (sy + l.summaryHeight > l.pageHeight - l.marginBottom + 1e-6) sy = top;  // a page of its own
        // The summary's fields take the last row's values.
        band(BandKind::Summary, l.marginLeft, sy, n - 1, {});
    }
}

void Report::drawPage(QPainter& p, int page, double k) {
    // mark_ is in millimetres. It is filled before the objects are drawn, so they show on top of
    // it.
    if (page == markPage_)
        p.fillRect(QRectF(mark_.x() * k, mark_.y() * k, mark_.width() * k, mark_.height() * k), QColor(255, 236, 64));
    forEachPlaced(page, [&](const Object& o, double ox, double oy, int row, const QRectF& clip) {
        if (clip.isEmpty()) {
            drawObject(p, o, ox, oy, row, k);
            return;
        }
        // A label's objects stay inside the label.
        p.save();
        // The clip arrives in millimetres and is turned into device units, as drawObject does with
        // its positions.
        p.setClipRect(QRectF(clip.x() * k, clip.y() * k, clip.width() * k, clip.height() * k));
        drawObject(p, o, ox, oy, row, k);
        p.restore();
    });
}

// Returns the texts a page shows with their boxes in millimetres, in reading order: top to bottom,
// then left to right. Tops within 0.01 mm of each other count as one line, and stable_sort keeps
// the drawing order for ties. Pictures, lines, frames, barcodes without text and blank texts are
// left out.
QVector<PlacedText> Report::pageTexts(int page) {
    QVector<PlacedText> out;
    forEachPlaced(page, [&](const Object& o, double ox, double oy, int row, const QRectF&) {
        const bool shows = o.kind == ObjectKind::Text || o.kind == ObjectKind::Field || o.kind == ObjectKind::Date ||
                           (o.kind == ObjectKind::Barcode && o.showText);
        if (!shows) return;
        const QString t = textOf(o, row);
        if (!t.trimmed().isEmpty()) out.push_back({QRectF(ox + o.x, oy + o.y, o.w, o.h), t});
    });
    std::stable_sort(out.begin(), out.end(), [](const PlacedText& a, const PlacedText& b) {
        if (std::abs(a.rect.top() - b.rect.top()) > 0.01) return a.rect.top() < b.rect.top();
        return a.rect.left() < b.rect.left();
    });
    return out;
}

// ---- prepared reports ----------------------------------------------------------------------

namespace {

// The data fields a layout shows; picture fields apart (their values are pictures).
void usedFields(const Layout& l, QStringList& fields, QStringList& pictures) {
    // Adds each name once, compared in any case, and never an empty one.
    auto add = [](QStringList& to, const QString& f) {
        if (!f.isEmpty() && !to.contains(f, Qt::CaseInsensitive)) to << f;
    };
    for (const auto& o : l.objects) {
        if (o.kind == ObjectKind::Picture) {
            add(pictures, o.field);
            continue;
        }
        if (o.kind == ObjectKind::Field || o.kind == ObjectKind::Barcode) add(fields, o.field);
        int i = 0;
        // Collects each [name] in a text object, the same names textOf replaces. The loop ends at
        // the first '[' with no ']' after it.
        while (o.kind == ObjectKind::Text) {
            const int open = o.text.indexOf(QLatin1Char('['), i);
            const int close = open < 0 ? -1 : o.text.indexOf(QLatin1Char(']'), open);
            if (close < 0) break;
            add(fields, o.text.mid(open + 1, close - open - 1));
            i = close + 1;
        }
    }
}

// Marks a prepared file, so openPrepared refuses a plain layout file.
const QString kPreparedMark = QStringLiteral("prepared report");

}  // namespace

// Returns an empty text on success, or the message. Each row is stored as an array: the used
// fields' values as text, then each picture field's bytes in base64, in the order of the fields
// and pictureFields lists. Texts and images set by name are stored with it, the images as PNG.
QString Report::savePrepared(const QString& path) const {
    QStringList fields, pictures;
    usedFields(layout_, fields, pictures);
    QJsonArray rows;
    for (int r = 0; r < rowsOf(rows_); ++r) {
        QJsonArray row;
        for (const auto& f : fields) row.append(asText(rows_->value(r, f)));
        for (const auto& f : pictures) row.append(QString::fromLatin1(rows_->value(r, f).toByteArray().toBase64()));
        rows.append(row);
    }
    QJsonObject texts, images;
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) texts.insert(it.key(), it.value());
    for (auto it = images_.cbegin(); it != images_.cend(); ++it) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        it.value().save(&buf, "PNG");
        images.insert(it.key(), QString::fromLatin1(png.toBase64()));
    }
    QJsonObject root;
    root.insert(QStringLiteral("kind"), kPreparedMark);
    root.insert(QStringLiteral("layout"), toJson(layout_));
    root.insert(QStringLiteral("date"), date_.toString());
    root.insert(QStringLiteral("fields"), QJsonArray::fromStringList(fields));
    root.insert(QStringLiteral("pictureFields"), QJsonArray::fromStringList(pictures));
    root.insert(QStringLiteral("rows"), rows);
    root.insert(QStringLiteral("texts"), texts);
    root.insert(QStringLiteral("images"), images);
    if (!writeJson(path, root)) return QStringLiteral("报表文件【%1】不能保存！").arg(QDir::toNativeSeparators(path));
    return {};
}

// JSON errors are not reported on their own: an unreadable file has no kind, and fails as not a
// saved report.
std::unique_ptr<Report> Report::openPrepared(const QString& path, QString* error) {
    auto failWith = [&](const QString& why) {
        if (error) *error = QStringLiteral("报表文件【%1】%2").arg(QDir::toNativeSeparators(path), why);
        return std::unique_ptr<Report>();
    };
    QFile f(path);
    if (!f.exists()) return failWith(QStringLiteral("不存在！"));
    if (!f.open(QIODevice::ReadOnly)) return failWith(QStringLiteral("不能读取！"));
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("kind")).toString() != kPreparedMark) return failWith(QStringLiteral("不是保存的报表！"));
    Layout l;
    const QString err = fromJson(root.value(QStringLiteral("layout")).toObject(), l);
    if (!err.isEmpty()) return failWith(QStringLiteral("格式错误：") + err);
    QStringList fields, pictures;
    for (const auto& v : root.value(QStringLiteral("fields")).toArray()) fields << v.toString();
    for (const auto& v : root.value(QStringLiteral("pictureFields")).toArray()) pictures << v.toString();
    QVector<QVector<QVariant>> data;
    for (const auto& rv : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray row = rv.toArray();
        QVector<QVariant> values;
        // Values are read by position, so a short row gives empty texts and empty picture bytes.
        for (int i = 0; i < fields.size(); ++i) values << row.at(i).toString();
        for (int i = 0; i < pictures.size(); ++i)
            values << QByteArray::fromBase64(row.at(fields.size() + i).toString().toLatin1());
        data << values;
    }
    // The Report keeps only a pointer to its rows, so ownership moves into it and the rows live as
    // long as the report. get() must come before the move.
    auto rows = std::make_unique<TableRows>(fields + pictures, data);
    auto rep = std::make_unique<Report>(l, rows.get());
    rep->ownRows_ = std::move(rows);
    // A date that does not parse leaves the report's own date as it was.
    if (const auto date = Day::parse(root.value(QStringLiteral("date")).toString())) rep->date_ = *date;
    const QJsonObject texts = root.value(QStringLiteral("texts")).toObject();
    for (auto it = texts.begin(); it != texts.end(); ++it) rep->setText(it.key(), it.value().toString());
    const QJsonObject images = root.value(QStringLiteral("images")).toObject();
    for (auto it = images.begin(); it != images.end(); ++it)
        rep->setImage(it.key(), QImage::fromData(QByteArray::fromBase64(it.value().toString().toLatin1())));
    return rep;
}

}  // namespace report
