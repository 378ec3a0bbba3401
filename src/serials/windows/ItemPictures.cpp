/*
 * Loads and chooses item pictures, which are kept in the bookpic folder of the application paths.
 * choose copies a picked image into that folder and returns its bare file name, which load later
 * joins with folder().
 */
#include "serials/windows/ItemPictures.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "core/AppPaths.h"
#include "shell/Messages.h"

namespace itempictures {

QString folder() { return paths::file(QStringLiteral("bookpic")); }

bool load(const QString& file, QPixmap& picture) {
    // An empty or unsafe file name fails before any disk access.
    return !file.isEmpty() && paths::isSafeFileName(file) && picture.load(folder() + QLatin1Char('/') + file);
}

std::optional<QString> choose(QWidget* parent, QImage* image) {
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("选择图片"), folder(),
                                                      QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"));
    if (file.isEmpty()) return std::nullopt;
    QImageReader reader(file);
    // The format is taken from the reader so that the copy is saved in the source's own format.
    const QByteArray format = reader.format();
    const QImage img = reader.read();
    if (img.isNull()) {
        msg::warn(QStringLiteral("照片格式不对！"), parent);
        return std::nullopt;
    }
    // The picture is kept in the pictures' folder under its own name, in its own format.
    const QString name = QFileInfo(file).fileName();
    const QString target = folder() + QLatin1Char('/') + name;
    // When the picked file already is in the folder, nothing is written. Otherwise any old file of
    // that name is removed before saving.
    if (QFileInfo(file).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        QFile::remove(target);
        if (!img.save(target, format.constData())) {
            msg::warn(QStringLiteral("图片不能保存到【%1】！").arg(target), parent);
            return std::nullopt;
        }
    }
    if (image) *image = img;
    return name;
}

}  // namespace itempictures
