#pragma once
// Parsing of command-line values shared by the commands: an option's value and what is said of a
// refused one, whole numbers that must be the whole word, seconds, and screen sizes "WxH".
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace gb {

// The value after the option at args[i], moving i onto it; nullptr, with `problem` said, when the
// word is no option the command knows (`known` false) or the words end before its value.
inline const std::string* TakeOptionValue(const std::vector<std::string>& args, size_t& i, bool known,
                                          std::string& problem) {
    if (!known) {
        problem = "unknown argument '" + args[i] + "'";
        return nullptr;
    }
    if (i + 1 >= args.size()) {
        problem = "'" + args[i] + "' needs a value";
        return nullptr;
    }
    return &args[++i];
}

// What is said of a value its option refuses: "'--seed x': expected a whole number 0 or more".
inline std::string RefusedValue(const std::string& option, const std::string& value, const std::string& why) {
    return "'" + option + " " + value + "': " + why;
}

template <class I>
bool ParseWhole(const std::string& text, I& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// A finite decimal number that is the whole word ("0.5", "1e-3").
inline bool ParseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// "WIDTHxHEIGHT" in pixels, each 1 to 16384.
inline bool ParseScreenSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    return x != std::string::npos && ParseWhole(text.substr(0, x), width) && ParseWhole(text.substr(x + 1), height) &&
           width >= 1 && height >= 1 && width <= 16384 && height <= 16384;
}

}  // namespace gb
