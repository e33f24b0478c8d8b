// A batch's statement: the rows' placeholders written out once for a full batch, and once
// more for the last rows.
#include "history/row_batch.h"

namespace marfin::history {

RowBatch::RowBatch(Database& database, std::string insert, int columns, std::string upsert)
    : database_(database),
      insert_(std::move(insert)),
      upsert_(std::move(upsert)),
      columns_(static_cast<std::size_t>(columns)) {
    values_.reserve(kRows * columns_);
}

// Values still waiting are dropped here, not written, so a caller must end its rows with Flush.
RowBatch::~RowBatch() = default;

// Three columns and two rows give " (?,?,?),(?,?,?)" after the insert text. The unnamed
// placeholders are numbered by SQLite from 1, left to right, which is the order Run binds the
// values in.
std::string RowBatch::Sql(std::size_t rows) const {
    std::string row = "(";
    for (std::size_t c = 0; c < columns_; ++c) row += c ? ",?" : "?";
    row += ")";
    std::string sql = insert_;
    for (std::size_t r = 0; r < rows; ++r) sql += (r ? "," : " ") + row;
    return sql + (upsert_.empty() ? "" : " " + upsert_);
}

void RowBatch::Run(Statement& statement) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        if (const auto* number = std::get_if<std::int64_t>(&values_[i])) {
            statement.Bind(index, *number);
        } else {
            statement.Bind(index, std::get<std::string>(values_[i]));
        }
    }
    statement.Run();
    values_.clear();
}

RowBatch& RowBatch::operator<<(std::int64_t value) {
    values_.emplace_back(value);
    return Added();
}

RowBatch& RowBatch::operator<<(std::string_view text) {
    values_.emplace_back(std::string(text));
    return Added();
}

RowBatch& RowBatch::Added() {
    // Checked after every single value, so the size meets the limit exactly: with 3 columns, at
    // the 150th value.
    if (values_.size() == kRows * columns_) {
        if (!full_) full_ = std::make_unique<Statement>(database_, Sql(kRows));
        Run(*full_);
    }
    return *this;
}

void RowBatch::Flush() {
    if (values_.empty()) return;
    // Callers must have completed their last row: 6 values of 3 columns make 2 rows, but 7 would
    // too, leaving the seventh without a placeholder.
    Statement last(database_, Sql(values_.size() / columns_));
    Run(last);
}

}  // namespace marfin::history
