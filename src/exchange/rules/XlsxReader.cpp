// The .xlsx format: a zip container of XML parts. The parts are read straight from the
// container through libzip and parsed with the stream reader as they come, so a sheet of any
// length is never held whole; only the shared strings (the texts the cells point to) are kept,
// packed into large blocks.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QVector>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>
#include <zip.h>

#include "core/Day.h"
#include "exchange/rules/ProgressPace.h"
#include "exchange/rules/WorkbookFormats.h"

namespace workbook {

namespace {

// Columns of a sheet: A to XFD.
constexpr int kMaxColumns = 16384;

// One part of the container read as a sequential device, for the XML reader to pull from. It
// stops (as a read error) at `limit` bytes, when one piece of XML takes more than
// limits::kPieceBytes since the last mark(), and when the run reading `reader` was stopped
// (asked at each block read).
class PartDevice : public QIODevice {
public:
    PartDevice(zip_t* zip, zip_int64_t index, qint64 limit, const Reader& reader) : reader_(reader), limit_(limit) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) size_ = st.size;
        // What the container declares is refused before anything is unpacked.
        if (size_ > zip_uint64_t(limit_)) tooLarge_ = true;
        else file_ = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (file_) QIODevice::open(QIODevice::ReadOnly);
    }
    ~PartDevice() override {
        if (file_) zip_fclose(file_);
    }
    bool isSequential() const override { return true; }
    // A read failed: the compressed data is broken or its checksum does not match, or a bound
    // was passed.
    bool failed() const { return failed_ || !file_ || tooLarge_ || stretched_ || stopped_; }
    bool tooLarge() const { return tooLarge_; }
    bool stopped() const { return stopped_; }
    bool stretched() const { return stretched_; }
    void mark() { sinceMark_ = 0; }
    // How much of the part was read, from 0 to 1.
    double fractionRead() const { return size_ ? double(read_) / double(size_) : 0.0; }
    // Reads what is left, so that the checksum at the end of the part is checked.
    bool readToEnd() {
        char buf[16384];
        while (true) {
            mark();
            const qint64 n = read(buf, sizeof buf);
            if (n <= 0) return !failed();
        }
    }

protected:
    qint64 readData(char* data, qint64 max) override {
        if (failed()) return -1;
        if (reader_.cancelled()) {
            stopped_ = true;
            return -1;
        }
        const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(max));
        if (n < 0) {
            failed_ = true;
            return -1;
        }
        read_ += zip_uint64_t(n);
        sinceMark_ += n;
        // The declared size may lie: what comes out is counted.
        if (read_ > zip_uint64_t(limit_)) tooLarge_ = true;
        if (sinceMark_ > limits::kPieceBytes) stretched_ = true;
        return failed() ? -1 : n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const Reader& reader_;
    zip_file_t* file_ = nullptr;
    qint64 limit_;
    zip_uint64_t size_ = 0;
    zip_uint64_t read_ = 0;
    qint64 sinceMark_ = 0;
    bool failed_ = false;
    bool tooLarge_ = false;
    bool stretched_ = false;
    bool stopped_ = false;
};

// A part's XML read token by token within the bounds of limits: a bound passed stops the
// reading with an error, and bound() names it.
class PartXml {
public:
    PartXml(zip_t* zip, zip_int64_t index, const QString& name, qint64 limit, const Reader& reader)
        : device_(zip, index, limit, reader), name_(name), limit_(limit) {
        xml_.setDevice(&device_);
        if (device_.tooLarge()) tooLarge();
    }

    QXmlStreamReader::TokenType next() {
        device_.mark();
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (device_.stopped()) xml_.raiseError(QStringLiteral("stopped"));
        else if (device_.tooLarge()) tooLarge();
        else if (device_.stretched()) stop(QStringLiteral("其中有一段连续的内容超过%1MB（一个单元格最多只能存放%2个字符）")
                                               .arg(limits::kPieceBytes >> 20)
                                               .arg(limits::kCellCharacters));
        else if (token == QXmlStreamReader::StartElement && ++depth_ > limits::kDepth)
            stop(QStringLiteral("XML元素嵌套超过%1层").arg(limits::kDepth));
        else if (token == QXmlStreamReader::EndElement) --depth_;
        return token;
    }
    // As QXmlStreamReader::readNextStartElement: true at the next child, false at the end of
    // the element the reader stands in.
    bool nextStart() {
        while (!xml_.atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement) return true;
            if (token == QXmlStreamReader::EndElement) return false;
        }
        return false;
    }
    // Passes over the element the reader stands on, to its end.
    void skip() {
        for (int open = 1; open > 0 && !xml_.atEnd();) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement) ++open;
            else if (token == QXmlStreamReader::EndElement) --open;
        }
    }
    // The text of the element the reader stands on (of its children left out), up to `most`
    // characters; a longer one stops the reading.
    QString text(qsizetype most) {
        QString out;
        while (!xml_.atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::Characters) out += xml_.text();
            else if (token == QXmlStreamReader::StartElement) skip();
            else if (token == QXmlStreamReader::EndElement) break;
            if (out.size() > most) {
                tooLongCell();
                break;
            }
        }
        return out;
    }
    void tooLarge() { stop(QStringLiteral("其中的“%1”解压后超过%2MB").arg(name_).arg(limit_ >> 20)); }
    void tooLongCell() { stop(QStringLiteral("有单元格的内容超过%1个字符").arg(limits::kCellCharacters)); }
    void stop(const QString& bound) {
        if (bound_.isEmpty()) bound_ = bound;
        xml_.raiseError(bound);
    }

    QXmlStreamReader& xml() { return xml_; }
    QStringView name() const { return xml_.name(); }
    QXmlStreamAttributes attributes() const { return xml_.attributes(); }
    bool atEnd() const { return xml_.atEnd(); }
    bool hasError() const { return xml_.hasError(); }
    const QString& bound() const { return bound_; }
    // The run reading the part was stopped.
    bool stopped() const { return device_.stopped(); }
    double fractionRead() const { return device_.fractionRead(); }
    // Read without a fault as far as it was read; with `whole`, to its end (its checksum too).
    bool sound(bool whole) { return !xml_.hasError() && !device_.failed() && (!whole || device_.readToEnd()); }

private:
    PartDevice device_;
    QXmlStreamReader xml_;
    QString name_;
    qint64 limit_;
    int depth_ = 0;
    QString bound_;
};

// The texts cells share, packed one after another into blocks of a million characters: two
// million short texts take a few tens of megabytes instead of a string object each.
class StringTable {
public:
    void reserve(qsizetype n) { entries_.reserve(size_t(std::clamp<qsizetype>(n, 0, 1 << 24))); }
    qsizetype size() const { return qsizetype(entries_.size()); }

    void add(QStringView s) {
        const qsizetype len = std::min<qsizetype>(s.size(), kBlock - 1);
        if (len == 0) {
            entries_.push_back(0);
            return;
        }
        if (blocks_.empty() || used_ + len > kBlock) {
            blocks_.push_back(std::make_unique<char16_t[]>(size_t(kBlock)));
            used_ = 0;
        }
        std::copy_n(s.utf16(), len, blocks_.back().get() + used_);
        entries_.push_back((quint64(blocks_.size() - 1) << 40) | (quint64(used_) << 20) | quint64(len));
        used_ += len;
    }

    QString at(qsizetype i) const {
        const quint64 e = entries_[size_t(i)];
        if ((e & 0xFFFFF) == 0) return {};
        const char16_t* block = blocks_[size_t(e >> 40)].get();
        return QString(reinterpret_cast<const QChar*>(block + ((e >> 20) & 0xFFFFF)), qsizetype(e & 0xFFFFF));
    }

private:
    // Characters per block; a text is kept up to one less (a cell holds at most 32,767).
    static constexpr qsizetype kBlock = 1 << 20;
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    qsizetype used_ = 0;
    // Block (24 bits), offset in the block (20 bits) and length (20 bits) of each text.
    std::vector<quint64> entries_;
};

// Characters the XML cannot carry are written "_xHHHH_" ("_x000D_" for a carriage return).
void decodeEscapes(QString& s) {
    if (!s.contains(QStringLiteral("_x"))) return;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') && s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = QStringView(s).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    s = out;
}

// The text of a string item (<si> or <is>): its <t>, or the <t> of each rich-text run; the
// phonetic guide (<rPh>) is not shown in the cell and is left out. The reader stands on the
// item's start and ends on its end. A text longer than a cell holds stops the reading.
QString itemText(PartXml& xml) {
    // Escaped, a character takes up to 7.
    constexpr qsizetype raw = 7 * limits::kCellCharacters;
    QString text;
    while (xml.nextStart() && text.size() <= raw) {
        if (xml.name() == u"t") text += xml.text(raw);
        else if (xml.name() == u"r") {
            while (xml.nextStart()) {
                if (xml.name() == u"t") text += xml.text(raw);
                else xml.skip();
            }
        } else xml.skip();
    }
    decodeEscapes(text);
    if (text.size() > limits::kCellCharacters) xml.tooLongCell();
    return text;
}

// A cell reference's column ("C7" → 2), or -1 without letters.
int columnOf(QStringView ref) {
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > kMaxColumns) return kMaxColumns;
    }
    return i == 0 ? -1 : col - 1;
}

// Whether a number format shows a date or a time: it has date or time letters outside its
// quoted texts, escaped characters and bracketed colours, conditions and locales.
bool isDateFormat(const QString& code) {
    bool inQuote = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (inQuote) {
            if (c == QLatin1Char('"')) inQuote = false;
            continue;
        }
        if (c == QLatin1Char('"')) inQuote = true;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) ++i;
        else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0) return false;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // Elapsed time: [h], [mm], [ss].
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() && QStringLiteral("hms").contains(inside[0]))
                return true;
            i = end;
        } else if (QStringLiteral("yYmMdDhHsS").contains(c)) {
            return true;
        }
    }
    return false;
}

// The built-in number formats that show dates or times (with those of the Chinese, Japanese
// and Korean editions).
bool isBuiltInDate(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

struct Relationship {
    QString type;
    QString target;
};

class XlsxReader : public Reader {
public:
    XlsxReader(const QString& path, const Progress& progress) : path_(path), progress_(progress) {}
    ~XlsxReader() override {
        sheet_.reset();  // closes its part before the container
        if (zip_) zip_discard(zip_);
    }

    bool open(QString* error) {
        int code = 0;
        zip_ = zip_open(QFile::encodeName(path_).constData(), ZIP_RDONLY, &code);
        if (!zip_) {
            *error = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? damagedText(path_)
                                                                    : QStringLiteral("不能打开文件【%1】！").arg(QDir::toNativeSeparators(path_));
            return false;
        }
        // Stopped, damaged, or beyond a bound.
        auto refused = [&] {
            *error = stopped_ || cancelled() ? stoppedText(path_) : bound_.isEmpty() ? damagedText(path_) : beyondText(path_, bound_);
            return false;
        };
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        for (const Relationship& r : relationships(QStringLiteral("_rels/.rels")))
            if (r.type.endsWith(QStringLiteral("/officeDocument"))) workbookPart = resolve(QString(), r.target);
        if (stopped_) return refused();
        if (locate(workbookPart) < 0) {
            // A zip that holds no workbook: another kind of document.
            *error = notWorkbookText(path_);
            return false;
        }
        QString sheetId;
        if (!readWorkbook(workbookPart, &sheetId) || !bound_.isEmpty()) return refused();
        const QString dir = workbookPart.left(workbookPart.lastIndexOf(QLatin1Char('/')) + 1);
        const QString relsPart = dir + QStringLiteral("_rels/") + workbookPart.mid(dir.size()) + QStringLiteral(".rels");
        QString sheetPart, stringsPart, stylesPart;
        const QHash<QString, Relationship> rels = relationships(relsPart);
        if (stopped_) return refused();
        for (auto it = rels.begin(); it != rels.end(); ++it) {
            if (it.key() == sheetId) sheetPart = resolve(dir, it->target);
            else if (it->type.endsWith(QStringLiteral("/sharedStrings"))) stringsPart = resolve(dir, it->target);
            else if (it->type.endsWith(QStringLiteral("/styles"))) stylesPart = resolve(dir, it->target);
        }
        const zip_int64_t sheetIndex = sheetPart.isEmpty() ? -1 : locate(sheetPart);
        if (sheetIndex < 0 || !bound_.isEmpty() || !readStyles(stylesPart) || !readStrings(stringsPart)) return refused();
        sheet_ = std::make_unique<PartXml>(zip_, sheetIndex, sheetPart, limits::kPartBytes, *this);
        if (!sheet_->sound(false)) bound_ = sheet_->bound();
        // A stop that came after the last part was read stops the opening all the same.
        return (sheet_->sound(false) && !cancelled()) || refused();
    }

    bool next(SheetRow& row) override {
        if (done_) return false;
        // Asked at each row as well: rows already parsed from the last block read stop too.
        if (cancelled()) {
            done_ = true;
            error_ = stoppedText(path_);
            return false;
        }
        while (!sheet_->atEnd()) {
            const QXmlStreamReader::TokenType token = sheet_->next();
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = sheet_->name();
                if (name == u"row") {
                    bool ok = false;
                    const int r = sheet_->attributes().value(QStringLiteral("r")).toInt(&ok);
                    rowNumber_ = ok && r > rowNumber_ ? r : rowNumber_ + 1;
                    column_ = -1;
                    cells_.clear();
                    filled_ = false;
                } else if (name == u"c") {
                    if (!readCell()) break;
                } else if (name == u"dimension") {
                    const QString ref = sheet_->attributes().value(QStringLiteral("ref")).toString();
                    const QString last = ref.section(QLatin1Char(':'), -1);
                    qsizetype digits = 0;
                    while (digits < last.size() && !last[digits].isDigit()) ++digits;
                    declaredLast_ = last.mid(digits).toInt();
                }
            } else if (token == QXmlStreamReader::EndElement && sheet_->name() == u"row") {
                if (!filled_) continue;
                widest_ = std::max(widest_, qint64(cells_.size()));
                if (qint64(rowNumber_) * widest_ > limits::kCells) {
                    sheet_->stop(QStringLiteral("工作表的行数×列数超过%1万个单元格").arg(limits::kCells / 10000));
                    break;
                }
                row.number = rowNumber_;
                row.cells = cells_;
                returned_ = rowNumber_;
                return true;
            }
        }
        done_ = true;
        // A part that ends too early, breaks the XML or fails its checksum is damaged.
        if (sheet_->stopped()) error_ = stoppedText(path_);
        else if (!sheet_->bound().isEmpty()) error_ = beyondText(path_, sheet_->bound());
        else if (!sheet_->sound(true)) error_ = damagedText(path_);
        return false;
    }

    QString error() const override { return error_; }

    int lastRow() const override {
        if (declaredLast_ >= returned_) return declaredLast_;
        const double f = sheet_ ? sheet_->fractionRead() : 0.0;
        if (done_ || f <= 0.0) return returned_;
        return std::max(returned_, int(std::min(double(returned_) / f, 1e9)));
    }

private:
    zip_int64_t locate(const QString& part) const {
        return zip_name_locate(zip_, part.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    // A relationship's target relative to the folder of the part that names it.
    static QString resolve(const QString& dir, const QString& target) {
        if (target.startsWith(QLatin1Char('/'))) return QDir::cleanPath(target.mid(1));
        return QDir::cleanPath(dir + target);
    }

    // Hands each token of a part's XML to `step` (which returns false to stop early). True
    // when the part is missing, or was read without a fault as far as it was read; a bound
    // passed is kept in bound_.
    template <class Step>
    bool walkPart(const QString& part, qint64 limit, Step step) {
        const zip_int64_t index = part.isEmpty() ? -1 : locate(part);
        if (index < 0) return true;
        PartXml xml(zip_, index, part, limit, *this);
        bool whole = true;
        while (!xml.atEnd() && whole) whole = step(xml, xml.next());
        stopped_ = stopped_ || xml.stopped();
        if (bound_.isEmpty()) bound_ = xml.bound();
        return xml.sound(whole);
    }

    QHash<QString, Relationship> relationships(const QString& part) {
        QHash<QString, Relationship> out;
        walkPart(part, limits::kSmallPartBytes, [&](PartXml& xml, QXmlStreamReader::TokenType token) {
            if (token == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const QXmlStreamAttributes a = xml.attributes();
                out.insert(a.value(QStringLiteral("Id")).toString(),
                           {a.value(QStringLiteral("Type")).toString(), a.value(QStringLiteral("Target")).toString()});
            }
            return true;
        });
        return out;
    }

    // The relationship of the first sheet and the workbook's date system.
    bool readWorkbook(const QString& part, QString* sheetId) {
        const bool read = walkPart(part, limits::kSmallPartBytes, [&](PartXml& xml, QXmlStreamReader::TokenType token) {
            if (token != QXmlStreamReader::StartElement) return true;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QStringLiteral("date1904"));
                from1904_ = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                // r:id, whatever prefix the relationships' namespace has.
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) *sheetId = a.value().toString();
            }
            return sheetId->isEmpty();
        });
        return read && !sheetId->isEmpty();
    }

    // Which cell styles show their numbers as dates.
    bool readStyles(const QString& part) {
        QHash<int, bool> custom;
        bool inCellFormats = false;
        return walkPart(part, limits::kSmallPartBytes, [&](PartXml& xml, QXmlStreamReader::TokenType token) {
            if (token == QXmlStreamReader::StartElement) {
                const QXmlStreamAttributes a = xml.attributes();
                if (xml.name() == u"numFmt") {
                    custom.insert(a.value(QStringLiteral("numFmtId")).toInt(), isDateFormat(a.value(QStringLiteral("formatCode")).toString()));
                } else if (xml.name() == u"cellXfs") {
                    inCellFormats = true;
                } else if (inCellFormats && xml.name() == u"xf") {
                    const int id = a.value(QStringLiteral("numFmtId")).toInt();
                    dateStyles_.push_back(custom.contains(id) ? custom.value(id) : isBuiltInDate(id));
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                inCellFormats = false;
            }
            return true;
        });
    }

    bool readStrings(const QString& part) {
        ProgressPace report(progress_);
        qint64 characters = 0;
        return walkPart(part, limits::kPartBytes, [&](PartXml& xml, QXmlStreamReader::TokenType token) {
            if (token != QXmlStreamReader::StartElement) return true;
            if (xml.name() == u"si") {
                const QString text = itemText(xml);
                if (xml.hasError()) return false;
                if (strings_.size() >= limits::kSharedTexts) xml.stop(QStringLiteral("共享文本超过%1万条").arg(limits::kSharedTexts / 10000));
                else if ((characters += text.size()) > limits::kSharedCharacters)
                    xml.stop(QStringLiteral("共享文本合计超过%1万个字符").arg(limits::kSharedCharacters / 10000));
                if (xml.hasError()) return false;
                strings_.add(text);
                report.step(int(xml.fractionRead() * 100), 100);
            } else if (xml.name() == u"sst") {
                strings_.reserve(std::min(xml.attributes().value(QStringLiteral("uniqueCount")).toLongLong(), limits::kSharedTexts));
            }
            return true;
        });
    }

    // Reads one <c> into the row; false when the sheet is damaged.
    bool readCell() {
        const QXmlStreamAttributes a = sheet_->attributes();
        const int col = columnOf(a.value(QStringLiteral("r")));
        column_ = col >= 0 ? col : column_ + 1;
        const QString typeName = a.value(QStringLiteral("t")).toString();
        const int style = a.value(QStringLiteral("s")).toInt();
        QString value, inlineText;
        while (sheet_->nextStart()) {
            if (sheet_->name() == u"v") value = sheet_->text(7 * limits::kCellCharacters);
            else if (sheet_->name() == u"is") inlineText = itemText(*sheet_);
            else sheet_->skip();
        }
        if (sheet_->hasError()) return false;
        QString text;
        if (typeName == u"s") {
            bool ok = false;
            const qsizetype i = value.toLongLong(&ok);
            if (!ok || i < 0 || i >= strings_.size()) {
                if (!value.isEmpty()) sheet_->xml().raiseError(QStringLiteral("shared string"));
                return value.isEmpty();
            }
            text = strings_.at(i);
        } else if (typeName == u"inlineStr") {
            text = inlineText;
        } else if (typeName == u"str" || typeName == u"e") {
            text = value;
            decodeEscapes(text);
        } else if (typeName == u"b") {
            text = value.isEmpty() ? QString() : value.trimmed() == u"0" ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        } else if (typeName == u"d") {
            const QDateTime at = QDateTime::fromString(value, Qt::ISODate);
            text = !at.isValid() ? value
                   : at.time() == QTime(0, 0) ? Day(at.date()).toString()
                                             : at.toString(Day::textFormat() + QStringLiteral(" HH:mm:ss"));
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            const bool date = style >= 0 && style < dateStyles_.size() && dateStyles_[style];
            text = !ok ? value : date ? dateText(d, from1904_) : numberText(d);
        }
        if (text.size() > limits::kCellCharacters) {
            sheet_->tooLongCell();
            return false;
        }
        if (column_ >= kMaxColumns || text.isEmpty()) return true;
        while (cells_.size() <= column_) cells_.append(QString());
        cells_[column_] = text;
        filled_ = true;
        return true;
    }

    QString path_;
    zip_t* zip_ = nullptr;
    Progress progress_;
    std::unique_ptr<PartXml> sheet_;
    QString bound_;  // the bound a part passed while opening
    bool stopped_ = false;  // the opening was stopped while it read a part
    StringTable strings_;
    QVector<bool> dateStyles_;
    bool from1904_ = false;

    int rowNumber_ = 0;
    int column_ = -1;
    QStringList cells_;
    bool filled_ = false;
    int returned_ = 0;
    int declaredLast_ = 0;
    qint64 widest_ = 0;
    bool done_ = false;
    QString error_;
};

}  // namespace

std::unique_ptr<Reader> openXlsx(const QString& path, QString* error, const Progress& progress, const Cancelled& cancelled) {
    auto reader = std::make_unique<XlsxReader>(path, progress);
    reader->setCancelled(cancelled);
    if (!reader->open(error)) return nullptr;
    return reader;
}

}  // namespace workbook
