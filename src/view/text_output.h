// Rendered text handed on in blocks as it is made (to the terminal, to standard output or
// to a web page's new file), so that no output is ever held whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace marfin::view {

class TextOutput {
public:
    using Sink = std::function<void(std::string_view block)>;
    explicit TextOutput(Sink sink) : sink_(std::move(sink)) {}

    TextOutput& operator<<(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= kBlock) Flush();
        return *this;
    }
    TextOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }

    // Hands on what is buffered; called once at the end.
    void Flush() {
        if (buffer_.empty()) return;
        sink_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    Sink sink_;
    std::string buffer_;
};

// A sink that collects the whole text, for the callers that want it as one string.
inline TextOutput::Sink AppendTo(std::string& text) {
    return [&text](std::string_view block) { text += block; };
}

}  // namespace marfin::view
