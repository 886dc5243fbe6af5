#pragma once
// The process's file size limit, lowered for a while: a write across it is cut
// short and the next one fails with EFBIG, as on a device that runs out of
// room in the middle of a file (and for root as well).
#include <signal.h>
#include <sys/resource.h>

/// Files cannot grow past `bytes` while it lives. SIGXFSZ is ignored
/// meanwhile, so the process lives on and sees the failed write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = old_;
        cut.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cut);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t previous_;
};
