#include "shell/IoErrors.h"

namespace ioerrors {

namespace {

QString withDetail(const QString& cause, const QString& detail) {
    const QString d = detail.trimmed();
    return d.isEmpty() || d == cause ? cause : QStringLiteral("%1（%2）").arg(cause, d);
}

}  // namespace

QString fileText(QFileDevice::FileError error, const QString& detail) {
    // The error codes do not tell a missing file from a refused one, nor a full disk from
    // other shortages; Qt words these system errors with fixed English texts, which do.
    const QString d = detail.trimmed();
    QString cause;
    if (d == QLatin1String("No such file or directory")) cause = QStringLiteral("文件或文件夹不存在");
    else if (d == QLatin1String("Permission denied") || error == QFileDevice::PermissionsError) cause = QStringLiteral("没有访问权限");
    else if (d == QLatin1String("No space left on device")) cause = QStringLiteral("磁盘空间已满");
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

QString networkText(QNetworkReply::NetworkError error, const QString& detail) {
    const QString cause = networkCause(error);
    return withDetail(cause.isEmpty() ? QStringLiteral("网络连接失败") : cause, detail);
}

}  // namespace ioerrors
