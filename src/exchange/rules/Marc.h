#pragma once
// The MARC record component: one ISO 2709 record in CNMARC or USMARC held as an ordered list
// of fields (TField) with indicators and subfields (TSubField).
//
// Writing Marc (text) or MarcBytes (GBK bytes) parses a record; NewRecord, AddField,
// AddSubField and AddFieldWithContent assemble one and Rebuild writes it, after which Marc
// holds the new record; GetSubFieldValues reads subfield values. Texts are Unicode inside and
// GBK outside; every length and start in a record counts GBK bytes (gbk::encode). A record
// that is not well formed is refused with ErrorText() saying what is wrong.
//
// To write a record:  NewRecord, then per field AddField and its AddSubField calls (or one
//                     AddFieldWithContent), then Rebuild, then read Marc or MarcBytes.
// To read a record:   write Marc, then read MarcID, LDR, MarcType and GetSubFieldValues.
// The field list and Marc agree only after a write of Marc or a Rebuild.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "exchange/rules/MarcDictionary.h"

namespace marc {
class Record;
}

enum TMarcCategory { mcUnKnown, mcCNMarc, mcUSMarc };
// How the last parsed record counted its lengths: TcUnicode when its leader's length equals
// its number of characters (a record of single-byte characters only), else TcAnsi. Kept for
// callers; reading and building always count GBK bytes.
enum TMarcCode { TcAnsi, TcUnicode, TcUnKnow };
enum TNewWxlx { NwCnBook, NwCnMag, NwUsBook, NwUsMag, NwAuto };

using TSubData = QStringList;
using TStrArr = QStringList;

// Tags without indicators or subfields, per category.
inline const char* const CNMarcControlTags[] = {"LDR", "001", "002", "003", "004", "005", "006", "007", "008", "009"};
inline const char* const USMarcControlTags[] = {"LDR", "001", "003", "005", "006", "007", "008"};

struct TSubField {
    QString Code;  // one character
    QString Value;
};
using TSubFields = std::vector<TSubField>;

class TField {
public:
    QString Tag;
    QString FullName;   // from the dictionary, filled by the grid
    // A control field: its text. A data field: 0x1F + code + value per subfield, without the
    // indicators; empty after AddField until BuildContent.
    QString Content;
    QString ShortName;  // from the dictionary, filled by the grid
    char Ind1 = 0;
    char Ind2 = 0;
    TSubFields SubFields;

    int SubFieldCount() const { return int(SubFields.size()); }
    // Appends an empty subfield.
    TSubField& AddSubField();
    void ClearSubFields() { SubFields.clear(); }
    // Removes every subfield whose code is `code`; true when one was removed.
    bool DeleteSubField(const QString& code);
    // The subfield at `index`, or none.
    const TSubField* GetSubField(int index) const;
    // The values of `code` in stored order, untrimmed.
    TSubData GetSubFieldValues(const QString& code) const;
    // Content from the subfields: in stored order, or a, A, 9, b-z, 0-8 (other codes left out).
    void BuildContent();
    void SortedBuildContent();
    // Subfields from Content, cut at every 0x1F: each non-empty piece is one, its first
    // character the code, the rest the value.
    void SplitSubFields();

private:
    friend class TMarc;
    QString joined() const;
    // A data field whose bytes its indicators and subfields do not give back (indicators of
    // other than two bytes, no 0x1F, empty subfields) keeps them, and is written back as read
    // while its indicators and subfields stay as they were read.
    QByteArray m_source;
    char m_readInd1 = 0, m_readInd2 = 0;
    QString m_readContent;
    // Where the field's data started in the record it was read from (-1: not read).
    int m_readStart = -1;
};

// Owns its fields; an index outside the list throws std::out_of_range.
class TMarcFields {
public:
    TField& Add();
    void Delete(int index);
    int Count() const { return int(m_items.size()); }
    TField& Items(int index);
    const TField& Items(int index) const;
    void Exchange(int a, int b);
    void Clear() { m_items.clear(); }

private:
    friend class TMarc;
    void check(int index) const;
    std::vector<std::unique_ptr<TField>> m_items;
};

class TMarc;

// A view that shows a record (the record grid). The record calls it after every write of Marc
// and of MarcType; either side tells the other when it goes away.
class TMarcGridView {
public:
    virtual ~TMarcGridView() = default;
    // The record the view now belongs to, and the record going away (or taking another view).
    virtual void attached(TMarc* record) = 0;
    virtual void recordGone(TMarc* record) = 0;
    virtual void InitGrid() = 0;
    virtual void ShowInGrid(TMarc& record) = 0;
};

class TMarc {
public:
    TMarc();
    ~TMarc();
    TMarc(const TMarc&) = delete;
    TMarc& operator=(const TMarc&) = delete;

    // --- properties ---
    const QString& Marc() const { return m_marc; }
    void setMarc(const QString& text);
    const QByteArray& MarcBytes() const { return m_bytes; }
    void setMarcBytes(const QByteArray& bytes);
    // What was wrong with the last record parsed or built; empty when it was fine.
    const QString& ErrorText() const { return m_error; }

    TMarcGridView* AdvGrid() const { return m_grid; }
    // Attaches a grid (none is ignored) and shows the record there.
    void setAdvGrid(TMarcGridView* grid);
    // The grid tells the record it is going away.
    void forgetGrid(TMarcGridView* grid);

    TNewWxlx wxlx() const { return NwCnBook; }
    void setWxlx(TNewWxlx) {}
    TMarcCode MarcCode() const { return m_marcCode; }
    void setMarcCode(TMarcCode code) { m_marcCode = code; }
    TMarcCategory MarcType() const { return m_marcType; }
    // Selects the category's dictionary (mcUnKnown keeps the one in use) and reads the last
    // parsed record again under the category's control tags.
    void setMarcType(TMarcCategory type);
    const QString& MarcID() const { return m_marcID; }
    void setMarcID(const QString& id) { m_marcID = id; }
    const QString& LDR() const { return m_ldr; }
    void setLDR(const QString& leader) { m_ldr = leader; }

    // Of the last parsed record.
    const QString& Directory() const { return m_directory; }
    QString DataArea() const;
    int RecordLength() const { return m_recordLength; }
    int BaseAddress() const { return m_baseAddress; }
    int EntryCount() const { return m_entryCount; }

    TMarcFields& Fields() { return m_fields; }
    const TMarcFields& Fields() const { return m_fields; }
    const TVerifiers& Dictionary() const { return *m_dictionary; }
    // Build only the fields whose tag is a number below 900.
    bool SkipLocalFields = false;

    // --- operations ---
    // Empties the field list, sets MarcType (not the dictionary) and adds the category's
    // default fields: 001 (MarcID, or the time as hhmmss), for USMARC also 005; an empty LDR
    // gets the category's default leader.
    void NewRecord(TMarcCategory category);
    TField& AddField(const QString& tag, char ind1, char ind2);
    // Appends a subfield to the last field; throws std::out_of_range with no field.
    TSubField& AddSubField(const QString& code, const QString& value);
    TField& AddFieldWithContent(const QString& tag, const QString& content, char ind1, char ind2);
    // Removes the subfields `code` of every field `tag`, and such a field once it has none.
    void DeleteSubFields(const QString& tag, const QString& code);
    int FieldCount() const { return m_fields.Count(); }
    // The trimmed values of subfield `code` of the fields `tag` in order; [""] when none.
    TStrArr GetSubFieldValues(const QString& tag, const QString& code) const;
    // The contents of the fields `tag` in order; [""] when none.
    TStrArr GetFieldContents(const QString& tag);
    // Sorts (fields by tag, keeping the order of equal tags; subfields a, A, 9, b-z, 0-8),
    // builds the record and writes it to Marc. A field or record too long for the directory,
    // or a tag or leader of the wrong size, gives an empty Marc (the fields stay) and says why
    // in ErrorText().
    void Rebuild(bool sortByTag, bool reorderSubFields);

    bool IsControlField(const QString& tag) const;
    // The index of the dictionary entry of `tag`, or -1.
    int FindVerifier(const QString& tag) const;
    // ShortName and FullName from the dictionary, or "非标准字段".
    void FillFieldNames(TField& field) const;

    // The clock of the default 001 and 005 (tests set it).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    void parseRecord();
    void parseFields(const marc::Record& record);
    void sortFields(bool sortByTag, bool reorderSubFields);
    bool buildRecord(QByteArray& out, QString& error);
    void addDefaultFields();
    void showInGrid();

    QString m_ldr;
    QString m_directory;
    QByteArray m_parsed;  // the bytes of the last record parsed without error
    int m_recordLength = 0;
    int m_baseAddress = 0;
    int m_entryCount = 0;
    QString m_marc;
    QByteArray m_bytes;
    QString m_error;
    TMarcGridView* m_grid = nullptr;
    TMarcFields m_fields;
    const TVerifiers* m_dictionary;
    TMarcCode m_marcCode = TcAnsi;
    TMarcCategory m_marcType = mcCNMarc;
    QString m_marcID;
    std::function<QDateTime()> m_now;
};
