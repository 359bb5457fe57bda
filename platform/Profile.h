#pragma once

// Windows private-profile (ini) files in plain C++: sections and keys are matched without regard
// to case and the first match wins; values are the file's bytes (Windows-1252 in the suite's
// files), decoded by the caller. A missing file or key gives the default. Writing changes one
// value and keeps every other line byte for byte, line ends included; the file is replaced
// atomically.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class Profile {
public:
    Profile() = default;
    // Reads the file if it exists; a missing file is an empty profile.
    explicit Profile(std::string path);

    const std::string& path() const { return path_; }
    bool existed() const { return existed_; }

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // The value as written: everything after the '=', blanks included, quotes kept.
    std::optional<std::string> rawValue(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // A value that is not a decimal number (optional sign, digits, trailing text ignored) gives
    // the default.
    long readInt(const std::string& section, const std::string& key, long defaultValue) const;
    bool readBool(const std::string& section, const std::string& key, bool defaultValue) const;

    bool hasSection(const std::string& section) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;

    void setValue(const std::string& section, const std::string& key, const std::string& value);
    void setInt(const std::string& section, const std::string& key, long value);
    void removeKey(const std::string& section, const std::string& key);
    void removeSection(const std::string& section);

    // Writes the file to a temporary file beside it and renames it over the old one.
    bool save(std::string* error = nullptr) const;

    // The whole text as it would be saved.
    std::string text() const;

private:
    struct Line {
        std::string raw;     // the line without its line end
        std::string end;     // its line end as read; empty: the file's line end
        std::string section; // for section lines: the section's name
        std::string key;     // for key lines: the key as written
        bool isSection = false;
        bool isKey = false;
    };

    void parse(const std::string& text);
    // Index of the first section line with that name, or -1.
    long findSection(const std::string& section) const;
    // Index of the first key line of the section (first section of that name), or -1.
    long findKey(const std::string& section, const std::string& key) const;
    // Index one past the section's last line (the next section line or the end).
    size_t sectionEnd(size_t sectionLine) const;

    std::string path_;
    std::vector<Line> lines_;
    // The line end of lines added, and the one that parts lines: CR LF unless most lines of the
    // file end with a bare LF. In such a file a CR before the LF belongs to the value.
    std::string lineEnd_ = "\r\n";
    bool finalLineEnd_ = true; // false when the file's last line had no line end
    bool existed_ = false;
};

// One-shot calls in the manner of the private-profile functions; each reads the file anew.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path);
long GetPrivateProfileInt(const std::string& section, const std::string& key, long defaultValue,
                          const std::string& path);
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);

// Who may read a file that a save creates: everyone (0644), or only its owner (0600) for files
// that hold a service code or a PIN. A file that is replaced keeps the mode it had.
enum class NewFileAccess { Everyone, OwnerOnly };

// Replaces a file atomically with the given bytes: a temporary file in the same folder (readable
// by its owner only while it is written), every write checked, then renamed over the old file.
// On any failure the old file is left as it was and the temporary file is removed. A path that
// is a symbolic link replaces the file the link points at. Used by every writer of settings and
// documents.
// With durable false the data is not flushed to the disk before the rename: for files that only
// show a running program's state, where a flush would stall the program under load.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           std::string* error = nullptr, bool durable = true,
                           NewFileAccess access = NewFileAccess::Everyone);

} // namespace platform
