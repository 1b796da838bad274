#pragma once
// The check that keeps the wiring's table of seams complete: a seam record of n entries is n
// function pointers and nothing else. Its size alone takes a flag (an int and its padding) for one
// more pointer; initialising the record from n null pointers refuses any member that is not one.

#include <cstddef>
#include <utility>

namespace kx {

template <class T, std::size_t... I>
constexpr bool TakesNullPointers(std::index_sequence<I...>) {
    return requires { T{((void)I, nullptr)...}; };
}

// True when T is exactly n pointers.
template <class T, std::size_t N>
constexpr bool IsSeamRecordOf =
    sizeof(T) == N * sizeof(void (*)()) && TakesNullPointers<T>(std::make_index_sequence<N>{});

}  // namespace kx
