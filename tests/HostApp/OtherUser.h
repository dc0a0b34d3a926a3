#pragma once

// A second, unprivileged user for tests that two users share a folder in: the tests run as root,
// whom no permission bit stops, and the other user is nobody (65534), whom the kernel refuses what
// it refuses any other user. Its folders must be reachable by it: the caller opens them up.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <thread>

inline constexpr uid_t kOtherUserId = 65534;
inline constexpr gid_t kOtherGroupId = 65534;

// Whether the tests can take the other user's part: only root may become another user.
inline bool canBecomeOtherUser()
{
    return ::geteuid() == 0;
}

// Makes the calling thread the other user: no supplementary groups, its group, then its user id
// (real, effective and saved, so nothing of root is left to take back). The raw system calls change
// only the calling thread; the C library's setuid would change every thread of the process. The
// threads it starts afterwards are the other user's too. False when a step fails.
inline bool becomeOtherUser()
{
    return ::syscall(SYS_setgroups, 0, nullptr) == 0 &&
           ::syscall(SYS_setresgid, kOtherGroupId, kOtherGroupId, kOtherGroupId) == 0 &&
           ::syscall(SYS_setresuid, kOtherUserId, kOtherUserId, kOtherUserId) == 0;
}

// Runs body on a thread of its own that is the other user, and waits for it. The change of user
// makes the process not dumpable (its /proc files root's, no core dump, ptrace only with the
// capability): it is made dumpable again once the thread has ended, for the leak check's tracer.
inline void runAsOtherUser(const std::function<void()>& body)
{
    std::thread([&body] {
        if (!becomeOtherUser()) {
            ADD_FAILURE() << "cannot become user " << kOtherUserId;
            return;
        }
        body();
    }).join();
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}
