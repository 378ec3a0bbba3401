#pragma once
// The message facade's own box, shown whatever handler a test has set (support/TestHome.h's
// recorder, or a handler of the test's own): for a test that needs a question really open on
// the screen, to be answered by keys and clicks as a librarian answers it.

#include <QString>

#include "shell/Messages.h"

namespace realbox {

// Asks `text` in the program's own question box over `over`; true for 是. The handler set is
// put back afterwards; it may call this itself when it is a plain function (a lambda would be
// moved out of the facade while it runs).
inline bool ask(const QString& text, QWidget* over = nullptr) {
    const msg::Handler set = msg::setHandler({});
    const bool yes = msg::ask(text, over);
    msg::setHandler(set);
    return yes;
}

}  // namespace realbox
