#pragma once
// The camera window as the entry windows of books, periodicals and readers use it. The camera
// window lives in a subsystem above the book catalogue, so the book entry window reaches it
// through this small interface: an entry window is a PictureTarget, and the camera's owner
// registers a camera::Window in the typed registry, which opens the camera for one and closes
// it again.
//
//   // in the book entry window's 视频拍照 button:
//   if (numberEdit->text().isEmpty()) { msg::info("请先输入书籍编号！"); numberEdit->setFocus(); return; }
//   camera::openFor(this);
//   // and when the entry window closes:
//   camera::closeFor(this);

#include <QString>

// An entry window that takes a snapshot as its record's picture.
class PictureTarget {
public:
    enum class Kind { Reader, Book, Periodical };
    virtual ~PictureTarget() = default;

    virtual Kind pictureKind() const = 0;
    // The text of the window's number edit, read again at each save.
    virtual QString pictureNumber() const = 0;
    // Gives the number edit the focus (after the camera refused an empty number).
    virtual void focusPictureNumber() = 0;
    // The snapshot saved as `jpegFile` (bookpic/<number>.jpg): the window shows it in its
    // picture box and puts it into its record.
    virtual void takePicture(const QString& jpegFile) = 0;
};

namespace camera {

// The camera window, as its owner registers it (at start-up).
class Window {
public:
    virtual ~Window() = default;
    // Opens the camera window for `target` (modeless, at the screen's top-left corner, with
    // the save button of its kind).
    virtual void openFor(PictureTarget* target) = 0;
    // Closes the camera window when it is showing for `target`.
    virtual void closeFor(PictureTarget* target) = 0;
};

// Opens the registered camera window for `target`; false when none is registered.
bool openFor(PictureTarget* target);
// Closes the registered camera window when it is showing for `target`.
void closeFor(PictureTarget* target);

}  // namespace camera
