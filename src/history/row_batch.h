// Rows inserted many to a statement: a run of a large board writes thousands of rows, and
// one statement per row would cost more than the rows themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "history/database.h"

namespace marfin::history {

class RowBatch {
public:
    // insert is the statement up to its VALUES ("INSERT INTO t (a, b) VALUES"), each row of
    // `columns` values; upsert what follows the rows, if anything ("ON CONFLICT ...").
    RowBatch(Database& database, std::string insert, int columns, std::string upsert = "");
    ~RowBatch();
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // The next value, row after row.
    RowBatch& operator<<(std::int64_t value);
    RowBatch& operator<<(std::string_view text);
    // Writes the rows given since the last statement ran.
    void Flush();

private:
    static constexpr std::size_t kRows = 50;
    std::string Sql(std::size_t rows) const;
    void Run(Statement& statement);
    RowBatch& Added();  // runs the full statement when a batch is complete

    Database& database_;
    std::string insert_, upsert_;
    std::size_t columns_;
    std::unique_ptr<Statement> full_;  // for kRows rows, made at the first full batch
    std::vector<std::variant<std::int64_t, std::string>> values_;
};

}  // namespace marfin::history
