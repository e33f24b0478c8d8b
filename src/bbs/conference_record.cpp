// ConferenceRecord decoding.
#include "bbs/conference_record.h"

#include "common/bytes.h"
#include "common/fixed_field.h"

namespace marfin::bbs {

namespace {
// Decodes one fixed-layout record by reading each field at its byte offset; the two 41-byte name
// fields adjoin, since 20 + 41 = 61.
constexpr std::size_t kFlagOffset = 2, kConferenceNameOffset = 20, kNetworkNameOffset = 61;
constexpr std::size_t kNameField = 41;

std::optional<std::string> NameAt(std::string_view record, std::size_t offset) {
    auto text = FieldText(record.substr(offset, kNameField));
    return text ? std::optional<std::string>(*text) : std::nullopt;
}
}  // namespace

std::optional<std::string> ConferenceNameOfPartialRecord(std::string_view bytes) {
    // 61 bytes are needed, as a shorter view would let substr cut the field and lose its NUL.
    if (bytes.size() < kConferenceNameOffset + kNameField) return std::nullopt;
    return NameAt(bytes, kConferenceNameOffset);
}

ConferenceRecord DecodeConferenceRecord(std::string_view record) {
    return {Uint16At(record, kFlagOffset), NameAt(record, kConferenceNameOffset),
            NameAt(record, kNetworkNameOffset)};
}

}  // namespace marfin::bbs
