// Which member names may be written under the target folder, and the
// folders and file a name stands for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace unzdll {

// Why a member of this name must not be written, or nothing when it may.
// The base rules keep every write inside the target folder; windowsRules
// adds the names that only Windows turns into devices, streams or other files.
std::optional<std::string> CheckMemberName(std::string_view name, bool windowsRules);

// The non-empty components of a name, '/' and '\' both separating them.
std::vector<std::string_view> SplitMemberPath(std::string_view name);

// The name as it can be shown in a message: control bytes escaped, cut short
// when long.
std::string PrintableName(std::string_view name);

// The printable name in double quotes.
std::string QuotedName(std::string_view name);

// Components joined with '/', printable and in double quotes.
std::string QuotedPath(std::span<const std::string_view> components);

}  // namespace unzdll
