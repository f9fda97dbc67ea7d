#include "core/sql/Names.h"

#include "core/sql/RuntimeText.h"

namespace sql {

bool SameName(std::string_view a, std::string_view b) {
    return runtimetext::CompareCi(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size())) == 0;
}

std::string_view TrimmedView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

std::string Trimmed(std::string_view s) {
    return std::string(TrimmedView(s));
}

}  // namespace sql
