#pragma once

// A pseudo-terminal whose master side the simulator (or a scripted test peer) serves, and the
// COM<N> link in a device folder that lets the suite open its slave side as a serial port.

#include <string>

namespace vxsim {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal() { close(); }
    PseudoTerminal(PseudoTerminal&& other) noexcept;
    PseudoTerminal& operator=(PseudoTerminal&& other) noexcept;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens a new master (non-blocking, close-on-exec) in raw mode, so the slave's user gets
    // the bytes as sent even before it sets its own terminal mode.
    bool open(std::string* error);
    void close();
    bool isOpen() const { return master_ >= 0; }

    int masterFd() const { return master_; }
    // "/dev/pts/N"
    const std::string& slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    std::string slavePath_;
};

// The symbolic link <folder>/COM<N> to a device. The object removes the link when it goes,
// but only while the link still points at its own device (a later simulator may have taken
// the number over).
class ComLink {
public:
    ComLink() = default;
    ~ComLink() { remove(); }
    ComLink(const ComLink&) = delete;
    ComLink& operator=(const ComLink&) = delete;

    // Creates the folder when needed; replaces an existing link (its old target is reported in
    // `replaced`). A COM<N> that is not a symbolic link is left alone and is an error.
    bool create(const std::string& deviceFolder, int comNumber, const std::string& target,
                std::string* error, std::string* replaced = nullptr);
    void remove();
    // Empty when no link was made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string target_;
};

// "COM<N>" in the folder.
std::string comLinkPath(const std::string& deviceFolder, int comNumber);

} // namespace vxsim
