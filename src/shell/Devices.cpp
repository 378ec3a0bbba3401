/*
 * Binds the two counter devices to vendor shared libraries at run time and keeps one of each for
 * the process. SharedLibrary wraps dlopen and dlsym. SharedIdCard looks up each name of
 * idCardEntryPoints() once, when it is built, and routes every call through call();
 * SharedCardReader resolves its three functions into member pointers. Two process-wide slots hold
 * the current devices. idCard() and cardReader() fill an empty slot with a device built from an
 * empty library name, while LoadIdCardApi and HCE300_Open replace the slot with one made by a
 * registered Factory, or by the loaders when none is registered.
 */
#include "core/App.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "shell/Devices.h"

#include <QHash>
#include <dlfcn.h>


namespace devices {

namespace {

// The vendor libraries use the platform's C calling convention here.
using IntFn = int (*)();
using PortFn = int (*)(int);
using PortBufFn = int (*)(int, unsigned char*, int);
using MaxRfFn = int (*)(int, unsigned char, int);
using ReadMsgFn = int (*)(int, int, void*);
using TypeFn = int (*)(int);
using Type2Fn = int (*)(int, int);
using PathFn = int (*)(int, char*);
using RwFn = int (*)(int, char*);

class SharedLibrary {
public:
    explicit SharedLibrary(const QString& name) {
        // An empty name skips dlopen and leaves handle_ null, so isLoaded() is false and symbol()
        // answers nullptr for every name. With RTLD_NOW, a library whose symbols cannot all be
        // resolved fails here rather than at a later call.
        if (!name.isEmpty()) handle_ = dlopen(name.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    }
    ~SharedLibrary() = default;  // the library stays loaded for the whole run
    bool isLoaded() const { return handle_ != nullptr; }
    void* symbol(const QString& name) const {
        return handle_ ? dlsym(handle_, name.toLatin1().constData()) : nullptr;
    }

private:
    void* handle_ = nullptr;
};

class SharedIdCard final : public IdCardApi {
public:
    explicit SharedIdCard(const QString& library) : lib_(library) {
        if (!lib_.isLoaded()) return;
        // Only the names the library exports enter entries_, so isBound() tells which are present,
        // and a partly matching library still serves the calls it has.
        for (const auto& n : idCardEntryPoints())
            if (void* p = lib_.symbol(n)) entries_.insert(n, p);
    }
    bool isLoaded() const override { return lib_.isLoaded(); }
    bool isBound(const QString& e) const override { return entries_.contains(e); }

    int FindReader() override { return call<IntFn>("Syn_FindReader"); }
    int OpenPort(int port) override { return call<PortFn>("Syn_OpenPort", port); }
    int ClosePort(int port) override { return call<PortFn>("Syn_ClosePort", port); }
    int SetMaxRFByte(int port, unsigned char b, int ifOpen) override {
        return call<MaxRfFn>("Syn_SetMaxRFByte", port, b, ifOpen);
    }
    int StartFindIDCard(int port, int ifOpen) override {
        // The call gets a zeroed 64-byte buffer for its output, which is dropped on return; only
        // the result code reaches the caller.
        unsigned char scratch[64] = {};
        return call<PortBufFn>("Syn_StartFindIDCard", port, scratch, ifOpen);
    }
    int SelectIDCard(int port, int ifOpen) override {
        unsigned char scratch[64] = {};
        return call<PortBufFn>("Syn_SelectIDCard", port, scratch, ifOpen);
    }
    int ReadMsg(int port, int ifOpen, QByteArray* record) override {
        // The record is sized and zeroed before the call, so the library writes into 547 bytes the
        // QByteArray owns. With Syn_ReadMsg unbound, the caller still gets 547 zero bytes and -1.
        record->fill('\0', kIdCardRecordSize);
        return call<ReadMsgFn>("Syn_ReadMsg", port, ifOpen, static_cast<void*>(record->data()));
    }
    int SetSexType(int t) override { return call<TypeFn>("Syn_SetSexType", t); }
    int SetNationType(int t) override { return call<TypeFn>("Syn_SetNationType", t); }
    int SetBornType(int t) override { return call<TypeFn>("Syn_SetBornType", t); }
    int SetUserLifeBType(int t) override { return call<TypeFn>("Syn_SetUserLifeBType", t); }
    int SetUserLifeEType(int t, int o) override { return call<Type2Fn>("Syn_SetUserLifeEType", t, o); }
    int SetPhotoPath(int option, const QByteArray& path) override {
        // The path is cut to 255 bytes and padded with NUL to 256, so the library always gets a
        // terminated buffer. A 300-byte path keeps its first 255 bytes plus one NUL; a 10-byte
        // path gets 246 NULs after it.
        QByteArray buf = path.left(255);
        buf.resize(256, '\0');
        return call<PathFn>("Syn_SetPhotoPath", option, buf.data());
    }
    int SetPhotoType(int t) override { return call<TypeFn>("Syn_SetPhotoType", t); }
    int SetPhotoName(int t) override { return call<TypeFn>("Syn_SetPhotoName", t); }

private:
    template <typename Fn, typename... A>
    int call(const char* name, A... args) {
        // The name is looked up on every call, and an unbound name answers -1, like a failing
        // device. The pointer is cast to Fn, which must match the exported function's signature.
        void* p = entries_.value(QString::fromLatin1(name));
        if (!p) return -1;
        return reinterpret_cast<Fn>(p)(args...);
    }

    SharedLibrary lib_;
    QHash<QString, void*> entries_;
};

class SharedCardReader final : public CardReaderWriter {
public:
    explicit SharedCardReader(const QString& library) : lib_(library) {
        // Each function is resolved once; with the library absent or a name not exported, the
        // pointer stays null and the matching call answers -1.
        open_ = reinterpret_cast<PortFn>(lib_.symbol(QStringLiteral("HCE300_Open")));
        read_ = reinterpret_cast<RwFn>(lib_.symbol(QStringLiteral("HCE300_Read")));
        write_ = reinterpret_cast<RwFn>(lib_.symbol(QStringLiteral("HCE300_Write")));
    }
    bool isLoaded() const override { return lib_.isLoaded(); }
    int Open(int port) override { return open_ ? open_(port) : -1; }
    int Read(int mode, QByteArray* text) override {
        text->clear();
        if (!read_) return -1;
        char buf[251] = {};
        const int r = read_(mode, buf);
        // Text is copied only on a zero result, up to the first NUL and at most 250 bytes;
        // otherwise `text` stays empty, as cleared above.
        if (r == 0) *text = QByteArray(buf, static_cast<int>(qstrnlen(buf, sizeof buf - 1)));
        return r;
    }
    int Write(int mode, const QByteArray& text) override {
        if (!write_) return -1;
        char buf[251] = {};
        // At most 250 bytes go into the zeroed 251-byte buffer, so the last byte stays a
        // terminator; a 260-byte text is sent as its first 250 bytes.
        const QByteArray t = text.left(250);
        memcpy(buf, t.constData(), static_cast<size_t>(t.size()));
        return write_(mode, buf);
    }

private:
    SharedLibrary lib_;
    PortFn open_ = nullptr;
    RwFn read_ = nullptr;
    RwFn write_ = nullptr;
};

std::unique_ptr<IdCardApi>& idCardSlot() {
    // Function-local statics, created on first use and shared by every caller in the process.
    static std::unique_ptr<IdCardApi> p;
    return p;
}
std::unique_ptr<CardReaderWriter>& cardReaderSlot() {
    static std::unique_ptr<CardReaderWriter> p;
    return p;
}

}  // namespace

const QStringList& idCardEntryPoints() {
    static const QStringList names = {
        QStringLiteral("Syn_SetMaxRFByte"),     QStringLiteral("Syn_GetCOMBaud"),
        QStringLiteral("Syn_SetCOMBaud"),       QStringLiteral("Syn_OpenPort"),
        QStringLiteral("Syn_ClosePort"),        QStringLiteral("Syn_ResetSAM"),
        QStringLiteral("Syn_GetSAMStatus"),     QStringLiteral("Syn_GetSAMID"),
        QStringLiteral("Syn_GetSAMIDToStr"),    QStringLiteral("Syn_StartFindIDCard"),
        QStringLiteral("Syn_SelectIDCard"),     QStringLiteral("Syn_ReadBaseMsg"),
        QStringLiteral("Syn_ReadIINSNDN"),      QStringLiteral("Syn_ReadIINSNDNToASCII"),
        QStringLiteral("Syn_ReadBaseMsgToFile"), QStringLiteral("Syn_ReadNewAppMsg"),
        QStringLiteral("Syn_GetBmp"),           QStringLiteral("Syn_ReadMsg"),
        QStringLiteral("Syn_FindReader"),       QStringLiteral("Syn_SetPhotoPath"),
        QStringLiteral("Syn_SetPhotoType"),     QStringLiteral("Syn_SetPhotoName"),
        QStringLiteral("Syn_SetSexType"),       QStringLiteral("Syn_SetNationType"),
        QStringLiteral("Syn_SetBornType"),      QStringLiteral("Syn_SetUserLifeBType"),
        QStringLiteral("Syn_SetUserLifeEType"),
    };
    return names;
}

std::unique_ptr<IdCardApi> loadIdCardLibrary(const QString& library) {
    return std::make_unique<SharedIdCard>(library);
}

std::unique_ptr<CardReaderWriter> loadCardReaderLibrary(const QString& library) {
    return std::make_unique<SharedCardReader>(library);
}

QString idCardLibraryName() {
    return app::settings().iniText(QStringLiteral("device"), QStringLiteral("idcard"), QStringLiteral("libSynIDCardAPI.so"));
}

QString cardReaderLibraryName() {
    return app::settings().iniText(QStringLiteral("device"), QStringLiteral("cardrw"), QStringLiteral("libHCE300_Api.so"));
}

IdCardApi* idCard() {
    // An empty slot gets a device with no library, so the result is not null. Every call answers
    // -1 and isLoaded() is false until LoadIdCardApi or setIdCard puts another device in.
    if (!idCardSlot()) idCardSlot() = loadIdCardLibrary(QString());
    return idCardSlot().get();
}

CardReaderWriter* cardReader() {
    if (!cardReaderSlot()) cardReaderSlot() = loadCardReaderLibrary(QString());
    return cardReaderSlot().get();
}

void setIdCard(std::unique_ptr<IdCardApi> api) { idCardSlot() = std::move(api); }
void setCardReader(std::unique_ptr<CardReaderWriter> rw) { cardReaderSlot() = std::move(rw); }

void LoadIdCardApi() {
    const QString name = idCardLibraryName();
    Factory* f = registry::get<Factory>();
    // A registered Factory takes precedence over dlopen; the previous device is destroyed on
    // replacement, while its library stays loaded.
    setIdCard(f ? f->idCard(name) : loadIdCardLibrary(name));
}

int HCE300_Open(int port) {
    const QString name = cardReaderLibraryName();
    Factory* f = registry::get<Factory>();
    // The device is rebuilt on every call. If the factory returns null, cardReader() below fills
    // the slot with a library-less device whose Open answers -1.
    setCardReader(f ? f->cardReader(name) : loadCardReaderLibrary(name));
    return cardReader()->Open(port);
}

}  // namespace devices
