#include "exchange/rules/MarcReader.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "exchange/rules/GbkCodec.h"
#include "shell/IoErrors.h"

namespace marc {
namespace {

// The number written in `n` ASCII digits; false when a byte is no digit.
inline bool readNumber(const char* p, int n, int& out) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = unsigned(uchar(p[i])) - '0';
        if (d > 9) return false;
        v = v * 10 + int(d);
    }
    out = v;
    return true;
}

inline bool printable(char c) { return uchar(c) >= 0x20 && uchar(c) < 0x7F; }

// Bytes of a malformed part shown in a message: printable ASCII as it is, others as \xHH.
QString shown(QByteArrayView bytes) {
    QString s;
    for (char c : bytes) {
        if (printable(c)) s += QLatin1Char(c);
        else s += QStringLiteral("\\x") + QString::number(uchar(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return s;
}

}  // namespace

// --- Subfields -----------------------------------------------------------------------------

qsizetype Subfields::iterator::codeBytes(QByteArrayView piece) { return gbk::charLength(piece); }

// --- Record --------------------------------------------------------------------------------

bool Record::fail(Problem p, qint64 a, qint64 b) {
    m_problem = p;
    m_a = a;
    m_b = b;
    m_entries.clear();
    return false;
}

void Record::reset(QByteArrayView bytes) {
    m_bytes = bytes;
    m_entries.clear();
    m_problem = Problem::None;
    m_atFieldEnds = false;
    m_unread = m_unreadFrom = 0;
    m_recordLength = m_baseAddress = 0;
    m_entry = -1;
    m_detail.clear();
}

bool Record::parse(QByteArrayView bytes, bool findStrayEnds) {
    reset(bytes);
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    if (n < kLeaderLength + 2) return fail(Problem::TooShort, n);
    if (p[n - 1] != kRecordEnd) return fail(Problem::NoRecordEnd);
    if (!readNumber(p, 5, m_recordLength)) {
        m_detail = QByteArray(p, 5);
        return fail(Problem::LengthNotNumber);
    }
    // A record whose leader gives another length is read up to its 0x1D (see warningText()).
    const bool lengthDiffers = m_recordLength != n;
    if (!readNumber(p + 12, 5, m_baseAddress)) {
        m_detail = QByteArray(p + 12, 5);
        return fail(Problem::BaseNotNumber);
    }
    const int base = m_baseAddress;
    if (base < kLeaderLength + 1) return fail(Problem::BaseTooSmall, base);
    if (base >= n) return fail(Problem::BaseBeyondRecord, base, n);
    if (p[base - 1] != kFieldEnd) return fail(Problem::NoDirectoryEnd, base);
    const int directoryLength = base - kLeaderLength - 1;
    if (directoryLength % kEntryLength != 0) {
        for (int i = kLeaderLength; i < base - 1; ++i)
            if (!printable(p[i])) return fail(Problem::DirectoryByte, i + 1, uchar(p[i]));
        return fail(Problem::DirectoryNotWhole, directoryLength);
    }
    if (directoryLength == 0) return fail(Problem::NoFields);
    const int dataLength = int(n) - 1 - base;  // the data area without the 0x1D
    const int count = directoryLength / kEntryLength;
    m_entries.resize(size_t(count));
    // The first field not where its entry puts it: the fields may still stand at their field
    // ends, whether the leader's length is right or not.
    Problem misplaced = Problem::None;
    int misplacedEntry = -1, misplacedStart = 0, misplacedLength = 0;
    for (int k = 0; k < count; ++k) {
        const char* e = p + kLeaderLength + k * kEntryLength;
        for (int i = 0; i < 3; ++i)
            if (!printable(e[i])) return fail(Problem::DirectoryByte, kLeaderLength + k * kEntryLength + i + 1, uchar(e[i]));
        int length, start;
        if (!readNumber(e + 3, 4, length)) return failEntry(Problem::EntryLength, k, QByteArrayView(e + 3, 4));
        if (!readNumber(e + 7, 5, start)) return failEntry(Problem::EntryStart, k, QByteArrayView(e + 7, 5));
        Entry& entry = m_entries[size_t(k)];
        std::memcpy(entry.tag, e, 3);
        if (misplaced != Problem::None) continue;
        Problem problem = Problem::None;
        if (length == 0) problem = Problem::FieldEmpty;
        else if (start + length > dataLength) problem = Problem::FieldBeyondData;
        else if (p[base + start + length - 1] != kFieldEnd) problem = Problem::NoFieldEnd;
        if (problem != Problem::None) {
            misplaced = problem;
            misplacedEntry = k;
            misplacedStart = start;
            misplacedLength = length;
            continue;
        }
        entry.start = base + start;
        entry.length = length - 1;
    }
    if (misplaced != Problem::None) {
        std::vector<int> starts(m_entries.size());  // every entry's start was read as a number above
        for (int k = 0; k < count; ++k) readNumber(p + kLeaderLength + k * kEntryLength + 7, 5, starts[size_t(k)]);
        if (!placeAtFieldEnds(starts)) return failEntry(misplaced, misplacedEntry, {}, misplacedStart, misplacedLength);
        m_atFieldEnds = true;
    } else if (lengthDiffers) {
        // Not as long as its leader says: bytes after the last field are read by no one.
        qsizetype taken = base;
        for (const Entry& e : m_entries) taken = qMax<qsizetype>(taken, e.start + e.length + 1);
        if (taken < n - 1) {
            m_unreadFrom = taken;
            m_unread = n - 1 - taken;
        }
    }
    if (findStrayEnds)
        if (const void* stray = std::memchr(p, kRecordEnd, size_t(n - 1))) {
            const qsizetype at = static_cast<const char*>(stray) - p;
            for (int k = 0; k < count; ++k) {
                const Entry& e = m_entries[size_t(k)];
                if (at >= e.start && at < e.start + e.length) return failEntry(Problem::RecordEndInside, k, {}, at + 1);
            }
            return fail(Problem::RecordEndInside, at + 1, at < kLeaderLength ? kInLeader : at < base ? kInDirectory : 0);
        }
    return true;
}

void Record::refuseStrayEnd(QByteArrayView bytes, qsizetype at) {
    // A record whose directory is sound is refused with the field the byte is in.
    if (!parse(bytes, true) && m_problem == Problem::RecordEndInside && m_a == at + 1) return;
    reset(bytes);
    int base = 0;
    const bool inDirectory = bytes.size() >= kLeaderLength && readNumber(bytes.data() + 12, 5, base) && at < base;
    fail(Problem::RecordEndInside, at + 1, at < kLeaderLength ? kInLeader : inDirectory ? kInDirectory : 0);
}

bool Record::placeAtFieldEnds(const std::vector<int>& starts) {
    for (size_t k = 1; k < starts.size(); ++k)
        if (starts[k] < starts[k - 1]) return false;
    const char* p = m_bytes.data();
    const qsizetype end = m_bytes.size() - 1;  // the 0x1D
    qsizetype from = m_baseAddress;
    for (Entry& entry : m_entries) {
        const void* found = from < end ? std::memchr(p + from, kFieldEnd, size_t(end - from)) : nullptr;
        if (!found) return false;
        const qsizetype at = static_cast<const char*>(found) - p;
        entry.start = int(from);
        entry.length = int(at - from);
        from = at + 1;
    }
    return from == end;
}

bool Record::failEntry(Problem p, int entry, QByteArrayView value, qint64 a, qint64 b) {
    m_entry = entry;
    m_detail = QByteArray(m_bytes.data() + kLeaderLength + entry * kEntryLength, 3) + value.toByteArray();
    return fail(p, a, b);
}

QString Record::errorText() const {
    const QString entry = m_entry < 0 ? QString()
                                      : QStringLiteral("第%1个目录项（字段%2）").arg(m_entry + 1).arg(shown(QByteArrayView(m_detail).first(3)));
    switch (m_problem) {
    case Problem::None: return {};
    case Problem::TooShort: return QStringLiteral("记录只有%1字节，不足24字节的头标").arg(m_a);
    case Problem::NoRecordEnd: return QStringLiteral("记录没有以记录结束符(1D)结尾");
    case Problem::LengthNotNumber: return QStringLiteral("头标中的记录长度“%1”不是数字").arg(shown(m_detail));
    case Problem::BaseNotNumber: return QStringLiteral("头标中的数据基地址“%1”不是数字").arg(shown(m_detail));
    case Problem::BaseTooSmall: return QStringLiteral("数据基地址%1小于25，记录没有目录").arg(m_a);
    case Problem::BaseBeyondRecord: return QStringLiteral("数据基地址%1超出了记录长度%2").arg(m_a).arg(m_b);
    case Problem::NoDirectoryEnd: return QStringLiteral("目录没有在数据基地址%1之前以字段结束符(1E)结束").arg(m_a);
    case Problem::DirectoryByte:
        return QStringLiteral("目录第%1字节（%2）不是可打印的ASCII字符").arg(m_a).arg(shown(QByteArray(1, char(m_b))));
    case Problem::DirectoryNotWhole: return QStringLiteral("目录长度%1不是12的整数倍").arg(m_a);
    case Problem::NoFields: return QStringLiteral("记录中没有字段");
    case Problem::EntryLength: return entry + QStringLiteral("的字段长度“%1”不是数字").arg(shown(QByteArrayView(m_detail).sliced(3)));
    case Problem::EntryStart: return entry + QStringLiteral("的起始位置“%1”不是数字").arg(shown(QByteArrayView(m_detail).sliced(3)));
    case Problem::FieldEmpty: return entry + QStringLiteral("的字段长度为0");
    case Problem::FieldBeyondData:
        return entry + QStringLiteral("超出了数据区：起始位置%1，长度%2，数据区只有%3字节")
                           .arg(m_a).arg(m_b).arg(m_bytes.size() - 1 - m_baseAddress);
    case Problem::NoFieldEnd: return entry + QStringLiteral("没有以字段结束符(1E)结尾");
    case Problem::RecordEndInside: {
        QString where;
        if (m_entry >= 0) where = QStringLiteral("（字段%1的数据中）").arg(shown(QByteArrayView(m_detail).first(3)));
        else if (m_b == kInLeader) where = QStringLiteral("（头标中）");
        else if (m_b == kInDirectory) where = QStringLiteral("（目录中）");
        return QStringLiteral("记录第%1字节%2是记录结束符(1D)，不在记录末尾").arg(m_a).arg(where);
    }
    case Problem::NoLeader: return QStringLiteral("这%1字节跟在上一条记录的字段之后，其中找不到头标，没有读取").arg(m_a);
    }
    return {};
}

QString Record::warningText(bool length) const {
    if (!isValid()) return {};
    QStringList parts;
    if (length && m_recordLength != m_bytes.size())
        parts << QStringLiteral("头标中的记录长度%1与记录的实际长度%2字节不符，已按记录结束符(1D)读取").arg(m_recordLength).arg(m_bytes.size());
    if (m_atFieldEnds) parts << QStringLiteral("目录中的字段长度与数据不符，已按字段结束符(1E)切分字段");
    if (m_unread > 0)
        parts << QStringLiteral("记录第%1至%2字节（共%3字节）不属于任何字段，没有读取").arg(m_unreadFrom + 1).arg(m_unreadFrom + m_unread).arg(m_unread);
    return parts.join(QStringLiteral("；"));
}

QByteArrayView Record::directory() const {
    if (!isValid()) return {};
    return m_bytes.sliced(kLeaderLength, m_baseAddress - kLeaderLength - 1);
}

QByteArrayView Record::dataArea() const {
    if (!isValid()) return {};
    return m_bytes.sliced(m_baseAddress, m_bytes.size() - 1 - m_baseAddress);
}

int Record::indexOf(QByteArrayView tag, int from) const {
    if (tag.size() != 3) return -1;
    for (int i = qMax(from, 0); i < fieldCount(); ++i)
        if (std::memcmp(m_entries[size_t(i)].tag, tag.data(), 3) == 0) return i;
    return -1;
}

// --- Reader --------------------------------------------------------------------------------

Reader::Reader() = default;

Reader::Reader(QByteArray data) : m_data(std::move(data)) { reset(m_data); }

Reader::~Reader() = default;

void Reader::reset(QByteArrayView all) {
    m_all = all;
    m_byteOrderMark = all.startsWith("\xEF\xBB\xBF");
    m_pos = m_byteOrderMark ? 3 : 0;
    m_number = 0;
    m_offset = 0;
    m_unterminated = false;
    m_cut = Cut::None;
    m_remainsNext = false;
}

bool Reader::openFile(const QString& path, QString* error) {
    m_data.clear();
    reset({});
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法打开文件“%1”：%2").arg(path, ioerrors::fileText(*m_file));
        m_file.reset();
        return false;
    }
    const qint64 size = m_file->size();
    if (size == 0) return true;
    if (const uchar* mapped = m_file->map(0, size)) {
        reset(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
        return true;
    }
    m_data = m_file->readAll();  // a file that cannot be mapped (a pipe, a special file)
    m_file.reset();
    reset(m_data);
    return true;
}

bool Reader::next() {
    const char* p = m_all.data();
    const qsizetype n = m_all.size();
    while (m_pos < n && uchar(p[m_pos]) <= 0x20) ++m_pos;  // line ends, blanks, empty records
    if (m_pos >= n) {
        m_remainsNext = false;
        return false;
    }
    const qsizetype start = m_pos;
    const void* found = std::memchr(p + start, kRecordEnd, size_t(n - start));
    const qsizetype end = found ? static_cast<const char*>(found) - p + 1 : n;
    m_unterminated = found == nullptr;
    ++m_number;
    m_offset = start;
    if (m_remainsNext) {
        // What followed the fields of the record before, with no leader in it.
        m_remainsNext = false;
        m_cut = Cut::None;
        m_unterminated = false;
        m_record.reset(m_all.sliced(start, end - start));
        m_record.fail(Record::Problem::NoLeader, end - start);
        m_pos = end;
        return true;
    }
    m_pos = frame(start, end);
    return true;
}

qsizetype Reader::leaderAt(qsizetype at, qsizetype end) const {
    const char* p = m_all.data();
    int length = 0, base = 0;
    if (end - at < kLeaderLength + 2 || !readNumber(p + at, 5, length) || !readNumber(p + at + 12, 5, base)) return 0;
    if (length < kLeaderLength + 2 || base < kLeaderLength + 2 || at + base > end || p[at + base - 1] != kFieldEnd) return 0;
    return length;
}

bool Reader::startsRecord(qsizetype at) const {
    const char* p = m_all.data();
    const qsizetype n = m_all.size();
    int length = 0;
    if (n - at < kLeaderLength || !readNumber(p + at, 5, length)) return false;
    return leaderAt(at, n) || (p[at + 20] == '4' && p[at + 21] == '5');
}

void Reader::readRestored(qsizetype start, qsizetype to, Cut cut) {
    m_restored = QByteArray(m_all.data() + start, to - start) + kRecordEnd;
    m_cut = cut;
    m_dropped = 0;
    m_unterminated = false;
    m_record.parse(m_restored, false);
}

qsizetype Reader::frame(qsizetype start, qsizetype end) {
    m_cut = Cut::None;
    const char* p = m_all.data();
    const qsizetype n = m_all.size();
    int length = 0;
    if (end - start > kLeaderLength && readNumber(p + start, 5, length) && length > kLeaderLength + 2) {
        const qsizetype at = start + length;  // where the leader says the record ends
        if (at < end && p[at - 2] == kFieldEnd) {
            // Its 0x1D dropped (the next record starts at at - 1) or overwritten (at at, perhaps
            // after a line end): read up to its last field end, the 0x1D put back.
            for (const qsizetype cut : {at - 1, at}) {
                qsizetype next = cut;
                while (next < end && uchar(p[next]) <= 0x20) ++next;
                if (!leaderAt(next, end)) continue;
                readRestored(start, at - 1, Cut::ByLength);
                return cut;
            }
        } else if (at > end && at <= n && p[at - 1] == kRecordEnd) {
            // A 0x1D inside the data: the record is the leader's length when its directory fits
            // those bytes, and is refused for the stray 0x1D.
            if (m_record.parse(m_all.sliced(start, length), true) || m_record.m_problem == Record::Problem::RecordEndInside) {
                m_unterminated = false;
                return at;
            }
        }
    }
    m_record.parse(m_all.sliced(start, end - start), false);
    if (!m_record.isValid() && !m_unterminated) {
        // A stray 0x1D cut the record short (in its data, its directory, with its leader's length
        // wrong or not): the pieces after it start with no leader. They are the rest of it.
        qsizetype merged = end;
        for (;;) {
            qsizetype next = merged;
            while (next < n && uchar(p[next]) <= 0x20) ++next;
            if (next >= n || startsRecord(next)) break;
            const void* found = std::memchr(p + next, kRecordEnd, size_t(n - next));
            merged = found ? static_cast<const char*>(found) - p + 1 : n;
        }
        if (merged > end) {
            m_record.refuseStrayEnd(m_all.sliced(start, merged - start), end - 1 - start);
            return merged;
        }
    }
    if (m_record.isValid() && m_record.m_unread > 0) {
        // Bytes after the last field that no field takes: the next record, when its 0x1D is
        // missing and the leader's length does not say where it ends. Read from its leader, or,
        // when the bytes hold a field end but no leader, counted as a record that cannot be read.
        const qsizetype from = start + m_record.m_unreadFrom;
        for (qsizetype q = from; q < end - 1; ++q) {
            if (!leaderAt(q, end)) continue;
            qsizetype to = q;  // bytes before the leader that no record takes, line ends aside
            while (to > from && uchar(p[to - 1]) <= 0x20) --to;
            readRestored(start, from, Cut::AfterFields);
            m_dropped = to - from;
            return q;
        }
        const auto content = [](char c) { return uchar(c) > 0x20; };  // what the next record's framing does not skip
        if (std::memchr(p + from, kFieldEnd, size_t(end - 1 - from)) && std::any_of(p + from, p + end - 1, content)) {
            readRestored(start, from, Cut::AfterFields);
            m_remainsNext = true;
            return from;
        }
    }
    return end;
}

QString Reader::errorText() const {
    if (m_unterminated) return QStringLiteral("文件在记录中间结束，缺少记录结束符(1D)");
    return m_record.errorText();
}

QString Reader::warningText() const {
    if (m_cut == Cut::None || !m_record.isValid()) return m_record.warningText();
    // The leader's length is not named: the record was cut where its 0x1D should have been.
    const qsizetype read = m_record.bytes().size() - 1;
    QString cut = m_cut == Cut::ByLength
                      ? QStringLiteral("记录缺少记录结束符(1D)，已按头标中的记录长度%1字节读取，其后的字节作为下一条记录读取").arg(read + 1)
                      : QStringLiteral("记录缺少记录结束符(1D)，已读到最后一个字段结束（第%1字节）为止，其后的字节作为下一条记录读取").arg(read);
    if (m_dropped > 0)
        cut += QStringLiteral("；记录第%1至%2字节（共%3字节）不属于任何字段，没有读取").arg(read + 1).arg(read + m_dropped).arg(m_dropped);
    const QString warning = m_record.warningText(false);
    return warning.isEmpty() ? cut : cut + QStringLiteral("；") + warning;
}

}  // namespace marc
