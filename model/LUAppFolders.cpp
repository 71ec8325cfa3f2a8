/*
 * Builds the program's per-user folder paths. NADAVO_HOME, when set, is used for all of them.
 * Otherwise an absolute XDG variable is used, and failing that a fixed path under HOME, or under
 * /tmp when HOME is unset or empty. Each result ends in "Nadavo Recorder/".
 */
#include "model/LUAppFolders.h"

#include <cstdlib>

namespace
{
    const char* const kFolderName = "Nadavo Recorder/";

    std::string env(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? std::string(value) : std::string();
    }

    std::string withSlash(std::string path)
    {
        // A slash is added only when it is missing, so "/a" and "/a/" both give "/a/".
        if (!path.empty() && path.back() != '/')
            path += '/';
        return path;
    }

    // XDG: a relative value is invalid and must be ignored.
    std::string xdgHome(const char* variable, const char* fallbackUnderHome)
    {
        const std::string nadavoHome = env("NADAVO_HOME");
        if (!nadavoHome.empty())
            return withSlash(nadavoHome);
        const std::string value = env(variable);
        // A relative value such as XDG_DATA_HOME="data" is skipped, which gives
        // "$HOME/.local/share/".
        if (!value.empty() && value.front() == '/')
            return withSlash(value);
        std::string home = env("HOME");
        if (home.empty())
            home = "/tmp";
        return withSlash(home) + fallbackUnderHome;
    }
}

std::string LUAppFolders::GetDataFolder()
{
    return xdgHome("XDG_DATA_HOME", ".local/share/") + kFolderName;
}

std::string LUAppFolders::GetConfigFolder()
{
    return xdgHome("XDG_CONFIG_HOME", ".config/") + kFolderName;
}

std::string LUAppFolders::GetStateFolder()
{
    return xdgHome("XDG_STATE_HOME", ".local/state/") + kFolderName;
}
