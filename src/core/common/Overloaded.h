#pragma once

namespace vitrel {

// Several lambdas as one visitor for std::visit.
template <class... F> struct Overloaded : F... { using F::operator()...; };
// clang 14 does not deduce an aggregate's arguments by itself.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace vitrel
