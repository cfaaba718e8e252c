#pragma once
// Short forms for the field lists of the table descriptions, with the stored widths of the fixed types.

#include "systables/tabledef.h"

namespace systables::fields {

constexpr FieldDef C(std::string_view n, int w) { return {n, 'C', w}; }
constexpr FieldDef N(std::string_view n, int w, int d = 0) { return {n, 'N', w, d}; }
constexpr FieldDef L(std::string_view n) { return {n, 'L', 1}; }
constexpr FieldDef D(std::string_view n) { return {n, 'D', 8}; }
constexpr FieldDef T(std::string_view n) { return {n, 'T', 8}; }
constexpr FieldDef M(std::string_view n) { return {n, 'M', 10}; }
constexpr FieldDef G(std::string_view n) { return {n, 'G', 10}; }

}  // namespace systables::fields
