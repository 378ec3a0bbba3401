#pragma once
// The words the generated library is made of: classes of the Chinese Library Classification,
// publishers, title words, names and places. Plain lists; BigLibraryData draws from them.

#include <QString>
#include <QStringList>
#include <QVector>

namespace biglibrary::words {

// A class: its number, its name, and how many books a library holds of it relative to other
// classes (literature and computing weigh most in a school or college library).
struct Class {
    QString number;
    QString name;
    double weight = 1;
    char kind = 'S';  // 'L' literature, 'T' science and technique, 'S' social science and the rest
};

// About 2,000 classes: some 190 classes of the second and third levels and their common
// subdivisions (-0 theory, -44 exercises, -62 handbooks, ...).
const QVector<Class>& classes();

// About 360 publishers with their place.
struct Publisher {
    QString name;
    QString place;
};
const QVector<Publisher>& publishers();

// Words of titles by kind of class.
const QStringList& literatureImages();
const QStringList& literatureNouns();
const QStringList& techTerms();
const QStringList& titleKindsTech();
const QStringList& titleKindsSocial();
const QStringList& titlePrefixes();
// Two-character words of titles ranked as often as real titles use them: the head of the
// ranking in order (中国, 研究, 历史, 教育, …), then some hundreds of other words; drawn by a
// Zipf-like weight (BigLibraryData) with a long tail of pairs of common characters behind them.
const QStringList& rankedTitleWords();
const QStringList& otherTitleWords();
// Characters the tail's pairs are made of.
const QStringList& tailChars();
// The characters of GB2312: its first level (3,755 common characters) then its second (3,008
// rarer ones), each in the standard's order. The names, places and terms of real titles are
// written with several thousand characters; the generated ones are drawn from these.
const QStringList& hanzi();
// How many of hanzi() are of the first level.
constexpr int kCommonHanzi = 3755;
// Words that occur in few titles (place names, old arts): what a reader looks for by a part
// of a title.
const QStringList& rareWords();

const QStringList& surnames();
const QStringList& givenChars();
const QStringList& foreignNames();
const QStringList& countries();

// Periodical titles: a head word and a kind (中国 + 学报, 计算机 + 研究, …).
const QStringList& periodicalHeads();
const QStringList& periodicalTails();

const QStringList& colleges();
const QStringList& summaryPhrases();
const QStringList& summaryWords();

}  // namespace biglibrary::words
