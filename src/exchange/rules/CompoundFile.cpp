/*
 * Checks the structure of an .xls compound document without reading the contents of its streams. A
 * Document reads the 512-byte header, derives the sector size and the number of whole sectors in
 * the file, and collects the allocation table from the sectors named by the header and its
 * extension chain. It then follows the directory chain and the workbook stream's chain through
 * that table, or through the mini table for a small stream. Each step uses the header, sector
 * count and table set by the steps before, so they must run in this order; the first problem found
 * ends the check with its Fault.
 */
#include "exchange/rules/CompoundFile.h"

#include <QtEndian>
#include <vector>

namespace compoundfile {

namespace {

constexpr quint32 kFree = 0xFFFFFFFF;        // an unused sector
constexpr quint32 kEndOfChain = 0xFFFFFFFE;  // the last sector of a chain
constexpr int kHeaderSectors = 109;          // allocation sectors named in the header
constexpr qint64 kMiniCutoff = 4096;         // streams below this size live in the mini stream
constexpr qint64 kMiniSector = 64;
constexpr int kEntrySize = 128;

// Little-endian reads at a byte offset; callers keep the offset plus 2 or 4 within the array.
quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

class Document {
public:
    explicit Document(QIODevice& file) : file_(file) {}

    Fault check() {
        if (!file_.seek(0)) return Fault::Header;
        header_ = file_.read(512);
        if (header_.size() < 512 || !header_.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))) return Fault::Header;
        const quint16 shift = u16(header_, 30);
        if (u16(header_, 28) != 0xFFFE || (shift != 9 && shift != 12) || u16(header_, 32) != 6 || u32(header_, 56) != kMiniCutoff)
            return Fault::Header;
        // A shift of 9 gives 512-byte sectors, 12 gives 4096-byte ones.
        sectorSize_ = qint64(1) << shift;
        // Sector i lies at (i + 1) × size; only whole sectors count.
        sectors_ = std::max<qint64>(0, file_.size() / sectorSize_ - 1);
        if (!readAllocationTable()) return Fault::AllocationTable;
        return readDirectory();
    }

private:
    QByteArray sector(quint32 i) {
        // An index outside the file, a failed seek or a short read gives an empty array, which
        // callers treat as failure.
        if (qint64(i) >= sectors_ || !file_.seek((qint64(i) + 1) * sectorSize_)) return {};
        QByteArray b = file_.read(sectorSize_);
        return b.size() == sectorSize_ ? b : QByteArray();
    }

    // The sectors of the allocation table, from the header and the chain of its extension,
    // then the table itself.
    bool readAllocationTable() {
        const quint32 count = u32(header_, 44);
        const quint32 extensionCount = u32(header_, 72);
        // Both counts are bounded by the sector count first, which keeps the loops and the
        // reservation below within the file's size.
        if (count == 0 || count > sectors_ || extensionCount > sectors_) return false;
        std::vector<quint32> tableSectors;
        auto take = [&](quint32 s) {
            // Free entries are skipped; any other index must lie in the file, and collecting more
            // than count sectors fails.
            if (s == kFree) return true;
            tableSectors.push_back(s);
            return qint64(s) < sectors_ && tableSectors.size() <= count;
        };
        for (int i = 0; i < kHeaderSectors; ++i)
            if (!take(u32(header_, 76 + 4 * i))) return false;
        const qsizetype perSector = sectorSize_ / 4;
        // Marks extension sectors already visited, so a chain that comes back to one fails.
        std::vector<bool> seen(size_t(sectors_), false);
        quint32 next = u32(header_, 68);
        for (quint32 n = 0; n < extensionCount; ++n) {
            if (qint64(next) >= sectors_ || seen[next]) return false;
            seen[next] = true;
            const QByteArray b = sector(next);
            if (b.isEmpty()) return false;
            // All but the last entry of an extension sector name table sectors, and an
            // end-of-chain entry stops that sector early; the last entry links to the next
            // extension sector.
            for (qsizetype i = 0; i + 1 < perSector; ++i) {
                const quint32 s = u32(b, 4 * i);
                if (s == kEndOfChain) break;
                if (!take(s)) return false;
            }
            next = u32(b, 4 * (perSector - 1));
        }
        // The header's count must equal the number of sectors collected.
        if (tableSectors.size() != count) return false;
        // Each table sector holds sectorSize_ / 4 entries, 128 for 512-byte sectors.
        fat_.reserve(size_t(count) * size_t(perSector));
        for (quint32 s : tableSectors) {
            const QByteArray b = sector(s);
            if (b.isEmpty()) return false;
            for (qsizetype i = 0; i < perSector; ++i) fat_.push_back(u32(b, 4 * i));
        }
        return true;
    }

    // The chain from `start` through `table`, over `limit` sectors: empty when it names a sector
    // outside, comes back to one it passed or is shorter than `least`.
    static std::vector<quint32> chain(const std::vector<quint32>& table, quint32 start, qint64 limit, qint64 least) {
        std::vector<quint32> out;
        // seen is sized by limit and read only after the range check, so every index into it and
        // into table stays in range.
        std::vector<bool> seen(size_t(limit), false);
        for (quint32 s = start; s != kEndOfChain;) {
            if (qint64(s) >= limit || size_t(s) >= table.size() || seen[s]) return {};
            seen[s] = true;
            out.push_back(s);
            s = table[s];
        }
        if (qint64(out.size()) < least) return {};
        return out;
    }

    // Rounds up: 1000 bytes in 64-byte mini sectors need 16.
    static qint64 sectorsFor(qint64 bytes, qint64 size) { return (bytes + size - 1) / size; }

    Fault readDirectory() {
        const std::vector<quint32> dirSectors = chain(fat_, u32(header_, 48), sectors_, 1);
        if (dirSectors.empty()) return Fault::Directory;
        QByteArray dir;
        for (quint32 s : dirSectors) dir += sector(s);
        // A sector that could not be read adds nothing, so a short directory fails here.
        if (dir.size() != qsizetype(dirSectors.size()) * sectorSize_) return Fault::Directory;
        qsizetype workbook = -1;
        // With 512-byte sectors each directory sector holds four 128-byte entries, and every entry
        // is checked.
        for (qsizetype at = 0; at + kEntrySize <= dir.size(); at += kEntrySize) {
            const quint16 nameBytes = u16(dir, at + 64);
            const quint8 type = quint8(dir[at + 66]);
            // A name holds at most 31 characters and its end mark.
            if (nameBytes > 64 || nameBytes % 2 != 0 || type > 5) return Fault::Directory;
            if (at == 0 && type != 5) return Fault::Directory;  // the root comes first
            // Entries of type 0 and unnamed ones are skipped; after the first match, later entries
            // are still checked but no longer named.
            if (type == 0 || nameBytes < 2 || workbook >= 0) continue;
            // The length leaves out the end mark: 18 name bytes give 8 characters.
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at), nameBytes / 2 - 1);
            if (name == u"Workbook" || name == u"Book") workbook = at;
        }
        if (workbook < 0) return Fault::NoWorkbook;
        return checkWorkbook(dir, workbook) ? Fault::None : Fault::WorkbookChain;
    }

    bool checkWorkbook(const QByteArray& dir, qsizetype at) {
        const quint32 start = u32(dir, at + 116);
        const qint64 size = u32(dir, at + 120);
        if (size == 0) return false;
        const quint32 miniTableSectors = u32(header_, 64);
        // A stream larger than kMiniCutoff, or any stream when the header names no mini table
        // sectors, is chained through the main table.
        if (size > kMiniCutoff || miniTableSectors == 0)
            return !chain(fat_, start, sectors_, sectorsFor(size, sectorSize_)).empty();
        // A small stream: its mini sectors lie in the root's stream, chained by the mini table.
        const qint64 rootSize = u32(dir, 120);
        // The root entry, first in the directory, holds the mini stream; its own chain must be
        // long enough for that stream's size.
        if (chain(fat_, u32(dir, 116), sectors_, sectorsFor(rootSize, sectorSize_)).empty()) return false;
        const std::vector<quint32> miniTable = chain(fat_, u32(header_, 60), sectors_, miniTableSectors);
        if (miniTable.empty()) return false;
        std::vector<quint32> mini;
        for (quint32 s : miniTable) {
            const QByteArray b = sector(s);
            for (qsizetype i = 0; i + 4 <= b.size(); i += 4) mini.push_back(u32(b, i));
        }
        // The limit is the number of whole mini sectors in the root's stream: a 6400-byte root
        // stream offers 100.
        return !chain(mini, start, rootSize / kMiniSector, sectorsFor(size, kMiniSector)).empty();
    }

    QIODevice& file_;
    QByteArray header_;
    qint64 sectorSize_ = 512;
    qint64 sectors_ = 0;
    std::vector<quint32> fat_;
};

}  // namespace

// Each call builds a fresh Document; the file's position is left wherever the last read ended.
Fault check(QIODevice& file) { return Document(file).check(); }

}  // namespace compoundfile
