#pragma once
// Fakes of the counter devices for tests: install them with FakeDevices; every login (or
// other loader) then gets a fake whose answers the test sets and whose calls it can read.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/Registry.h"
#include "shell/Devices.h"

class FakeIdCard : public devices::IdCardApi {
public:
    bool loaded = true;
    int port = 1001;          // what FindReader answers (0 = no reader)
    int openResult = 0;
    int readResult = 0;
    QByteArray record;        // what ReadMsg hands back (padded to the record size)
    QStringList calls;        // entry points called, in order

    bool isLoaded() const override { return loaded; }
    bool isBound(const QString&) const override { return loaded; }
    int FindReader() override { return note("Syn_FindReader", loaded ? port : -1); }
    int OpenPort(int) override { return note("Syn_OpenPort", openResult); }
    int ClosePort(int) override { return note("Syn_ClosePort", 0); }
    int SetMaxRFByte(int, unsigned char, int) override { return note("Syn_SetMaxRFByte", 0); }
    int StartFindIDCard(int, int) override { return note("Syn_StartFindIDCard", 0); }
    int SelectIDCard(int, int) override { return note("Syn_SelectIDCard", 0); }
    int ReadMsg(int, int, QByteArray* r) override {
        *r = record;
        r->resize(devices::kIdCardRecordSize, '\0');
        return note("Syn_ReadMsg", readResult);
    }
    int SetSexType(int) override { return note("Syn_SetSexType", 0); }
    int SetNationType(int) override { return note("Syn_SetNationType", 0); }
    int SetBornType(int) override { return note("Syn_SetBornType", 0); }
    int SetUserLifeBType(int) override { return note("Syn_SetUserLifeBType", 0); }
    int SetUserLifeEType(int, int) override { return note("Syn_SetUserLifeEType", 0); }
    int SetPhotoPath(int, const QByteArray&) override { return note("Syn_SetPhotoPath", 0); }
    int SetPhotoType(int) override { return note("Syn_SetPhotoType", 0); }
    int SetPhotoName(int) override { return note("Syn_SetPhotoName", 0); }

private:
    int note(const char* name, int result) {
        calls << QString::fromLatin1(name);
        return loaded ? result : -1;
    }
};

class FakeCardReader : public devices::CardReaderWriter {
public:
    bool loaded = true;
    int openResult = 0;
    int readResult = 0;
    int writeResult = 0;
    int openedPort = -1;
    QByteArray cardText;      // what Read hands back
    QByteArray written;       // what Write was given

    bool isLoaded() const override { return loaded; }
    int Open(int port) override {
        openedPort = port;
        return loaded ? openResult : -1;
    }
    int Read(int, QByteArray* text) override {
        *text = readResult == 0 ? cardText : QByteArray();
        return loaded ? readResult : -1;
    }
    int Write(int, const QByteArray& text) override {
        written = text;
        return loaded ? writeResult : -1;
    }
};

// Registers a factory that makes fakes; the fakes' settings are copied from the templates
// `idCard` and `cardReader` at each load, and the last ones made can be inspected.
class FakeDevices {
public:
    FakeDevices();
    ~FakeDevices();
    FakeDevices(const FakeDevices&) = delete;
    FakeDevices& operator=(const FakeDevices&) = delete;

    FakeIdCard idCard;            // template for the next identity-card load
    FakeCardReader cardReader;    // template for the next card reader/writer load
    QString idCardLibrary;        // library names the loaders were given
    QString cardReaderLibrary;

    FakeIdCard* lastIdCard() const;
    FakeCardReader* lastCardReader() const;

private:
    registry::Scoped<devices::Factory> factory_;
};
