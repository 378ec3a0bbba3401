/*
 * For its lifetime, a PermissionsApply held by root removes the two file-access overrides from the
 * calling thread's effective capabilities and later restores them; modeOf reads a file's
 * permission bits.
 */
#include "support/FilePermissions.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// capget/capset on the calling thread only (the raw calls act per thread).
bool effective(bool keepOverrides) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // Only overrides still in the permitted set come back.
    if (keepOverrides) data[0].effective |= data[0].permitted & kOverrides;
    else data[0].effective &= ~kOverrides;
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionsApply::PermissionsApply() {
    if (geteuid() != 0) {
        active_ = true;  // the modes already apply
        return;
    }
    dropped_ = effective(false);
    active_ = dropped_;
}

PermissionsApply::~PermissionsApply() {
    if (dropped_) effective(true);
}

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // The mask keeps setuid, setgid and sticky bits and drops the file type; -1 means stat failed.
    return int(st.st_mode & 07777);
}
