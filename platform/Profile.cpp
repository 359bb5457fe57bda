/*
 * Holds an ini file as a list of raw lines, each tagged as section, key or neither, so that an
 * edit leaves the other lines as they were. The constructor reads the file and parse() splits and
 * tags it; lookups find a line through findSection(), sectionEnd() and findKey(), and values are
 * cut from its raw text at each read. Setters change the list in memory, and the disk sees nothing
 * until save() joins the lines with text() and passes them to ReplaceFileAtomically(). The
 * one-shot functions at the end build a fresh Profile per call and so share no state.
 */
#include "Profile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Folds A to Z only, whatever the locale. Bytes above 0x7F must match exactly, so accented letters
// that differ in case are different names.
bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// CR is deliberately no blank here: a CR that belongs to a value has to survive trimmed().
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace

// If the file can't be opened, the profile stays empty with existed_ false but keeps its path, so
// a later save() can create the file.
Profile::Profile(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return;
    existed_ = true;
    std::ostringstream all;
    all << in.rdbuf();
    parse(all.str());
}

void Profile::parse(const std::string& text) {
    lines_.clear();
    size_t crlf = 0;
    size_t lf = 0;
    // Counts both kinds of line end to choose the file's own. Three CR LF and one bare LF give CR
    // LF; a tie, or a text without any newline, gives CR LF too.
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ++(i > 0 && text[i - 1] == '\r' ? crlf : lf);
    lineEnd_ = lf > crlf ? "\n" : "\r\n";
    // Empty text counts as ended, so the first lines added to a new file get a final line end.
    finalLineEnd_ = text.empty() || text.back() == '\n';
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        std::string end;
        if (nl != std::string::npos) {
            end = "\n";
            // Takes off one CR, and only in a CR LF file: "A=x\r\r\n" leaves "A=x\r". In an LF
            // file the CR stays in raw as part of the value. A bare LF inside a CR LF file keeps
            // its own end.
            if (lineEnd_ == "\r\n" && !raw.empty() && raw.back() == '\r') {
                raw.pop_back();
                end = "\r\n";
            }
        }
        Line line;
        line.raw = raw;
        line.end = end;
        // Tags come from a trimmed copy; raw keeps its blanks because text() writes it back.
        std::string t = trimmed(raw);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            line.isSection = true;
            // "[ Direct ]x" gives "Direct": the bracket is at 9, so 8 characters are taken from 1
            // and trimmed. Without a closing bracket the name runs to the end of the line.
            line.section =
                trimmed(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (!t.empty() && t.front() != ';') {
            // The first '=' parts key from value, so a value may contain more of them. A line
            // without one stays untagged and is merely carried along.
            size_t eq = t.find('=');
            if (eq != std::string::npos) {
                line.isKey = true;
                line.key = trimmed(t.substr(0, eq));
            }
        }
        lines_.push_back(std::move(line));
    }
}

long Profile::findSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && equalsNoCase(lines_[i].section, section))
            return static_cast<long>(i);
    return -1;
}

size_t Profile::sectionEnd(size_t sectionLine) const {
    size_t i = sectionLine + 1;
    while (i < lines_.size() && !lines_[i].isSection)
        ++i;
    return i;
}

long Profile::findKey(const std::string& section, const std::string& key) const {
    long s = findSection(section);
    if (s < 0)
        return -1;
    size_t end = sectionEnd(static_cast<size_t>(s));
    for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i)
        if (lines_[i].isKey && equalsNoCase(lines_[i].key, key))
            return static_cast<long>(i);
    return -1;
}

std::optional<std::string> Profile::value(const std::string& section,
                                          const std::string& key) const {
    long k = findKey(section, key);
    if (k < 0)
        return std::nullopt;
    const std::string& raw = lines_[static_cast<size_t>(k)].raw;
    // A key line has an '=' in raw, since parse() tags no other and setValue() writes one, so
    // find() succeeds here. Trimming comes before the quotes are removed, which is how blanks
    // inside quotes survive. A lone quote character is too short to be a pair and stays.
    std::string v = trimmed(raw.substr(raw.find('=') + 1));
    // A value in matching quotes is given without them.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

std::optional<std::string> Profile::rawValue(const std::string& section,
                                             const std::string& key) const {
    long k = findKey(section, key);
    if (k < 0)
        return std::nullopt;
    const std::string& raw = lines_[static_cast<size_t>(k)].raw;
    return raw.substr(raw.find('=') + 1);
}

std::string Profile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    // The default is for a missing key only; a key with nothing after the '=' gives an empty
    // string.
    auto v = value(section, key);
    return v ? *v : defaultValue;
}

long Profile::readInt(const std::string& section, const std::string& key, long defaultValue) const {
    auto v = value(section, key);
    if (!v || v->empty())
        return defaultValue;
    const char* s = v->c_str();
    char* end = nullptr;
    // strtol reports overflow only through errno, so an old ERANGE must be cleared first. "12abc"
    // gives 12; "text" leaves end at s and gives the default, as does a number too large for long.
    errno = 0;
    long n = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE)
        return defaultValue;
    return n;
}

bool Profile::readBool(const std::string& section, const std::string& key,
                       bool defaultValue) const {
    // Follows readInt(): any non-zero number is true, while a word such as "true" is no number and
    // gives the default.
    return readInt(section, key, defaultValue ? 1 : 0) != 0;
}

bool Profile::hasSection(const std::string& section) const {
    return findSection(section) >= 0;
}

std::vector<std::string> Profile::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (!l.isSection)
            continue;
        // A repeated name is listed once, in its first spelling and at its first place.
        bool seen = false;
        for (const std::string& s : out)
            seen = seen || equalsNoCase(s, l.section);
        if (!seen)
            out.push_back(l.section);
    }
    return out;
}

std::vector<std::string> Profile::keys(const std::string& section) const {
    std::vector<std::string> out;
    // Lists the first section of that name only, so it shows the same keys that value() can find.
    long s = findSection(section);
    if (s < 0)
        return out;
    size_t end = sectionEnd(static_cast<size_t>(s));
    for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i) {
        if (!lines_[i].isKey)
            continue;
        bool seen = false;
        for (const std::string& k : out)
            seen = seen || equalsNoCase(k, lines_[i].key);
        if (!seen)
            out.push_back(lines_[i].key);
    }
    return out;
}

// Either replaces the first matching line, adds a line to the existing section, or adds a new
// section at the end. The value is written as given, without quotes; value() will trim outer
// blanks later unless the caller quoted them.
void Profile::setValue(const std::string& section, const std::string& key,
                       const std::string& value) {
    Line kl;
    kl.isKey = true;
    long k = findKey(section, key);
    if (k >= 0) {
        // Keep the key as it was spelt in the file.
        kl.key = lines_[static_cast<size_t>(k)].key;
        // The whole line is rebuilt, so "BaudRate = 19200" set to 4800 becomes "BaudRate=4800";
        // only its line end is carried over.
        kl.raw = kl.key + "=" + value;
        kl.end = lines_[static_cast<size_t>(k)].end;
        lines_[static_cast<size_t>(k)] = kl;
        return;
    }
    kl.key = key;
    kl.raw = key + "=" + value;
    long s = findSection(section);
    if (s < 0) {
        Line sl;
        sl.isSection = true;
        sl.section = section;
        sl.raw = "[" + section + "]";
        // A blank line sets the new section apart, unless the file is empty or already ends with
        // one.
        if (!lines_.empty() && !trimmed(lines_.back().raw).empty()) {
            Line blank;
            lines_.push_back(blank);
        }
        lines_.push_back(sl);
        lines_.push_back(kl);
        return;
    }
    // After the section's last non-blank line.
    size_t at = sectionEnd(static_cast<size_t>(s));
    // Stepping back keeps the blank lines in front of the next section. With [Direct] at 1, a key
    // at 2, a blank at 3 and [Modem] at 4, at goes from 4 to 3. It stops right below the section
    // line if the section is empty.
    while (at > static_cast<size_t>(s) + 1 && trimmed(lines_[at - 1].raw).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<long>(at), kl);
}

void Profile::setInt(const std::string& section, const std::string& key, long value) {
    setValue(section, key, std::to_string(value));
}

void Profile::removeKey(const std::string& section, const std::string& key) {
    // Removes the first match only; a repeat of the key further down becomes the one that lookups
    // find.
    long k = findKey(section, key);
    if (k >= 0)
        lines_.erase(lines_.begin() + k);
}

void Profile::removeSection(const std::string& section) {
    long s = findSection(section);
    if (s < 0)
        return;
    // Comments and blank lines up to the next section go as well. A later section of the same name
    // then becomes the first match.
    size_t end = sectionEnd(static_cast<size_t>(s));
    lines_.erase(lines_.begin() + s, lines_.begin() + static_cast<long>(end));
}

std::string Profile::text() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        // An added line has no end of its own and takes lineEnd_, as does a former last line that
        // now has a successor: "[S]\r\nA=x" plus B=2 gives "[S]\r\nA=x\r\nB=2", still open at the
        // end.
        if (i + 1 < lines_.size() || finalLineEnd_)
            out += lines_[i].end.empty() ? lineEnd_ : lines_[i].end;
    }
    return out;
}

bool Profile::save(std::string* error) const {
    return ReplaceFileAtomically(path_, text(), error);
}

namespace {

// The file a save replaces: the target of a symbolic link, so that the link stays.
std::string fileToReplace(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and never report one.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped and
        // retries after a signal. A return of zero sets no errno, hence the EIO for the caller's
        // message.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself survive a crash; the file is already in place, so a failure here
// is not reported.
void syncFolderOf(const std::string& path) {
    // "dir/a.ini" gives "dir", "/a.ini" gives "/" and "a.ini" gives the current folder.
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ReplaceFileAtomically(const std::string& requestedPath, const std::string& bytes,
                           std::string* error, bool durable, NewFileAccess access) {
    // Builds the message from errno as it is at the call, so each path to it must keep or set
    // errno first.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return false;
    };
    if (requestedPath.empty()) {
        errno = EINVAL;
        return fail("no file name");
    }
    // The link is resolved before the temporary name is formed: rename works only within one file
    // system, so the copy must lie beside the real target.
    const std::string path = fileToReplace(requestedPath);
    mode_t mode = access == NewFileAccess::OwnerOnly ? 0600 : 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    // mkstemp creates the file 0600: nothing of it is readable by others while it is written,
    // nor if the save is killed half-way.
    std::string tmpl = path + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable buffer with a closing
    // null.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail("cannot create a temporary file beside " + path);
    const std::string tmp(name.data());
    auto discard = [&](const std::string& what) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail(what);
    };
    // The order counts: all bytes, then the flush if durable, and the final mode last, so that
    // wider access is never given to a half-written copy. fchmod is not subject to the umask, so
    // the mode comes out exactly.
    if (!writeAll(fd, bytes) || (durable && ::fsync(fd) != 0) || ::fchmod(fd, mode) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return discard("cannot write " + tmp);
    }
    // close can still report a failed write. The descriptor is not closed again on this path.
    if (::close(fd) != 0)
        return discard("cannot write " + tmp);
    // Up to here the old file is untouched; the rename swaps the name in one step, and readers
    // that have the old file open keep it.
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        return discard("cannot replace " + path);
    if (durable)
        syncFolderOf(path);
    return true;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path) {
    return Profile(path).readString(section, key, defaultValue);
}

long GetPrivateProfileInt(const std::string& section, const std::string& key, long defaultValue,
                          const std::string& path) {
    return Profile(path).readInt(section, key, defaultValue);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    Profile p(path);
    p.setValue(section, key, value);
    return p.save();
}

} // namespace platform
