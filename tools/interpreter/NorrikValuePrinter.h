// The values the norrik prompt shows for an input that ends in an expression
// without ';': "(int) 3", "(std::string &) "text"", "(std::vector<int> &) { 1, 2 }",
// "(TList &) @0x5581c0". Declared in the prompt at start-up.
#ifndef NORRIK_VALUEPRINTER_H
#define NORRIK_VALUEPRINTER_H

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace norrik_prompt {

// Writes the four characters escaped below as two each and copies other bytes as they are, so
// UTF-8 text passes unchanged. The text a"b comes out as "a\"b".
inline std::string QuotedText(std::string_view text)
{
   std::string quoted = "\"";
   for (char c : text) {
      switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\t': quoted += "\\t"; break;
      default: quoted += c;
      }
   }
   return quoted + "\"";
}

inline std::string AddressText(const void *address)
{
   char text[32];
   std::snprintf(text, sizeof text, "%p", address);
   return text;
}

// The specialization below is chosen when std::begin and std::end accept a const T. A class whose
// begin() is not const therefore counts as no range and is shown by address.
template <class T, class = void>
struct IsRange : std::false_type {};
template <class T>
struct IsRange<T, std::void_t<decltype(std::begin(std::declval<const T &>())),
                              decltype(std::end(std::declval<const T &>()))>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

// Containers show at most this many elements.
const int kShownElements = 100;

// The order of the branches matters: bool and char are integral types too, and strings and char
// arrays are ranges too, so they must be tested before the general cases. T is deduced from a
// reference, so arrays and functions arrive without decaying to pointers.
template <class T>
std::string ValueText(const T &value)
{
   using U = std::remove_cv_t<T>;
   char text[64];
   if constexpr (std::is_same_v<U, bool>) {
      return value ? "true" : "false";
   } else if constexpr (std::is_same_v<U, char> || std::is_same_v<U, signed char>) {
      // An unsigned char goes on to the integral branch: the value 65 shows as 65 there and as 'A'
      // here.
      std::snprintf(text, sizeof text, "'%c'", value);
      return text;
   } else if constexpr (std::is_integral_v<U>) {
      return std::to_string(value);
   } else if constexpr (std::is_floating_point_v<U>) {
      std::snprintf(text, sizeof text, "%Lg", static_cast<long double>(value));
      return text;
   } else if constexpr (std::is_enum_v<U>) {
      return std::to_string(static_cast<std::underlying_type_t<U>>(value));
   } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
      return "nullptr";
   } else if constexpr (std::is_pointer_v<U>) {
      using Pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
      // Must come before QuotedText: a string_view cannot be built from a null char pointer.
      if (!value) return "nullptr";
      if constexpr (std::is_same_v<Pointee, char>) return QuotedText(value);
      else if constexpr (std::is_function_v<Pointee>) return AddressText(reinterpret_cast<const void *>(value));
      else return AddressText(static_cast<const void *>(value));
   } else if constexpr (std::is_function_v<U>) {
      return AddressText(reinterpret_cast<const void *>(&value));
   } else if constexpr (std::is_member_pointer_v<U>) {
      return "(member pointer)";
   } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
      return QuotedText(value);
   } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
      // Stops at the first null character: a char[8] holding "ab" shows "ab" without its padding.
      return QuotedText(std::string_view(value, std::char_traits<char>::length(value)));
   } else if constexpr (IsPair<U>::value) {
      return "{ " + ValueText(value.first) + ", " + ValueText(value.second) + " }";
   } else if constexpr (IsRange<U>::value) {
      std::string list = "{";
      int shown = 0;
      for (const auto &element : value) {
         // Tested before an element is added, so exactly 100 elements end without "..." and the
         // 101st brings it.
         if (shown == kShownElements) {
            list += ", ...";
            break;
         }
         list += shown++ ? ", " : " ";
         list += ValueText(element);
      }
      return list + (shown ? " }" : "}");
   } else {
      // The references passed down from ShowValue keep this the address of the caller's object,
      // not of a copy.
      return "@" + AddressText(static_cast<const void *>(&value));
   }
}

template <class T>
void ShowValue(const char *type, T &&value)
{
   std::printf("(%s) %s\n", type, ValueText(value).c_str());
}

} // namespace norrik_prompt

#endif
