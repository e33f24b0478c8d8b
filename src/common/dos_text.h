// DOS text files. Reading: a line ends at a carriage return, and a line feed right after
// it belongs to the line end; any other line feed is text, and so is a carriage return
// that directly follows such a line feed. NUL bytes are dropped. The file ends at its
// physical end or at the first Ctrl-Z. Lines may be of any length. Writing: every line
// ends with CR LF and no end-of-file mark follows.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marfin {

class DosTextReader {
public:
    static constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);

    explicit DosTextReader(ByteSource& source, std::size_t block_size = 1 << 16);

    // True when no text is left before the end of the file.
    bool AtEnd();

    // Reads the next line without its line end into line, keeping at most keep bytes of
    // it (the rest of the line is read and passed over). Reading at the end of the file
    // is an error: it throws Error with the section in force.
    void ReadLine(std::string& line, std::size_t keep = kWholeLine);

    // The same as a view, valid until the next read: it points into the reader's block
    // when the line lies there whole and free of NULs, into a copy otherwise.
    std::string_view ReadLineView(std::size_t keep = kWholeLine);

    // The next line, as a view, when it lies whole in a plain block (one without NULs
    // and lone line feeds) that is being read: the quick way for a caller that reads
    // line after line. False when the line must be read the ordinary way (AtEnd, then
    // ReadLineView); nothing is consumed then.
    bool NextPlainLine(std::string_view& line, std::size_t keep) {
        if (!plain_) return false;
        std::size_t p = pos_;
        if (line_feed_pending_ && p < end_ && buffer_[p] == '\n') ++p;
        if (p >= end_) return false;
        std::size_t cr = FindCarriageReturn(buffer_.data() + p, end_ - p);
        if (cr == kUnknown) return false;
        line = std::string_view(buffer_.data() + p, cr < keep ? cr : keep);
        pos_ = p + cr + 1;
        line_feed_pending_ = true;
        return true;
    }

    // What the cause line calls the file ("import log 'x'"), for the end-of-file error.
    void SetDescription(std::string description) { description_ = std::move(description); }

private:
    bool Fill();
    static bool IsPlain(const char* block, std::size_t n);
    // The position of the first CR among the n bytes at p, or kUnknown. Searched sixteen
    // bytes at a time where the processor allows, reading at most kSlack bytes past them.
    static std::size_t FindCarriageReturn(const char* p, std::size_t n) {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        for (std::size_t i = 0; i < n; i += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))) {
                std::size_t at =
                    i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                return at < n ? at : kUnknown;
            }
        }
        return kUnknown;
#else
        const void* found = std::memchr(p, '\r', n);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - p) : kUnknown;
#endif
    }
    bool SkipNulsAndPendingLineFeed();
    void Append(std::string& line, const char* from, const char* to, std::size_t keep);

    ByteSource& source_;
    static constexpr std::size_t kSlack = 16;  // a search may read this far past the block
    std::size_t block_size_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool finished_ = false;           // the physical end or a Ctrl-Z has been reached
    bool plain_ = false;              // the block holds no NUL and no lone LF
    bool line_feed_pending_ = false;  // a line ended at CR; an LF right after it is skipped
    char last_ = 0;                   // last text byte of the line being read
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::size_t next_nul_ = kUnknown;  // first NUL at or after pos_ in the block, or end_
    std::string copy_;                 // a line ReadLineView could not show in place
    std::string description_ = "text file";
};

// Appends text and CR LF.
void AppendDosLine(std::string& out, std::string_view text);

}  // namespace marfin
