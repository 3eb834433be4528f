// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The contracts between the parts of the dialogue, as concepts: what the
// input channel reads from, what the output buffer writes to, what the number
// syntax reads through, and what the field reader passes on before it waits.
// The platform's reader and writer model them, and so do the tests' fakes.
#pragma once

#include <concepts>
#include <cstddef>

#include "byte_set.hpp"

namespace vendrel {

// What a cursor's peek() gives once the input has nothing more to give.
inline constexpr int kEndOfInput = -1;

// Stores at most `capacity` bytes and gives how many it stored, 0 at the end
// of the input, or a negative number on an error.
template <class Source>
concept ByteSource = requires(Source source, char* buffer, std::size_t capacity) {
  { source.read(buffer, capacity) } -> std::same_as<std::ptrdiff_t>;
};

// Takes at most `count` bytes and gives how many it took (possibly fewer),
// or a negative number on an error.
template <class Sink>
concept ByteSink = requires(Sink sink, char const* bytes, std::size_t count) {
  { sink.write(bytes, count) } -> std::same_as<std::ptrdiff_t>;
};

// peek() gives the next byte (0 to 255) or kEndOfInput, advance() consumes
// the byte peek() gave, and skip(set) consumes every byte of a ByteSet up to
// the first that is not in it, so that a long run is passed over in one go.
template <class Cursor>
concept ByteCursor = requires(Cursor cursor) {
  { cursor.peek() } -> std::same_as<int>;
  cursor.advance();
  cursor.skip(ByteSet<ByteRange{.first = '0', .last = '0'}>{});
};

template <class Tied>
concept Tie = requires(Tied tied) {
  tied.flush();  // passes pending output on, so that it is seen before the program waits
};

}  // namespace vendrel
