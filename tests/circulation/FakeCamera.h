#pragma once
// A camera for the tests: start succeeds or fails as set, and the snapshot is a fixed picture.

#include <QColor>
#include <QImage>

#include "circulation/Camera.h"
#include "core/Registry.h"

class FakeCamera : public CameraDevice {
public:
    static inline bool present = true;  // whether the machine "has" a camera
    static inline int started = 0;
    static inline FakeCamera* last = nullptr;  // the camera made last

    FakeCamera() { last = this; }
    ~FakeCamera() override {
        if (last == this) last = nullptr;
    }
    // The camera fails while it runs, as an unplugged one does.
    void fail(const QString& message) { emit failed(message); }

    bool start(QString* error) override {
        if (!present) {
            if (error) *error = QStringLiteral("没有找到摄像头！请检查摄像头是否已经连接。");
            return false;
        }
        ++started;
        active_ = true;
        frame_ = QImage(64, 48, QImage::Format_RGB32);
        frame_.fill(QColor(200, 40, 40));
        emit frameArrived(frame_);
        return true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    QImage snapshot() const override { return frame_; }
    bool startRecording(const QString&) override { return active_; }
    void stopRecording() override {}

private:
    bool active_ = false;
    QImage frame_;
};

struct FakeCameraFactory : cameradevice::Factory {
    std::unique_ptr<CameraDevice> make() override { return std::make_unique<FakeCamera>(); }
};

// Installs FakeCamera for the lifetime of the object.
struct FakeCameraInstalled {
    FakeCameraInstalled() {
        FakeCamera::present = true;
        FakeCamera::started = 0;
    }
    registry::Scoped<cameradevice::Factory> factory{std::make_shared<FakeCameraFactory>()};
};
