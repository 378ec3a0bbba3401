#pragma once
// The identity-card read behind every "读身份证" button: the reader's port, a beep, only ports
// above 1000, the output options, the card, and the six fields of the record the library
// fills. The reader entry window fills its record from the card; every other window looks the
// reader up by the identity number.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class Connection;
class QLineEdit;
class QWidget;

namespace devices {
class IdCardApi;
}

// The fields of the 547-byte record that the library fills: GBK texts, each ending at its
// first NUL byte or at the end of its width, trimmed of characters up to code 32.
struct IdCardRecord {
    QString name;       // offset 0, 32 bytes
    QString sex;        // offset 32, 6 bytes
    QString birthDate;  // offset 58, 18 bytes
    QString address;    // offset 76, 72 bytes
    QString idNumber;   // offset 148, 38 bytes
    QString photoFile;  // offset 292, 255 bytes: the photo the library has just saved

    static IdCardRecord parse(const QByteArray& record);
};

namespace idcard {

enum class Outcome {
    Read,         // the card was read
    NoReader,     // "没有找到身份证读卡器！"
    SerialPort,   // a port of 1000 or less: nothing done, nothing said
    OpenFailed,   // "打开身份证读卡器端口失败！"
    ReadFailed,   // "读取身份证信息错误！请放好身份证！"
};

// The folder where the library saves the card's photo ([device] idcardphoto, default
// photo/idcard of the program folder). Only files directly in it are read or deleted.
QString photoFolder();

// The read sequence on `api`; the port is closed on every path that opened it. A library that
// is missing, or lacks an entry point the sequence needs, counts as no reader.
Outcome read(devices::IdCardApi& api, IdCardRecord* out);
// The message of an outcome ("" for Read and SerialPort).
QString message(Outcome o);

// ReadIdCard on the run's identity-card reader: the record, or nothing after the message of
// a failure has been shown.
std::optional<IdCardRecord> ReadIdCard(QWidget* parent = nullptr);

// The picture the card's photo file holds, when the file lies directly in photoFolder(); the
// file is deleted afterwards (also when it is no picture). A file elsewhere is neither read
// nor deleted and gives nothing.
QByteArray takePhoto(const QString& file);

// The ending of the windows that look the reader up: the identity number goes into `idEdit`
// (when given); the first reader with that 身份证号 has its number put into `numberEdit` and
// `lookUp` runs, as if the librarian had typed it. No such reader: nothing more, no message.
void ReadIdCardForReader(const Connection& c, QLineEdit* idEdit, QLineEdit* numberEdit,
                         const std::function<void()>& lookUp, QWidget* parent = nullptr);

}  // namespace idcard
