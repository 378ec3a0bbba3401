/*
 * Supplies the camera window's device. QtCamera routes the default video input through a
 * QMediaCaptureSession into a QVideoSink, keeping each valid frame as a QImage snapshot and
 * emitting it. start opens a fresh camera after stopping any old one, and stop ends recording and
 * detaches the camera. Recording attaches a QMediaRecorder to the same session on first use. make
 * prefers a factory found in the registry.
 */
#include "circulation/Camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "core/Registry.h"
#include "shell/IoErrors.h"

namespace {

class QtCamera final : public CameraDevice {
public:
    QtCamera() {
        // The sink is attached once for the object's whole life; cameras come and go, but frames
        // always arrive through it.
        session_.setVideoSink(&sink_);
        connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            if (!f.isValid()) return;
            last_ = f.toImage();
            emit frameArrived(last_);
        });
    }

    bool start(QString* error) override {
        // Restarting replaces any running camera rather than opening a second one.
        stop();
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            if (error) *error = QStringLiteral("没有找到摄像头！请检查摄像头是否已经连接。");
            return false;
        }
        camera_ = std::make_unique<QCamera>(device);
        session_.setCamera(camera_.get());
        camera_->start();
        // Only an error reported straight after start is caught here; the handler connected below
        // reports later ones through failed.
        if (camera_->error() != QCamera::NoError) {
            if (error) *error = ioerrors::cameraText(QStringLiteral("摄像头无法打开"), camera_->errorString());
            stop();
            return false;
        }
        // Most failures come later, from the camera's own thread.
        connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error e, const QString& detail) {
            if (e == QCamera::NoError) return;
            emit failed(ioerrors::cameraText(QStringLiteral("摄像头出错"), detail));
        });
        return true;
    }

    void stop() override {
        if (recorder_) recorder_->stop();
        if (!camera_) return;
        camera_->stop();
        // The session drops the camera before the object is destroyed, so it holds no pointer to a
        // deleted camera.
        session_.setCamera(nullptr);
        camera_.reset();
    }

    bool isActive() const override { return camera_ != nullptr; }
    QImage snapshot() const override { return last_; }

    bool startRecording(const QString& file) override {
        if (!camera_) return false;
        // The recorder is made on first use and stays attached to the session for later
        // recordings.
        if (!recorder_) {
            recorder_ = std::make_unique<QMediaRecorder>();
            session_.setRecorder(recorder_.get());
        }
        recorder_->setOutputLocation(QUrl::fromLocalFile(file));
        recorder_->record();
        return recorder_->error() == QMediaRecorder::NoError;
    }

    void stopRecording() override {
        if (recorder_) recorder_->stop();
    }

private:
    QMediaCaptureSession session_;
    QVideoSink sink_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaRecorder> recorder_;
    QImage last_;
};

}  // namespace

namespace cameradevice {

std::unique_ptr<CameraDevice> make() {
    // A registered factory wins; without one the Qt Multimedia camera is built.
    if (Factory* f = registry::get<Factory>()) return f->make();
    return std::make_unique<QtCamera>();
}

}  // namespace cameradevice
