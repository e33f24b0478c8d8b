// A descriptor the program holds: a directory a name was walked to, a file opened in it,
// the lock; closed when its holder goes.
#pragma once

namespace marfin::platform {

// An open descriptor, closed when it goes; AT_FDCWD stands for the current directory and
// is never closed.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int Get() const { return fd_; }

    static constexpr int kCurrentDirectory = -100;  // AT_FDCWD

private:
    int fd_ = -1;
};

}  // namespace marfin::platform
