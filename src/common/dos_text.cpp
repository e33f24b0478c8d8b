// The DOS text reader, block by block: a line is shown where it lies in the block when
// it can be, gathered into a copy when it spans blocks or holds NULs or text line feeds.
#include "common/dos_text.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marfin {

namespace {
constexpr char kCtrlZ = 26;
}

DosTextReader::DosTextReader(ByteSource& source, std::size_t block_size)
    : source_(source), block_size_(block_size), buffer_(block_size + kSlack) {}

bool DosTextReader::Fill() {
    if (finished_) return false;
    std::size_t n = source_.Read(buffer_.data(), block_size_);
    read_before_ += read_;
    read_ = n;
    pos_ = 0;
    end_ = n;
    next_nul_ = kUnknown;
    if (n == 0) {
        finished_ = true;
        return false;
    }
    if (const void* z = std::memchr(buffer_.data(), kCtrlZ, n)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.data());
        finished_ = true;
    }
    plain_ = IsPlain(buffer_.data(), end_);
    return end_ > 0;
}

// A block holds no NUL and no line feed but those right after a carriage return: then
// every line in it ends at its first CR and no byte of it is dropped. Checked sixteen
// bytes at a time where the processor allows.
bool DosTextReader::IsPlain(const char* block, std::size_t n) {
    if (n == 0 || block[0] == '\n' || block[0] == '\0') return false;
    std::size_t i = 1;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128();
    __m128i odd = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i - 1));
        __m128i lone_lf = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(bytes, lf));
        odd = _mm_or_si128(odd, _mm_or_si128(lone_lf, _mm_cmpeq_epi8(bytes, nul)));
    }
    if (_mm_movemask_epi8(odd) != 0) return false;
#endif
    for (; i < n; ++i) {
        if (block[i] == '\0' || (block[i] == '\n' && block[i - 1] != '\r')) return false;
    }
    return true;
}

// Passes over NULs, and over the LF that completes a CR LF line end. Returns false when
// the file has ended.
bool DosTextReader::SkipNulsAndPendingLineFeed() {
    for (;;) {
        if (pos_ == end_ && !Fill()) return false;
        char c = buffer_[pos_];
        if (c == '\0') {
            ++pos_;
        } else if (c == '\n' && line_feed_pending_) {
            ++pos_;
            line_feed_pending_ = false;
        } else {
            line_feed_pending_ = false;
            return true;
        }
    }
}

void DosTextReader::Append(const char* from, const char* to, std::size_t keep) {
    while (from < to) {
        const char* nul =
            static_cast<const char*>(std::memchr(from, '\0', static_cast<std::size_t>(to - from)));
        const char* stop = nul ? nul : to;
        if (stop > from) {
            std::size_t room = keep - std::min(keep, copy_.size());
            std::size_t n = static_cast<std::size_t>(stop - from);
            copy_.append(from, n < room ? n : room);
            last_ = stop[-1];
        }
        from = nul ? nul + 1 : to;
    }
}

// The general way: the line gathered into the copy, across blocks, NULs dropped, a CR
// after a text LF taken as text. The reader stands at the line's first text byte.
void DosTextReader::CopyLine(std::size_t keep) {
    copy_.clear();
    last_ = 0;
    for (;;) {
        if (pos_ == end_ && !Fill()) return;  // a last line without CR ends at the end
        const char* p = buffer_.data() + pos_;
        std::size_t cr = FindCarriageReturn(p, end_ - pos_);
        std::size_t text = cr == kUnknown ? end_ - pos_ : cr;
        Append(p, p + text, keep);
        pos_ += text;
        if (cr == kUnknown) continue;
        ++pos_;
        if (last_ == '\n') {  // a CR right after a text LF is text too
            Append(p + cr, p + cr + 1, keep);
            continue;
        }
        line_feed_pending_ = true;
        return;
    }
}

bool DosTextReader::NextLineAnyWay(std::string_view& line, std::size_t keep) {
    if (!SkipNulsAndPendingLineFeed()) return false;
    // In place when a CR in this block ends the line, no NUL comes before it, and the
    // byte before it is no text LF (which would make the CR text).
    const char* p = buffer_.data() + pos_;
    std::size_t cr = FindCarriageReturn(p, end_ - pos_);
    if (cr != kUnknown && (cr == 0 || p[cr - 1] != '\n')) {
        if (next_nul_ == kUnknown || next_nul_ < pos_) {
            const void* nul = std::memchr(p, '\0', end_ - pos_);
            next_nul_ =
                nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_.data())
                    : end_;
        }
        if (next_nul_ > pos_ + cr) {
            line = TakeLine(pos_, cr, keep);
            return true;
        }
    }
    CopyLine(keep);
    line = copy_;
    return true;
}

void AppendDosLine(std::string& out, std::string_view text) {
    out += text;
    out += "\r\n";
}

}  // namespace marfin
