/*
 * Compares two UTF-8 names with the runtime's case-insensitive comparison; zero means the same.
 */
#include "core/sql/Names.h"

#include "core/sql/RuntimeText.h"

namespace sql {

bool SameName(std::string_view a, std::string_view b) {
    return runtimetext::CompareCi(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size())) == 0;
}

}  // namespace sql
