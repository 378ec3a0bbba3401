/*
 * Drives the identity-card library and turns the record it fills into fields. read() checks that
 * the library and its entry points are there, finds the port, sets the output options and the
 * photo folder, reads one record and closes the port; ReadIdCard adds the failure messages.
 * takePhoto reads and deletes the photo the library saved, only from photoFolder(), and
 * ReadIdCardForReader turns the card's identity number into a reader number.
 */
#include "circulation/windows/IdCard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "circulation/storage/ReaderStore.h"
#include "core/App.h"
#include "core/AppPaths.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "shell/Devices.h"
#include "shell/Messages.h"

namespace {

// QByteArray::mid clamps at the record's end, so a short record gives short or empty fields rather
// than failing; "AB\0\0" in a field's width gives "AB".
QString field(const QByteArray& record, int offset, int width) {
    QByteArray bytes = record.mid(offset, width);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    QString s = fromGbk(bytes);
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    return s.mid(b, e - b);
}

}  // namespace

// The fields are not contiguous: the bytes between sex and birthDate, and between idNumber and
// photoFile, are skipped.
IdCardRecord IdCardRecord::parse(const QByteArray& record) {
    IdCardRecord r;
    r.name = field(record, 0, 32);
    r.sex = field(record, 32, 6);
    r.birthDate = field(record, 58, 18);
    r.address = field(record, 76, 72);
    r.idNumber = field(record, 148, 38);
    r.photoFile = field(record, 292, 255);
    return r;
}

namespace idcard {

QString photoFolder() {
    const QString dir = app::settings().iniText(QStringLiteral("device"), QStringLiteral("idcardphoto"), QStringLiteral("photo/idcard"));
    // A relative setting is resolved under the program folder; read() and takePhoto use the same
    // value, so the photo is looked for where the library was told to save it.
    return QDir::isAbsolutePath(dir) ? QDir::cleanPath(dir) : paths::file(dir);
}

Outcome read(devices::IdCardApi& api, IdCardRecord* out) {
    static const char* const needed[] = {"Syn_FindReader", "Syn_OpenPort", "Syn_ClosePort", "Syn_SetMaxRFByte",
                                         "Syn_StartFindIDCard", "Syn_SelectIDCard", "Syn_ReadMsg"};
    if (!api.isLoaded()) return Outcome::NoReader;
    // Every entry point of the sequence is checked before the port is touched, so a partial
    // library fails here rather than halfway through.
    for (const char* n : needed)
        if (!api.isBound(QString::fromLatin1(n))) return Outcome::NoReader;
    const int port = api.FindReader();
    if (port <= 0) return Outcome::NoReader;
    QApplication::beep();
    // The beep sounds as soon as a reader is found, even on the serial path, which returns before
    // any port is opened and so has nothing to close.
    if (port <= 1000) return Outcome::SerialPort;
    const int opened = api.OpenPort(port);
    // The library saves the card's photo into the program's own folder for it.
    const QString folder = photoFolder();
    // The folder is created so the library can write the photo; a failure to create it is not
    // checked here.
    QDir().mkpath(folder);
    api.SetSexType(1);
    api.SetNationType(1);
    api.SetBornType(3);
    api.SetUserLifeBType(3);
    api.SetUserLifeEType(3, 1);
    // The library takes the path as GBK bytes with native separators.
    api.SetPhotoPath(1, toGbk(QDir::toNativeSeparators(folder)));
    api.SetPhotoType(1);
    api.SetPhotoName(0);
    Outcome result = Outcome::Read;
    // The options above are set whichever way the open went, and ClosePort below runs after both
    // outcomes.
    if (opened != 0) {
        result = Outcome::OpenFailed;
    } else {
        api.SetMaxRFByte(port, 80, 0);
        api.StartFindIDCard(port, 0);
        api.SelectIDCard(port, 0);
        QByteArray record;
        // The record is parsed only on a successful read and only when `out` is given; otherwise
        // `out` is left as the caller passed it.
        if (api.ReadMsg(port, 0, &record) != 0) result = Outcome::ReadFailed;
        else if (out) *out = IdCardRecord::parse(record);
    }
    api.ClosePort(port);
    return result;
}

QString message(Outcome o) {
    switch (o) {
    case Outcome::NoReader: return QStringLiteral("没有找到身份证读卡器！");
    case Outcome::OpenFailed: return QStringLiteral("打开身份证读卡器端口失败！");
    case Outcome::ReadFailed: return QStringLiteral("读取身份证信息错误！请放好身份证！");
    case Outcome::Read:
    case Outcome::SerialPort: break;
    }
    return {};
}

std::optional<IdCardRecord> ReadIdCard(QWidget* parent) {
    IdCardRecord r;
    const Outcome o = read(*devices::idCard(), &r);
    if (o == Outcome::Read) return r;
    // SerialPort has an empty message, so that outcome returns nothing without a warning.
    if (!message(o).isEmpty()) msg::warn(message(o), parent);
    return std::nullopt;
}

QByteArray takePhoto(const QString& file) {
    if (file.isEmpty()) return {};
    const QFileInfo info(file);
    const QFileInfo folder(photoFolder());
    if (!info.isAbsolute() || !folder.exists() || !info.exists() || info.isSymLink() || !info.isFile()) return {};
    // The file's own folder must equal the photo folder, so folder/x.bmp passes while
    // folder/sub/x.bmp does not.
    if (info.canonicalPath() != folder.canonicalFilePath()) return {};
    QFile f(info.canonicalFilePath());
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    f.close();
    // The file is removed whether or not it could be opened, so a failed read still leaves no
    // photo behind.
    QFile::remove(info.canonicalFilePath());
    return bytes;
}

void ReadIdCardForReader(const Connection& c, QLineEdit* idEdit, QLineEdit* numberEdit,
                         const std::function<void()>& lookUp, QWidget* parent) {
    const auto card = ReadIdCard(parent);
    if (!card) return;
    if (idEdit) idEdit->setText(card->idNumber);
    QString number;
    try {
        number = readerstore::numberByIdCard(c, card->idNumber.trimmed());
    } catch (const DbError& e) {
        msg::error(e.message(), parent);
        return;
    }
    if (number.isEmpty()) return;
    if (numberEdit) numberEdit->setText(number);
    if (lookUp) lookUp();
}

}  // namespace idcard
