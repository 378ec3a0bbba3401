/*
 * Drives a camera preview window that saves a still for whichever editor opened it. openFor sets a
 * PictureTarget, which decides the single visible save button and the record number; saveForTarget
 * writes bookpic/<number>.bmp, converts it to .jpg and hands the JPEG path back to the target.
 * Without a target only the plain save shows; it writes one fixed bitmap and passes it to
 * fileOpener. The camera is created on the first start and kept, and the save, recording and clear
 * commands do nothing unless it is capturing.
 */
#include "circulation/windows/zhaoxiangDlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "circulation/Camera.h"
#include "circulation/rules/ReaderRecord.h"
#include "core/AppPaths.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

TfrmZhaoxiang::TfrmZhaoxiang(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmZhaoxiang"));
    setWindowTitle(QStringLiteral("照相机"));
    // Modeless, so the editor that opened it stays usable while the preview runs.
    setModal(false);
    picture_ = ui::named<QLabel>(this, "Panel1");
    picture_->setMinimumSize(400, 300);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setStyleSheet(QStringLiteral("background-color: black;"));
    auto button = [this](const char* name, const QString& text, void (TfrmZhaoxiang::*slot)()) {
        auto* b = ui::named<QToolButton>(this, name, text);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    startButton_ = button("SpeedButton1", QStringLiteral("启动视频"), &TfrmZhaoxiang::SpeedButton1Click);
    stopButton_ = button("SpeedButton2", QStringLiteral("停止视频"), &TfrmZhaoxiang::SpeedButton2Click);
    saveReader_ = button("SpeedButton3", QStringLiteral("保存读者图像"), &TfrmZhaoxiang::saveForTarget);
    saveBook_ = button("SpeedButton8", QStringLiteral("保存书籍图像"), &TfrmZhaoxiang::saveForTarget);
    savePeriodical_ = button("SpeedButton9", QStringLiteral("保存期刊图像"), &TfrmZhaoxiang::saveForTarget);
    savePlain_ = button("SpeedButton7", QStringLiteral("保存图像"), &TfrmZhaoxiang::SpeedButton7Click);
    startRecording_ = button("SpeedButton4", QStringLiteral("开始录像"), &TfrmZhaoxiang::SpeedButton4Click);
    stopRecording_ = button("SpeedButton5", QStringLiteral("停止录像"), &TfrmZhaoxiang::SpeedButton5Click);
    clearButton_ = button("SpeedButton6", QStringLiteral("清屏"), &TfrmZhaoxiang::SpeedButton6Click);
    // Recording and clear are built and laid out but hidden.
    for (QToolButton* b : {startRecording_, stopRecording_, clearButton_}) b->hide();
    // The default opener hands the saved file to the desktop's associated program; as a plain
    // member it can be replaced or cleared, and a null opener skips that step.
    fileOpener = [](const QString& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };

    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : {startButton_, stopButton_, saveReader_, saveBook_, savePeriodical_, savePlain_, startRecording_,
                           stopRecording_, clearButton_})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addWidget(picture_, 1);
    main->addLayout(buttons);
}

TfrmZhaoxiang::~TfrmZhaoxiang() = default;

void TfrmZhaoxiang::showButtonFor(PictureTarget* target) {
    target_ = target;
    // With no target the kind is unused: the target checks hide all three record buttons and leave
    // only 保存图像, while a Book target, for example, shows only 保存书籍图像.
    const auto kind = target ? target->pictureKind() : PictureTarget::Kind::Reader;
    saveReader_->setVisible(target && kind == PictureTarget::Kind::Reader);
    saveBook_->setVisible(target && kind == PictureTarget::Kind::Book);
    savePeriodical_->setVisible(target && kind == PictureTarget::Kind::Periodical);
    savePlain_->setVisible(!target);
}

void TfrmZhaoxiang::openFor(PictureTarget* target) {
    windows::open<TfrmZhaoxiang>({windows::Show::Modeless, windows::Place::ScreenOrigin}, [target](TfrmZhaoxiang* w) {
        w->showButtonFor(target);
        // RecordNumber is taken when the window opens; saveForTarget reads the number from the
        // target again at save time.
        if (target) w->RecordNumber = target->pictureNumber();
    });
}

void TfrmZhaoxiang::openPlain() { openFor(nullptr); }

void TfrmZhaoxiang::closeFor(PictureTarget* target) {
    TfrmZhaoxiang* w = windows::existing<TfrmZhaoxiang>();
    // Only a visible window opened for this same target is closed, so one editor closing does not
    // shut a camera another editor opened.
    if (w && w->isVisible() && w->target_ == target) w->close();
}

bool TfrmZhaoxiang::hasCapture() const { return camera_ && camera_->isActive(); }

QString TfrmZhaoxiang::bitmapFile(const QString& number) { return paths::file(QStringLiteral("bookpic/") + number + QStringLiteral(".bmp")); }
QString TfrmZhaoxiang::jpegFile(const QString& number) { return paths::file(QStringLiteral("bookpic/") + number + QStringLiteral(".jpg")); }
QString TfrmZhaoxiang::plainFile() { return paths::file(QStringLiteral("bookpic/栖梧人事照相.bmp")); }

void TfrmZhaoxiang::SpeedButton1Click() {
    if (!camera_) {
        // Created once, and the connections below are made only alongside it, so later starts do
        // not connect the slots again.
        camera_ = cameradevice::make();
        connect(camera_.get(), &CameraDevice::frameArrived, this, &TfrmZhaoxiang::showFrame);
        // Queued: the camera is stopped after it has told of its failure, not while it tells.
        connect(
            camera_.get(), &CameraDevice::failed, this,
            [this](const QString& message) {
                // A failure arriving when capture is no longer active is ignored.
                if (!hasCapture()) return;
                camera_->stop();
                msg::warn(message, this);
            },
            Qt::QueuedConnection);
    }
    QString error;
    // A failed start fills error and warns; the device is kept for the next try.
    if (!camera_->start(&error)) msg::warn(error, this);
}

void TfrmZhaoxiang::showFrame() {
    const QImage f = camera_ ? camera_->snapshot() : QImage();
    if (f.isNull()) return;
    // Each frame is scaled to the label's current size keeping its aspect ratio, so a 640x480
    // frame in a 400x400 label shows as 400x300.
    picture_->setPixmap(QPixmap::fromImage(f.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmZhaoxiang::SpeedButton2Click() {
    if (camera_) camera_->stop();
}

void TfrmZhaoxiang::saveForTarget() {
    if (!target_) return;
    const QString number = target_->pictureNumber();
    if (number.isEmpty()) {
        // Indexed by the target's kind as an int, so this order must match Reader, Book,
        // Periodical as PictureTarget::Kind numbers them.
        static const char* const refusals[] = {"请先输入读者编号！", "请先输入书籍编号！", "请先输入期刊编号！"};
        msg::info(QString::fromUtf8(refusals[int(target_->pictureKind())]), this);
        target_->focusPictureNumber();
        return;
    }
    // Stored before the capture check, so it updates even when the camera is not capturing.
    RecordNumber = number;
    if (!hasCapture()) return;
    // The number names the files: it must stay a plain name inside bookpic/.
    if (!readerrecord::isFileSafeNumber(number)) {
        msg::warn(QStringLiteral("编号中含有“/”、“\\”或“..”，不能用作图片文件名！"), this);
        return;
    }
    const QImage frame = camera_->snapshot();
    if (frame.isNull()) {
        msg::warn(QStringLiteral("摄像头还没有图像，请稍后再保存！"), this);
        return;
    }
    // The folder is created if missing; the bitmap is written first and the JPEG, at quality 75,
    // is made by reading it back, and either failure stops before the target is told.
    QDir().mkpath(paths::file(QStringLiteral("bookpic")));
    const QString bmp = bitmapFile(number), jpg = jpegFile(number);
    QImageWriter jpeg(jpg, "jpg");
    jpeg.setQuality(75);
    if (!frame.save(bmp, "BMP") || !jpeg.write(QImage(bmp))) {
        msg::warn(QStringLiteral("图片文件无法保存到 bookpic 文件夹！"), this);
        return;
    }
    // The target receives only the JPEG path; the bitmap stays beside it.
    target_->takePicture(jpg);
}

void TfrmZhaoxiang::SpeedButton7Click() {
    if (!hasCapture()) return;
    const QString file = plainFile();
    QDir().mkpath(paths::file(QStringLiteral("bookpic")));
    // The fixed file name means each plain save overwrites the previous one.
    if (!camera_->snapshot().save(file, "BMP")) {
        msg::warn(QStringLiteral("图片文件无法保存到 bookpic 文件夹！"), this);
        return;
    }
    if (fileOpener) fileOpener(file);
}

void TfrmZhaoxiang::SpeedButton4Click() {
    // Records to the fixed file bookpic/test.avi.
    if (hasCapture()) camera_->startRecording(paths::file(QStringLiteral("bookpic/test.avi")));
}

void TfrmZhaoxiang::SpeedButton5Click() {
    if (hasCapture()) camera_->stopRecording();
}

void TfrmZhaoxiang::SpeedButton6Click() {
    if (!hasCapture()) return;
    // Clearing stops the camera as well as blanking the label.
    camera_->stop();
    picture_->clear();
}
