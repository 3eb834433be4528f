// The output stream of the dialogue: a 512-byte buffer in front of a sink,
// passed on when full, when flushed and, if unit-buffered, after every text.
// A write that fails puts the stream in its failed state for good: later
// texts are dropped, while the bytes already pending stay and are offered
// again at every later flush. Bytes the sink took are never offered twice.
//
// A sink has `std::ptrdiff_t write(char const* bytes, std::size_t count)`,
// giving how many bytes it took (possibly fewer than count), or a negative
// number on an error.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace vendrel {

template <class Sink>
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
      std::size_t const taken = std::min(text.size(), kCapacity - pending_);
      std::copy_n(text.data(), taken, buffer_.data() + pending_);
      pending_ += taken;
      text.remove_prefix(taken);
      if (pending_ == kCapacity) {
        flush();
      }
    }
    if (unit_buffered_ && !failed_) {
      flush();
    }
    return *this;
  }

  // Offers every pending byte to the sink, going on after a partial write.
  constexpr void flush() noexcept {
    std::size_t sent = 0;
    while (sent < pending_) {
      std::ptrdiff_t const written = sink_.write(buffer_.data() + sent, pending_ - sent);
      if (written <= 0) {
        failed_ = true;
        break;
      }
      sent += static_cast<std::size_t>(written);
    }
    std::copy(buffer_.data() + sent, buffer_.data() + pending_, buffer_.data());
    pending_ -= sent;
  }

  // True once any byte could not be passed on.
  [[nodiscard]] constexpr bool failed() const noexcept { return failed_; }

  [[nodiscard]] constexpr std::size_t pending() const noexcept { return pending_; }

 private:
  Sink sink_;
  std::array<char, kCapacity> buffer_{};
  std::size_t pending_ = 0;
  bool unit_buffered_;
  bool failed_ = false;
};

}  // namespace vendrel
