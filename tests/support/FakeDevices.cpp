#include "support/FakeDevices.h"

namespace {
class FakeFactory final : public devices::Factory {
public:
    explicit FakeFactory(FakeDevices& d) : d_(d) {}
    std::unique_ptr<devices::IdCardApi> idCard(const QString& lib) override {
        d_.idCardLibrary = lib;
        return std::make_unique<FakeIdCard>(d_.idCard);
    }
    std::unique_ptr<devices::CardReaderWriter> cardReader(const QString& lib) override {
        d_.cardReaderLibrary = lib;
        return std::make_unique<FakeCardReader>(d_.cardReader);
    }

private:
    FakeDevices& d_;
};
}  // namespace

// Installs a factory for the lifetime of FakeDevices whose loaders record the library name and
// return a copy of the current template, so changes to a template reach only later loads; the
// destructor clears the installed devices.
FakeDevices::FakeDevices() : factory_(std::make_shared<FakeFactory>(*this)) {}

FakeDevices::~FakeDevices() {
    devices::setIdCard(nullptr);
    devices::setCardReader(nullptr);
}

// dynamic_cast yields null when no device is installed or the installed one is not a fake.
FakeIdCard* FakeDevices::lastIdCard() const { return dynamic_cast<FakeIdCard*>(devices::idCard()); }
FakeCardReader* FakeDevices::lastCardReader() const { return dynamic_cast<FakeCardReader*>(devices::cardReader()); }
