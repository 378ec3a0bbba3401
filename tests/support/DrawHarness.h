#pragma once
// Several processes drawing book numbers from one database file at once, as workstations
// sharing a file do: each child process opens its own connection and takes numbers through
// Numbering::take; the parent counts failed draws and numbers handed out twice, and may
// back the file up again and again meanwhile. Used by the number-drawing test (a small run)
// and its benchmark (the full run).

#include <QString>
#include <QStringList>

namespace drawharness {

// Runs a child when the arguments say so (program --draw <database file> <count>): takes
// `count` book numbers from the file, one transaction each, writing each number on a line
// of standard output and each failure as "!" + the driver's text. Returns true, with the
// exit code, when this was a child's run.
bool runChild(int argc, char** argv, int& exitCode);

// A new database file of the current schema holding `books` books (for a backup that takes
// a while).
void makeDatabase(const QString& file, int books);

struct Result {
    int draws = 0;               // numbers handed out
    int failures = 0;            // draws that failed, and children that did not end cleanly
    int duplicates = 0;          // numbers handed out more than once
    bool counterAgrees = false;  // the counter moved by exactly the numbers handed out
    int backups = 0;             // backups completed while the children drew
    int backupFailures = 0;
    qint64 milliseconds = 0;     // from the first start to the last child's end
    QStringList failureTexts;    // the first few
};

// Starts `processes` copies of `program` drawing `count` numbers each on `file` and waits
// for all. With a `backupFolder`, this process backs the file up into it (VACUUM INTO, as
// 备份数据库 does) over and over while the children draw.
Result run(const QString& program, const QString& file, int processes, int count, const QString& backupFolder = {});

}  // namespace drawharness
