// DOS text files. Reading: a line ends at a carriage return, and a line feed right after
// it belongs to the line end; any other line feed is text, and so is a carriage return
// that directly follows such a line feed. NUL bytes are dropped. The file ends at its
// physical end or at the first Ctrl-Z. Lines may be of any length. Writing: every line
// ends with CR LF and no end-of-file mark follows.
#pragma once

#include <cstddef>
#include <cstdint>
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

    // The next line without its line end, of which at most keep bytes are kept (the rest
    // of the line is read and passed over); false when no text is left before the end of
    // the file, and at every call after that. The view is valid until the next call: it
    // points into the reader's block where the line lies there whole and free of NULs,
    // into a copy otherwise. Read failures of the source throw Error.
    // The offset in the source of the byte after the last line read and its CR (a line feed
    // that completes its line end is not counted).
    std::uint64_t Offset() const { return read_before_ + pos_; }

    bool NextLine(std::string_view& line, std::size_t keep = kWholeLine) {
        // The quick way, line after line through a plain block (one without NULs and
        // lone line feeds): the line ends at the next CR, when the block holds one.
        if (plain_) {
            std::size_t p = pos_;
            if (line_feed_pending_ && p < end_ && buffer_[p] == '\n') ++p;
            std::size_t cr = p < end_ ? FindCarriageReturn(buffer_.data() + p, end_ - p) : kUnknown;
            if (cr != kUnknown) {
                line = TakeLine(p, cr, keep);
                return true;
            }
        }
        return NextLineAnyWay(line, keep);
    }

private:
    // The line of cr bytes at from, which lies whole in the block and ends at a CR.
    std::string_view TakeLine(std::size_t from, std::size_t cr, std::size_t keep) {
        pos_ = from + cr + 1;
        line_feed_pending_ = true;
        return std::string_view(buffer_.data() + from, cr < keep ? cr : keep);
    }
    bool NextLineAnyWay(std::string_view& line, std::size_t keep);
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
    void CopyLine(std::size_t keep);
    void Append(const char* from, const char* to, std::size_t keep);

    ByteSource& source_;
    static constexpr std::size_t kSlack = 16;  // a search may read this far past the block
    std::size_t block_size_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t read_before_ = 0;   // the source's bytes before the block
    std::size_t read_ = 0;            // the block's bytes as read (end_ stops at a Ctrl-Z)
    bool finished_ = false;           // the physical end or a Ctrl-Z has been reached
    bool plain_ = false;              // the block holds no NUL and no lone LF
    bool line_feed_pending_ = false;  // a line ended at CR; an LF right after it is skipped
    char last_ = 0;                   // last text byte of the line being copied
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::size_t next_nul_ = kUnknown;  // first NUL at or after pos_ in the block, or end_
    std::string copy_;                 // a line that could not be shown in place
};

// Appends text and CR LF.
void AppendDosLine(std::string& out, std::string_view text);

}  // namespace marfin
