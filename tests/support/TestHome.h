#pragma once
// A temporary program folder for one test: LIBRARY_HOME points at it, with its own settings
// file and (once the data module is created) its own SQLite database. Messages shown through
// the message facade are recorded, and questions answered from a queue.

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>

#include "shell/Messages.h"

class Tdm;

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QList<msg::Shown> shown;
    // Answers for the next questions, in order; without one a question is answered Yes.
    QList<bool> answers;

    QStringList texts() const;
    // Each box as its icon and text: "question: …", "warning: …", "information: …", "stop: …"
    // (a question under the stop icon), "error: …", "plain: …".
    QStringList iconsAndTexts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }

private:
    msg::Handler previous_;
};

class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    // Writes one key of set_ini/init_ini.ini.
    void setIni(const QString& section, const QString& key, const QVariant& value);
    // Writes the settings file as raw text.
    void writeIni(const QByteArray& text);
    void removeIni();
    // Puts a folder where the settings file stands, so that no write reaches it (a read-only
    // file does not stop a test run as root). The settings read before stay readable.
    void makeIniUnwritable();

    // Creates the data module on this folder (into the global `dm`) and returns it.
    Tdm* createDm();
    void destroyDm();

    // Copies the staged installation data (pictures, skins, layouts) into the folder.
    void installData();

    MessageRecorder messages;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    bool hadHome_ = false;
};
