#include "core/sql/odbc/OdbcDiagnostics.h"

#include <algorithm>

namespace sql {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool IsWarning(const OdbcDiagnostic& d) {
    return d.sqlState.rfind("01", 0) == 0;
}

}  // namespace

std::string ServerText(std::string_view message) {
    // Leading "[...]" groups only; a bracket later in the text is the
    // server's own (a quoted name).
    while (!message.empty() && message.front() == '[') {
        const auto close = message.find(']');
        if (close == std::string_view::npos) break;
        message.remove_prefix(close + 1);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.remove_suffix(1);
    return std::string(message);
}

bool IsDuplicateKey(const OdbcDiagnostic& d) {
    // SQL Server: 2627 a PRIMARY KEY or UNIQUE constraint, 2601 a unique index.
    if (d.nativeError == 2627 || d.nativeError == 2601) return true;
    // The SQLite driver reports SQLite's constraint text under 23000 (or a
    // general state); its native number is SQLite's result code.
    if (d.sqlState == "23000" || d.nativeError == 19) {
        return Contains(d.message, "UNIQUE constraint failed") ||
               Contains(d.message, "PRIMARY KEY must be unique") ||
               Contains(d.message, "is not unique");
    }
    return false;
}

DbError MapOdbcError(const std::vector<OdbcDiagnostic>& diagnostics, bool connecting) {
    std::vector<const OdbcDiagnostic*> errors;
    for (const auto& d : diagnostics)
        if (!IsWarning(d)) errors.push_back(&d);
    if (errors.empty())
        for (const auto& d : diagnostics) errors.push_back(&d);
    if (errors.empty()) return DbError("The database reported an error without a description.");

    for (const auto* d : errors)
        if (IsDuplicateKey(*d)) return DbError(ServerText(d->message), kDuplicateKeyError);

    if (!connecting) return DbError(ServerText(errors.front()->message));
    std::vector<std::string> texts;
    for (const auto* d : errors) {
        std::string t = ServerText(d->message);
        if (!t.empty() && std::find(texts.begin(), texts.end(), t) == texts.end())
            texts.push_back(std::move(t));
    }
    std::string joined;
    for (const auto& t : texts) joined += (joined.empty() ? "" : "\n") + t;
    return DbError(joined);
}

}  // namespace sql
