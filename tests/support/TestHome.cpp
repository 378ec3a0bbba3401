/*
 * Gives each test its own program folder and its own message log. TestHome points LIBRARY_HOME at
 * a temporary folder, lays out its subfolders and login banners, and restores the variable when it
 * ends. Its helpers write or break the settings file, create the global data module on the folder,
 * and copy staged data in. MessageRecorder swaps in a message handler that records every box and
 * answers questions from a queue, and puts the previous handler back when it ends.
 */
#include "support/TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

#include "core/App.h"
#include "shell/dmdal.h"

MessageRecorder::MessageRecorder() {
    previous_ = msg::setHandler([this](const msg::Shown& s) {
        shown.push_back(s);
        // Answers are used up in order: with answers [false], the first question gets No and every
        // later one Yes, while boxes that are not questions always return true.
        if (s.kind == msg::Kind::Question) return answers.isEmpty() ? true : answers.takeFirst();
        return true;
    });
}

MessageRecorder::~MessageRecorder() { msg::setHandler(previous_); }

QStringList MessageRecorder::texts() const {
    QStringList l;
    for (const auto& s : shown) l << s.text;
    return l;
}

QStringList MessageRecorder::iconsAndTexts() const {
    QStringList l;
    for (const auto& s : shown) {
        QString icon;
        switch (s.kind) {
        case msg::Kind::Information: icon = QStringLiteral("information"); break;
        case msg::Kind::Warning: icon = QStringLiteral("warning"); break;
        case msg::Kind::Error: icon = QStringLiteral("error"); break;
        case msg::Kind::Plain: icon = QStringLiteral("plain"); break;
        case msg::Kind::Question:
            // A question is named by the icon it was shown under: warning wins over information,
            // information over stop, and none of them gives "question".
            icon = s.warningIcon       ? QStringLiteral("warning")
                   : s.informationIcon ? QStringLiteral("information")
                   : s.stopIcon        ? QStringLiteral("stop")
                                       : QStringLiteral("question");
            break;
        }
        l << icon + QStringLiteral(": ") + s.text;
    }
    return l;
}

TestHome::TestHome() {
    // Whether the variable was set is kept apart from its value, so the destructor can unset it
    // rather than leave it set to an empty value.
    hadHome_ = qEnvironmentVariableIsSet("LIBRARY_HOME");
    oldHome_ = qgetenv("LIBRARY_HOME");
    qputenv("LIBRARY_HOME", dir_.path().toUtf8());
    // A new program folder is a new run: settings and session start afresh.
    app::reset();
    for (const char* d : {"set_ini", "excel", "database", "report", "photo", "bookpic", "skin", "backup"})
        QDir(dir_.path()).mkpath(QString::fromLatin1(d));
    // The login banners: a program folder without them is a broken installation, which the
    // login reports.
    const QString source = qEnvironmentVariable("LIBRARY_SOURCE_DIR");
    if (!source.isEmpty())
        for (const char* banner : {"tsgtop.jpg", "tsgtopoem.jpg"})
            QFile::copy(source + QStringLiteral("/data/photo/") + QLatin1String(banner),
                        file(QStringLiteral("photo/") + QLatin1String(banner)));
}

TestHome::~TestHome() {
    // The data module goes before LIBRARY_HOME is restored, while the temporary folder it uses
    // still exists.
    destroyDm();
    if (hadHome_) qputenv("LIBRARY_HOME", oldHome_);
    else qunsetenv("LIBRARY_HOME");
}

void TestHome::setIni(const QString& section, const QString& key, const QVariant& value) {
    QSettings s(file(QStringLiteral("set_ini/init_ini.ini")), QSettings::IniFormat);
    s.setValue(section + QLatin1Char('/') + key, value);
    s.sync();
}

void TestHome::writeIni(const QByteArray& text) {
    QFile f(file(QStringLiteral("set_ini/init_ini.ini")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

void TestHome::removeIni() { QFile::remove(file(QStringLiteral("set_ini/init_ini.ini"))); }

void TestHome::makeIniUnwritable() {
    const QString ini = file(QStringLiteral("set_ini/init_ini.ini"));
    QFile::remove(ini);
    QDir().mkpath(ini);
}

Tdm* TestHome::createDm() {
    // An existing module is deleted first, so repeated calls leave a single module in `dm`.
    destroyDm();
    dm = new Tdm();
    return dm;
}

void TestHome::destroyDm() {
    delete dm;
    dm = nullptr;
}

void TestHome::installData() {
    const QString stage = qEnvironmentVariable("LIBRARY_STAGE");
    if (stage.isEmpty()) return;
    QDirIterator it(stage, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(stage).relativeFilePath(src);
        // The programs stay where they are built (the page reader is found next to the executable).
        if (rel == QStringLiteral("library") || rel == QStringLiteral("pagereader") ||
            rel.startsWith(QStringLiteral("excel/")) || rel.startsWith(QStringLiteral("set_ini/")))
            continue;
        const QString dst = file(rel);
        QDir().mkpath(QFileInfo(dst).absolutePath());
        // The old file is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(dst);
        QFile::copy(src, dst);
    }
}
