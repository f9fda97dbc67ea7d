/*
 * Packs result rows into tagged bytes held in growing blocks. Encode turns each Value into a tag
 * byte and its payload, Append copies a row's bytes into the current block and notes where it
 * starts in a chunked index, and At and Row find a row through that index, step over fields with
 * Skip and return Decode's views into the blocks. Texts and dates within the shared length bounds
 * may be kept once in SharedTexts and written in the rows only by number, until a field's texts
 * prove mostly new. Finish trims the last blocks and ends the sharing, and Plain builds owning
 * copies of all rows once.
 */
#include "core/sql/PackedRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/sql/DbError.h"

namespace sql {

namespace {

// Tags: the high nibble says what follows, the low one how much.
constexpr unsigned char kNull = 0x00;
// The low nibble is the payload's byte count, from 0 for the value 0 up to 8.
constexpr unsigned char kInteger = 0x10;     // | bytes (0..8)
constexpr unsigned char kRawReal = 0x20;     // 8 bytes
// Tags 0x30, 0x40, 0x50 and 0x60 stand for 0 to 3 decimals, which stays below kText's 0x70.
constexpr unsigned char kScaledReal = 0x30;  // + 0x10 a decimal (0..3) | bytes (0..6)
constexpr unsigned char kText = 0x70;        // | length (0..14), 15: a varint length follows
constexpr unsigned char kDate = 0x80;
constexpr unsigned char kBlob = 0x90;
constexpr unsigned char kSharedText = 0xA0;  // | bytes of its number (1..4)
constexpr unsigned char kSharedDate = 0xB0;
constexpr unsigned char kLongLength = 0x0F;

constexpr double kScales[] = {1, 10, 100, 1000};
// A value below 2^47 in magnitude needs at most 6 bytes of two's complement, so its count fits the
// low nibble.
constexpr double kScaledLimit = 140737488355328.0;  // 2^47: fits 6 bytes with its sign

// A field's texts are judged once it has looked up this many: where more
// than three in four were new, the rest stay in the rows.
constexpr std::uint32_t kJudgedAfter = 4096;

// Blocks start at 4 KiB and double up to 1 MiB; Append refuses more than kMostBlocks of them.
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
constexpr std::size_t kMostBlocks = std::size_t{1} << 12;

// The bytes a two's complement integer needs: 0 for 0.
int BytesFor(std::int64_t v) {
    // n bytes cover -2^(8n-1) to 2^(8n-1)-1: 127 needs 1 byte, 128 needs 2, -128 needs 1. Anything
    // the loop rejects gets 8.
    int n = 0;
    while (n < 8) {
        const int bits = 8 * n;
        const std::int64_t lo = n == 0 ? 0 : -(std::int64_t{1} << (bits - 1));
        const std::int64_t hi = n == 0 ? 0 : (std::int64_t{1} << (bits - 1)) - 1;
        if (v >= lo && v <= hi) return n;
        ++n;
    }
    return 8;
}

void PutInteger(std::int64_t v, int n, std::vector<unsigned char>& out) {
    auto u = static_cast<std::uint64_t>(v);
    // Little-endian, lowest byte first, which GetInteger reads back.
    for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

std::int64_t GetInteger(const unsigned char* p, int n) {
    if (n == 0) return 0;
    std::uint64_t u = 0;
    for (int i = 0; i < n; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    // Sign extension from the top byte read: one byte 0xFF gives -1.
    if (n < 8 && (p[n - 1] & 0x80)) u |= ~std::uint64_t{0} << (8 * n);  // the sign
    return static_cast<std::int64_t>(u);
}

void PutLength(unsigned char kind, std::size_t n, std::vector<unsigned char>& out) {
    // Lengths 0 to 14 fit the tag; 15 marks a little-endian varint of 7 bits per byte. For 300
    // this gives the tag, then 0xAC (44 with the more-bit), then 0x02.
    if (n < kLongLength) {
        out.push_back(static_cast<unsigned char>(kind | n));
        return;
    }
    out.push_back(kind | kLongLength);
    do {
        const auto b = static_cast<unsigned char>(n & 0x7F);
        n >>= 7;
        out.push_back(n ? (b | 0x80) : b);
    } while (n);
}

// The length after a text's tag and where its bytes start.
std::size_t GetLength(const unsigned char*& p) {
    // Moves p past the tag and any varint, so on return it points at the text's first byte, which
    // Skip and Decode rely on.
    const unsigned char tag = *p++;
    if ((tag & 0x0F) != kLongLength) return tag & 0x0F;
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = *p++;
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return n;
}

// The bytes a shared text's number takes (1 to 4).
int NumberBytes(std::uint32_t n) {
    // For example 300 needs 2 bytes and 70000 needs 3.
    return n < (1u << 8) ? 1 : n < (1u << 16) ? 2 : n < (1u << 24) ? 3 : 4;
}

std::uint32_t GetNumber(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

unsigned char StringTag(Value::Kind k) {
    return k == Value::Kind::Date ? kDate : k == Value::Kind::Blob ? kBlob : kText;
}

}  // namespace

std::uint32_t PackedRows::SharedTexts::Of(std::string_view s, bool& added) {
    // A power-of-two table, so masking picks the slot. The top 32 bits of a slot hold the hash and
    // the low 32 the number plus one, so 0 marks an empty slot.
    if (slots_.empty()) slots_.assign(1024, 0);
    const auto h = static_cast<std::uint32_t>(std::hash<std::string_view>{}(s) >> 32);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0) break;
        // An equal hash is checked against the kept text itself before the number is reused.
        if (static_cast<std::uint32_t>(slot >> 32) == h) {
            const auto n = static_cast<std::uint32_t>(slot) - 1;
            if (At(n) == s) {
                added = false;
                return n;
            }
        }
    }
    // kept: its length (as a row's text gives it) and its bytes
    std::vector<unsigned char> bytes;
    PutLength(kText, s.size(), bytes);
    bytes.insert(bytes.end(), s.begin(), s.end());
    // A text never straddles blocks, and blocks never move before Finish, so the pointers in at_
    // stay valid. A text longer than the next block size gets a block of its own size.
    if (blocks_.empty() || tail_ + bytes.size() > blockSize_) {
        blockSize_ = std::max(
            blocks_.empty() ? kFirstBlock : std::min(blockSize_ * 2, kLargestBlock), bytes.size());
        blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockSize_));
        tail_ = 0;
    }
    unsigned char* at = blocks_.back().get() + tail_;
    std::memcpy(at, bytes.data(), bytes.size());
    tail_ += bytes.size();
    used_ += bytes.size();
    const auto n = static_cast<std::uint32_t>(at_.size());
    at_.push_back(at);
    slots_[i] = (static_cast<std::uint64_t>(h) << 32) | (n + 1);
    // Growing once over half full keeps probe runs short and always leaves an empty slot for the
    // search to stop at.
    if (at_.size() * 2 > slots_.size()) Grow();
    added = true;
    return n;
}

void PackedRows::SharedTexts::Grow() {
    // The stored hash alone places each entry again; no text is read.
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0) continue;
        std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

std::string_view PackedRows::SharedTexts::At(std::uint32_t n) const {
    const unsigned char* p = at_[n];
    const std::size_t length = GetLength(p);
    return {reinterpret_cast<const char*>(p), length};
}

// Lookups end here: the hash table is freed, and Encode stops sharing once finished_ is set.
void PackedRows::SharedTexts::Finish() {
    std::vector<std::uint64_t>().swap(slots_);
    at_.shrink_to_fit();
    // the last block down to what it holds: the texts in it move with it
    if (blocks_.empty() || tail_ == blockSize_) return;
    unsigned char* from = blocks_.back().get();
    // At least one byte, so an empty tail still gets a real allocation.
    auto fit = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::size_t>(tail_, 1));
    if (tail_) std::memcpy(fit.get(), from, tail_);
    // Texts are added in order, so the entries in the last block are the trailing ones in at_; the
    // walk from the end stops at the first pointer outside it.
    for (auto it = at_.rbegin(); it != at_.rend() && *it >= from && *it < from + blockSize_; ++it)
        *it = fit.get() + (*it - from);
    blocks_.back() = std::move(fit);
    blockSize_ = tail_;
}

PackedRows::PackedRows(int fieldCount)
    : fields_(fieldCount), fieldTexts_(static_cast<std::size_t>(std::max(fieldCount, 0))) {}

void PackedRows::Encode(const Value& v, int field, std::vector<unsigned char>& out) {
    switch (v.kind()) {
        case Value::Kind::Null:
            out.push_back(kNull);
            return;
        case Value::Kind::Integer: {
            const std::int64_t i = v.AsInteger();
            const int n = BytesFor(i);
            out.push_back(static_cast<unsigned char>(kInteger | n));
            PutInteger(i, n, out);
            return;
        }
        case Value::Kind::Real: {
            const double d = v.AsReal();
            // The smallest decimal that gives back the very same double;
            // -0.0 would come back as 0.0, so it keeps its 8 bytes.
            if (std::isfinite(d) && !(d == 0 && std::signbit(d))) {
                for (int s = 0; s < 4; ++s) {
                    const double m = d * kScales[s];
                    // Larger scales only make the value bigger, so the search ends at the limit.
                    if (!(std::fabs(m) < kScaledLimit)) break;
                    const auto n = static_cast<std::int64_t>(std::llround(m));
                    if (static_cast<double>(n) / kScales[s] != d) continue;
                    const int bytes = BytesFor(n);
                    out.push_back(static_cast<unsigned char>(kScaledReal + 0x10 * s + bytes));
                    PutInteger(n, bytes, out);
                    return;
                }
            }
            out.push_back(kRawReal);
            unsigned char raw[8];
            std::memcpy(raw, &d, 8);
            out.insert(out.end(), raw, raw + 8);
            return;
        }
        case Value::Kind::Text:
        case Value::Kind::Date:
        case Value::Kind::Blob: {
            const std::string_view s = v.StringView();
            // `field` must be a valid index below the constructor's count.
            FieldTexts& f = fieldTexts_[static_cast<std::size_t>(field)];
            // Blobs are never shared, and nothing is shared after Finish or once the field has
            // been judged.
            if (v.kind() != Value::Kind::Blob && f.shared && !finished_ &&
                s.size() >= kShortestShared && s.size() <= kLongestShared) {
                bool added = false;
                const std::uint32_t n = texts_.Of(s, added);
                ++f.seen;
                f.added += added ? 1 : 0;
                // After 4096 lookups with 3073 new texts, 12292 > 12288 and the field stops
                // sharing for good; with 3072 new it goes on.
                if (f.seen >= kJudgedAfter &&
                    std::uint64_t{f.added} * 4 > std::uint64_t{f.seen} * 3)
                    f.shared = false;
                const int bytes = NumberBytes(n);
                out.push_back(static_cast<unsigned char>(
                    (v.kind() == Value::Kind::Date ? kSharedDate : kSharedText) | bytes));
                // The number follows in 1 to 4 little-endian bytes, as GetNumber reads it.
                for (int i = 0; i < bytes; ++i)
                    out.push_back(static_cast<unsigned char>(n >> (8 * i)));
                return;
            }
            PutLength(StringTag(v.kind()), s.size(), out);
            out.insert(out.end(), s.begin(), s.end());
            return;
        }
    }
}

// Returns the first byte after the field at p. It only reads tags and lengths, so stepping over a
// field costs no decoding.
const unsigned char* PackedRows::Skip(const unsigned char* p) {
    const unsigned char tag = *p;
    switch (tag & 0xF0) {
        case kNull:
            return p + 1;
        case kInteger:
            return p + 1 + (tag & 0x0F);
        case kRawReal:
            return p + 9;
        case kText:
        case kDate:
        case kBlob: {
            const std::size_t n = GetLength(p);
            return p + n;
        }
        case kSharedText:
        case kSharedDate:
            return p + 1 + (tag & 0x0F);
        // The tags 0x30 to 0x60 of scaled reals land here; their byte count is the low nibble.
        default:  // a scaled real
            return p + 1 + (tag & 0x0F);
    }
}

Value PackedRows::Decode(const unsigned char* p) const {
    const unsigned char tag = *p;
    switch (tag & 0xF0) {
        case kNull:
            return Value();
        case kInteger:
            return Value(GetInteger(p + 1, tag & 0x0F));
        case kRawReal: {
            double d;
            std::memcpy(&d, p + 1, 8);
            return Value(d);
        }
        case kText:
        case kDate:
        case kBlob: {
            // The view points into the blocks and is valid only while these rows live.
            const Value::Kind k = (tag & 0xF0) == kDate   ? Value::Kind::Date
                                  : (tag & 0xF0) == kBlob ? Value::Kind::Blob
                                                          : Value::Kind::Text;
            const std::size_t n = GetLength(p);
            return Value::View(std::string_view(reinterpret_cast<const char*>(p), n), k);
        }
        case kSharedText:
        case kSharedDate:
            return Value::View(texts_.At(GetNumber(p + 1, tag & 0x0F)),
                               (tag & 0xF0) == kSharedDate ? Value::Kind::Date : Value::Kind::Text);
        default: {
            // Tag 0x41 gives (0x40 - 0x30) >> 4 = 1, so the integer is divided by 10.
            const int s = ((tag & 0xF0) - kScaledReal) >> 4;
            const auto n = GetInteger(p + 1, tag & 0x0F);
            return Value(static_cast<double>(n) / kScales[s]);
        }
    }
}

void PackedRows::Append(const std::vector<unsigned char>& bytes) {
    const std::size_t n = bytes.size();
    if (blocks_.empty() || tail_ + n > blockSize_.back()) {
        // Refuses before a block past kMostBlocks is made; the rows appended so far are kept.
        if (blocks_.size() >= kMostBlocks)
            throw DbError("The query returned more rows than the program can hold.");
        std::size_t size =
            blocks_.empty() ? kFirstBlock : std::min(blockSize_.back() * 2, kLargestBlock);
        size = std::max(size, n);  // a row longer than a block has one of its own
        blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
        blockSize_.push_back(size);
        tail_ = 0;
    }
    // The index grows in chunks of 2^kIndexShift entries, and a new chunk starts whenever count_
    // reaches a multiple of that size.
    const std::size_t at = static_cast<std::size_t>(count_) & ((std::size_t{1} << kIndexShift) - 1);
    if (at == 0)
        index_.push_back(
            std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t{1} << kIndexShift));
    // One 32-bit entry holds the block number above kOffsetBits and the offset within that block
    // below it.
    index_.back()[at] = static_cast<std::uint32_t>(((blocks_.size() - 1) << kOffsetBits) |
                                                   static_cast<std::uint32_t>(tail_));
    if (n) std::memcpy(blocks_.back().get() + tail_, bytes.data(), n);
    tail_ += n;
    used_ += n;
    ++count_;
}

void PackedRows::Finish() {
    // Trimming copies from the block's start, so the offsets in the index stay valid.
    if (!blocks_.empty() && tail_ < blockSize_.back()) {
        auto fit = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::size_t>(tail_, 1));
        if (tail_) std::memcpy(fit.get(), blocks_.back().get(), tail_);
        blocks_.back() = std::move(fit);
        blockSize_.back() = tail_;
    }
    std::vector<unsigned char>().swap(scratch_);
    texts_.Finish();
    finished_ = true;
}

// `row` must lie in 0 to count_ - 1; there is no check.
const unsigned char* PackedRows::RowStart(int row) const {
    const auto r = static_cast<std::size_t>(row);
    const std::uint32_t e = index_[r >> kIndexShift][r & ((std::size_t{1} << kIndexShift) - 1)];
    return blocks_[e >> kOffsetBits].get() + (e & ((1u << kOffsetBits) - 1));
}

Value PackedRows::At(int row, int field) const {
    const unsigned char* p = RowStart(row);
    // Reaching a field walks every field before it, so the cost grows with its position; Row
    // decodes a whole row in one pass.
    for (int i = 0; i < field; ++i) p = Skip(p);
    return Decode(p);
}

void PackedRows::Row(int row, std::vector<Value>& out) const {
    out.resize(static_cast<std::size_t>(fields_));
    const unsigned char* p = RowStart(row);
    for (int i = 0; i < fields_; ++i) {
        out[static_cast<std::size_t>(i)] = Decode(p);
        p = Skip(p);
    }
}

const std::vector<std::vector<Value>>& PackedRows::Plain() const {
    // call_once builds the copies a single time, even with callers on several threads; every later
    // call returns the same rows.
    std::call_once(plainOnce_, [this] {
        auto rows = std::make_unique<std::vector<std::vector<Value>>>();
        rows->reserve(static_cast<std::size_t>(count_));
        std::vector<Value> views;
        for (int r = 0; r < count_; ++r) {
            Row(r, views);
            // copies hold their own texts
            rows->emplace_back(views.begin(), views.end());
        }
        plain_ = std::move(rows);
    });
    return *plain_;
}

}  // namespace sql
