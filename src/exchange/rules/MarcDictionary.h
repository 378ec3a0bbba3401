#pragma once
// The CNMARC and USMARC field dictionaries: for each tag the system knows, its short and full
// name, whether it is mandatory and repeatable, the allowed indicator values and its subfields.
// They are the program's text resources :/marc/CNMarc.txt and :/marc/USMarc.txt (GBK, one
// field per line, CR LF):
//
//     tag,short name,full name,MR,ind1 values,ind2 values,item,item,...,
//
// M and R are "1" for mandatory and repeatable; "_" in the indicator values stands for a
// blank; an item is the subfield code, its mandatory and repeatable flags, then its name.
// Items end at an empty item or the line's end. Names cannot hold commas.
//
// Only the grid's field names are read from them; the rest is loaded and kept.

#include <QByteArrayView>
#include <QString>
#include <vector>

struct TSubVerifier {
    QString Code;
    QString Name;
    bool Mandatory = false;
    bool Repeatable = false;
};
using TSubVerifiers = std::vector<TSubVerifier>;

struct TVerifier {
    QString Tag;
    QString ShortName;
    QString FullName;
    QString Ind1Values;  // allowed first indicators, "_" for blank; empty for control fields
    QString Ind2Values;
    bool Mandatory = false;
    bool Repeatable = false;
    TSubVerifiers SubVerifiers;
    int SubVerifierCount() const { return int(SubVerifiers.size()); }
};
using TVerifiers = std::vector<TVerifier>;

// The two dictionaries, loaded from the resources on first use and read-only afterwards.
const TVerifiers& CNMarcDictionary();
const TVerifiers& USMarcDictionary();
// Loads both now (the program calls it at start, before any thread uses them).
void LoadDictionaries();

// A dictionary from resource text: one entry per line, in line order; the text counts up to
// its first NUL byte.
TVerifiers BuildDictionary(QByteArrayView text);
// One resource line (GBK, without its line end). Texts longer than 255 bytes are cut there.
TVerifier ParseDictionaryLine(QByteArrayView line);
