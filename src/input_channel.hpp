// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The text-mode input channel between a byte source and the field reader.
// It asks the source for at most one chunk at a time, and only when the
// reader wants a byte it does not have, so at a terminal the program waits
// for a line only while a field is still unfinished. Carriage returns are
// deleted wherever they stand; the byte 26 ends the input for good.
#pragma once

#include <array>
#include <cstddef>

#include "byte_set.hpp"
#include "byte_stream.hpp"

namespace vendrel {

inline constexpr char kEndOfText = 26;

template <ByteSource Source>
class InputChannel {
 public:
  static constexpr std::size_t kChunkSize = 512;

  // Reads the channel's bytes for the length of one field. It holds its
  // position itself, so that in a scan over a long run of bytes the position
  // stays in a register rather than going back to the channel at every byte;
  // the channel learns where the reader stopped when the cursor is done.
  //
  // The chunk is kept as it came: a carriage return is passed over when the
  // cursor meets it, and a byte 26 ends the input when the cursor reaches it.
  // Inside a run of whitespace a carriage return is whitespace anyway, so a
  // run full of them is skipped as fast as any other.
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
      for (;;) {
        if (next_ == end_) [[unlikely]] {
          if (!refill()) {
            return kEndOfInput;
          }
          continue;
        }
        char const c = *next_;
        if (c == '\r') [[unlikely]] {
          ++next_;
          continue;
        }
        if (c == kEndOfText) [[unlikely]] {
          channel_->ended_ = true;
          next_ = end_;
          return kEndOfInput;
        }
        return static_cast<unsigned char>(c);
      }
    }

    // Consumes the byte that peek() returned.
    void advance() noexcept { ++next_; }

    // Consumes every byte of the set, and every carriage return among them.
    // Most runs are empty or a byte long (no leading zero, one space between
    // fields), so the first few bytes are looked at one by one; the rest of a
    // longer run is scanned a block at a time, which the sentinel after each
    // chunk stops at the chunk's end.
    template <class Set>
    void skip(Set set) noexcept {
      auto const run = with_byte<'\r'>(set);
      using Run = decltype(run);
      static_assert(!Run::contains(kSentinel) && !Run::contains(kEndOfText));
      for (int looked = 0; looked < kShortRun; ++looked) {
        if (Run::contains(static_cast<unsigned char>(*next_))) {
          ++next_;
        } else if (next_ != end_ || !refill()) {
          return;
        }
      }
      do {
        next_ = find_first_not_in(run, next_);
      } while (next_ == end_ && refill());
    }

   private:
    bool refill() noexcept {
      end_ = channel_->refill();
      next_ = channel_->chunk_.data();
      return next_ != end_;
    }

    InputChannel* channel_;
    char const* next_;
    char const* end_;
  };

  constexpr explicit InputChannel(Source source) noexcept : source_{source} {}
  InputChannel(InputChannel const&) = delete;
  InputChannel& operator=(InputChannel const&) = delete;

  Cursor cursor() noexcept { return Cursor{*this}; }

  // True once the source failed rather than ended: the input that was lost
  // is not the input the user gave.
  [[nodiscard]] constexpr bool read_failed() const noexcept { return read_failed_; }

 private:
  // Stands after the last byte of each chunk; no run is made of it.
  static constexpr char kSentinel = '\0';
  static constexpr int kShortRun = 4;

  // Fetches the next chunk and returns its end; the chunk is empty once the
  // input has ended. An error is the end of input as much as the end of a
  // file is: nothing more will come, so the channel never asks again; it is
  // remembered, since the caller must learn that the input was cut. Kept
  // out of line: it runs once a chunk, and inlined into every peek() it would
  // crowd the loops that run once a byte.
  [[gnu::noinline]] char const* refill() noexcept {
    std::size_t received = 0;
    if (!ended_) {
      std::ptrdiff_t const result = source_.read(chunk_.data(), kChunkSize);
      if (result > 0) {
        received = static_cast<std::size_t>(result);
      } else {
        ended_ = true;
        read_failed_ = result < 0;
      }
    }
    chunk_[received] = kSentinel;
    return chunk_.data() + received;
  }

  Source source_;
  // Room for a whole scan block past the sentinel, which a scan may read.
  alignas(kScanBlock) std::array<char, kChunkSize + kScanBlock> chunk_{};
  char const* next_ = chunk_.data();
  char const* end_ = chunk_.data();
  bool ended_ = false;
  bool read_failed_ = false;
};

}  // namespace vendrel
