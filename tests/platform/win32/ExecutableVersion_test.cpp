#include "ExecutableVersion.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <optional>

namespace
{
using win32::ExecutableVersionWords;
using win32::makeVersionWord;

// A loaded library with its own copy of the executable-version code, as a plug-in is.
class LoadedModule
{
public:
    LoadedModule() : handle_(dlopen(EXECUTABLE_VERSION_MODULE, RTLD_NOW | RTLD_LOCAL), &dlclose) {}

    bool loaded() const { return handle_ != nullptr; }

    std::optional<ExecutableVersionWords> versionSeen() const
    {
        using Query = bool (*)(ExecutableVersionWords*);
        const auto query = reinterpret_cast<Query>(dlsym(handle_.get(), "moduleSeesExecutableVersion"));
        ExecutableVersionWords words;
        if (query == nullptr || !query(&words))
            return std::nullopt;
        return words;
    }

private:
    std::unique_ptr<void, int (*)(void*)> handle_;
};

class ExecutableVersion : public testing::Test
{
protected:
    void TearDown() override { win32::clearExecutableVersion(); }
};

// This test program exports the query as MivoHost does, so a library it loads sees the words its
// start-up set, and sees none once they are gone.
TEST_F(ExecutableVersion, ALoadedLibrarySeesTheWordsTheProgramSet)
{
    const LoadedModule module;
    ASSERT_TRUE(module.loaded()) << dlerror();
    EXPECT_EQ(module.versionSeen(), std::nullopt);

    const ExecutableVersionWords words{makeVersionWord(1, 3), makeVersionWord(2, 19), makeVersionWord(1, 3),
                                       makeVersionWord(2, 19)};
    win32::setExecutableVersion(words);
    EXPECT_EQ(win32::executableVersion(), words);
    EXPECT_EQ(module.versionSeen(), words);

    win32::clearExecutableVersion();
    EXPECT_EQ(win32::executableVersion(), std::nullopt);
    EXPECT_EQ(module.versionSeen(), std::nullopt);
}
} // namespace
