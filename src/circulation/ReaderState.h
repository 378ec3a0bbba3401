#pragma once
// Whether a looked-up reader may be served: a lost or cancelled card, or a limited card whose
// last day has passed, is refused with the counter's message.

#include <QDate>
#include <QString>

#include "circulation/storage/Readers.h"

namespace readerstate {

// The refusal for `r` on `today` ("该读者已经挂失！", "该读者已经注销！", "该读者已经过期！"),
// or an empty text when the reader may be served.
QString refusal(const readers::Reader& r, const QDate& today);

}  // namespace readerstate
