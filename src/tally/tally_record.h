// The TallyRecord of a network tally file: 33 bytes of text, no separators, no line end:
// ConferenceNumber (4, right-justified decimal), ConferenceName (25, blank-filled),
// MessageCount (4, right-justified decimal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/number.h"
#include "common/record_file.h"

namespace marfin::tally {

constexpr std::size_t kTallyRecordLength = 33;
constexpr std::size_t kNumberOffset = 0, kNumberWidth = 4;
constexpr std::size_t kNameOffset = 4, kNameWidth = 25;
constexpr std::size_t kCountOffset = 29, kCountWidth = 4;

struct TallyRecord {
    std::string ConferenceNumber;  // 4 characters
    std::string ConferenceName;    // 25 characters
    std::string MessageCount;      // 4 characters
};

std::string EncodeTallyRecord(const TallyRecord& record);

// One tally record as it lies in a tally file's bytes, seen field by field without a copy:
// the fields as stored (blanks kept), and the number and count as the count rule reads them.
// The bytes outlive the view.
class TallyRecordView {
public:
    explicit TallyRecordView(std::string_view record) : bytes_(record) {}

    std::string_view Bytes() const { return bytes_; }
    std::string_view NumberField() const { return bytes_.substr(kNumberOffset, kNumberWidth); }
    std::string_view NameField() const { return bytes_.substr(kNameOffset, kNameWidth); }
    std::string_view CountField() const { return bytes_.substr(kCountOffset, kCountWidth); }
    // The number and name fields together, the record's first 29 bytes.
    std::string_view NumberAndName() const { return bytes_.substr(0, kCountOffset); }
    std::int64_t Number() const { return ParseCount(NumberField()); }
    std::int64_t Count() const { return ParseCount(CountField()); }

private:
    std::string_view bytes_;
};

// The whole records of a tally file's bytes, in file order: an incomplete last record is
// not one of them.
class TallyRecords {
public:
    explicit TallyRecords(std::string_view bytes)
        : bytes_(bytes), count_(RecordCount(bytes.size(), kTallyRecordLength)) {}

    std::size_t size() const { return count_; }
    TallyRecordView operator[](std::size_t n) const {
        return TallyRecordView(bytes_.substr(n * kTallyRecordLength, kTallyRecordLength));
    }

    class Iterator {
    public:
        Iterator(const TallyRecords& records, std::size_t n) : records_(&records), n_(n) {}
        TallyRecordView operator*() const { return (*records_)[n_]; }
        Iterator& operator++() {
            ++n_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return n_ == other.n_; }

    private:
        const TallyRecords* records_;
        std::size_t n_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, count_}; }

private:
    std::string_view bytes_;
    std::size_t count_;
};

}  // namespace marfin::tally
