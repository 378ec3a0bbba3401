#pragma once
// The pictures of periodical issues and audio-visual items: files in bookpic/ of the program
// folder, named in the record by their plain file name.

#include <QString>
#include <optional>

class QImage;
class QPixmap;
class QWidget;

namespace itempictures {

// bookpic/ of the program folder.
QString folder();
// Loads bookpic/<file>; false for an empty name, a name that is no plain file name, or a file
// that is no picture.
bool load(const QString& file, QPixmap& picture);
// "选择图片": an open-picture dialog in bookpic/; the chosen picture is kept there under its own
// name in its own format. Its name (and the picture in `image`), or nothing when none was
// chosen or it could not be read or kept (after the message).
std::optional<QString> choose(QWidget* parent, QImage* image);

}  // namespace itempictures
