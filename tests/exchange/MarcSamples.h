#pragma once
// MARC test data: the shared test files, and records written out byte by byte.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace marcsamples {

// The folder of the MARC test files (tests/data/marc, see its README for where each comes from):
// LIBRARY_TESTDATA (CTest sets it), else tests/data of this source tree.
inline QString marcDir() {
    QString root = qEnvironmentVariable("LIBRARY_TESTDATA");
    if (root.isEmpty()) root = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../data");
    return QDir::cleanPath(root + QStringLiteral("/marc"));
}

// A fixture that is missing ends the run with its path named: a test that quietly read nothing
// would pass or fail for the wrong reason.
[[noreturn]] inline void missingFixture(const QString& path) {
    qFatal("MARC test file missing: %s", qPrintable(QDir::toNativeSeparators(path)));
}

// Every file under it, in name order (the folder must exist and hold files).
inline QStringList fixturePaths() {
    QStringList paths;
    QDirIterator it(marcDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next();
    if (paths.isEmpty()) missingFixture(marcDir());
    paths.sort();
    return paths;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) missingFixture(path);
    return f.readAll();
}

// A record of the given fields (tag, bytes without the field end), lengths and starts
// counted here, apart from the code under test.
inline QByteArray rawRecord(const std::vector<std::pair<QByteArray, QByteArray>>& fields,
                            const QByteArray& leader = "00000nam0 2200000   450 ") {
    QByteArray directory, data;
    for (const auto& [tag, bytes] : fields) {
        directory += tag + QByteArray::number(bytes.size() + 1).rightJustified(4, '0') +
                     QByteArray::number(data.size()).rightJustified(5, '0');
        data += bytes + '\x1e';
    }
    QByteArray r = leader + directory + '\x1e' + data + '\x1d';
    r.replace(0, 5, QByteArray::number(r.size()).rightJustified(5, '0'));
    r.replace(12, 5, QByteArray::number(24 + directory.size() + 1).rightJustified(5, '0'));
    return r;
}

}  // namespace marcsamples
