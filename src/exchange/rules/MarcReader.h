#pragma once
// ISO 2709 records as bytes: one record checked and indexed (marc::Record), and a reader that
// cuts a file or a buffer into records (marc::Reader).
//
// Layout: a 24-byte leader (bytes 1-5 the record length, 13-17 the base address of the data),
// a directory of 12-byte entries (tag 3, field length 4 counting the field end, start 5 counted
// from the base address) ended by 0x1E, the fields each ended by 0x1E, and 0x1D. A data field
// opens with its indicators; each subfield starts with 0x1F and its code. Every length and
// start is a count of bytes.
//
// Every number read from the record is checked against it before anything is looked at, so a
// malformed record is refused with a text saying what is wrong, never read out of bounds.
//
// A record ends at its 0x1D, whatever length its leader gives. When the two disagree, bytes were
// added or counted otherwise after the record was made (a file converted to another character
// set keeps lengths counted in the old one): the record is still read when its directory is
// sound, with a warning that names any bytes no field takes. Its fields are taken where the
// directory puts them when each ends there with 0x1E; otherwise, when the data holds exactly
// one 0x1E-ended field per directory entry and the entries run in data order, field by field at
// those field ends, with a warning, whether the leader's length is right or not. A 0x1D before
// the record's end refuses it, naming the byte.
//
// The file reader finds the faults of framing:
//   - A record whose 0x1D is missing or overwritten: when another record's leader stands where
//     its leader's length ends, the two are cut apart there; when its leader's length is wrong
//     too, the bytes after its last field that no field takes are searched for a leader, and
//     the two are cut apart at the leader found. The first is read with a warning. Bytes that
//     hold a field end but no leader are the next record, refused ("找不到头标"): a record is
//     never lost in a warning about bytes that were not read.
//   - A stray 0x1D inside a record (in its data, its directory, its leader's length right or
//     wrong): the record cut short there is refused, and a piece after it that does not start
//     as a record does (see startsRecord) is the rest of it. That one record is refused once,
//     naming the place of the stray 0x1D, and the records after it keep their numbers.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

class QFile;

namespace marc {

inline constexpr char kSubfieldMark = 0x1F;
inline constexpr char kFieldEnd = 0x1E;
inline constexpr char kRecordEnd = 0x1D;
inline constexpr int kLeaderLength = 24;
inline constexpr int kEntryLength = 12;

struct Subfield {
    QByteArrayView code;   // the first character after 0x1F (one or two GBK bytes)
    QByteArrayView value;  // the rest, up to the next 0x1F
};

// The position of the first 0x1F at or after `from`, or `n`. Subfields are short, so this
// beats a library call: eight bytes a step (a byte equal to 0x1F becomes a zero byte, and the
// lowest byte flagged as zero is the first 0x1F), then byte by byte.
inline qsizetype findMark(const char* p, qsizetype from, qsizetype n) {
    static_assert(std::endian::native == std::endian::little);
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL, marks = ones * uchar(kSubfieldMark);
    for (; from + 8 <= n; from += 8) {
        quint64 w;
        std::memcpy(&w, p + from, 8);
        const quint64 x = w ^ marks;
        if (const quint64 zero = (x - ones) & ~x & highs) return from + (std::countr_zero(zero) >> 3);
    }
    while (from < n && p[from] != kSubfieldMark) ++from;
    return from;
}

// The subfields of a data field's bytes, in order: each 0x1F starts one. Empty pieces (two
// marks in a row, a mark at the end) are skipped; so are the bytes before the first mark.
class Subfields {
public:
    explicit Subfields(QByteArrayView field) : m_field(field) {}
    class iterator {
    public:
        // `mark`: the 0x1F that opens the current piece, or the field's size at the end.
        iterator(QByteArrayView field, qsizetype mark) : m_field(field), m_mark(mark) { settle(); }
        Subfield operator*() const {
            const QByteArrayView piece = m_field.sliced(m_mark + 1, m_next - m_mark - 1);
            const qsizetype codeLength = uchar(piece[0]) < 0x80 ? 1 : codeBytes(piece);
            return {piece.first(codeLength), piece.sliced(codeLength)};
        }
        iterator& operator++() {
            m_mark = m_next;
            settle();
            return *this;
        }
        bool operator==(const iterator& o) const { return m_mark == o.m_mark; }

    private:
        void settle() {  // skips empty pieces
            const qsizetype n = m_field.size();
            while (m_mark < n) {
                m_next = findMark(m_field.data(), m_mark + 1, n);
                if (m_next > m_mark + 1) return;
                m_mark = m_next;
            }
        }
        static qsizetype codeBytes(QByteArrayView piece);  // a code that is no ASCII character
        QByteArrayView m_field;
        qsizetype m_mark;
        qsizetype m_next = 0;  // the mark after the current piece, or the field's size
    };
    iterator begin() const { return iterator(m_field, findMark(m_field.data(), 0, m_field.size())); }
    iterator end() const { return iterator(m_field, m_field.size()); }

private:
    QByteArrayView m_field;
};

// One record's bytes, checked and indexed. Holds views into the bytes given to parse(), which
// must stay alive and unchanged while the record is used.
class Record {
public:
    // Checks `bytes` (leader to 0x1D) and indexes its directory. False when the record is
    // malformed: errorText() then says why and the record has no fields.
    bool parse(QByteArrayView bytes) { return parse(bytes, true); }

    bool isValid() const { return m_problem == Problem::None; }
    QString errorText() const;
    // A record read although its leader's length or its directory's lengths are not its own:
    // what was found and how the record was read (`length`: whether the leader's length is
    // named). Empty for a record read as its leader and directory say, or refused.
    QString warningText(bool length = true) const;

    QByteArrayView bytes() const { return m_bytes; }
    QByteArrayView leader() const { return m_bytes.first(qMin<qsizetype>(kLeaderLength, m_bytes.size())); }
    int recordLength() const { return m_recordLength; }
    int baseAddress() const { return m_baseAddress; }
    // The directory without its 0x1E, and the data from the base address to the 0x1D.
    QByteArrayView directory() const;
    QByteArrayView dataArea() const;

    int fieldCount() const { return int(m_entries.size()); }
    QByteArrayView tag(int i) const { return QByteArrayView(m_entries[size_t(i)].tag, 3); }
    // The field's bytes without its 0x1E.
    QByteArrayView field(int i) const { return m_bytes.sliced(m_entries[size_t(i)].start, m_entries[size_t(i)].length); }
    // The index of the first field with this tag at or after `from`, or -1.
    int indexOf(QByteArrayView tag, int from = 0) const;

    // A data field's indicator part: its bytes before the first 0x1F (all of them when none).
    static QByteArrayView head(QByteArrayView field) { return field.first(findMark(field.data(), 0, field.size())); }
    static Subfields subfields(QByteArrayView field) { return Subfields(field); }

private:
    friend class Reader;
    enum class Problem {
        None, TooShort, NoRecordEnd, LengthNotNumber, BaseNotNumber, BaseTooSmall,
        BaseBeyondRecord, NoDirectoryEnd, DirectoryByte, DirectoryNotWhole, NoFields, EntryLength,
        EntryStart, FieldEmpty, FieldBeyondData, NoFieldEnd, RecordEndInside,
        NoLeader  // bytes after a record's fields, without a leader (the file reader's)
    };
    // Where a stray 0x1D stands when no field holds it (RecordEndInside's second number).
    static constexpr qint64 kInLeader = 1, kInDirectory = 2;
    // `findStrayEnds`: look for a 0x1D before the last byte (the file reader knows there is none).
    bool parse(QByteArrayView bytes, bool findStrayEnds);
    // Holds `bytes` with nothing read of them yet.
    void reset(QByteArrayView bytes);
    struct Entry {
        char tag[3];
        int start;   // in the record's bytes
        int length;  // without 0x1E
    };
    bool fail(Problem p, qint64 a = 0, qint64 b = 0);
    // A problem of directory entry `entry`; `value` is the number that is not one.
    bool failEntry(Problem p, int entry, QByteArrayView value = {}, qint64 a = 0, qint64 b = 0);
    // Refuses `bytes` for the stray 0x1D at `at`, naming the field, the directory or the leader
    // it stands in.
    void refuseStrayEnd(QByteArrayView bytes, qsizetype at);
    // Places the fields at the data's field ends, one per entry in directory order; false when
    // the data does not hold exactly that many or the entries are not in data order.
    bool placeAtFieldEnds(const std::vector<int>& starts);

    QByteArrayView m_bytes;
    int m_recordLength = 0;
    int m_baseAddress = 0;
    std::vector<Entry> m_entries;
    Problem m_problem = Problem::None;
    bool m_atFieldEnds = false;  // the fields were placed at their field ends (see above)
    qint64 m_unread = 0;         // bytes before the 0x1D that no field takes (record longer than its leader says)
    qint64 m_unreadFrom = 0;     // where they start
    qint64 m_a = 0, m_b = 0;  // numbers of the problem
    int m_entry = -1;         // entry of the problem
    QByteArray m_detail;      // bytes of the problem (an entry's tag and number)
};

// Reads the records of a MARC file or buffer in order. Records end at 0x1D; blanks and line
// ends between records (one record per line) are skipped, and so are empty records and a UTF-8
// byte-order mark at the start. For each record next() gives either a checked record (perhaps
// with a warning) or the text of what is wrong with it, and the records after a bad one are
// still read.
//
//     marc::Reader r;
//     if (!r.openFile(path, &error)) ...
//     while (r.next()) {
//         if (!r.ok()) { skipped << tr("第%1条：%2").arg(r.number()).arg(r.errorText()); continue; }
//         const marc::Record& rec = r.record();  // valid until the next call of next()
//     }
class Reader {
public:
    Reader();
    explicit Reader(QByteArray data);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads from a file, mapped into memory. False, with `error` set, when it cannot be opened.
    bool openFile(const QString& path, QString* error = nullptr);

    // Moves to the next record; false after the last.
    bool next();
    int number() const { return m_number; }       // 1 for the first record of the file
    qint64 offset() const { return m_offset; }    // of the record's first byte
    bool ok() const { return m_record.isValid(); }
    QString errorText() const;
    QString warningText() const;
    const Record& record() const { return m_record; }
    // True when the data began with a UTF-8 byte-order mark (its records are UTF-8 text).
    bool byteOrderMark() const { return m_byteOrderMark; }

    // The record's 0x1D was missing: it was cut from the bytes after it (see warningText()).
    bool cutApart() const { return m_cut != Cut::None && m_record.isValid(); }

private:
    // How a record whose 0x1D is missing was cut from what follows it: where its leader's
    // length ends, or after its fields (the leader's length wrong too).
    enum class Cut { None, ByLength, AfterFields };
    void reset(QByteArrayView all);
    // The leader's record length at `at` when a leader with its directory's end stands there, else 0.
    qsizetype leaderAt(qsizetype at, qsizetype end) const;
    // True when the bytes at `at` start as a record does: a leader's five digits of length, and
    // its directory's end at its base address or "45" at leader/20-21 (so a record broken only
    // further on still counts as one).
    bool startsRecord(qsizetype at) const;
    // Reads the record's bytes from `start` to `to` with a 0x1D put back.
    void readRestored(qsizetype start, qsizetype to, Cut cut);
    // Reads the record that starts at `start` and ends by framing at `end` (after its 0x1D, or the
    // data's end): cuts off a following record whose leader stands where this leader's length
    // ends or after its fields, or takes in a stray 0x1D. Returns where the next record is looked for.
    qsizetype frame(qsizetype start, qsizetype end);

    QByteArray m_data;
    std::unique_ptr<QFile> m_file;
    QByteArrayView m_all;
    qsizetype m_pos = 0;
    int m_number = 0;
    qint64 m_offset = 0;
    bool m_unterminated = false;
    bool m_byteOrderMark = false;
    Cut m_cut = Cut::None;       // the record's 0x1D was missing: read with one put back
    QByteArray m_restored;       // such a record's bytes with the 0x1D
    bool m_remainsNext = false;  // the next piece is what followed a record's fields, without a leader
    qsizetype m_dropped = 0;     // a record cut after its fields: bytes between them and the next leader
    Record m_record;
};

}  // namespace marc
