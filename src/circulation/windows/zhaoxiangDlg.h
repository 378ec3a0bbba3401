#pragma once
// "照相机": the live picture of the video camera and its snapshot saved as a reader's photo, a
// book's cover, a periodical's picture or a plain picture file. Modeless, at the top-left
// corner of the screen; each opener shows exactly one of the four save buttons.

#include <QString>
#include <functional>
#include <memory>

#include "catalogue/PictureCamera.h"
#include "shell/DlgKit.h"

class CameraDevice;
class QLabel;
class QToolButton;

class TfrmZhaoxiang : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmZhaoxiang(QWidget* parent = nullptr);
    ~TfrmZhaoxiang() override;

    // An entry window's camera button: the save button of its kind.
    static void openFor(PictureTarget* target);
    // The main window's 视频照相: only 保存图像.
    static void openPlain();
    // An entry window closing: the camera window closes when it is showing for it.
    static void closeFor(PictureTarget* target);

    QString RecordNumber;  // the number of the last save for an entry window
    PictureTarget* target() const { return target_; }
    bool hasCapture() const;  // a started camera (the live picture)

    // Opens the plain picture with the program the desktop has for it (tests replace it).
    std::function<void(const QString& file)> fileOpener;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void saveForTarget();        // the three entry-window save buttons
    void SpeedButton7Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();

    // The picture files of a number in bookpic/ (number + ".bmp" / ".jpg").
    static QString bitmapFile(const QString& number);
    static QString jpegFile(const QString& number);
    // The fixed file of 保存图像.
    static QString plainFile();

private:
    void showButtonFor(PictureTarget* target);
    void showFrame();

    std::unique_ptr<CameraDevice> camera_;
    PictureTarget* target_ = nullptr;
    QLabel* picture_;               // Panel1: the live picture
    QToolButton* startButton_;      // SpeedButton1 启动视频
    QToolButton* stopButton_;       // SpeedButton2 停止视频
    QToolButton* saveReader_;       // SpeedButton3 保存读者图像
    QToolButton* saveBook_;         // SpeedButton8 保存书籍图像
    QToolButton* savePeriodical_;   // SpeedButton9 保存期刊图像
    QToolButton* savePlain_;        // SpeedButton7 保存图像
    QToolButton* startRecording_;   // SpeedButton4 开始录像 (not shown as laid out)
    QToolButton* stopRecording_;    // SpeedButton5 停止录像 (not shown as laid out)
    QToolButton* clearButton_;      // SpeedButton6 清屏 (not shown as laid out)
};
