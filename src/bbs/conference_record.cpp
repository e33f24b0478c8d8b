// ConferenceRecord decoding.
#include "bbs/conference_record.h"

#include "common/bytes.h"
#include "common/fixed_field.h"
#include "common/record_file.h"

namespace marfin::bbs {

namespace {
constexpr std::size_t kFlagOffset = 2, kConferenceNameOffset = 20, kNetworkNameOffset = 61;
constexpr std::size_t kNameField = 41;

std::optional<std::string> NameAt(std::string_view record, std::size_t offset) {
    auto text = FieldText(record.substr(offset, kNameField));
    return text ? std::optional<std::string>(*text) : std::nullopt;
}
}  // namespace

ConferenceRecord DecodeConferenceRecord(std::string_view record) {
    return {Uint16At(record, kFlagOffset), NameAt(record, kConferenceNameOffset),
            NameAt(record, kNetworkNameOffset)};
}

ConferenceRecord ReadConferenceRecord(std::string_view image, std::size_t n) {
    return DecodeConferenceRecord(RecordAt(image, n, kConferenceRecordLength));
}

std::string EncodeConferenceRecord(std::uint16_t networked_flag, std::string_view conference_name,
                                   std::string_view network_name) {
    std::string record(kConferenceRecordLength, '\0');
    record[kFlagOffset] = static_cast<char>(networked_flag & 0xFF);
    record[kFlagOffset + 1] = static_cast<char>(networked_flag >> 8);
    record.replace(kConferenceNameOffset, std::min(conference_name.size(), kNameField),
                   conference_name.substr(0, kNameField));
    record.replace(kNetworkNameOffset, std::min(network_name.size(), kNameField),
                   network_name.substr(0, kNameField));
    return record;
}

}  // namespace marfin::bbs
