#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/sql/Value.h"

namespace sql {

// The rows of a long result held as bytes: a report over a year of bill
// lines reads two million rows, and a row of plain Values takes 16 bytes a
// field plus a heap block for every text over 14 bytes. Here each value is
// a tag byte and as few bytes as it needs:
//   - null: the tag alone;
//   - an integer: the bytes its two's complement needs (0 to 8);
//   - a real: when the double is exactly an integer over 1, 10, 100 or
//     1000 (a price of 12.35, a quantity of 0.125) that integer in as few
//     bytes, read back by the same division, so the very same double; any
//     other double (0.1 + 0.2, -0.0, NaN) in its 8 bytes;
//   - a text, date or blob: its length and its bytes as read;
//   - a text or date that repeats down its field (a department, a party,
//     a day): the number of its one copy, kept once for all the rows.
// Rows follow one another in blocks (the first small, then up to 1 MiB;
// never one array that grows by copying), with a 4-byte index entry a row.
// A field whose texts seldom repeat (a narration, a bill number) keeps them
// in the rows after its first few thousand values.
// Rows are only appended, then read; reading is safe from several threads.
class PackedRows {
  public:
    explicit PackedRows(int fieldCount);
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;

    // Appends a row of FieldCount() values (field i is value(i)).
    template <class ValueOf>
    void Add(const ValueOf& value) {
        scratch_.clear();
        for (int i = 0; i < fields_; ++i) Encode(value(i), i, scratch_);
        Append(scratch_);
    }
    // Gives back what the last block holds beyond its rows, and what finds
    // the repeated texts; call once no more rows come.
    void Finish();

    int FieldCount() const { return fields_; }
    int Count() const { return count_; }
    // Field `field` of row `row`: texts, dates and blobs as Value::View of
    // the held bytes.
    Value At(int row, int field) const;
    // The whole row, texts as views of the held bytes.
    void Row(int row, std::vector<Value>& out) const;
    // Every row as plain Values holding their own texts: made on the first
    // call, then kept as long as these rows are.
    const std::vector<std::vector<Value>>& Plain() const;
    // The bytes the rows take: their encoded values, the row index and the
    // repeated texts kept once (the blocks' unused tail and the plain copy
    // not counted).
    std::size_t Bytes() const {
        return used_ + static_cast<std::size_t>(count_) * 4 + texts_.Bytes();
    }

    // Texts of at least this many bytes and at most kLongestShared are
    // kept once where they repeat (a shorter one takes no more bytes in
    // the row than a reference to it).
    static constexpr std::size_t kShortestShared = 4;
    static constexpr std::size_t kLongestShared = 128;

  private:
    // The texts kept once: each its length and bytes in blocks that never
    // move, found by its number; while rows are added, a table from a
    // text's bytes to its number.
    class SharedTexts {
      public:
        // The number of `s`, kept now if it was not; `added` says which.
        std::uint32_t Of(std::string_view s, bool& added);
        std::string_view At(std::uint32_t n) const;
        std::size_t Count() const { return at_.size(); }
        std::size_t Bytes() const { return used_ + at_.size() * sizeof(const unsigned char*); }
        // No more texts are looked up: the table goes.
        void Finish();

      private:
        void Grow();
        std::vector<std::unique_ptr<unsigned char[]>> blocks_;
        std::size_t blockSize_ = 0, tail_ = 0, used_ = 0;
        std::vector<const unsigned char*> at_;  // by number: its length, then its bytes
        // open addressing: a text's hash (high half) and number + 1 (low
        // half; 0: a free slot)
        std::vector<std::uint64_t> slots_;
    };
    // How a field's texts have repeated so far.
    struct FieldTexts {
        std::uint32_t seen = 0;   // texts looked up
        std::uint32_t added = 0;  // of them, new ones
        bool shared = true;       // still looked up
    };

    void Encode(const Value& v, int field, std::vector<unsigned char>& out);
    static const unsigned char* Skip(const unsigned char* p);
    Value Decode(const unsigned char* p) const;
    void Append(const std::vector<unsigned char>& bytes);
    const unsigned char* RowStart(int row) const;

    static constexpr int kIndexShift = 16;  // 65,536 entries a block of the index
    static constexpr int kOffsetBits = 20;  // a row starts within 1 MiB of its block's start

    int fields_;
    int count_ = 0;
    std::size_t used_ = 0;  // bytes of encoded rows
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::vector<std::size_t> blockSize_;
    std::size_t tail_ = 0;                                 // bytes used in the last block
    std::vector<std::unique_ptr<std::uint32_t[]>> index_;  // block << 20 | offset, a row
    std::vector<unsigned char> scratch_;
    SharedTexts texts_;
    std::vector<FieldTexts> fieldTexts_;
    bool finished_ = false;

    mutable std::once_flag plainOnce_;
    mutable std::unique_ptr<std::vector<std::vector<Value>>> plain_;
};

}  // namespace sql
