#pragma once
// Opens the run's window of type W modally (windows::open) and acts on it while it is open;
// modal windows it opens in turn meet the runner the action sets, or none.

#include <functional>

#include "shell/Windows.h"

template <typename W>
void whileOpen(const std::function<void(W*)>& act) {
    windows::setModalRunner([&act](QDialog* d) {
        const auto* run = &act;  // taken before this runner is replaced (and freed)
        windows::setModalRunner({});
        (*run)(qobject_cast<W*>(d));
    });
    windows::open<W>();
}
