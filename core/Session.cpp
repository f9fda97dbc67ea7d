#include "core/Session.h"

#include "core/report/Reports.h"

namespace core {

Session::Session() = default;
Session::~Session() = default;

}  // namespace core
