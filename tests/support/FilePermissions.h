#pragma once
// File permissions as a librarian's account meets them, also when the tests run as root.
// Root reads and writes every file whatever its mode; while a PermissionsApply lives, the
// calling thread gives up that override (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH leave its
// effective set, and come back at the end), so a file of mode 0444 is read-only to it.

#include <QFile>
#include <QString>

class PermissionsApply {
public:
    PermissionsApply();
    ~PermissionsApply();
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

    // False when the override could not be given up (the mode would not be honoured).
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool dropped_ = false;
};

// The permission bits of a file as an octal number (0600, 0644, ...).
int modeOf(const QString& path);
