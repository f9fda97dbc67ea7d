#pragma once
// Proper case, as descriptions are written by the label queue, the order and
// floor checks and the item clean-up: the first letter of every word upper
// case, every other letter lower case. Words are separated by blanks, tabs,
// line feeds, vertical tabs, form feeds, carriage returns and null
// characters, so "COCA-COLA 1.5LTR" becomes "Coca-cola 1.5ltr" and
// "rice\tbasmati p" becomes "Rice\tBasmati P". Text is UTF-8; letters
// outside ASCII change case too; text that is not UTF-8 keeps every byte and
// only its ASCII letters change.
#include <string>
#include <string_view>

namespace core {

std::string ProperCase(std::string_view text);

}  // namespace core
