#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace sql {

// One field value of a record. Dates are kept as text in the stored form
// "YYYY-MM-DD HH:MM:SS" and marked as dates so that readers can tell them
// from text.
class Value {
public:
    enum class Kind { Null, Integer, Real, Text, Date, Blob };

    Value() = default;
    Value(std::int64_t v) : kind_(Kind::Integer), data_(v) {}
    Value(int v) : kind_(Kind::Integer), data_(std::int64_t{v}) {}
    Value(double v) : kind_(Kind::Real), data_(v) {}
    Value(std::string v, Kind kind = Kind::Text) : kind_(kind), data_(std::move(v)) {}
    Value(const char* v) : kind_(Kind::Text), data_(std::string(v)) {}
    static Value Date(std::string stored) { return Value(std::move(stored), Kind::Date); }

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real; }
    bool IsText() const { return kind_ == Kind::Text; }
    bool IsDate() const { return kind_ == Kind::Date; }

    // The value as text: numbers as plain decimals without exponent or
    // grouping ("7.5", "0.00001", "12"); dates as "YYYY-MM-DD" when the time is
    // midnight, else "YYYY-MM-DD HH:MM:SS"; null as the empty text.
    std::string Text() const;
    // The number the value reads as: a number itself; for text the number at
    // its start, blanks skipped ("750 ml" reads 750), 0 when there is none.
    double Number() const;
    // Number() truncated toward zero.
    std::int64_t Int() const;
    // The stored date text "YYYY-MM-DD HH:MM:SS" for a date, or for a text that
    // reads as a date; empty when the value is no date.
    std::string DateText() const;

    // Raw access for the layer.
    std::int64_t AsInteger() const { return std::get<std::int64_t>(data_); }
    double AsReal() const { return std::get<double>(data_); }
    const std::string& AsString() const { return std::get<std::string>(data_); }

    bool operator==(const Value& o) const { return kind_ == o.kind_ && data_ == o.data_; }

private:
    Kind kind_ = Kind::Null;
    std::variant<std::monostate, std::int64_t, double, std::string> data_;
};

// A double written as plain decimal text: shortest form that reads back the
// same, never an exponent, never grouping, "-" for negatives.
std::string FormatNumber(double v);

// The number at the start of a text, blanks skipped; 0 when there is none.
// "750 ml" -> 750, "  -12.5x" -> -12.5, "abc" -> 0, "" -> 0.
double LeadingNumber(std::string_view text);

}  // namespace sql
