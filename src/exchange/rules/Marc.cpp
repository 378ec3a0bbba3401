/*
 * Turns ISO 2709 bytes into an editable list of TField objects through marc::Record, and turns
 * that list back into bytes. setMarc and setMarcBytes store both the text and its GBK bytes,
 * parseRecord fills the leader numbers, directory, category and fields, and showInGrid redraws any
 * attached grid. Rebuild sorts the fields, buildRecord lays out leader, directory and data area,
 * and the result goes back through setMarcBytes, so a built record is parsed again just like a
 * read one.
 */
#include "exchange/rules/Marc.h"

#include <algorithm>
#include <stdexcept>

#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/MarcReader.h"

namespace {

constexpr QChar kMark(marc::kSubfieldMark);

// Without the spaces and control characters at both ends.
QString trimmedControls(QStringView s) {
    // Every code point at or below 0x20 counts as blank, so field and subfield marks at the ends
    // go too; a text of blanks only gives an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20) ++b;
    while (e > b && s[e - 1].unicode() <= 0x20) --e;
    return s.sliced(b, e - b).toString();
}

// Reads `count` ASCII digits from `from`, e.g. "00423" gives 423; input too short or any non-digit
// gives 0. The unsigned subtraction wraps bytes below '0' to large values, so the one test d > 9
// rejects both sides.
int leaderNumber(QByteArrayView bytes, int from, int count) {
    if (bytes.size() < from + count) return 0;
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const unsigned d = unsigned(uchar(bytes[i])) - '0';
        if (d > 9) return 0;
        v = v * 10 + int(d);
    }
    return v;
}

// Pads with zeros on the left, e.g. digits(423, 5) is "00423"; a longer number is not cut, which
// the length checks in buildRecord keep from arising.
QByteArray digits(int value, int width) { return QByteArray::number(value).rightJustified(width, '0'); }

}  // namespace

// --- TField --------------------------------------------------------------------------------

TSubField& TField::AddSubField() { return SubFields.emplace_back(); }

bool TField::DeleteSubField(const QString& code) {
    const auto n = SubFields.size();
    std::erase_if(SubFields, [&code](const TSubField& s) { return s.Code == code; });
    // Comparing the sizes reports true once even when several subfields with that code were
    // removed.
    return SubFields.size() != n;
}

const TSubField* TField::GetSubField(int index) const {
    if (index < 0 || index >= SubFieldCount()) return nullptr;
    return &SubFields[size_t(index)];
}

TSubData TField::GetSubFieldValues(const QString& code) const {
    TSubData values;
    for (const TSubField& s : SubFields)
        if (s.Code == code) values << s.Value;
    return values;
}

QString TField::joined() const {
    QString c;
    // E.g. codes a and b with values X and Y give 0x1F a X 0x1F b Y; a subfield with an empty
    // value still writes its mark and code.
    for (const TSubField& s : SubFields) c += kMark + s.Code + s.Value;
    return c;
}

void TField::BuildContent() { Content = joined(); }

void TField::SortedBuildContent() {
    // A subfield goes by the first byte of its code.
    auto rank = [](const QString& code) -> int {
        const QByteArray b = gbk::encode(code);
        const char c = b.isEmpty() ? '\0' : b[0];
        if (c == 'a') return 0;
        if (c == 'A') return 1;
        if (c == '9') return 2;
        if (c >= 'b' && c <= 'z') return 3 + (c - 'b');
        if (c >= '0' && c <= '8') return 28 + (c - '0');
        return -1;
    };
    // Codes ranked -1 are left out of Content, and the stable sort keeps equal codes in stored
    // order, e.g. codes d, a, 1, a give a, a, d, 1. SubFields is not touched, so the two differ
    // until SplitSubFields.
    std::vector<std::pair<int, const TSubField*>> kept;
    for (const TSubField& s : SubFields)
        if (const int r = rank(s.Code); r >= 0) kept.emplace_back(r, &s);
    std::stable_sort(kept.begin(), kept.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    QString c;
    for (const auto& k : kept) c += kMark + k.second->Code + k.second->Value;
    Content = c;
}

void TField::SplitSubFields() {
    SubFields.clear();
    const QStringView c = Content;
    qsizetype from = 0;
    // The loop runs up to from == size so the last piece, which no mark ends, is taken; empty
    // pieces from a leading mark or two marks in a row are skipped, e.g. 0x1F a X 0x1F b gives {a,
    // X} and {b, empty}.
    while (from <= c.size()) {
        qsizetype to = c.indexOf(kMark, from);
        if (to < 0) to = c.size();
        if (to > from) {
            const QStringView piece = c.sliced(from, to - from);
            // A code is one Unicode character, so a surrogate pair takes two QChars.
            const qsizetype codeLength = piece.size() > 1 && piece[0].isHighSurrogate() && piece[1].isLowSurrogate() ? 2 : 1;
            SubFields.push_back({piece.first(codeLength).toString(), piece.sliced(codeLength).toString()});
        }
        from = to + 1;
    }
}

// --- TMarcFields ---------------------------------------------------------------------------

void TMarcFields::check(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range(QStringLiteral("列表索引越界 (%1)").arg(index).toStdString());
}

// Fields live behind unique_ptr, so a TField& from Add or Items stays valid while more fields are
// added; Delete and Clear destroy them.
TField& TMarcFields::Add() { return *m_items.emplace_back(std::make_unique<TField>()); }

void TMarcFields::Delete(int index) {
    check(index);
    m_items.erase(m_items.begin() + index);
}

TField& TMarcFields::Items(int index) {
    check(index);
    return *m_items[size_t(index)];
}

const TField& TMarcFields::Items(int index) const {
    check(index);
    return *m_items[size_t(index)];
}

void TMarcFields::Exchange(int a, int b) {
    check(a);
    check(b);
    std::swap(m_items[size_t(a)], m_items[size_t(b)]);
}

// --- TMarc ---------------------------------------------------------------------------------

TMarc::TMarc() : m_dictionary(&CNMarcDictionary()), m_now([] { return QDateTime::currentDateTime(); }) {}

TMarc::~TMarc() {
    if (m_grid) m_grid->recordGone(this);
}

// The grid is redrawn whether or not the parse succeeded, as long as the text is not empty.
void TMarc::setMarc(const QString& text) {
    m_marc = text;
    m_bytes = gbk::encode(text);
    parseRecord();
    showInGrid();
}

void TMarc::setMarcBytes(const QByteArray& bytes) {
    m_bytes = bytes;
    m_marc = gbk::decode(bytes);
    parseRecord();
    showInGrid();
}

QString TMarc::DataArea() const {
    if (m_parsed.isEmpty()) return {};
    return gbk::decode(QByteArrayView(m_parsed).sliced(m_baseAddress));
}

bool TMarc::IsControlField(const QString& tag) const {
    auto in = [&tag](const auto& table) {
        return std::any_of(std::begin(table), std::end(table), [&tag](const char* t) { return tag == QLatin1String(t); });
    };
    switch (m_marcType) {
    case mcCNMarc: return in(CNMarcControlTags);
    case mcUSMarc: return in(USMarcControlTags);
    // Under mcUnKnown no tag is a control field, so every field is parsed as a data field with
    // indicators.
    case mcUnKnown: return false;
    }
    return false;
}

void TMarc::parseRecord() {
    m_error.clear();
    if (m_bytes.isEmpty()) return;  // an empty text changes nothing
    m_fields.Clear();
    m_entryCount = 0;
    m_directory.clear();
    m_parsed.clear();
    // The leader and its two numbers come from the raw bytes before the parse, so a refused record
    // still shows them; the record length is bytes 0-4, the base address bytes 12-16.
    m_ldr = gbk::decode(QByteArrayView(m_bytes).first(qMin<qsizetype>(marc::kLeaderLength, m_bytes.size())));
    m_recordLength = leaderNumber(m_bytes, 0, 5);
    m_baseAddress = leaderNumber(m_bytes, 12, 5);
    marc::Record record;
    if (!record.parse(m_bytes)) {
        // MarcCode, MarcType and MarcID keep their values.
        m_error = record.errorText();
        return;
    }
    m_parsed = m_bytes;
    m_directory = QString::fromLatin1(record.directory());
    m_entryCount = record.fieldCount();
    // Compares the leader's length with the text's character count, e.g. a record of ASCII only
    // has both equal and gets TcUnicode.
    m_marcCode = m_recordLength == m_marc.size() ? TcUnicode : TcAnsi;
    // The first of 245 and 200 in the directory tells the category.
    m_marcType = mcUnKnown;
    // The category is set before parseFields so that IsControlField judges the fields by it; with
    // neither tag it stays mcUnKnown and the dictionary is unchanged.
    for (int i = 0; i < record.fieldCount(); ++i) {
        if (record.tag(i) == "245") { m_marcType = mcUSMarc; break; }
        if (record.tag(i) == "200") { m_marcType = mcCNMarc; break; }
    }
    parseFields(record);
    m_marcID = GetFieldContents(QStringLiteral("001")).value(0);
}

void TMarc::parseFields(const marc::Record& record) {
    for (int i = 0; i < record.fieldCount(); ++i) {
        TField& f = m_fields.Add();
        f.Tag = gbk::decode(record.tag(i));
        const QByteArrayView bytes = record.field(i);
        // The field's offset in the data area, which buildRecord uses to put unedited fields' data
        // back in their read order.
        f.m_readStart = int(bytes.data() - record.dataArea().data());
        if (IsControlField(f.Tag)) {
            f.Content = gbk::decode(bytes);
            f.Ind1 = f.Ind2 = ' ';
            continue;
        }
        const QByteArrayView head = marc::Record::head(bytes);
        const bool marked = head.size() < bytes.size();
        // Indicators come only from a head of exactly two bytes, else both are blanks; with
        // nothing after the head, Content is the whole field.
        f.Ind1 = head.size() == 2 ? head[0] : ' ';
        f.Ind2 = head.size() == 2 ? head[1] : ' ';
        f.Content = gbk::decode(marked ? bytes.sliced(head.size()) : bytes);
        f.SplitSubFields();
        const bool emptySubfield = bytes.endsWith(marc::kSubfieldMark) || QByteArrayView(bytes).contains("\x1f\x1f");
        // These shapes would not come back from Ind1, Ind2 and the split subfields, since
        // SplitSubFields drops empty pieces; the source bytes plus a snapshot of what was read let
        // buildRecord tell whether the field was edited.
        if (head.size() != 2 || !marked || emptySubfield) {
            f.m_source = bytes.toByteArray();
            f.m_readInd1 = f.Ind1;
            f.m_readInd2 = f.Ind2;
            f.m_readContent = f.joined();
        }
    }
}

void TMarc::setMarcType(TMarcCategory type) {
    m_marcType = type;
    if (type == mcCNMarc) m_dictionary = &CNMarcDictionary();
    if (type == mcUSMarc) m_dictionary = &USMarcDictionary();
    // Unsaved edits are lost: the list is rebuilt from the last well-formed bytes, or left empty
    // when there are none, while MarcID, LDR and the directory keep their values.
    m_fields.Clear();
    marc::Record record;
    if (!m_parsed.isEmpty() && record.parse(m_parsed)) parseFields(record);
    showInGrid();
}

void TMarc::NewRecord(TMarcCategory category) {
    // LDR and MarcID are not cleared, so addDefaultFields reuses them.
    m_fields.Clear();
    m_marcType = category;
    addDefaultFields();
}

void TMarc::addDefaultFields() {
    if (m_marcType == mcUnKnown) return;
    const QDateTime now = m_now();
    if (m_ldr.isEmpty())
        m_ldr = m_marcType == mcCNMarc ? QStringLiteral("00423nam0 2200229   450 ") : QStringLiteral("00357cam  2200205 a 4500");
    // An existing MarcID is reused; otherwise the time, e.g. 14:05:09 gives "140509".
    AddFieldWithContent(QStringLiteral("001"), m_marcID.isEmpty() ? now.toString(QStringLiteral("hhmmss")) : m_marcID, ' ', ' ');
    if (m_marcType == mcUSMarc)
        AddFieldWithContent(QStringLiteral("005"), now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".0"), ' ', ' ');
}

TField& TMarc::AddField(const QString& tag, char ind1, char ind2) {
    TField& f = m_fields.Add();
    f.Tag = tag;
    f.Ind1 = ind1;
    f.Ind2 = ind2;
    return f;
}

TSubField& TMarc::AddSubField(const QString& code, const QString& value) {
    // Only SubFields grows; Content stays stale until BuildContent, which GetFieldContents and
    // buildRecord call.
    TSubField& s = m_fields.Items(m_fields.Count() - 1).AddSubField();
    s.Code = code;
    s.Value = value;
    return s;
}

TField& TMarc::AddFieldWithContent(const QString& tag, const QString& content, char ind1, char ind2) {
    TField& f = m_fields.Add();
    f.Tag = tag;
    f.Content = content;
    // Control fields are split too but keep TField's zero indicators; buildRecord writes only
    // their Content.
    f.SplitSubFields();
    if (!IsControlField(tag)) {
        f.Ind1 = ind1;
        f.Ind2 = ind2;
    }
    return f;
}

void TMarc::DeleteSubFields(const QString& tag, const QString& code) {
    // Walking backwards keeps the indices not yet visited valid after Delete; a matching field
    // that had no subfields, such as a parsed control field, is removed as well.
    for (int i = m_fields.Count() - 1; i >= 0; --i) {
        TField& f = m_fields.Items(i);
        if (f.Tag != tag) continue;
        f.DeleteSubField(code);
        if (f.SubFieldCount() == 0) m_fields.Delete(i);
    }
}

TStrArr TMarc::GetSubFieldValues(const QString& tag, const QString& code) const {
    TStrArr found;
    // The tag is compared as given; only a tag of blanks alone is refused early.
    if (!trimmedControls(tag).isEmpty()) {
        for (const auto& f : m_fields.m_items) {
            if (f->Tag != tag) continue;
            for (const TSubField& s : f->SubFields)
                if (s.Code == code) found << trimmedControls(s.Value);
        }
    }
    return found.isEmpty() ? TStrArr{QString()} : found;
}

TStrArr TMarc::GetFieldContents(const QString& tag) {
    TStrArr found;
    for (const auto& f : m_fields.m_items) {
        if (f->Tag != tag) continue;
        // Data fields get Content rebuilt from their subfields first, so subfields added since the
        // parse show; control fields give their stored Content.
        if (!IsControlField(f->Tag)) f->BuildContent();
        found << f->Content;
    }
    return found.isEmpty() ? TStrArr{QString()} : found;
}

void TMarc::sortFields(bool sortByTag, bool reorderSubFields) {
    if (sortByTag)
        std::stable_sort(m_fields.m_items.begin(), m_fields.m_items.end(),
                         [](const auto& a, const auto& b) { return a->Tag < b->Tag; });
    if (!reorderSubFields) return;
    for (const auto& f : m_fields.m_items) {
        if (IsControlField(f->Tag)) continue;
        f->SortedBuildContent();
        // Splitting again makes SubFields match the sorted Content, which drops the codes outside
        // a, A, 9, b-z and 0-8.
        f->SplitSubFields();
    }
}

bool TMarc::buildRecord(QByteArray& out, QString& error) {
    struct Built {
        QByteArray tag, body;
        int readStart;
    };
    std::vector<Built> built;
    qsizetype dataLength = 0;
    for (const auto& item : m_fields.m_items) {
        TField& f = *item;
        if (SkipLocalFields) {
            bool number = false;
            const int t = f.Tag.toInt(&number);
            // Non-numeric tags and those from 900 up are left out of the record.
            if (!number || t >= 900) continue;
        }
        Built b{gbk::encode(f.Tag), {}, f.m_readStart};
        if (b.tag.size() != 3) {
            error = QStringLiteral("字段标识“%1”不是3个字符").arg(f.Tag);
            return false;
        }
        if (IsControlField(f.Tag)) {
            gbk::appendEncoded(b.body, f.Content);
        } else {
            f.BuildContent();
            // An unedited field with kept source bytes is written as read, keeping its odd head or
            // empty subfields; any change to indicators or subfields writes it afresh.
            if (!f.m_source.isNull() && f.Ind1 == f.m_readInd1 && f.Ind2 == f.m_readInd2 && f.Content == f.m_readContent) {
                b.body = f.m_source;
            } else {
                b.body.append(f.Ind1).append(f.Ind2);
                gbk::appendEncoded(b.body, f.Content);
            }
        }
        b.body.append(marc::kFieldEnd);
        // The body, field end included, must fit the directory's four-digit length.
        if (b.body.size() > 9999) {
            error = QStringLiteral("字段%1长%2字节，超过了目录能记录的9999字节").arg(f.Tag).arg(b.body.size());
            return false;
        }
        dataLength += b.body.size();
        built.push_back(std::move(b));
    }
    const QByteArray leader = gbk::encode(m_ldr);
    if (leader.size() != marc::kLeaderLength) {
        error = QStringLiteral("头标“%1”不是24个字符").arg(m_ldr);
        return false;
    }
    const qsizetype directoryLength = qsizetype(built.size()) * marc::kEntryLength;
    // Leader, directory, the directory's end mark, the data and the record's end mark.
    const qsizetype total = marc::kLeaderLength + directoryLength + 1 + dataLength + 1;
    if (total > 99999) {
        error = QStringLiteral("记录长%1字节，超过了ISO 2709允许的99999字节").arg(total);
        return false;
    }
    // The data goes in field order; fields read from a record whose data lay in another order
    // go back where they were when they still fill the data area exactly as before.
    std::vector<size_t> order(built.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&built](size_t a, size_t b) { return built[a].readStart < built[b].readStart; });
    // asRead holds only when, in read order, each field starts where the ones before it end; a new
    // field (start -1), a resized one or one left out by SkipLocalFields breaks it. E.g. A read at
    // 10 with 5 bytes and B at 0 with 10 bytes give data B then A, while the directory lists A
    // first with start 10.
    bool asRead = !built.empty();
    for (qsizetype at = 0; size_t i : order) {
        asRead = asRead && built[i].readStart == at;
        at += built[i].body.size();
    }
    if (!asRead)
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // start is indexed by field, so directory entries stay in field order whatever order the data
    // takes.
    std::vector<int> start(built.size());
    QByteArray data;
    data.reserve(dataLength);
    for (size_t i : order) {
        start[i] = int(data.size());
        data += built[i].body;
    }
    out.reserve(total);
    // The first five leader bytes become the total length and bytes 12-16 the base address, just
    // past the directory's end mark; the rest of LDR is kept.
    out = digits(int(total), 5) + leader.mid(5);
    out.replace(12, 5, digits(int(marc::kLeaderLength + directoryLength + 1), 5));
    for (size_t i = 0; i < built.size(); ++i)
        out += built[i].tag + digits(int(built[i].body.size()), 4) + digits(start[i], 5);
    out += marc::kFieldEnd;
    out += data;
    out += marc::kRecordEnd;
    return true;
}

void TMarc::Rebuild(bool sortByTag, bool reorderSubFields) {
    sortFields(sortByTag, reorderSubFields);
    QByteArray record;
    QString error;
    if (!buildRecord(record, error)) {
        setMarcBytes({});  // Marc empty; the fields stay
        m_error = error;
        return;
    }
    // The new bytes are parsed again, which destroys the current fields and makes new ones, so
    // TField references taken earlier no longer hold.
    setMarcBytes(record);
}

// --- the grid ------------------------------------------------------------------------------

void TMarc::setAdvGrid(TMarcGridView* grid) {
    if (!grid) return;
    // Only a different previous grid is told the record left; attaching the same grid again
    // re-initialises it.
    if (m_grid && m_grid != grid) m_grid->recordGone(this);
    m_grid = grid;
    grid->attached(this);
    grid->InitGrid();
    showInGrid();
}

void TMarc::forgetGrid(TMarcGridView* grid) {
    if (m_grid == grid) m_grid = nullptr;
}

void TMarc::showInGrid() {
    // Nothing is drawn without a grid or with an empty Marc, as after a failed Rebuild.
    if (m_grid && !m_marc.isEmpty()) m_grid->ShowInGrid(*this);
}

int TMarc::FindVerifier(const QString& tag) const {
    const TVerifiers& d = *m_dictionary;
    for (size_t i = 0; i < d.size(); ++i)
        if (d[i].Tag == tag) return int(i);
    return -1;
}

void TMarc::FillFieldNames(TField& field) const {
    const int i = FindVerifier(field.Tag);
    if (i < 0) {
        field.ShortName = field.FullName = QStringLiteral("非标准字段");
        return;
    }
    field.ShortName = (*m_dictionary)[size_t(i)].ShortName;
    field.FullName = (*m_dictionary)[size_t(i)].FullName;
}
