#pragma once
#include <nlohmann/json.hpp>

namespace gb {
// Key order is kept as written, so dumps and error messages follow the level file.
using Json = nlohmann::ordered_json;
}  // namespace gb
