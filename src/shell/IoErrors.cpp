#include "shell/IoErrors.h"

#include <QCoreApplication>

namespace ioerrors {

namespace {

QString withDetail(const QString& cause, const QString& detail) {
    const QString d = detail.trimmed();
    return d.isEmpty() || d == cause ? cause : QStringLiteral("%1（%2）").arg(cause, d);
}

// Whether `detail` is the system's text `english` ("Permission denied"), as Qt gives it or in
// its translation ("权限被拒绝").
bool says(const QString& detail, const char* english) {
    return detail == QLatin1String(english) || detail == QCoreApplication::translate("QIODevice", english);
}

}  // namespace

QString fileText(QFileDevice::FileError error, const QString& detail) {
    // The error codes do not tell a missing file from a refused one, nor a full disk from
    // other shortages; Qt words these system errors with fixed English texts, which do.
    const QString d = detail.trimmed();
    QString cause;
    if (says(d, "No such file or directory")) cause = QStringLiteral("文件或文件夹不存在");
    else if (says(d, "Permission denied") || error == QFileDevice::PermissionsError) cause = QStringLiteral("没有访问权限");
    else if (says(d, "No space left on device")) cause = QStringLiteral("磁盘空间已满");
    else {
        switch (error) {
        case QFileDevice::ReadError: cause = QStringLiteral("读取文件出错"); break;
        case QFileDevice::WriteError: cause = QStringLiteral("写入文件出错"); break;
        case QFileDevice::OpenError: cause = QStringLiteral("文件不能打开"); break;
        case QFileDevice::ResourceError: cause = QStringLiteral("系统资源不足"); break;
        default: cause = QStringLiteral("文件操作失败"); break;
        }
    }
    return withDetail(cause, detail);
}

QString networkCause(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器中断了连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    // A transfer's time-out ends it as cancelled.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("连接超时");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("安全连接（TLS）失败，服务器的证书无法验证，连接已中止");
    default: return {};
    }
}

QString cameraText(const QString& what, const QString& detail) {
    // Qt Multimedia has one error code for a camera; its text tells the cause.
    const QString d = detail.toLower();
    QString cause;
    if (d.contains(QLatin1String("permission")) || detail.contains(QCoreApplication::translate("QIODevice", "Permission denied")))
        cause = QStringLiteral("没有使用摄像头的权限");
    else if (d.contains(QLatin1String("busy")) || d.contains(QLatin1String("in use")))
        cause = QStringLiteral("摄像头正被其他程序使用");
    else if (d.contains(QLatin1String("no such")) || d.contains(QLatin1String("not found")) || d.contains(QLatin1String("cannot identify")) ||
             d.contains(QLatin1String("disconnected")))
        cause = QStringLiteral("找不到摄像头，请检查摄像头是否已经连接");
    return withDetail(cause.isEmpty() ? what : what + QStringLiteral("：") + cause, detail);
}

QString networkText(QNetworkReply::NetworkError error, const QString& detail) {
    const QString cause = networkCause(error);
    return withDetail(cause.isEmpty() ? QStringLiteral("网络连接失败") : cause, detail);
}

}  // namespace ioerrors
