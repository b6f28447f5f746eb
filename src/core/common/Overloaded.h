#pragma once

namespace vitrel {

// Several lambdas as one visitor for std::visit.
template <class... F> struct Overloaded : F... { using F::operator()...; };

} // namespace vitrel
