// The text-mode input channel between a byte source and the field reader.
// It asks the source for at most one chunk at a time, and only when the
// reader wants a byte it does not have, so at a terminal the program waits
// for a line only while a field is still unfinished. Carriage returns are
// deleted wherever they stand; the byte 26 ends the input for good.
//
// A source has `std::ptrdiff_t read(char* buffer, std::size_t capacity)`,
// giving the number of bytes it stored, 0 at the end or negative on an error.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "number_syntax.hpp"

namespace vendrel {

inline constexpr char kEndOfText = 26;

template <class Source>
class InputChannel {
 public:
  static constexpr std::size_t kChunkSize = 512;

  // Reads the channel's bytes for the length of one field. It holds its
  // position itself, so that in a scan over a long run of bytes the position
  // stays in a register rather than going back to the channel at every byte;
  // the channel learns where the reader stopped when the cursor is done.
  class Cursor {
   public:
    explicit Cursor(InputChannel& channel) noexcept
        : channel_{&channel}, next_{channel.next_}, end_{channel.end_} {}
    Cursor(Cursor const&) = delete;
    Cursor& operator=(Cursor const&) = delete;
    ~Cursor() {
      channel_->next_ = next_;
      channel_->end_ = end_;
    }

    // The next byte, or kEndOfInput once the source has nothing more to give.
    int peek() noexcept {
      if (next_ == end_) [[unlikely]] {
        end_ = channel_->refill();
        next_ = channel_->chunk_.data();
        if (next_ == end_) {
          return kEndOfInput;
        }
      }
      return static_cast<unsigned char>(*next_);
    }

    // Consumes the byte that peek() returned.
    void advance() noexcept { ++next_; }

   private:
    InputChannel* channel_;
    char const* next_;
    char const* end_;
  };

  explicit InputChannel(Source source) noexcept : source_{source} {}
  InputChannel(InputChannel const&) = delete;
  InputChannel& operator=(InputChannel const&) = delete;

  Cursor cursor() noexcept { return Cursor{*this}; }

 private:
  // Fetches the next chunk that holds any text and returns its end; the
  // chunk is empty once the input has ended. An error is the end of input as
  // much as the end of a file is: nothing more will come, so the channel
  // never asks again. Kept out of line: it runs once a chunk, and inlined
  // into every peek() it would crowd the loops that run once a byte.
  [[gnu::noinline]] char const* refill() noexcept {
    while (!ended_) {
      std::ptrdiff_t const received = source_.read(chunk_.data(), kChunkSize);
      if (received <= 0) {
        ended_ = true;
        break;
      }
      char const* const text_end = keep_text(static_cast<std::size_t>(received));
      if (text_end != chunk_.data()) {
        return text_end;
      }
    }
    return chunk_.data();
  }

  // Cuts the chunk at the first byte 26 and closes in over carriage returns;
  // returns the end of what is left.
  char* keep_text(std::size_t received) noexcept {
    char* const begin = chunk_.data();
    char* end = begin + received;
    if (void* const stop = std::memchr(begin, kEndOfText, received)) {
      end = static_cast<char*>(stop);
      ended_ = true;
    }
    auto* kept =
        static_cast<char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
    if (kept == nullptr) {
      return end;
    }
    for (char const* byte = kept; byte != end; ++byte) {
      if (*byte != '\r') {
        *kept++ = *byte;
      }
    }
    return kept;
  }

  Source source_;
  std::array<char, kChunkSize> chunk_{};
  char const* next_ = chunk_.data();
  char const* end_ = chunk_.data();
  bool ended_ = false;
};

}  // namespace vendrel
