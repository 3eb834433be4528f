// The text-mode input channel between a byte source and the field reader.
// It asks the source for at most one chunk at a time, and only when the
// reader wants a byte it does not have, so at a terminal the program waits
// for a line only while a field is still unfinished. Carriage returns are
// deleted wherever they stand; the byte 26 ends the input for good.
//
// A source has `std::ptrdiff_t read(char* buffer, std::size_t capacity)`,
// giving the number of bytes it stored, 0 at the end or negative on an error.
#pragma once

#include <algorithm>
#include <cstddef>

#include "number_syntax.hpp"

namespace vendrel {

inline constexpr char kEndOfText = 26;

template <class Source>
class InputChannel {
 public:
  static constexpr std::size_t kChunkSize = 512;

  constexpr explicit InputChannel(Source source) noexcept : source_{source} {}

  // The next byte, or kEndOfInput once the source has nothing more to give.
  constexpr int peek() noexcept {
    if (next_ == end_ && !refill()) {
      return kEndOfInput;
    }
    return static_cast<unsigned char>(chunk_[next_]);
  }

  // Consumes the byte that peek() returned.
  constexpr void advance() noexcept { ++next_; }

 private:
  // An error is the end of input as much as the end of a file is: either
  // way nothing more will come, so the channel never asks again.
  constexpr bool refill() noexcept {
    while (!ended_) {
      std::ptrdiff_t const received = source_.read(chunk_, kChunkSize);
      if (received <= 0) {
        ended_ = true;
        break;
      }
      next_ = 0;
      end_ = keep_text(static_cast<std::size_t>(received));
      if (end_ != 0) {
        return true;
      }
    }
    return false;
  }

  // Cuts the chunk at the first byte 26 and closes in over carriage returns;
  // returns the length left.
  constexpr std::size_t keep_text(std::size_t received) noexcept {
    char* const last = chunk_ + received;
    char* const text_end = std::find(chunk_, last, kEndOfText);
    if (text_end != last) {
      ended_ = true;
    }
    return static_cast<std::size_t>(std::remove(chunk_, text_end, '\r') - chunk_);
  }

  Source source_;
  char chunk_[kChunkSize]{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace vendrel
