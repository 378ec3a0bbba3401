/*
 * Encodes each row as one byte block of tagged cells and turns cells back into QVariants only when
 * they are read. pack() and the beginRow/add…/endRow calls write the same layout, and skip() and
 * readCell() read it, so each tag's payload must be written and consumed the same way in all four
 * places. A value with no tag of its own is appended to others_, and its cell holds that index.
 * others_ only grows until clear(), so those indexes stay valid through setRow, remove and
 * reorder. Each row has an origin number from nextOrigin_ beside it in origins_.
 */
#include "core/RowStore.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <cstring>

#include "core/Money.h"

namespace {

// Invalid, False and True carry nothing after the tag byte; skip() relies on this through its
// default case.
enum Tag : char {
    Invalid,     // QVariant()
    Null,        // a NULL of a type: varint type id
    False,
    True,
    Int,         // zigzag varint
    LongLong,    // zigzag varint
    Double,      // 8 bytes
    Latin1Text,  // varint length, one byte a character
    Utf16Text,   // varint length in characters, two bytes a character
    Bytes,       // varint length, the bytes
    Other,       // varint index into the values kept beside the rows
    Cents,       // a Money: zigzag varint of its cents
};

// Writes 7 bits a byte, lowest first, with the high bit set on every byte but the last: 300
// becomes 0xAC 0x02, and any value below 128 takes one byte.
void putVarint(QByteArray& out, quint64 v) {
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Precondition: p points at a varint written by putVarint. It stops at the first byte without the
// high bit and leaves p just past it.
quint64 getVarint(const char*& p) {
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80)) return v;
        shift += 7;
    }
}

// Maps small magnitudes of either sign to small unsigned values so the varint stays short: 0→0,
// -1→1, 1→2, -2→3; unzigzag undoes it.
quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

// True when every UTF-16 unit fits in one byte, and for an empty string.
bool isLatin1(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xff) return false;
    return true;
}

// Steps over one cell.
void skip(const char*& p) {
    // Each case must advance p by exactly as much as readCell() reads for that tag.
    switch (*p++) {
    case Null:
    case Int:
    case LongLong:
    case Cents:
    case Other: getVarint(p); break;
    case Double: p += 8; break;
    case Latin1Text:
    case Bytes: p += getVarint(p); break;
    case Utf16Text: p += 2 * getVarint(p); break;
    default: break;
    }
}

}  // namespace

void RowStore::clear() {
    rows_.clear();
    origins_.clear();
    others_.clear();
    nextOrigin_ = 0;
}

QByteArray RowStore::pack(const Row& r) {
    // One buffer per thread; the result is copied out before returning, so the next call can clear
    // and refill it.
    static thread_local QByteArray out;
    out.clear();
    for (const QVariant& v : r) {
        if (!v.isValid()) {
            out.append(char(Invalid));
            continue;
        }
        // A valid but null QVariant keeps its type id, so it reads back as a null of the same type
        // rather than as Invalid.
        if (v.isNull()) {
            out.append(char(Null));
            putVarint(out, quint64(v.typeId()));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool: out.append(char(v.toBool() ? True : False)); break;
        case QMetaType::Int:
            out.append(char(Int));
            putVarint(out, zigzag(v.toInt()));
            break;
        case QMetaType::LongLong:
            out.append(char(LongLong));
            putVarint(out, zigzag(v.toLongLong()));
            break;
        case QMetaType::Double: {
            out.append(char(Double));
            const double d = v.toDouble();
            // The raw double in host byte order; readCell() copies it back with memcpy.
            out.append(reinterpret_cast<const char*>(&d), sizeof d);
            break;
        }
        case QMetaType::QString: {
            const QString s = v.toString();
            if (isLatin1(s)) {
                out.append(char(Latin1Text));
                // The length counts characters, which here equals the payload's bytes.
                putVarint(out, quint64(s.size()));
                for (QChar c : s) out.append(char(c.unicode()));
            } else {
                out.append(char(Utf16Text));
                // The length counts UTF-16 units; the payload is twice that many bytes.
                putVarint(out, quint64(s.size()));
                out.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
            }
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            out.append(char(Bytes));
            putVarint(out, quint64(b.size()));
            out.append(b);
            break;
        }
        default:
            // Money is checked before the Other fallback, so it is stored inline as cents and
            // never goes into others_.
            if (v.metaType() == QMetaType::fromType<Money>()) {
                out.append(char(Cents));
                putVarint(out, zigzag(v.value<Money>().cents()));
                break;
            }
            out.append(char(Other));
            // The index is the position the value is about to take in others_.
            putVarint(out, quint64(others_.size()));
            others_.push_back(v);
        }
    }
    return QByteArray(out.constData(), out.size());  // no spare capacity kept
}

namespace {

// Reads one cell and steps over it.
QVariant readCell(const char*& p, const QVector<QVariant>& others) {
    switch (*p++) {
    // Rebuilds a null QVariant of the stored type id.
    case Null: return QVariant(QMetaType(int(getVarint(p))));
    case False: return false;
    case True: return true;
    case Int: return int(unzigzag(getVarint(p)));
    case LongLong: return qlonglong(unzigzag(getVarint(p)));
    case Double: {
        double d;
        // memcpy because the 8 bytes may sit at any alignment inside the block.
        std::memcpy(&d, p, sizeof d);
        p += sizeof d;
        return d;
    }
    case Latin1Text: {
        const auto n = qsizetype(getVarint(p));
        p += n;
        // An empty text is built from a literal and does not read from the row bytes.
        if (n == 0) return QString(QLatin1String(""));
        return QString::fromLatin1(p - n, n);
    }
    case Utf16Text: {
        const auto n = qsizetype(getVarint(p));
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n) * 2);
        p += 2 * n;
        return s;
    }
    case Bytes: {
        const auto n = qsizetype(getVarint(p));
        p += n;
        return QByteArray(p - n, n);
    }
    case Cents: return QVariant::fromValue(Money::fromCents(unzigzag(getVarint(p))));
    // The index refers to others_ of the store that packed the row, which is why take() packs rows
    // again when the source has such values.
    case Other: return others[qsizetype(getVarint(p))];
    default: return {};
    }
}

}  // namespace

QVariant RowStore::value(int row, int column) const {
    // Reaching a cell means skipping every cell before it, so the cost grows with the column. The
    // column must be below the row's cell count.
    const char* p = rows_[row].constData();
    for (int i = 0; i < column; ++i) skip(p);
    return readCell(p, others_);
}

Row RowStore::row(int r) const {
    Row out;
    const char* p = rows_[r].constData();
    const char* end = p + rows_[r].size();
    while (p < end) out << readCell(p, others_);
    return out;
}

void RowStore::append(const Row& r) {
    rows_.push_back(pack(r));
    origins_.push_back(nextOrigin_++);
}

void RowStore::take(RowStore& from) {
    if (!from.others_.isEmpty()) {
        // Values kept beside the rows are numbered by their store: packed again here.
        for (int r = 0; r < from.size(); ++r) append(from.row(r));
    } else {
        // Without others_ entries the blocks are valid as they are and are moved over; each gets a
        // new origin from this store's counter.
        for (QByteArray& r : from.rows_) {
            rows_.push_back(std::move(r));
            origins_.push_back(nextOrigin_++);
        }
    }
    // Leaves from empty, with its origin counter back at 0.
    from.clear();
}

void RowStore::beginRow() { building_.resize(0); }

void RowStore::addNull(QMetaType type) {
    building_.append(char(Null));
    putVarint(building_, quint64(type.id()));
}

void RowStore::addInteger(qint64 v) {
    building_.append(char(LongLong));
    putVarint(building_, zigzag(v));
}

void RowStore::addDouble(double v) {
    building_.append(char(Double));
    building_.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void RowStore::addCents(qint64 cents) {
    building_.append(char(Cents));
    putVarint(building_, zigzag(cents));
}

// Non-ASCII input is always stored as UTF-16, even when every character is below 0x100, whereas
// pack() would choose Latin-1; both read back as the same QString.
void RowStore::addText(QByteArrayView utf8) {
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {  // ASCII is Latin-1: its bytes are its characters
        building_.append(char(Latin1Text));
        putVarint(building_, quint64(utf8.size()));
        building_.append(utf8.data(), utf8.size());
        return;
    }
    // A UTF-8 text has at most as many UTF-16 units as bytes; invalid bytes read as U+FFFD.
    static thread_local QVarLengthArray<QChar, 512> units;
    // Sized to the byte count as the upper bound; n is how many units the decoder wrote: "é" is 2
    // UTF-8 bytes and gives n = 1.
    units.resize(utf8.size());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const qsizetype n = decoder.appendToBuffer(units.data(), utf8) - units.data();
    building_.append(char(Utf16Text));
    putVarint(building_, quint64(n));
    building_.append(reinterpret_cast<const char*>(units.constData()), n * 2);
}

void RowStore::addBytes(QByteArrayView bytes) {
    building_.append(char(Bytes));
    putVarint(building_, quint64(bytes.size()));
    building_.append(bytes.data(), bytes.size());
}

void RowStore::endRow() {
    // Copies only the used bytes; building_ stays in place for the next row.
    rows_.push_back(QByteArray(building_.constData(), building_.size()));
    origins_.push_back(nextOrigin_++);
}

void RowStore::setRow(int row, const Row& r) { rows_[row] = pack(r); }

void RowStore::setValue(int row, int column, const QVariant& v) {
    Row r = this->row(row);
    // Growing the row adds default QVariants, which pack() stores as Invalid cells.
    if (column >= r.size()) r.resize(column + 1);
    r[column] = v;
    setRow(row, r);
}

void RowStore::remove(int row) {
    // The other rows keep their origins, and nextOrigin_ is not lowered, so a later row never
    // takes an origin already handed out.
    rows_.remove(row);
    origins_.remove(row);
}

void RowStore::reorder(const QVector<int>& order) {
    QVector<QByteArray> rows;
    QVector<int> origins;
    rows.reserve(order.size());
    origins.reserve(order.size());
    // With order {2, 0, 1}, old row 2 becomes row 0 and keeps its origin. The store ends with
    // order.size() rows.
    for (int i : order) {
        rows.push_back(std::move(rows_[i]));
        origins.push_back(origins_[i]);
    }
    rows_ = std::move(rows);
    origins_ = std::move(origins);
}
