#pragma once
// The failures of files, of the network and of the camera as a message tells them: the cause in
// Chinese, then Qt's own text after it in brackets ("文件不存在（No such file or directory）"),
// so that the librarian reads the cause and a technician still finds the detail. Every message
// that names such a failure takes its text from here. Qt's texts are read in English and in
// the Chinese of Qt's own translation, which the program loads.

#include <QFileDevice>
#include <QNetworkReply>
#include <QString>

namespace ioerrors {

// A file's failure: `error` and `detail` as the device gives them (error(), errorString()).
QString fileText(QFileDevice::FileError error, const QString& detail);
inline QString fileText(const QFileDevice& file) { return fileText(file.error(), file.errorString()); }

// A transfer's failure: `error` and `detail` as the reply gives them.
QString networkText(QNetworkReply::NetworkError error, const QString& detail);
// The Chinese cause of the common failures of a transfer (refused, timed out, host not found,
// closed by the server, TLS); empty for the others.
QString networkCause(QNetworkReply::NetworkError error);

// A camera's failure: `what` failed ("摄像头无法打开"), then the cause where the camera's text
// `detail` (errorString()) tells one (refused, in use by another program, gone), then `detail`:
// "摄像头无法打开：摄像头正被其他程序使用（Device '/dev/video0' is busy）".
QString cameraText(const QString& what, const QString& detail);

}  // namespace ioerrors
