#pragma once
// A folder of its own for a test: made empty when the object is, removed
// with everything in it when the object goes. It is the folder's path, so
// that `Dir / "name"` and the like read as with a plain path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TTempFolder : public std::filesystem::path {
public:
    TTempFolder() : std::filesystem::path(Make()) {}
    ~TTempFolder()
    {
        std::error_code ec;
        // A test may have left a folder without write permission behind.
        std::filesystem::permissions(*this, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(*this, ec))
            if (entry.is_directory(ec))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                    std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(*this, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // The path of a name in the folder, as text.
    std::string File(const std::string& name) const { return (*this / name).string(); }

private:
    static std::filesystem::path Make()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavellin-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "no temporary folder could be made";
        return pattern;
    }
};
