#pragma once
// Parses level text into JSON, and on failure says where: the byte offset, and the JSON path of
// the value being read when it failed (a number out of range sits at a path; broken syntax may
// have none yet).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/json.hpp"

namespace gb {

struct JsonProblem {
    // TooDeep: an object or array opened deeper than the limit (its offset is not known here).
    enum class Kind { Syntax, NumberOutOfRange, TooDeep };
    Kind kind = Kind::Syntax;
    size_t byte = 0;                    // offset of the offending text
    std::vector<std::string> path;      // segments: ".key" and "[index]"
    std::string token;                  // the text read last ("1e999")
    std::string what;                   // the JSON library's own words, for syntax errors
};

// False, with `problem` filled, when the text is not JSON, holds a number no double holds, or
// nests objects and arrays deeper than `maxDepth` levels. Reading stops at the first container
// too deep: no document deeper than the limit is ever built (copying, comparing or printing one
// recursively could overflow the stack).
bool ParseJson(std::string_view text, Json& out, JsonProblem& problem, size_t maxDepth);

}  // namespace gb
