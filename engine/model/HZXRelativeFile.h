#pragma once
// A file named relative to a folder: a name and an extension (both none after construction).

#include <filesystem>
#include <optional>
#include <string>

class HZXRelativeFile {
public:
    HZXRelativeFile() = default;
    HZXRelativeFile(std::optional<std::string> name, std::optional<std::string> extension)
        : name_(std::move(name)), extension_(std::move(extension)) {}

    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::optional<std::string>& extension() const { return extension_; }
    void setExtension(std::optional<std::string> extension) { extension_ = std::move(extension); }

    // folder/name.extension; nothing when the name, the extension or the folder is nothing.
    std::optional<std::filesystem::path> URLByAppendingToURL(const std::optional<std::filesystem::path>& folder) const
    {
        if (!name_ || !extension_ || !folder)
            return std::nullopt;
        return *folder / (*name_ + "." + *extension_);
    }

private:
    std::optional<std::string> name_;
    std::optional<std::string> extension_;
};
