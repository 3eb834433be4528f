// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The output stream of the dialogue: a 512-byte buffer in front of a sink,
// passed on when full, when flushed and, if unit-buffered, after every text.
// A write that fails puts the stream in its failed state for good: later
// texts are dropped, while the bytes already pending stay and are offered
// again at every later flush. Bytes the sink took are never offered twice.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "byte_stream.hpp"

namespace vendrel {

template <ByteSink Sink>
class OutputBuffer {
 public:
  static constexpr std::size_t kCapacity = 512;

  constexpr OutputBuffer(Sink sink, bool unit_buffered) noexcept
      : sink_{sink}, unit_buffered_{unit_buffered} {}

  constexpr OutputBuffer& operator<<(std::string_view text) noexcept {
    if (failed_) {
      return *this;
    }
    while (!text.empty() && !failed_) {
      std::size_t const taken = std::min(text.size(), kCapacity - end_);
      // A byte at a time: the texts are short, and std::copy_n would call
      // the C library's memmove, whose binding at start-up costs a run more
      // than all its copying.
      for (std::size_t i = 0; i < taken; ++i) {
        buffer_[end_ + i] = text[i];
      }
      end_ += taken;
      text.remove_prefix(taken);
      if (end_ == kCapacity) {
        flush();
      }
    }
    if (unit_buffered_ && !failed_) {
      flush();
    }
    return *this;
  }

  // Offers every pending byte to the sink, going on after a partial write.
  // What a failed stream still holds stays where it is, since it takes no
  // new text: the next flush starts where the sink stopped taking.
  constexpr void flush() noexcept {
    while (begin_ < end_) {
      std::ptrdiff_t const written = sink_.write(buffer_.data() + begin_, end_ - begin_);
      if (written <= 0) {
        failed_ = true;
        return;
      }
      begin_ += static_cast<std::size_t>(written);
    }
    begin_ = 0;
    end_ = 0;
  }

  // True once any byte could not be passed on.
  [[nodiscard]] constexpr bool failed() const noexcept { return failed_; }

  [[nodiscard]] constexpr std::size_t pending() const noexcept { return end_ - begin_; }

 private:
  Sink sink_;
  // Left uncleared: no byte of it is read before it is written, and a run
  // need not spend on clearing it.
  std::array<char, kCapacity> buffer_;
  std::size_t begin_ = 0;  // the pending bytes, from the first the sink has not taken
  std::size_t end_ = 0;
  bool unit_buffered_;
  bool failed_ = false;
};

}  // namespace vendrel
