// The page reader: parses one outside page and writes what the program takes from it
// (exchange/sources/PageTree.h), in a process the program bounds and ends.

#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "exchange/sources/HtmlParse.h"
#include "exchange/sources/PageTree.h"

namespace {

// Its bounds, set before the page is read: whatever the page, the process ends within them.
void limitSelf() {
    const rlimit cpu{html::kReaderCpuSeconds, html::kReaderCpuSeconds + 1};
    const rlimit memory{rlim_t(html::kReaderMemory), rlim_t(html::kReaderMemory)};
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CPU, &cpu);
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CORE, &noCore);
    // Ended with the thread of the program that waits for it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

std::string readInput() {
    std::string page;
    char buffer[64 * 1024];
    for (ssize_t n; (n = read(0, buffer, sizeof buffer)) != 0;) {
        if (n > 0) page.append(buffer, size_t(n));
        else if (errno != EINTR) break;
    }
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    limitSelf();
    html::Take what;
    if (argc != 2 || !html::takeNamed(argv[1], &what)) {
        std::fprintf(stderr, "usage: %s lines|mainpic < page\n", argv[0]);
        return 2;
    }
    const std::string input = readInput();
    const html::ParsedPage page(input);
    if (!page.ok()) return html::kNotParsed;
    const std::string taken = html::take(page, what);
    const bool written = std::fwrite(taken.data(), 1, taken.size(), stdout) == taken.size() && std::fflush(stdout) == 0;
    // The tree goes with the process: freeing it node by node would only take time.
    _exit(written ? html::kTaken : 1);
}
