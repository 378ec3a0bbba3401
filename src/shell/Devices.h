#pragma once
// The counter devices: the identity-card reader and the card reader/writer. Each is an
// interface with an implementation over the vendor's shared library (loaded with dlopen,
// library name from the settings file) and, in the tests, a fake. A missing library means
// "no device": every call then answers as a device that is not there.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace devices {

// The record that the identity-card reader fills (547 bytes, GBK texts, vendor layout).
constexpr int kIdCardRecordSize = 547;

// The identity-card reader. The calls keep the vendor's names and arguments; each returns the
// vendor's result (0 = success, for FindReader the port), or -1 when its entry point is not bound.
class IdCardApi {
public:
    virtual ~IdCardApi() = default;
    // True when the library was loaded; its entry points may still be partly unbound.
    virtual bool isLoaded() const = 0;
    virtual bool isBound(const QString& entryPoint) const = 0;

    virtual int FindReader() = 0;
    virtual int OpenPort(int port) = 0;
    virtual int ClosePort(int port) = 0;
    virtual int SetMaxRFByte(int port, unsigned char bytes, int ifOpen) = 0;
    virtual int StartFindIDCard(int port, int ifOpen) = 0;
    virtual int SelectIDCard(int port, int ifOpen) = 0;
    // Fills `record` (resized to kIdCardRecordSize) with the card's data.
    virtual int ReadMsg(int port, int ifOpen, QByteArray* record) = 0;
    virtual int SetSexType(int t) = 0;
    virtual int SetNationType(int t) = 0;
    virtual int SetBornType(int t) = 0;
    virtual int SetUserLifeBType(int t) = 0;
    virtual int SetUserLifeEType(int t, int option) = 0;
    virtual int SetPhotoPath(int option, const QByteArray& path) = 0;
    virtual int SetPhotoType(int t) = 0;
    virtual int SetPhotoName(int t) = 0;
};

// The card reader/writer. Results: 0 = success.
class CardReaderWriter {
public:
    virtual ~CardReaderWriter() = default;
    virtual bool isLoaded() const = 0;
    virtual int Open(int port) = 0;
    // Reads the text stored on the card (the reader number) into `text`.
    virtual int Read(int mode, QByteArray* text) = 0;
    // Writes `text` (at most 250 bytes) to the card.
    virtual int Write(int mode, const QByteArray& text) = 0;
};

// The 27 entry points bound by name when the identity-card library loads, in binding order.
const QStringList& idCardEntryPoints();

// Implementations over a shared library; `library` is a file name or path for dlopen.
std::unique_ptr<IdCardApi> loadIdCardLibrary(const QString& library);
std::unique_ptr<CardReaderWriter> loadCardReaderLibrary(const QString& library);

// The library names from the settings file ([device] idcard / cardrw), with their defaults.
QString idCardLibraryName();
QString cardReaderLibraryName();

// The devices of this run. They are never null once loaded: without a library they are
// devices that answer "not there".
IdCardApi* idCard();
CardReaderWriter* cardReader();
void setIdCard(std::unique_ptr<IdCardApi> api);
void setCardReader(std::unique_ptr<CardReaderWriter> rw);

// How the devices are made at login. With none in the typed registry the shared-library
// loaders make them; tests register fakes (registry::Scoped<devices::Factory>).
class Factory {
public:
    virtual ~Factory() = default;
    virtual std::unique_ptr<IdCardApi> idCard(const QString& library) = 0;
    virtual std::unique_ptr<CardReaderWriter> cardReader(const QString& library) = 0;
};

// Loads the identity-card library of the settings into idCard(); silent when it is missing.
void LoadIdCardApi();
// Makes the card reader/writer of the settings into cardReader() and opens it on `port`;
// returns the device's result (a missing library gives a non-zero result).
int HCE300_Open(int port);

}  // namespace devices
