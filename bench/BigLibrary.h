#pragma once
// A program folder with a large, realistic library for the benchmarks: 1,000,000 books with
// every column of 书籍资料 filled (Chinese titles, authors, publishers and summaries of
// realistic lengths, a small cover picture), readers, loans and current reservations.
// Making it takes minutes, so it is kept under /tmp between runs, in a folder named after
// kDataVersion: change the version whenever the generated data changes.

#include <QString>
#include <QStringList>

namespace biglibrary {

constexpr int kDataVersion = 2;
constexpr int kBooks = 1000000;
constexpr int kReaders = 20000;
constexpr int kLoans = 30000;

// The program folder (LIBRARY_HOME) holding the large database, made when missing. The
// folder's installation data (pictures, skins, reports) is copied from `stageDir` when given.
QString programFolder(const QString& stageDir = {});

// Points LIBRARY_HOME at the folder and creates the data module on it (upgrading an older
// file to the current schema). The caller deletes `dm`.
void openDataModule(const QString& stageDir = {});

// The columns the book list grid shows by default (its hidden 内容简介 left out), in order.
QStringList bookListColumns();

// Resident and peak memory of this process in kB, and a reset of the peak.
long residentKb();
long peakKb();
void resetPeak();

}  // namespace biglibrary
