#pragma once
// Runs an outside tool of the test machine (unzip, pdftotext, zbarimg) and returns its output.

#include <QProcess>
#include <QString>
#include <QStringList>

inline QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF file (pdftotext). The CJK face maps some glyphs back to radicals (⽇ for
// 日); those are read as their characters.
inline QString pdfText(const QString& pdf, const QStringList& options = {}) {
    QString text = runTool(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
    for (QChar& ch : text)
        if (ch.unicode() >= 0x2E80 && ch.unicode() <= 0x2FDF) ch = QString(ch).normalized(QString::NormalizationForm_KC).at(0);
    return text;
}
