#pragma once
// A program folder with a large, realistic library for the benchmarks: 1,000,000 books with
// every column of 书籍资料 filled (Chinese titles of several copies and series over about
// 2,000 classes, hundreds of publishers, varied authors and prices, summaries, a small cover
// picture), 100,000 readers of five types and many departments, 500,000 open loans of random
// books, 2,000,000 returns over five years, current reservations and 100,000 periodical
// issues; 100,000 and 3,000,000 books on demand (Size). No ANALYZE is run (the program runs
// none). Making it takes minutes, so it is kept under /tmp between runs, in a folder named
// after kDataVersion and the size: change the version whenever the generated data changes.
// LIBRARY_BENCH_FOLDER names another folder (a kept copy, say, to time an older build); one
// that is empty or missing gets a new library.
//
// The file is made as the previous version of the program made it (PreviousSchema.h) and kept
// so in previousFile(); the program folder's file is that file upgraded by the program, once,
// at the first use (the upgrade's time printed; bench_upgrade times it properly).

#include <QString>
#include <QStringList>

class Connection;

namespace biglibrary {

constexpr int kDataVersion = 5;

// The size of the library: LIBRARY_BENCH_BOOKS books (100000, 1000000 — the default — or
// 3000000; any number from 1000 up), readers a tenth of the books, open loans half, returns
// twice, periodical issues a tenth. Each size has its folder (/tmp/library-bench-v5-1m, …).
struct Size {
    int books = 1000000;
    int readers = 100000;
    int loans = 500000;
    int returns = 2000000;
    int periodicals = 100000;
    QString tag;  // "100k", "1m", "3m", "25000"
};
const Size& size();

// With LIBRARY_BENCH_PARTS=common the benchmark runs on a copy of the library (its folder's name
// ending in "-common-parts", made from the library at the first use) in which two parts a
// quick search may be given are common: a fifth of the titles hold 懂 (in phrases such as
// 通俗易懂的 and （读懂系列）, before or after the title) and a quarter of the pinyin hold A.
bool commonParts();

// The program folder (LIBRARY_HOME) holding the large database, made when missing. The
// folder's installation data (pictures, skins, reports) is copied from `stageDir` when given.
QString programFolder(const QString& stageDir = {});

// Points LIBRARY_HOME at the folder and creates the data module on it (upgrading an older
// file to the current schema). The caller deletes `dm`.
void openDataModule(const QString& stageDir = {});

// The connection of the data module openDataModule() makes on first use, with the login
// values of the settings read from it.
const Connection& connection(const QString& stageDir = {});

// The database file of the program folder.
QString databaseFile();
// Prints the library's size and file, the line a benchmark on it starts with.
void describe();
// The library as the previous version of the program left it (never opened by the program).
QString previousFile();

// Copies a file over `to`; ends the process when it cannot.
void copyFile(const QString& from, const QString& to);

// A file of the library's books alone, where a whole copy of the library would not fit or is not
// needed, made at `path` unless it is there complete: the program's schema with the first
// `books` books' key, number, title, pinyin, class, figures, author, publisher and summary (with
// `doubled`, each row holding the title, pinyin and summary of its own book and of the book
// `books` further on, rows twice as wide as the library's in those columns), the indexes built
// by the program's start. The library's file is read as it is, never written.
void makeBooksFile(const QString& path, int books, bool doubled);

// Fills a database file made with the program's schema (BigLibraryData.cpp).
void fillLibrary(const QString& dbPath);

// The columns the book list grid shows by default (its hidden 内容简介 left out), in order.
QStringList bookListColumns();

// Resident and peak memory of this process in kB, and a reset of the peak.
long residentKb();
long peakKb();
void resetPeak();

}  // namespace biglibrary
