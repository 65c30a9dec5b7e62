/*
 * Owns one iconv descriptor, opened in the constructor and closed in the destructor. Convert
 * resets it, then runs the input through a fixed chunk, appending each filled part to the output
 * until the input ends or a sequence stops it.
 */
#include "platform/charset/iconv_converter.h"

#include <errno.h>

#include <array>

namespace plat {
namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

}  // namespace

IconvConverter::IconvConverter(const char* to_code, const char* from_code)
    : descriptor_(iconv_open(to_code, from_code)) {}

IconvConverter::~IconvConverter() {
  if (descriptor_ != kNoDescriptor) iconv_close(descriptor_);
}

IconvConverter::Result IconvConverter::Convert(std::string_view* input, std::string* output) {
  if (descriptor_ == kNoDescriptor) return Result::kUnavailable;
  iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);  // Back to the initial state.
  std::array<char, 256> chunk;
  // iconv takes a non-const input pointer but does not write through it.
  char* in = const_cast<char*>(input->data());
  std::size_t in_left = input->size();
  Result result = Result::kDone;
  while (in_left > 0) {
    char* out = chunk.data();
    std::size_t out_left = chunk.size();
    const std::size_t converted = iconv(descriptor_, &in, &in_left, &out, &out_left);
    // Saved before append, whose allocation could overwrite errno.
    const int error = errno;
    output->append(chunk.data(), chunk.size() - out_left);
    if (converted != static_cast<std::size_t>(-1)) continue;
    // A full chunk is no failure: in and in_left have advanced, so the loop goes on with an empty
    // chunk.
    if (error == E2BIG) continue;
    result = error == EINVAL ? Result::kIncomplete : Result::kInvalid;
    break;
  }
  *input = std::string_view(in, in_left);
  return result;
}

}  // namespace plat
