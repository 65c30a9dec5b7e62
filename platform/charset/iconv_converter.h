// An owned iconv(3) conversion descriptor. A descriptor carries shift state,
// so each thread keeps its own (see charset.cc).
#pragma once

#include <string>
#include <string_view>

#include <iconv.h>

namespace plat {

class IconvConverter {
 public:
  enum class Result {
    kDone,         // All of the input was converted.
    kInvalid,      // The input starts with a sequence the target cannot hold.
    kIncomplete,   // The input ends inside a multi-byte sequence.
    kUnavailable,  // The system has no such conversion.
  };

  IconvConverter(const char* to_code, const char* from_code);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // Converts from the front of *input, appending to *output, until the input
  // ends or a sequence cannot be converted; *input keeps what was not
  // consumed, beginning with the offending sequence.
  Result Convert(std::string_view* input, std::string* output);

 private:
  iconv_t descriptor_;
};

}  // namespace plat
