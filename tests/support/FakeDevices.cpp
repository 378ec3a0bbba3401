#include "support/FakeDevices.h"

FakeDevices::FakeDevices() {
    oldId_ = devices::setIdCardFactory([this](const QString& lib) -> std::unique_ptr<devices::IdCardApi> {
        idCardLibrary = lib;
        return std::make_unique<FakeIdCard>(idCard);
    });
    oldRw_ = devices::setCardReaderFactory([this](const QString& lib) -> std::unique_ptr<devices::CardReaderWriter> {
        cardReaderLibrary = lib;
        return std::make_unique<FakeCardReader>(cardReader);
    });
}

FakeDevices::~FakeDevices() {
    devices::setIdCardFactory(oldId_);
    devices::setCardReaderFactory(oldRw_);
    devices::setIdCard(nullptr);
    devices::setCardReader(nullptr);
}

FakeIdCard* FakeDevices::lastIdCard() const { return dynamic_cast<FakeIdCard*>(devices::idCard()); }
FakeCardReader* FakeDevices::lastCardReader() const { return dynamic_cast<FakeCardReader*>(devices::cardReader()); }
