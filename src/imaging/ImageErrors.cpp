/*
 * Turns an error code and two arguments into a thrown EImageError: RaiseImageError indexes a
 * message table by the code's enum value, puts the arguments in place of "%1" and "%2", and
 * throws; a compile-time check keeps that table in step with the enum.
 */
#include "imaging/ImageErrors.h"

#include <array>
#include <string_view>

namespace pv {

namespace {

struct ErrorText {
  TImageError code;
  std::string_view text;
};

constexpr std::array kErrorTexts{
    ErrorText{TImageError::EmptyImage, "Cannot write an image of %2 pixels as %1."},
    ErrorText{TImageError::TooLarge, "An image of %2 pixels is too large for %1."},
    ErrorText{TImageError::CannotCreate, "Cannot create file \"%1\": %2."},
    ErrorText{TImageError::CannotWrite, "Cannot write file \"%1\": %2."},
    ErrorText{TImageError::CannotReplace, "Cannot replace file \"%1\": %2."},
    ErrorText{TImageError::Compression, "%1 compression failed: %2."},
};
constexpr bool TableFollowsEnum() {
  for (std::size_t i = 0; i < kErrorTexts.size(); ++i) {
    if (kErrorTexts[i].code != static_cast<TImageError>(i)) return false;
  }
  // With the order check above, this length check means every code up to Compression has exactly
  // one message, so indexing by the enum value stays in range.
  return kErrorTexts.size() == static_cast<std::size_t>(TImageError::Compression) + 1;
}
static_assert(TableFollowsEnum(), "one message per error code, in enum order");

}  // namespace

void RaiseImageError(TImageError code, const std::string& arg1, const std::string& arg2) {
  const std::string_view text = kErrorTexts[static_cast<std::size_t>(code)].text;
  std::string message;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only "%1" and "%2" are replaced. Any other "%", or a "%" at the end, is copied as it stands;
    // for example, CannotCreate with "a.gif" and "Is a directory" gives: Cannot create file
    // "a.gif": Is a directory.
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      message += text[i + 1] == '1' ? arg1 : arg2;
      ++i;
    } else {
      message += text[i];
    }
  }
  throw EImageError(code, message);
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace pv
