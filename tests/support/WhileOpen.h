#pragma once
// Opens the run's window of type W modally (windows::open) and acts on it while it is open;
// modal windows it opens in turn meet the runner the action sets, or none.

#include <functional>

#include "core/Registry.h"
#include "shell/Windows.h"

template <typename W>
void whileOpen(const std::function<void(W*)>& act) {
    registry::set<windows::ModalRunner>(windows::modalRunner([&act](QDialog* d) {
        registry::set<windows::ModalRunner>(nullptr);
        act(qobject_cast<W*>(d));
    }));
    windows::open<W>();
}
