#pragma once
// gb::FromChars and gb::ToChars: std::from_chars / std::to_chars for whole numbers and floats.
// g++ 12's library has the float forms; the web toolchain's older libc++ has only the whole-number
// ones, so there the float forms are written here: reading as from_chars does (the C locale, no
// leading '+' or space, no hex prefix, the value untouched on failure), writing the fewest digits
// that read back to the same value, in printf's %g layout.
#include <charconv>
#include <system_error>
#include <type_traits>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace gb {

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    if constexpr (std::is_integral_v<T>) {
        return std::from_chars(first, last, value);
    } else {
        static_assert(std::is_floating_point_v<T>);
        const char* digits = first != last && *first == '-' ? first + 1 : first;
        // strtod would take these; from_chars does not (it reads a hex prefix's "0" only).
        if (digits == last || *digits == '+' || *digits == ' ' || (*digits >= '\t' && *digits <= '\r'))
            return {first, std::errc::invalid_argument};
        if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) last = digits + 1;
        const std::string text(first, last);  // strtod needs the terminating zero
        char* end = nullptr;
        errno = 0;
        const T parsed = std::is_same_v<T, float> ? std::strtof(text.c_str(), &end) : std::strtod(text.c_str(), &end);
        if (end == text.c_str()) return {first, std::errc::invalid_argument};
        const char* stop = first + (end - text.c_str());
        if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
        value = parsed;
        return {stop, std::errc()};
    }
#endif
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    if constexpr (std::is_integral_v<T>) {
        return std::to_chars(first, last, value);
    } else {
        static_assert(std::is_floating_point_v<T>);
        // The fewest significant digits that read back to the same value.
        char text[40];
        int size = 0;
        for (int digits = 1; digits <= 17; ++digits) {
            size = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
            T back{};
            if (FromChars(text, text + size, back).ec == std::errc() && back == value) break;
        }
        if (size > last - first) return {last, std::errc::value_too_large};
        for (int i = 0; i < size; ++i) first[i] = text[i];
        return {first + size, std::errc()};
    }
#endif
}

}  // namespace gb
