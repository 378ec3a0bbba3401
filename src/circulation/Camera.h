#pragma once
// The video camera of the camera window: the first camera of the machine through Qt
// Multimedia, behind a small interface so that tests use a fake. Started, it previews (each
// new frame is signalled); a snapshot is the last frame.

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class CameraDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraDevice() override = default;

    // Connects the camera and starts the preview; false when the machine has no camera (or it
    // cannot be opened), with the reason in `error`.
    virtual bool start(QString* error) = 0;
    // Disconnects the camera; the last frame stays.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The last frame the camera delivered (null before the first).
    virtual QImage snapshot() const = 0;
    // Records the video into `file` until stopRecording; false when it cannot.
    virtual bool startRecording(const QString& file) = 0;
    virtual void stopRecording() = 0;

signals:
    void frameArrived(const QImage& frame);
    // The camera failed after it had started (unplugged, taken by another program): `message`
    // tells the librarian why; the camera no longer delivers frames.
    void failed(const QString& message);
};

namespace cameradevice {

// How the camera is made: with none in the typed registry Qt Multimedia's; tests register
// a fake (registry::Scoped<cameradevice::Factory>).
class Factory {
public:
    virtual ~Factory() = default;
    virtual std::unique_ptr<CameraDevice> make() = 0;
};

// The camera of this run's camera window: what the registered factory makes, or Qt
// Multimedia's.
std::unique_ptr<CameraDevice> make();

}  // namespace cameradevice
