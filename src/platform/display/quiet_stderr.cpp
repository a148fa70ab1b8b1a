/*
 * Points descriptor 2 at /dev/null for the object's lifetime, then restores it, flushing stderr
 * before each switch; if the switch fails, m_saved is -1 and nothing is restored.
 */
#include "platform/display/quiet_stderr.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    m_saved = dup(STDERR_FILENO);
    if (m_saved >= 0 && dup2(null, STDERR_FILENO) < 0) {
        close(m_saved);
        m_saved = -1;
    }
    close(null);
}

QuietStderr::~QuietStderr() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
}
