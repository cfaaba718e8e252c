#pragma once
// A query engine for the live preview that reads no sample, so that every band shows its stored texts.

#include <string>

#include "workbench/previewsample.h"

namespace workbench::testing {

inline PreviewSample::Engine noSample() {
  PreviewSample::Engine e;
  e.statement = [] { return std::string("SELECT"); };
  e.read = [] {
    query::Sample s;
    s.error = "none here";
    return s;
  };
  return e;
}

}  // namespace workbench::testing
