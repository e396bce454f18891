#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace sw {

/// `siteworks describe [TYPE…]`: with no type, the registered component types one a line;
/// with types, each one's fields (kind, default, public or read-only state), handlers and
/// messages, as level files and scripts see them. Returns 0, or 1 when a type is unknown.
int describeTypes(const std::vector<std::string>& types, std::ostream& out);

} // namespace sw
