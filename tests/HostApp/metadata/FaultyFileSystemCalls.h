#pragma once

#include "FileSystemCalls.h"

#include <chrono>
#include <functional>
#include <map>
#include <vector>

// The real file system calls, counted, with chosen calls failing and pauses
// recorded instead of waited for. Install it with ScopedFileSystemCalls to reach
// files that the code under test opens itself.
class FaultyFileSystemCalls : public FileSystemCalls
{
public:
    enum class Call
    {
        open,
        close,
        read,
        write,
        seek,
        sync,
        truncate,
        setPermissions,
        status,
        pathStatus,
        rename,
        remove
    };
    static constexpr Call allCalls[] = {Call::open,   Call::close,      Call::read,     Call::write,
                                        Call::seek,   Call::sync,       Call::truncate, Call::setPermissions,
                                        Call::status, Call::pathStatus, Call::rename,   Call::remove};

    // Makes call number occurrence (counted from 1) of that kind fail with
    // error, without reaching the system; occurrence 0 fails every call of it.
    void fail(Call call, int occurrence, int error) { faults_.push_back({call, occurrence, error}); }

    // Makes read number occurrence find the end of the file: it returns 0
    // bytes, as when someone has shortened the file.
    void reachEnd(int occurrence) { endOfFileReads_.push_back(occurrence); }

    // Runs action just before call number occurrence of that kind reaches the
    // system (or fails): another program acting in the middle of an operation.
    void before(Call call, int occurrence, std::function<void()> action)
    {
        actions_.push_back({call, occurrence, std::move(action)});
    }

    // Starts counting again from 0; faults count their occurrences from here.
    void resetCounts() { counts_.clear(); }

    // How many calls of that kind were made, failed ones included.
    int count(Call call) const
    {
        const auto found = counts_.find(call);
        return found == counts_.end() ? 0 : found->second;
    }

    // The pauses asked for, in order.
    const std::vector<std::chrono::milliseconds>& pauses() const { return pauses_; }

    SystemCallResult open(const std::string& path, int flags, unsigned permissions) override
    {
        if (const int error = take(Call::open))
        {
            return {-1, error};
        }
        return real().open(path, flags, permissions);
    }
    SystemCallResult close(int descriptor) override
    {
        if (const int error = take(Call::close))
        {
            real().close(descriptor); // the descriptor is gone either way, as with close(2)
            return {-1, error};
        }
        return real().close(descriptor);
    }
    SystemCallResult read(int descriptor, void* buffer, std::size_t countBytes) override
    {
        if (const int error = take(Call::read))
        {
            return {-1, error};
        }
        for (const int occurrence : endOfFileReads_)
        {
            if (occurrence == counts_[Call::read])
            {
                return {0, 0};
            }
        }
        return real().read(descriptor, buffer, countBytes);
    }
    SystemCallResult write(int descriptor, const void* buffer, std::size_t countBytes) override
    {
        if (const int error = take(Call::write))
        {
            return {-1, error};
        }
        return real().write(descriptor, buffer, countBytes);
    }
    SystemCallResult seek(int descriptor, std::int64_t offsetBytes, int whence) override
    {
        if (const int error = take(Call::seek))
        {
            return {-1, error};
        }
        return real().seek(descriptor, offsetBytes, whence);
    }
    SystemCallResult sync(int descriptor) override
    {
        if (const int error = take(Call::sync))
        {
            return {-1, error};
        }
        return real().sync(descriptor);
    }
    SystemCallResult truncate(int descriptor, std::uint64_t sizeBytes) override
    {
        if (const int error = take(Call::truncate))
        {
            return {-1, error};
        }
        return real().truncate(descriptor, sizeBytes);
    }
    SystemCallResult setPermissions(int descriptor, unsigned permissions) override
    {
        if (const int error = take(Call::setPermissions))
        {
            return {-1, error};
        }
        return real().setPermissions(descriptor, permissions);
    }
    SystemCallResult status(int descriptor, FileStatus& status) override
    {
        if (const int error = take(Call::status))
        {
            return {-1, error};
        }
        return real().status(descriptor, status);
    }
    SystemCallResult pathStatus(const std::string& path, FileStatus& status) override
    {
        if (const int error = take(Call::pathStatus))
        {
            return {-1, error};
        }
        return real().pathStatus(path, status);
    }
    SystemCallResult rename(const std::string& from, const std::string& to) override
    {
        if (const int error = take(Call::rename))
        {
            return {-1, error};
        }
        return real().rename(from, to);
    }
    SystemCallResult remove(const std::string& path) override
    {
        if (const int error = take(Call::remove))
        {
            return {-1, error};
        }
        return real().remove(path);
    }
    void pause(std::chrono::milliseconds duration) override { pauses_.push_back(duration); }

private:
    struct Fault
    {
        Call call;
        int occurrence;
        int error;
    };

    struct Action
    {
        Call call;
        int occurrence;
        std::function<void()> run;
    };

    static FileSystemCalls& real() { return FileSystemCalls::posix(); }

    // Counts the call; the error it must fail with, or 0.
    int take(Call call)
    {
        const int number = ++counts_[call];
        for (const Action& action : actions_)
        {
            if (action.call == call && action.occurrence == number)
            {
                action.run();
            }
        }
        for (const Fault& fault : faults_)
        {
            if (fault.call == call && (fault.occurrence == 0 || fault.occurrence == number))
            {
                return fault.error;
            }
        }
        return 0;
    }

    std::vector<Fault> faults_;
    std::vector<Action> actions_;
    std::vector<int> endOfFileReads_;
    std::map<Call, int> counts_;
    std::vector<std::chrono::milliseconds> pauses_;
};
