/*
 * Works out the user's home, settings, documents and temporary folders from the environment, the
 * password database and the user-dirs.dirs file. homeFolder is the root the others build on:
 * commonDocumentsFolder adds .config to it unless XDG_CONFIG_HOME applies, and documentsFolder
 * reads user-dirs.dirs from that settings folder and resolves $HOME/ values against homeFolder.
 * Each call reads the environment afresh and keeps no state.
 */
#include "ShellFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace {

bool isAbsolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

// A variable that is set and not empty, or nothing.
std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

std::string withoutTrailingSeparators(std::string path)
{
    // A lone "/" is kept, so the root stays "/" while "/home/u//" becomes "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string joined(const std::string& folder, std::string_view name)
{
    // A separator is added only when needed: joined("/", "x") gives "/x", not "//x".
    if (folder.empty() || folder.back() == '/')
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

std::optional<std::string> movedHome()
{
    std::optional<std::string> home = environmentValue(kMivoHomeVariable);
    if (home && !isAbsolute(*home))
    {
        std::error_code error;
        // When no absolute form can be made, the relative value is kept as it was given.
        const std::filesystem::path completed = std::filesystem::absolute(*home, error);
        if (!error)
            home = completed.string();
    }
    if (home)
        home = withoutTrailingSeparators(*home);
    return home;
}

std::string passwordDatabaseHome()
{
    long sizeHint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 when it has no limit, and 16384 bytes are used then; the buffer doubles
    // each time getpwuid_r reports ERANGE.
    std::vector<char> buffer(sizeHint > 0 ? static_cast<std::size_t>(sizeHint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // No entry, or an entry whose home is relative, falls back to the root folder.
    if (found == nullptr || !isAbsolute(found->pw_dir))
        return "/";
    return found->pw_dir;
}

// The value of XDG_<kind>_DIR in one line of "user-dirs.dirs", read the way the reference
// lookup of the xdg-user-dirs package reads it: optional blanks, the name, "=", a quoted value
// that starts with "$HOME/" or "/", backslash escapes. Any other line gives nothing.
std::optional<std::string> userDirFromLine(std::string_view line, std::string_view name, const std::string& home)
{
    auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    auto consume = [&line](std::string_view expected) {
        if (!line.starts_with(expected))
            return false;
        line.remove_prefix(expected.size());
        return true;
    };

    skipBlanks();
    if (!consume(name))
        return std::nullopt;
    skipBlanks();
    if (!consume("="))
        return std::nullopt;
    skipBlanks();
    if (!consume("\""))
        return std::nullopt;

    // A value that neither starts with $HOME/ nor is absolute, such as "Docs", gives nothing.
    const bool relativeToHome = consume("$HOME/");
    if (!relativeToHome && !line.starts_with("/"))
        return std::nullopt;

    std::string value;
    bool closed = false;
    while (!line.empty())
    {
        char c = line.front();
        line.remove_prefix(1);
        if (c == '"')
        {
            closed = true;
            break;
        }
        // A backslash takes the next character literally; a backslash at the very end is kept, but
        // the missing closing quote then rejects the line.
        if (c == '\\' && !line.empty())
        {
            c = line.front();
            line.remove_prefix(1);
        }
        value.push_back(c);
    }
    if (!closed)
        return std::nullopt;
    // With home /home/u, "$HOME/Docs/" gives /home/u/Docs and "$HOME/" gives /home/u; anything
    // after the closing quote is ignored.
    return withoutTrailingSeparators(relativeToHome ? joined(home, value) : value);
}

} // namespace

std::string homeFolder()
{
    if (std::optional<std::string> moved = movedHome())
        return *moved;
    std::optional<std::string> home = environmentValue("HOME");
    if (home && isAbsolute(*home))
        return withoutTrailingSeparators(*home);
    return withoutTrailingSeparators(passwordDatabaseHome());
}

std::string commonDocumentsFolder()
{
    // Under MIVOHOST_HOME, XDG_CONFIG_HOME is ignored so that the settings move with the home.
    if (!movedHome())
    {
        std::optional<std::string> configHome = environmentValue("XDG_CONFIG_HOME");
        // The base-directory convention says to ignore a relative value.
        if (configHome && isAbsolute(*configHome))
            return withoutTrailingSeparators(*configHome);
    }
    return joined(homeFolder(), ".config");
}

std::string documentsFolder()
{
    const std::string home = homeFolder();
    // A missing or unreadable file yields no lines and leaves the default in place.
    std::ifstream file(joined(commonDocumentsFolder(), "user-dirs.dirs"));
    std::optional<std::string> documents;
    std::string line;
    // Later lines win, as in the reference lookup.
    while (std::getline(file, line))
        if (std::optional<std::string> value = userDirFromLine(line, "XDG_DOCUMENTS_DIR", home))
            documents = std::move(value);
    return documents ? *documents : joined(home, "Documents");
}

std::string temporaryFolder()
{
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
    {
        std::optional<std::string> folder = environmentValue(name);
        if (folder && isAbsolute(*folder))
            return withoutTrailingSeparators(*folder);
    }
    return "/tmp";
}
