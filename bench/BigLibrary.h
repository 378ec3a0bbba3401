#pragma once
// A program folder with a large, realistic library for the benchmarks: 1,000,000 books with
// every column of 书籍资料 filled (Chinese titles of several copies and series over about
// 2,000 classes, hundreds of publishers, varied authors and prices, summaries, a small cover
// picture), 100,000 readers of five types and many departments, 500,000 open loans of random
// books, 2,000,000 returns over five years and current reservations. No ANALYZE is run (the
// program runs none). Making it takes minutes, so it is kept under /tmp between runs, in a
// folder named after kDataVersion: change the version whenever the generated data changes.
// LIBRARY_BENCH_FOLDER names another folder (a kept copy, say, to time an older build).

#include <QString>
#include <QStringList>

namespace biglibrary {

constexpr int kDataVersion = 3;
constexpr int kBooks = 1000000;
constexpr int kReaders = 100000;
constexpr int kLoans = 500000;
constexpr int kReturns = 2000000;

// The program folder (LIBRARY_HOME) holding the large database, made when missing. The
// folder's installation data (pictures, skins, reports) is copied from `stageDir` when given.
QString programFolder(const QString& stageDir = {});

// Points LIBRARY_HOME at the folder and creates the data module on it (upgrading an older
// file to the current schema). The caller deletes `dm`.
void openDataModule(const QString& stageDir = {});

// The database file of the program folder.
QString databaseFile();

// Fills a database file made with the program's schema (BigLibraryData.cpp).
void fillLibrary(const QString& dbPath);

// The columns the book list grid shows by default (its hidden 内容简介 left out), in order.
QStringList bookListColumns();

// Resident and peak memory of this process in kB, and a reset of the peak.
long residentKb();
long peakKb();
void resetPeak();

}  // namespace biglibrary
